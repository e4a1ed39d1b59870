// volmira-sim: runs one design point of the verified figures in ngspice,
// with the product's defaults.

#include "sim/simdefaults.h"
#include "worker.h"

int main(int argc, char** argv)
{
    return RunWorker(argc, argv, [](const PointRequest& request, TransientEngine& engine) {
        return RunPoint(request, engine, DefaultSimDefaults());
    });
}
