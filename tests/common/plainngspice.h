#pragma once
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "tests/settings/tempfolder.h"

// The measurements plain ngspice prints for a deck, run in an empty folder.
inline std::map<std::string, double> RunPlainNgspice(const std::string& deck)
{
    TempFolder folder;
    {
        std::ofstream file(folder.File("deck.cir"));
        file << deck;
    }
    const std::string command = "cd '" + folder.Path() + "' && HOME='" + folder.Path() +
                                "' ngspice -b deck.cir > log.txt 2>&1";
    [[maybe_unused]] const int ignored = std::system(command.c_str());  // -b exits 1 after a .control run
    std::ifstream log(folder.File("log.txt"));
    std::map<std::string, double> values;
    const std::regex line(R"(^(\w+)\s*=\s*([-+0-9.eE]+))");
    for (std::string text; std::getline(log, text);) {
        std::smatch m;
        if (std::regex_search(text, m, line))
            values[m[1]] = std::stod(m[2]);
    }
    return values;
}
