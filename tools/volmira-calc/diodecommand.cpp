#include "diodecommand.h"

#include <cstdio>
#include <string>
#include <vector>

#include "calc/diodeselection.h"
#include "calc/numbertext.h"
#include "calc/singleprecision.h"
#include "calc/vmdiode.h"
#include "commandline.h"
#include "exitstatus.h"
#include "outcomewriter.h"
#include "outputbuffer.h"
#include "usageerror.h"
#include "utf8text.h"

namespace {

constexpr std::string_view ValueOptions[] = {"--series", "--current-ma"};
constexpr std::string_view Flags[] = {"--json"};

std::string_view StatusOf(float drop, bool faulted)
{
    if (faulted)
        return "faulted";
    if (drop == ForwardDropBelowRange)
        return "below-range";
    if (drop == ForwardDropAboveRange)
        return "above-range";
    return "completed";
}

}  // namespace

int RunDiodeCommand(std::span<char* const> arguments)
{
    const CommandLine line(arguments, OptionSpec{ValueOptions, Flags, 0, {}});
    const auto seriesText = line.Value("--series");
    const auto currentText = line.Value("--current-ma");
    if (!seriesText)
        throw UsageError("missing --series (1N4000 or 1N5400)");
    if (!currentText)
        throw UsageError("missing --current-ma");
    bool is1N4000 = false;
    if (*seriesText == "1N4000" || *seriesText == Diode1N4000Series)
        is1N4000 = true;
    else if (*seriesText != "1N5400" && *seriesText != Diode1N5400Series)
        throw UsageError("--series: '" + Echo(*seriesText) + "' is not 1N4000 or 1N5400");
    if (!IsNumericText(*currentText))
        throw UsageError("--current-ma: '" + Echo(*currentText) + "' is not a number");
    const float current = TextToNumber(*currentText);
    if (!IsFiniteSingle(current))
        throw UsageError("--current-ma: '" + Echo(*currentText) + "' is beyond the single-precision range");

    EngineState engine;
    std::vector<UserMessage> messages;
    const float drop = is1N4000 ? ForwardDrop1N4000(current, engine, messages)
                                : ForwardDrop1N5400(current, engine, messages);
    const bool faulted = !messages.empty();
    const std::string_view status = StatusOf(drop, faulted);
    const bool completed = status == "completed";
    const std::string_view series = is1N4000 ? Diode1N4000Series : Diode1N5400Series;
    const int maximum = is1N4000 ? Maximum1N4000 : Maximum1N5400;

    OutputBuffer out(stdout);
    if (line.Has("--json")) {
        out.Append("{\"series\":");
        out.AppendJsonString(series);
        out.Append(",\"currentMilliamperes\":");
        out.AppendJsonNumber(current);
        out.Append(",\"status\":");
        out.AppendJsonString(status);
        if (completed) {
            out.Append(",\"ForwardDrop\":{\"value\":");
            out.AppendJsonNumber(drop);
            out.Append(",\"text\":");
            out.AppendJsonString(FormatNumber(drop, "#0.0##"));
            out.Append('}');
        }
        out.Append(",\"messages\":");
        AppendJsonMessages(out, messages);
        out.Append("}\n");
    } else {
        out.Append(series);
        out.Append("  ");
        out.Append(NumberToText(current));
        out.Append(" mA  ");
        if (completed) {
            out.Append(FormatNumber(drop, "#0.0##"));
            out.Append(" V\n");
        } else if (faulted) {
            out.Append(messages.front().text);
            out.Append('\n');
        } else {
            out.Append("outside the table (1 to ");
            out.AppendInteger(maximum);
            out.Append(" mA)\n");
        }
    }
    out.Flush();
    if (faulted)
        return ExitFault;
    return completed ? ExitResults : ExitStop;
}
