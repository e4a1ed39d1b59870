// volmira-sim-test: the real worker with two faults the tests switch on, for
// runs that must go through a worker process. Built with the tests only.
//   VOLMIRA_TESTWORKER_FAILED_LOADS=N   the first N decks get a card naming a
//       subcircuit that does not exist, so ngspice refuses them in its own
//       words; a refused load ends its try, so the first N tries fail.
//   VOLMIRA_TESTWORKER_SHOOTING_ITERATIONS=N   caps the shooting's Newton
//       steps, so that a steady corner falls back to the run in chunks.
// Not VOLMIRA_SIM_: the pool keeps those from its workers.

#include <cstdlib>
#include <string>
#include <vector>

#include "sim/simdefaults.h"
#include "tools/volmira-sim/worker.h"

namespace {

int Variable(const char* name, int otherwise)
{
    const char* text = std::getenv(name);
    return text != nullptr ? std::atoi(text) : otherwise;
}

// The real engine, refusing its first decks.
class FailingLoads : public TransientEngine {
public:
    FailingLoads(TransientEngine& real, int failures) : real_(real), failures_(failures) {}

    bool Load(const std::vector<std::string>& deck, std::string& message) override
    {
        if (failures_ <= 0)
            return real_.Load(deck, message);
        --failures_;
        std::vector<std::string> broken = deck;
        broken.insert(broken.end() - 1, "xbroken ea 0 nosuchsubcircuit");  // before .end
        return real_.Load(broken, message);
    }
    bool RunUntil(double stopTime, double timeLimit, std::string& message) override
    {
        return real_.RunUntil(stopTime, timeLimit, message);
    }
    std::span<const double> Vector(const std::string& name) override { return real_.Vector(name); }
    void Unload() override { real_.Unload(); }

private:
    TransientEngine& real_;
    int failures_;
};

}  // namespace

int main(int argc, char** argv)
{
    SimDefaults defaults = DefaultSimDefaults();
    defaults.shootingIterations = Variable("VOLMIRA_TESTWORKER_SHOOTING_ITERATIONS", defaults.shootingIterations);
    const int failures = Variable("VOLMIRA_TESTWORKER_FAILED_LOADS", 0);
    return RunWorker(argc, argv, [&](const PointRequest& request, TransientEngine& engine) {
        FailingLoads failing(engine, failures);
        return RunPoint(request, failing, defaults);
    });
}
