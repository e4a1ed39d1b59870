// Starts a window program as far as its first shown window and ends at once,
// so that /usr/bin/time can measure start-up time and peak memory of the
// whole process. Built twice: the real Volmira start (valid agreement marker,
// default Cini.dat in the probe's own folder) and, as the floor, a bare Qt
// window with a menu bar and a few controls.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

#ifdef VOLMIRA_PROBE
#include "app/osinfo.h"
#include "app/programstart.h"
#include "app/singleinstance.h"
#include "settings/agreementmarker.h"
#include "tests/common/recordingmessageboxes.h"
#include "ui/chineseui.h"
#endif

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
#ifdef VOLMIRA_PROBE
    InstallChineseUi(application);
    ApplicationState state;
    state.ProgramFolder = QCoreApplication::applicationDirPath().toStdString();
    WriteAgreementMarker(state.ProgramFolder);
    RecordingMessageBoxes messages;
    RecordingProgramControl program;
    RecordingUrlOpener urls;
    UiContext context{state, messages, program, urls};
    ProgramStart start(context, QString::fromStdString(OSInfo().OSName()));
    if (!start.Run(false))
        return 1;
#else
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("文件(&F)"))->addAction(QStringLiteral("退出(&X)"));
    window.menuBar()->addMenu(QStringLiteral("帮助(&H)"))->addAction(QStringLiteral("关于…"));
    auto* client = new QWidget(&window);
    auto* layout = new QVBoxLayout(client);
    layout->addWidget(new QLabel(QStringLiteral("整流变压器功率计算")));
    for (int i = 0; i < 6; ++i) {
        auto* box = new QComboBox;
        box->setEditable(true);
        box->addItems({QStringLiteral("50"), QStringLiteral("60")});
        layout->addWidget(box);
    }
    window.setCentralWidget(client);
    window.show();
#endif
    QTimer::singleShot(0, &application, &QCoreApplication::quit);
    return application.exec();
}
