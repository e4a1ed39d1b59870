#include "sim/csvtext.h"

#include <cstdio>

std::string CsvField(std::string_view text)
{
    std::string line;
    bool pendingBlank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') {
            pendingBlank = !line.empty();
            continue;
        }
        if (pendingBlank)
            line.push_back(' ');
        pendingBlank = false;
        line.push_back(c);
    }
    if (line.find_first_of(",\"") == std::string::npos)
        return line;
    std::string quoted = "\"";
    for (const char c : line) {
        if (c == '"')
            quoted.push_back('"');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

std::string CsvNumber(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}
