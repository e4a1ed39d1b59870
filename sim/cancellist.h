#pragma once
#include <atomic>
#include <mutex>
#include <vector>

class WorkerPool;

// Pools that one call stops together: a sweep's, or every pool of the
// process. The cancel holds for pools listed afterwards too, so that work
// that takes new pools in turn (a sweep's threads, a sizing) ends as well.
class CancelList {
public:
    // Safe from any thread (never from a signal handler: it takes a lock).
    void Cancel();
    bool Cancelled() const { return cancelled_.load(); }

    // A pool on the list for as long as the entry lives; an entry made
    // after the cancel cancels its pool at once. Declare it after the pool,
    // so that the list never holds a pool that is gone.
    class Entry {
    public:
        Entry(CancelList& list, WorkerPool& pool);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        CancelList& list_;
        WorkerPool& pool_;
    };

private:
    std::mutex mutex_;
    std::vector<WorkerPool*> pools_;
    std::atomic<bool> cancelled_{false};
};

// The list every pool that runs workers for the process is on: what a
// signal to the process stops.
CancelList& ProcessPools();
