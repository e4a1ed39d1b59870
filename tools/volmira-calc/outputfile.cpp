#include "outputfile.h"

#include "outputbuffer.h"
#include "report/wholefile.h"
#include "utf8text.h"

void ThrowNotWritten(const std::string& path, const std::string& reason)
{
    throw OutputError("cannot write " + Echo(path) + ": " + reason);
}

void CheckOutputTarget(const std::string& path)
{
    const QString reason = NonFileTargetReason(QString::fromStdString(path));
    if (!reason.isEmpty())
        ThrowNotWritten(path, reason.toStdString());
}

void WriteOutputFile(const std::string& path, std::string_view bytes)
{
    QString error;
    if (!SaveWholeFile(QString::fromStdString(path), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                       error))
        ThrowNotWritten(path, error.toStdString());
}
