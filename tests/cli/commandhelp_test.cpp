// Each command's own help: every option with its unit, range and default,
// the circuits by number and name; --help alone keeps the whole program's.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "calc/circuitcatalogue.h"
#include "calc/vmdiode.h"
#include "clirunner.h"
#include "sim/diodefit.h"
#include "sim/inputlimits.h"
#include "sim/simdefaults.h"
#include "sim/thermal.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

std::string Range(InputLimit limit, const char* unit)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g to %g %s", limit.low, limit.high, unit);
    return text;
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// "  4  桥式整流_电容滤波" lines under --circuit, one per circuit of the page.
std::vector<std::string> CircuitLines(int count, std::string (*nameOf)(int))
{
    std::vector<std::string> lines;
    for (int index = 0; index < count; ++index)
        lines.push_back(" " + std::to_string(index) + "  " + nameOf(index) + "\n");
    return lines;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> PowerLines = Join(
    CircuitLines(RectifierCircuitCount, RectifierCircuitNameOf),
    {"--circuit NAME|0-8", "--rated-voltage V", "--frequency Hz", "--diode-drop V", "--output-voltage V",
     "--output-current A", "--capacitance μF", "--diode-mode auto|series", "--diode-series SERIES",
     "--settings FILE", "--json", "--csv",
     // The box's own rows: at least 1 V, and a frequency above 0.
     "额定输入电压 U1 (V): at least 1\n", "频率(Hz): above 0\n"});
const std::vector<std::string> RegulatedLines = Join(
    CircuitLines(RegulatorCircuitCount, RegulatorCircuitNameOf),
    {"--circuit NAME|0-4", "--lowest-voltage V", "--regulator-drop V",
     "at least 0.75 × --rated-voltage", "at least --lowest-voltage, at most --lowest-voltage / 0.75"});
// What verify and size share: the ranges of the window's own limit table.
// An entered drop's range at 1 A, as the model fits it.
std::string DropRangeAtOneAmpere()
{
    const InputLimit drops = CustomDiodeDrops(1.0);
    return Number(drops.low) + " to " + Number(drops.high) + " V at 1 A";
}
const std::vector<std::string> SimulationLines = {
    "--transformer toroidal|ei", "default toroidal", DropRangeAtOneAmpere(),
    "--mains-tolerance PCT", Range(SimulationLimits::MainsTolerance, "%") + "; default " +
                                 Number(DefaultSimDefaults().mainsTolerancePercent),
    "--copper-rise K", Range(SimulationLimits::CopperRise, "K") + "; default " + Number(DefaultSimDefaults().copperRise),
    "--esr OHM", Range(SimulationLimits::Esr, "ohm"),
    "--inductor-resistance OHM", "--leakage-inductance H", Range(SimulationLimits::LeakageInductance, "H"), "--jobs N", "--worker PATH",
    "--time-limit S", Range(SimulationLimits::WorkerTime, "s") + "; default " + Number(DefaultSimDefaults().workerSeconds)};
// Heat and life under a heading of their own, each option with its range
// and its default (the tables' where a package or a series decides).
const ThermalDefaults& Thermal = DefaultSimDefaults().thermal;
const std::vector<std::string> ThermalLines = {
    "\nheat and life options:\n",
    "--ambient C", Range(ThermalLimits::Ambient, "°C") + "; default " + Number(Thermal.ambient),
    "--regulator-package to220|to3|to247|d2pak|entered", "TO-3 2 and 35 K/W", "default to220",
    "--theta-jc K/W", "--theta-ja K/W", "--theta-cs K/W",
    Range(ThermalLimits::ThermalResistance, "K/W") + "; default " + Number(Thermal.thetaCS),
    "--tj-max C", Range(ThermalLimits::JunctionMaximum, "°C") + "; default " + Number(Thermal.regulatorTjMax),
    "--quiescent-current A",
    Range(ThermalLimits::QuiescentCurrent, "A") + "; default " + Number(Thermal.quiescentCurrent),
    "--junction-margin K", "--heat-sink K/W", "--capacitor-temperature 85|105",
    "default " + Number(Thermal.capacitorRatedTemperature), "--capacitor-life h",
    Range(ThermalLimits::Life, "h") + "; default " + Number(Thermal.capacitorRatedLife), "--ripple-rating A",
    "above 0, at most 1000 A", "--capacitor-rise K", "--ripple-multipliers HZ:K[,HZ:K…]", "default 50:0.8,60:0.82,",
    "--target-life h", "default " + Number(Thermal.targetLife), "--diode-mounting discrete|block",
    "--diode-theta-ja K/W", "1N5400系列 20 K/W", "--diode-tj-max C", "--require-life", "--require-junction"};
// size chooses the transformer itself and writes no files.
const std::vector<std::string> VerifyOnlyOptions = {"--va VA", "--secondary V", "--regulation PCT",
                                                    "--winding-resistance OHM", "--waveforms CORNER:FILE.csv",
                                                    "--netlist CORNER:FILE", "--report FILE.pdf"};
const std::vector<std::string> VerifyOnlyLines =
    Join(VerifyOnlyOptions,
         {"rating, " + Range(SimulationLimits::Va, "VA"), Range(SimulationLimits::SecondaryVoltage, "V"),
          "regulation, " + Range(SimulationLimits::Regulation, "%"),
          "--regulation, " + Range(SimulationLimits::WindingResistance, "ohm")});

struct HelpCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string usage;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

class CommandHelp : public ::testing::TestWithParam<HelpCase> {};

TEST_P(CommandHelp, ListsEveryOptionWithItsRangeAndDefault)
{
    const HelpCase& c = GetParam();
    const CliRun run = RunCli(c.arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(run.out, StartsWith(c.usage));
    // A text wrapped onto the option's next line reads as one line.
    const std::string help = std::regex_replace(run.out, std::regex("\n {30}(?! )"), " ");
    for (const std::string& text : c.present)
        EXPECT_THAT(help, HasSubstr(text)) << text;
    for (const std::string& text : c.absent)
        EXPECT_THAT(help, Not(HasSubstr(text))) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandHelp,
    ::testing::Values(
        HelpCase{"Power", {"power", "--help"}, "usage: volmira-calc power ", PowerLines, {"--lowest-voltage", "--va"}},
        HelpCase{"Regulated", {"regulated", "-h"}, "usage: volmira-calc regulated ", RegulatedLines, {"--va"}},
        HelpCase{"Verify", {"verify", "--help"}, "usage: volmira-calc verify ",
                 Join(Join(Join(Join(PowerLines, RegulatedLines), SimulationLines), ThermalLines), VerifyOnlyLines),
                 {}},
        // After the page and inputs too.
        HelpCase{"VerifyOfAPage", {"verify", "regulated", "--circuit", "0", "--help"}, "usage: volmira-calc verify ",
                 Join(SimulationLines, ThermalLines), {}},
        HelpCase{"Size", {"size", "--help"}, "usage: volmira-calc size ",
                 Join(Join(Join(PowerLines, RegulatedLines), SimulationLines), ThermalLines), VerifyOnlyOptions},
        HelpCase{"Diode", {"diode", "--help"}, "usage: volmira-calc diode ",
                 {"--series 1N4000|1N5400", "--current-ma X", "the forward current in mA",
                  std::to_string(Maximum1N4000) + " mA (1N4000)", std::to_string(Maximum1N5400) + " mA (1N5400)",
                  "--json"},
                 {"--csv"}},
        HelpCase{"Settings", {"settings", "--help"}, "usage: volmira-calc settings ",
                 {"FILE", "default the user's settings", "--json"},
                 {"--csv"}},
        HelpCase{"WholeProgram", {"--help"}, "usage:\n  volmira-calc power ",
                 {"volmira-calc COMMAND --help", "--netlist CORNER:FILE"},
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
