#include "sim/signalwatch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>

#include "sim/cancellist.h"

namespace {

// What the handler may touch: lock-free atomics and a write to a pipe.
std::atomic<int> caught{0};
std::atomic<int> wakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr char StopByte = 0;  // from the destructor; a signal writes its number

void OnSignal(int signal)
{
    const int savedErrno = errno;
    int none = 0;
    caught.compare_exchange_strong(none, signal);
    const char byte = static_cast<char>(signal);
    if (const int fd = wakeFd.load(); fd >= 0)
        [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

SignalWatch::SignalWatch(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal))
{
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("no pipe for the signal watch");
    wakeFd = wake_[1];
    thread_ = std::thread([this] { Watch(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Reads and writes go on across a signal; the watch's thread does the rest.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        sigaction(Signals[i], &action, &before_[i]);
}

SignalWatch::~SignalWatch()
{
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        sigaction(Signals[i], &before_[i], nullptr);
    wakeFd = -1;
    [[maybe_unused]] const ssize_t n = write(wake_[1], &StopByte, 1);
    thread_.join();
    close(wake_[0]);
    close(wake_[1]);
}

int SignalWatch::Caught()
{
    return caught.load();
}

void SignalWatch::Watch()
{
    bool told = false;
    for (;;) {
        pollfd fd{wake_[0], POLLIN, 0};
        if (poll(&fd, 1, -1) < 0 && errno != EINTR)
            return;
        char bytes[64];
        const ssize_t n = read(wake_[0], bytes, sizeof bytes);
        for (ssize_t i = 0; i < n; ++i) {
            if (bytes[i] == StopByte)
                return;
            if (!told) {
                told = true;
                ProcessPools().Cancel();
                if (onSignal_)
                    onSignal_(Caught());
            }
        }
    }
}
