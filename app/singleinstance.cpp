#include "app/singleinstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {
QString UserName()
{
#ifdef _WIN32
    return qEnvironmentVariable("USERNAME");
#else
    return QString::number(getuid());
#endif
}
}  // namespace

SingleInstance::SingleInstance(const QString& lockPath) : lock_(std::make_unique<QLockFile>(lockPath))
{
    // A lock is stale only when its process is gone, never by age: the
    // program may run for days.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::TryAcquire()
{
    if (lock_->tryLock(0))
        return true;
    // Only a lock held by another living instance refuses the start; a lock
    // file that cannot be made at all must not keep the program from running.
    return lock_->error() != QLockFile::LockFailedError;
}

QString SingleInstance::DefaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The shared temporary folder serves every user: the name keeps it per user.
    if (folder.isEmpty())
        return QDir(QDir::tempPath()).filePath(QStringLiteral("volmira-%1.lock").arg(UserName()));
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("volmira.lock"));
}
