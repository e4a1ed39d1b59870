#include "verifyreportfile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <QGuiApplication>

#include "outputfile.h"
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
    // Without XDG_RUNTIME_DIR Qt makes $TMPDIR/runtime-USER and leaves it
    // behind; this run gets a folder of its own, removed when it ends. One
    // that is given may be shared with other programs and stays untouched.
    // A TMPDIR that is not there holds nothing Qt could leave, and costs no report.
    std::error_code noTemp;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(noTemp);
    if (!std::getenv("XDG_RUNTIME_DIR") && !noTemp) {
        static std::string runtimeFolder;
        runtimeFolder = (temp / "volmira-calc-runtime-XXXXXX").string();
        if (mkdtemp(runtimeFolder.data()) != nullptr) {
            setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(runtimeFolder, ignored);
            });
        }
    }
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

void WriteVerifyReportFile(const std::string& path, const DesignSetup& setup, const InputValues& values,
                           std::optional<float> tableDiodeDrop, const QuickFigures& quick,
                           const VerificationResult& result, const ToleranceResult* tolerance,
                           const InrushFit* inrushFit)
{
    EnsureGuiApplication();
    QuickRun run;
    if (setup.Regulated())
        run.regulated = RegulatedInputsOf(values);
    else
        run.power = PowerInputsOf(values);
    run.tableDiodeDrop = tableDiodeDrop;
    run.figures = quick;
    std::map<QString, WaveformData> waveforms;
    for (const PointResult& corner : result.corners)
        if (corner.waveforms)
            waveforms[QString::fromStdString(corner.corner)] = WaveformDataOf(corner);
    if (result.switchOn && result.switchOn->waveforms)
        waveforms[QStringLiteral("switchOn")] = WaveformDataOf(*result.switchOn);
    QString error;
    if (!WriteVerifyReport(VerifiedDesignOf(setup, run, result), waveforms, QString::fromStdString(path), error, {},
                           tolerance, inrushFit))
        ThrowNotWritten(path, error.toStdString());
}
