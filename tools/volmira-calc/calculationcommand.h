#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/diodeselection.h"
#include "commandline.h"
#include "pagedescription.h"
#include "sweeprange.h"

inline constexpr std::int16_t AutomaticDiode = -1;
inline constexpr std::int16_t DiodeBySeries = 0;

// Everything one command runs with, before the first calculation.
struct CalculationSetup {
    InputValues values{};
    std::array<bool, MaxPageInputs> given{};
    std::optional<std::size_t> swept;
    SweepRange range;
    int circuit = -1;
    std::int16_t diodeSelectMode = DiodeBySeries;
    std::string diodeSeriesName{CustomDiodeSeries};
};

// The value options of a page's command: the circuit, the diode choice, the
// settings file and the page's inputs.
std::vector<std::string_view> CalculationOptions(const PageDescription& page);
// The inputs from --settings and the options. Throws UsageError.
CalculationSetup ReadCalculationSetup(const PageDescription& page, const CommandLine& line);

int ExitStatusOf(CalculationEnd end);
// The refused value ends the run as the page's message box would; the
// second form for a refusal of the simulation's own.
void Refuse(const InputRule& rule, PageOutcome& outcome);
void Refuse(std::string_view title, std::string_view text, PageOutcome& outcome);

// `power` and `regulated`: the arguments after the command name; returns the
// exit status. Throws UsageError.
int RunCalculationCommand(const PageDescription& page, std::span<char* const> arguments);
