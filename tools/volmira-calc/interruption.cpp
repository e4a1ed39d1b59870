#include "interruption.h"

#include <cstdio>
#include <string>

#include "outputbuffer.h"
#include "sim/signalwatch.h"

namespace {

std::string InterruptionText(std::size_t written, std::size_t rows)
{
    const std::string of = " of " + std::to_string(rows) + " written";
    if (written == 0)
        return "interrupted: no rows" + of;
    if (written == 1)
        return "interrupted: row 1" + of;
    return "interrupted: rows 1–" + std::to_string(written) + of;
}

}  // namespace

int ReportInterruption(std::size_t written, std::size_t rows)
{
    FlushOrThrow(stdout);
    std::fprintf(stderr, "volmira-calc: %s\n", InterruptionText(written, rows).c_str());
    std::fflush(stderr);
    return SignalWatch::ExitStatus();
}
