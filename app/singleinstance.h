#pragma once
#include <memory>

#include <QString>

class QLockFile;

// One running instance per user, through a lock file that a crashed
// instance does not leave blocking.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath = DefaultLockPath());
    ~SingleInstance();

    // False when another living process holds the lock (true also when no
    // lock can be made: that is no reason to refuse the start).
    bool TryAcquire();

    static QString DefaultLockPath();

private:
    std::unique_ptr<QLockFile> lock_;
};
