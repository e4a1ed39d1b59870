#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>

// What a command-line tool (pdftotext, pdfinfo, pdfimages) prints; a marker
// text that no check expects when it fails.
inline QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}
