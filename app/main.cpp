#include <csignal>

#include <QApplication>

#include "app/osinfo.h"
#include "app/programstart.h"
#include "app/singleinstance.h"
#include "report/reportfonts.h"
#include "settings/userdatafolder.h"
#include "sim/signalwatch.h"
#include "ui/chineseui.h"
#include "ui/messageboxes.h"
#include "ui/programcontrol.h"
#include "ui/urlopener.h"

int main(int argc, char** argv)
{
    // Over a file-size limit a write then fails and is reported like a full
    // disk, instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    // The menu entry's name, so that a desktop shell matches the running
    // windows to it (its icon, its name).
    QGuiApplication::setDesktopFileName(QStringLiteral(VOLMIRA_APP_ID));
    InstallChineseUi(application);
    RegisterReportFonts(QCoreApplication::applicationDirPath());
    // SIGINT, SIGTERM and SIGHUP end the program without its questions: the
    // watch has stopped the running simulations (the jobs wait for their
    // workers as the windows go), and nothing is saved.
    const SignalWatch watch([&application](int) {
        QMetaObject::invokeMethod(
            &application, [] { QCoreApplication::exit(SignalWatch::ExitStatus()); }, Qt::QueuedConnection);
    });

    ApplicationState state;
    state.ProgramFolder = QCoreApplication::applicationDirPath().toStdString();
    QtMessageBoxes messages;
    QtProgramControl program;
    DesktopUrlOpener urls;
    UiContext context{state, messages, program, urls};

    SingleInstance instance;
    const bool anotherRunning = !instance.TryAcquire();
    // A failure shows later, as the missing settings file with its path.
    if (!anotherRunning)
        PrepareUserDataFolder(state.ProgramFolder);
    ProgramStart start(context, QString::fromStdString(OSInfo().OSName()));
    const bool running = start.Run(anotherRunning) && !program.Ended();
    // A signal while a message box of the start was open ended that box's loop only.
    if (SignalWatch::Caught())
        return SignalWatch::ExitStatus();
    if (!running)
        return 0;
    return application.exec();
}
