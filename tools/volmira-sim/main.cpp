// volmira-sim: runs one design point of the verified figures. It reads a
// request (JSON, from the file named as its argument or from stdin) and
// writes the result as JSON on stdout. The caller starts it in a fresh empty
// folder, because ngspice executes a .spiceinit from its working folder.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "ngspiceengine.h"
#include "sim/designpoint.h"
#include "sim/simdefaults.h"
#include "sim/transientrun.h"

int main(int argc, char** argv)
{
    std::string text;
    if (argc > 1) {
        std::ifstream file(argv[1], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "volmira-sim: cannot read %s\n", argv[1]);
            return 2;
        }
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } else {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    PointRequest request;
    try {
        request = PointRequestFromJson(Json::parse(text));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "volmira-sim: the request cannot be read: %s\n", error.what());
        return 2;
    }
    // Tests make the first tries fail inside the simulator.
    int failAttempts = 0;
    if (const char* fail = std::getenv("VOLMIRA_SIM_FAIL_ATTEMPTS"))
        failAttempts = std::atoi(fail);
    // Tests cap the shooting to reach the chunked fallback.
    SimDefaults defaults = DefaultSimDefaults();
    if (const char* iterations = std::getenv("VOLMIRA_SIM_SHOOTING_ITERATIONS"))
        defaults.shootingIterations = std::atoi(iterations);
    NgspiceEngine engine;
    const PointResult result = RunPoint(request, engine, defaults, failAttempts);
    const std::string out = ToJson(result).dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 74;
}
