#pragma once
#include <csignal>
#include <functional>
#include <thread>

// While it lives, SIGINT, SIGTERM and SIGHUP no longer end the process at
// once: the handler only notes the first signal and wakes the watch's own
// thread, which cancels every pool of ProcessPools() (their workers are
// killed and their folders removed as their runs return) and then calls
// onSignal there, once, with the signal's number. The program ends itself,
// with 128 + the number as its status. One watch at a time per process.
class SignalWatch {
public:
    explicit SignalWatch(std::function<void(int)> onSignal = {});
    // The earlier actions come back; a signal caught stays caught.
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // The first signal caught, 0 before any.
    static int Caught();
    // 128 + the signal caught, as a shell reports a process that a signal ended.
    static int ExitStatus() { return 128 + Caught(); }

private:
    static constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
    void Watch();

    std::function<void(int)> onSignal_;
    int wake_[2] = {-1, -1};
    struct sigaction before_[std::size(Signals)] {};
    std::thread thread_;
};
