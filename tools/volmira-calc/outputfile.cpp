/*
 * Tests whether a file can be placed at a path, and later writes it there. Both steps turn a
 * reason for failure into the same OutputError, raised by ThrowNotWritten.
 */
#include "outputfile.h"

#include <filesystem>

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
    // Else the file could not be made only after the whole simulation.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // With an error code these queries do not throw; a folder that cannot be examined counts as no
    // folder. A bare name such as out.csv has an empty parent path and skips this test.
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
        ThrowNotWritten(path, "它所在的文件夹 " + Echo(folder.string()) +
                                  (std::filesystem::exists(folder, error) ? " 不是文件夹" : " 不存在") +
                                  "，所以什么也没有写入");
}

void WriteOutputFile(const std::string& path, std::string_view bytes)
{
    QString error;
    if (!SaveWholeFile(QString::fromStdString(path), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                       error))
        ThrowNotWritten(path, error.toStdString());
}
