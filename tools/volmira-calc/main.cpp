// volmira-calc: the calculations of the Volmira pages for scripts, sweeps and
// build checks. It links the core, the simulation library (its simulations
// run in volmira-sim workers) and the report; the window program keeps
// having no command line.

#include <csignal>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "calculationcommand.h"
#include "commandhelp.h"
#include "diodecommand.h"
#include "exitstatus.h"
#include "outputbuffer.h"
#include "pagedescription.h"
#include "settingscommand.h"
#include "usageerror.h"
#include "utf8text.h"
#include "verifycommand.h"

namespace {

constexpr std::string_view Version = "volmira-calc 1.00.0048";

constexpr std::string_view Help = R"(usage:
  volmira-calc power     [inputs] [--diode-mode auto|series] [--diode-series 定制|1N4000系列|1N5400系列]
                         [--settings FILE] [--json|--csv]
  volmira-calc regulated [inputs] [same options]
  volmira-calc diode     --series 1N4000|1N5400 --current-ma X [--json]
  volmira-calc settings  [FILE] [--json]
  volmira-calc verify    power|regulated [inputs or --settings FILE] [simulation options] [--json|--csv]
  volmira-calc size      power|regulated [inputs or --settings FILE] [simulation options] [--json|--csv]
  volmira-calc --help | --version
  volmira-calc COMMAND --help    each option of the command with its unit, range and default

inputs of power:     --circuit NAME|0-8 --rated-voltage V --frequency HZ --diode-drop V
                     --output-voltage V --output-current A --capacitance UF
inputs of regulated: --circuit NAME|0-4 --rated-voltage V --lowest-voltage V --frequency HZ
                     --diode-drop V --regulator-drop V --output-voltage V --output-current A
                     --capacitance UF

Without --settings every input is required and the entered diode drop is used
(series 定制). With --settings FILE (a Cini.dat or its folder) the inputs, the
circuit and the diode choice come from that file; options override them.
--diode-series alone selects the choice by series.

A value passes the checks of the page's input box; a refused value prints the
box's message. One numeric input may be START:STOP:STEP (at most 100000 rows);
the rows run in order as successive calculations do. --csv writes a header and
one row per value, --json one object per line.

verify simulates the design in ngspice (worker volmira-sim) at the low, rated
and high corner and at switch-on, beside the quick figures; size chooses the
transformer to buy. Without --va and --secondary, verify sizes one first.
simulation options:  --transformer toroidal|ei  --va S --secondary V
                     [--regulation PCT | --winding-resistance OHM]
                     --mains-tolerance PCT  --copper-rise K  --esr OHM
                     --inductor-resistance OHM  --leakage-inductance H
                     --jobs N  --worker PATH  --time-limit S
                     --waveforms CORNER:FILE.csv  --netlist CORNER:FILE (- standard output)
                     --report FILE.pdf (verify: the report the window writes)
                     (CORNER: low, rated, high or switchOn; S: seconds
                     one worker may take, 1 to 3600, default 120)
verify and size take one swept input too, START:STOP:STEP as above, at most 200
points: each point is a whole verify (or size) of its own, their quick
calculations in order as successive calculations do, the points side by side
on at most --jobs workers in all. --json writes one object per point (as verify
alone writes it), --csv a header and one row per point (the swept input, the
status, the transformer, each corner's main figures, the inrush), both in input
order; the table form one block per point. A point the quick method refuses
keeps its place with its message. --waveforms, --netlist and --report take
single values and go with verify alone; each file is written whole or not at
all, and a verification whose runs failed gets no report.

exit status: 0 results, 2 a stop (refused value or message), 3 an arithmetic
fault, 64 a usage error, 70 an internal error, 74 the output could not be
written, 4 a simulation that failed after all its tries or could not run. A sweep exits 3
when a row faulted, else 2 when a row stopped, else 0; a sweep of verify or
size exits 4 first when a point's simulation failed. SIGINT, SIGTERM or SIGHUP
stop verify and size (the rows written stay; stderr says which) with 130, 143, 129.
)";

bool AskedForHelp(std::span<char* const> arguments)
{
    for (const char* argument : arguments)
        if (std::string_view(argument) == "--help" || std::string_view(argument) == "-h")
            return true;
    return false;
}

int Run(std::span<char* const> arguments)
{
    if (arguments.empty())
        throw UsageError("no command given (power, regulated, diode, settings, verify or size; see --help)");
    if (AskedForHelp(arguments)) {
        // A command's own help, or the whole program's.
        const std::string own = CommandHelp(arguments.front());
        const std::string_view help = own.empty() ? Help : std::string_view(own);
        std::fwrite(help.data(), 1, help.size(), stdout);
        return ExitResults;
    }
    const std::string_view command = arguments.front();
    const std::span<char* const> rest = arguments.subspan(1);
    if (command == "--version") {
        if (!rest.empty())
            throw UsageError("--version takes no arguments");
        std::printf("%.*s\n", static_cast<int>(Version.size()), Version.data());
        return ExitResults;
    }
    if (const std::optional<Page> page = PageNamed(command))
        return RunCalculationCommand(PageDescriptionOf(*page), rest);
    if (command == "diode")
        return RunDiodeCommand(rest);
    if (command == "settings")
        return RunSettingsCommand(rest);
    if (command == "verify")
        return RunVerifyCommand(VerifyMode::Verify, rest);
    if (command == "size")
        return RunVerifyCommand(VerifyMode::Size, rest);
    throw UsageError("unknown command '" + Echo(command) + "' (see --help)");
}

}  // namespace

int main(int argc, char** argv)
{
    // Output over a file-size limit is then a failed write with its message
    // and exit status, not a killed process.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        const int status = Run(std::span<char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)));
        // Results that never reached their file are no results.
        FlushOrThrow(stdout);
        return status;
    } catch (const UsageError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "volmira-calc: %s\n", error.what());
        return ExitUsage;
    } catch (const OutputError& error) {
        std::fprintf(stderr, "volmira-calc: %s\n", error.what());
        return ExitOutput;
    } catch (const std::exception& error) {
        // A fault of this program, not of its input: said, never an abort.
        std::fflush(stdout);
        std::fprintf(stderr, "volmira-calc: internal error: %s\n", error.what());
        return ExitInternal;
    }
}
