#include "verifyreportfile.h"

#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>
#include <QJsonDocument>

#include "outputbuffer.h"
#include "utf8text.h"
#include "report/reportfonts.h"
#include "report/verifyreport.h"
#include "report/waveformdata.h"

namespace {

// QPdfWriter needs a GUI application; a terminal without a display gets the
// offscreen platform, which lays text out the same way.
void EnsureGuiApplication()
{
    if (QGuiApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt's own notes (a missing runtime folder, say) are no business of a
    // command line tool's output; what fails is reported by return values.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "volmira-calc: %s\n", message.toLocal8Bit().constData());
    });
    static int argc = 1;
    static char name[] = "volmira-calc";
    static char* argv[] = {name, nullptr};
    // Left to the end of the process: Qt's own globals go before statics do.
    new QGuiApplication(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    if (!RegisterReportFonts(folder))
        std::fprintf(stderr, "volmira-calc: the report's faces are missing from %s: its Chinese text may not be searchable\n",
                     folder.toLocal8Bit().constData());
}

}  // namespace

void WriteVerifyReportFile(const std::string& path, const Json& document, const QuickFigures& quick, bool centreTap,
                           const VerificationResult& result)
{
    EnsureGuiApplication();
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(document.dump(-1, ' ', false, Json::error_handler_t::replace))).object();
    std::map<QString, WaveformData> waveforms;
    for (const PointResult& corner : result.corners)
        if (corner.waveforms)
            waveforms[QString::fromStdString(corner.corner)] = WaveformDataOf(corner);
    if (result.switchOn && result.switchOn->waveforms)
        waveforms[QStringLiteral("switchOn")] = WaveformDataOf(*result.switchOn);
    QString error;
    if (!WriteVerifyReport(json, quick, centreTap, waveforms, QString::fromStdString(path), error))
        throw OutputError("cannot write " + Echo(path) + ": " + error.toStdString());
}
