// Drives an unpacked, installed volmira from inside its own process, so that
// the package test runs the very binary the package ships. The test loads it
// with LD_PRELOAD; VOLMIRA_START_HOOK names what to do:
//
//   accept  accept the agreement with the mouse, then close the main window
//   save    type 230 into the rated input voltage of the power page, Tab,
//           Ctrl+S, then close the main window
//   verify  type 230 into the rated input voltage, Tab, then F5, which
//           starts a verification, and leave it running with the input
//           unsaved for a signal to end the program
//   curves  as verify, then cancel the verification, wait for it to end,
//           and start the design curves on their tab instead; "drawing the
//           curves" on stderr says they run
//   prompt  type 230 as above, then close the main window and leave its
//           question about the unsaved input open ("asked …" on stderr)
//
// Any other message box is a failure: its text goes to stderr and the
// process ends with 1. A run that does not get through in time ends with 2.
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int DeadlineMs = 20000;

[[noreturn]] void Fail(int status, const QString& why)
{
    std::fprintf(stderr, "start hook: %s\n", why.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(status);
}

void Say(const QString& what)
{
    std::fprintf(stderr, "start hook: %s\n", what.toLocal8Bit().constData());
}

QWidget* VisibleWindow(const char* name)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName() == QLatin1String(name))
            return window;
    return nullptr;
}

// Any message box but the expected one ends the run; the expected one is
// said on stderr once, when it shows.
void FailOnMessageBox(const QString& expected)
{
    static bool told = false;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box != nullptr && box->isVisible()) {
            if (expected.isEmpty() || box->text() != expected)
                Fail(1, QStringLiteral("unexpected message box \"%1\": %2").arg(box->windowTitle(), box->text()));
            if (!told)
                Say(QStringLiteral("asked \"%1\"").arg(expected.trimmed()));
            told = true;
        }
}

template <typename T>
T* Control(QWidget* window, const char* name)
{
    T* control = window->findChild<T*>(QLatin1String(name));
    if (control == nullptr)
        Fail(1, QStringLiteral("%1 has no control %2").arg(window->objectName(), QLatin1String(name)));
    return control;
}

void MakeActive(QWidget* window)
{
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        Fail(1, QStringLiteral("%1 never became active").arg(window->objectName()));
}

void CloseMainWindow(QWidget* window)
{
    Say(QStringLiteral("closing the main window"));
    // Unsaved inputs would ask first; that box fails the run above.
    window->close();
}

void Accept(QWidget* dialog)
{
    Say(QStringLiteral("accepting the agreement"));
    MakeActive(dialog);
    auto* accept = Control<QRadioButton>(dialog, "Option1");
    QTest::mouseClick(accept, Qt::LeftButton, {}, accept->rect().center());
    // The working OK covers the disabled one once the agreement is accepted.
    auto* ok = Control<QPushButton>(dialog, "Command1");
    auto* atItsPlace = qobject_cast<QPushButton*>(dialog->childAt(ok->geometry().center()));
    if (atItsPlace == nullptr || !atItsPlace->isEnabled())
        Fail(1, QStringLiteral("no usable OK button after accepting"));
    QTest::mouseClick(atItsPlace, Qt::LeftButton);
}

void ClickButton(QWidget* window, const char* name)
{
    auto* button = Control<QPushButton>(window, name);
    if (!button->isVisible() || !button->isEnabled())
        Fail(1, QStringLiteral("%1 cannot be clicked").arg(QLatin1String(name)));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Leaves the inputs unsaved.
void ChangeInput(QWidget* window)
{
    Say(QStringLiteral("typing 230 into Combo2"));
    MakeActive(window);
    auto* box = Control<QComboBox>(window, "Combo2");
    if (!box->isVisible())
        Fail(1, QStringLiteral("the power page is not shown"));
    box->setFocus(Qt::TabFocusReason);
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, QStringLiteral("230"));
    QTest::keyClick(box, Qt::Key_Tab);
}

void SaveChangedInput(QWidget* window)
{
    ChangeInput(window);
    Say(QStringLiteral("saving"));
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
}

// Fails the run on any message box but `expected` and when it takes too
// long. A timer of its own: Qt never fires a timer again while its slot
// runs, and a step may sit in a modal box's event loop.
void Watch(const QString& expected)
{
    static QElapsedTimer clock;
    clock.start();
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [expected] {
        FailOnMessageBox(expected);
        if (clock.elapsed() > DeadlineMs)
            Fail(2, QStringLiteral("timed out"));
    });
    timer->start(20);
}

// Polls the windows until `step` reports that it is done.
void Poll(const std::function<bool()>& step, const QString& expectedBox = {})
{
    Watch(expectedBox);
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, step] {
        if (step())
            timer->stop();
    });
    timer->start(20);
}

void Start()
{
    const QByteArray mode = qgetenv("VOLMIRA_START_HOOK");
    if (mode == "accept") {
        Poll([accepted = false]() mutable {
            if (!accepted) {
                if (QWidget* dialog = VisibleWindow("frmOffRead")) {
                    Accept(dialog);
                    accepted = true;
                }
                return false;
            }
            QWidget* window = VisibleWindow("Volmira");
            if (window == nullptr)
                return false;
            CloseMainWindow(window);
            return true;
        });
    } else if (mode == "save") {
        Poll([] {
            if (VisibleWindow("frmOffRead") != nullptr)
                Fail(1, QStringLiteral("the agreement was shown: the user's folder holds no valid marker"));
            QWidget* window = VisibleWindow("Volmira");
            if (window == nullptr)
                return false;
            SaveChangedInput(window);
            CloseMainWindow(window);
            return true;
        });
    } else if (mode == "verify" || mode == "curves") {
        Poll([curves = mode == "curves", step = 0]() mutable {
            if (step == 0) {
                QWidget* window = VisibleWindow("Volmira");
                if (window == nullptr)
                    return false;
                ChangeInput(window);
                Say(QStringLiteral("starting a verification with F5"));
                QTest::keyClick(window, Qt::Key_F5);
                step = 1;
                return !curves;
            }
            QWidget* verify = VisibleWindow("frmVerify");
            if (verify == nullptr)
                return false;
            if (step == 1) {
                Say(QStringLiteral("cancelling the verification"));
                ClickButton(verify, "cmdCancel");
                step = 2;
                return false;
            }
            // Its workers are gone once the run button is back.
            if (!Control<QPushButton>(verify, "cmdRun")->isEnabled())
                return false;
            auto* tabs = Control<QTabWidget>(verify, "tabsVerify");
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
            ClickButton(verify, "cmdCurveRun");
            Say(QStringLiteral("drawing the curves"));
            return true;
        });
    } else if (mode == "prompt") {
        Poll(
            [] {
                QWidget* window = VisibleWindow("Volmira");
                if (window == nullptr)
                    return false;
                ChangeInput(window);
                CloseMainWindow(window);
                return true;
            },
            QStringLiteral("  数据未保存，需要保存吗？ "));
    } else {
        Fail(1, QStringLiteral("VOLMIRA_START_HOOK must be accept, save, verify, curves or prompt, not \"%1\"").arg(QString::fromLatin1(mode)));
    }
}

// Runs while QApplication is being made; the windows come later, so the
// work starts from the event loop.
void Register()
{
    QTimer::singleShot(0, qApp, &Start);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Register)
