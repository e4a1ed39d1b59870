#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "sim/transientrun.h"

// The ngspice shared library as a TransientEngine. ngspice keeps global
// state, so there is one per process.
class NgspiceEngine : public TransientEngine {
public:
    NgspiceEngine();
    bool Load(const std::vector<std::string>& deck, std::string& message) override;
    bool RunUntil(double stopTime, double timeLimit, std::string& message) override;
    std::span<const double> Vector(const std::string& name) override;
    void Unload() override;

    // Called from ngspice's threads.
    void TakeLine(const char* line);
    void TakeThreadState(bool ended);

private:
    std::string TakeErrors();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool threadEnded_ = true;
    bool started_ = false;  // bg_run done for the loaded circuit
    bool loaded_ = false;
    std::vector<std::string> errors_;
};
