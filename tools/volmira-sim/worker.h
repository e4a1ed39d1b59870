#pragma once
#include <functional>

#include "sim/designpoint.h"
#include "sim/transientrun.h"

// Runs one point on the worker's engine.
using EngineRun = std::function<PointResult(const PointRequest& request, TransientEngine& engine)>;

// The whole life of a worker: reads the request (JSON, from the file named
// as its argument or from stdin), moves into an empty private folder of its
// own, makes the ngspice engine there, runs the point with `run` and writes
// the result as JSON on stdout; the exit status. ngspice executes a
// .spiceinit from its working folder and home and reads SPICE_ settings, so
// the engine is made only inside that folder, whoever starts the worker.
int RunWorker(int argc, char** argv, const EngineRun& run);
