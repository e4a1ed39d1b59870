#pragma once
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/designsetup.h"
#include "sim/workerpool.h"

// A design as the page would hand it over, the diode from the 1N4000 table.
inline DesignInputs PowerDesign(int circuit, double uo, double io, double microfarad)
{
    DesignInputs in;
    in.page = Page::Power;
    in.circuit = circuit;
    in.ratedMains = 220.0;
    in.frequency = 50.0;
    in.diodeDrop = 0.8;
    in.diodeSeries = io > 1.0 ? "1N5400系列" : "1N4000系列";
    in.outputVoltage = uo;
    in.outputCurrent = io;
    in.capacitanceMicrofarad = microfarad;
    in.quickSecondaryVoltage = uo;
    in.quickTransformerPower = 2.0 * uo * io;
    // The LC circuits: an inductance of the usual size with the capacitance beside it.
    if (CircuitOf(Page::Power, circuit).filter == CircuitFilter::Lc)
        in.inductanceMillihenry = 300.0;
    return in;
}

inline DesignInputs RegulatedDesign(int circuit, double uo, double io, double microfarad)
{
    DesignInputs in = PowerDesign(0, uo, io, microfarad);
    in.page = Page::Regulated;
    in.circuit = circuit;
    in.inductanceMillihenry = 0.0;
    in.lowestMains = 198.0;
    in.regulatorDropout = 2.0;
    return in;
}

inline WorkerOptions TestWorkers(std::vector<std::string> environment = {})
{
    return WorkerOptions{VOLMIRA_SIM_PROGRAM, 2, 120.0, std::move(environment)};
}

// The worker with the faults the entries of `environment` switch on
// (tests/sim/testworker).
inline WorkerOptions FaultyWorkers(std::vector<std::string> environment)
{
    WorkerOptions options = TestWorkers(std::move(environment));
    options.workerPath = VOLMIRA_SIM_TEST_PROGRAM;
    return options;
}

inline double Relative(double value, double reference)
{
    return std::fabs(value - reference) / std::fabs(reference);
}

inline Json ReadJson(const std::filesystem::path& path)
{
    std::ifstream file(path);
    return Json::parse(file);
}

// The cases of a fixture folder, each NAME by its NAME.model.json, in the order of their names.
inline std::vector<std::string> FixtureCases(const std::filesystem::path& folder)
{
    const std::string suffix = ".model.json";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}
