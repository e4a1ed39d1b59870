// The program's own windows on a real X display, for the stacking test: opens
// the main window and one stay-on-top window, makes the main window show a
// real message box and reports the X window ids on stdout. "close" on stdin
// answers the box; then everything closes and the probe ends. After each
// Escape key and each close request that reaches the box it tells whether
// the box is still open ("after escape open", "after close answered").
//
//   stackingprobe about|options|options-box PROGRAM_FOLDER

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include "app/aboutbox.h"
#include "app/volmira.h"
#include "options/optionsdialog.h"
#include "ui/chineseui.h"
#include "ui/messageboxes.h"
#include "ui/programcontrol.h"
#include "ui/urlopener.h"

namespace {

class NoUrls : public UrlOpener {
public:
    void Open(const QString&) override {}
};

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Id(const QWidget* window)
{
    return std::to_string(static_cast<unsigned long long>(window->winId()));
}

void Answer(QMessageBox* box)
{
    QAbstractButton* answer = box->button(QMessageBox::No);
    if (answer == nullptr)
        answer = box->button(QMessageBox::Ok);
    answer->click();
}

// Tells, once the box has handled an Escape key or a close request from the
// X server, whether that answered it: an answer hides the box at once, while
// the request is being handled.
class AfterKeysAndCloses : public QObject {
public:
    explicit AfterKeysAndCloses(QMessageBox* box) : QObject(qApp), box_(box) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (receiver == box_ && event->type() == QEvent::Hide && pending_ != nullptr) {
            Tell("answered");
            return false;
        }
        // A box's own answer sends it a close event too; only the server's count.
        const char* what = nullptr;
        if (event->spontaneous() && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            what = "escape";
        else if (event->spontaneous() && event->type() == QEvent::Close)
            what = "close";
        auto* widget = qobject_cast<QWidget*>(receiver);
        // A key travels up from the focused button; tell about it once.
        if (what != nullptr && pending_ == nullptr && box_ && widget != nullptr &&
            (widget == box_ || box_->isAncestorOf(widget))) {
            pending_ = what;
            QTimer::singleShot(0, this, [this] {
                if (pending_ != nullptr)
                    Tell("open");
            });
        }
        return false;
    }

private:
    void Tell(const char* outcome)
    {
        Say(std::string("after ") + pending_ + " " + outcome);
        pending_ = nullptr;
    }

    QPointer<QMessageBox> box_;
    const char* pending_ = nullptr;
};

// Waits in the box's own event loop until it is on screen and, for a while,
// until it is the active window; then tells its id and whether it has the
// keyboard, and answers it on "close". Boxes after it, however it was
// answered (a question on the way out), are answered No at once.
void ReportTheBoxWhenShown()
{
    auto* poll = new QTimer(qApp);
    auto* since = new QElapsedTimer;
    auto* reported = new QPointer<QMessageBox>;
    auto* seen = new bool(false);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [since, reported, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        if (*seen) {
            if (box != *reported)
                Answer(box);
            return;
        }
        if (!since->isValid())
            since->start();
        const bool focused = box->isActiveWindow() && QApplication::focusWidget() != nullptr &&
                             box->isAncestorOf(QApplication::focusWidget());
        if (!focused && since->elapsed() < 10000)
            return;
        *reported = box;
        *seen = true;
        qApp->installEventFilter(new AfterKeysAndCloses(box));
        Say("box " + Id(box) + " focus " + (focused ? "1" : "0") + " " + box->text().simplified().toStdString());
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, box);
        QObject::connect(input, &QSocketNotifier::activated, box, [box, input] {
            char line[64] = {};
            const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
            if (n <= 0 || std::strncmp(line, "close", 5) == 0) {
                input->setEnabled(false);
                Answer(box);
            }
        });
    });
    poll->start();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    InstallChineseUi(application);
    if (argc != 3) {
        std::fprintf(stderr, "usage: stackingprobe about|options|options-box PROGRAM_FOLDER\n");
        return 64;
    }
    const std::string scenario = argv[1];

    ApplicationState state;
    state.ProgramFolder = argv[2];
    QtMessageBoxes messages;
    QtProgramControl program;
    NoUrls urls;
    UiContext context{state, messages, program, urls};

    Volmira window(context);
    if (!window.Load(QStringLiteral("[Unknown]")))
        return 2;
    if (!QTest::qWaitForWindowExposed(&window))
        return 3;

    QWidget* onTop = nullptr;
    if (scenario == "about") {
        window.mnuHelpAbout_Click();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<AboutBox*>(top) != nullptr && top->isVisible())
                onTop = top;
    } else if (scenario == "options" || scenario == "options-box") {
        window.mnuSelCard_Click();
        onTop = window.Options();
    }
    if (onTop == nullptr || !QTest::qWaitForWindowExposed(onTop))
        return 4;
    // Let the window manager settle the two windows before the box comes.
    QTest::qWait(300);
    Say("windows " + Id(&window) + " " + Id(onTop));

    ReportTheBoxWhenShown();
    if (scenario == "about") {
        // The close prompt, answered No: the window closes and takes the About box with it.
        state.DataUnsaved = -1;
        window.close();
    } else if (scenario == "options-box") {
        // The options dialog's own frequency box refuses 0 when it is left.
        auto* frequency = onTop->findChild<QComboBox*>(QStringLiteral("Combo3"));
        auto* next = onTop->findChild<QComboBox*>(QStringLiteral("Combo5"));
        if (frequency == nullptr || next == nullptr)
            return 5;
        onTop->activateWindow();
        if (!QTest::qWaitForWindowActive(onTop))
            return 6;
        frequency->setFocus(Qt::TabFocusReason);
        frequency->setEditText(QStringLiteral("0"));
        next->setFocus(Qt::TabFocusReason);
        onTop->close();
        state.DataUnsaved = 0;
        window.close();
    } else {
        // A calculation of the power page that refuses its inputs (output
        // voltage 0: "滤波电容太小！") while the options dialog is open.
        auto* output = window.findChild<QComboBox*>(QStringLiteral("Combo5"));
        if (output == nullptr)
            return 5;
        output->setEditText(QStringLiteral("0"));
        window.mnuCalcPower_Click();
        state.DataUnsaved = 0;
        window.close();
    }
    Say("closed");
    return 0;
}
