#include "report/wholefile.h"

#include <cerrno>

#include <QSaveFile>

#include "settings/settingsfile.h"

namespace {

// The reason of the step that just failed: errno as plain words while it
// still holds the failure, else Qt's own words, never "Unknown error".
QString FailureReason(int error, const QSaveFile& file, const char* step)
{
    if (error != 0)
        return QString::fromStdString(FileErrorReason(error));
    if (file.error() != QFileDevice::NoError && file.errorString() != QLatin1String("Unknown error"))
        return file.errorString();
    return QString::fromUtf8(step);
}

}  // namespace

QString NonFileTargetReason(const QString& path)
{
    const std::string kind = NonFileKindAt(path.toStdString());
    if (kind.empty())
        return {};
    return QStringLiteral("这个位置上是%1，不是普通文件，所以什么也没有写入").arg(QString::fromStdString(kind));
}

bool SaveWholeFile(const QString& path, const QByteArray& bytes, QString& error)
{
    error = NonFileTargetReason(path);
    if (!error.isEmpty())
        return false;
    QSaveFile file(path);
    // Unbuffered: a buffered QSaveFile loses a failed last write and renames
    // the cut file over the old one.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = FailureReason(errno, file, "无法在目标文件夹里建立文件");
        return false;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            error = FailureReason(written == 0 && errno == 0 ? ENOSPC : errno, file, "文件没有写完");
            file.cancelWriting();
            return false;
        }
        done += written;
    }
    errno = 0;
    if (!file.commit()) {
        error = FailureReason(errno, file, "文件写完后无法替换原来的文件");
        return false;
    }
    return true;
}
