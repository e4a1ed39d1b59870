/*
 * Builds the main window and connects menus, toolbar and keys to one set of command methods. Both
 * calculation pages exist all the time, and ApplicationType decides which lies in view: 0 is the
 * regulated page, any other value the power page. The constructor only builds; Load must follow to
 * read the settings, set the active page and fill the boxes. Saving first copies the active page's
 * input into the settings record, and DataUnsaved tells closeEvent whether to ask. Other windows
 * are listed in secondaryWindows_ in the order they were last brought up, and closing the main
 * window closes them in reverse.
 */
#include "app/volmira.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenuBar>

#include "app/aboutbox.h"
#include "help/helpviewer.h"
#include "lists/valuelisteditor.h"
#include "lists/valuelisteditors.h"
#include "options/optionsdialog.h"
#include "pages/powerpage.h"
#include "pages/regulatedpage.h"
#include "settings/programfilepath.h"
#include "settings/settingsfile.h"
#include "ui/numericinputbox.h"
#include "ui/settingsfileui.h"
#include "ui/twips.h"
#include "ui/windowplacement.h"
#include "verify/verifywindow.h"

namespace {
constexpr int ActivePageLeft = 360;
// Far enough left to be out of view; the inactive page is moved, not hidden.
constexpr int InactivePageLeft = -20000;
constexpr int PageTop = 480;
}  // namespace

Volmira::Volmira(UiContext& context)
    : context_(context), workerPath_(QCoreApplication::applicationDirPath() + QStringLiteral("/volmira-sim"))
{
    setObjectName(QStringLiteral("Volmira"));
    setWindowTitle(QStringLiteral(" Volmira ─ Qorvanta"));
    setWindowIcon(QIcon(QStringLiteral(":/art/icon.png")));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("VolmiraClient"));
    // Tall enough for the result frames, which end 5940 twips down.
    client->setFixedSize(Px(9525), Px(6300));
    // Without tracking, moves arrive only while a mouse button is held, and the filter could not
    // reset the toolbar pictures on a plain move.
    client->setMouseTracking(true);
    client->installEventFilter(this);
    setCentralWidget(client);

    toolbar_ = new ToolbarStrip([this] { return context_.state.Settings.ApplicationType; }, client);
    toolbar_->installEventFilter(this);
    connect(toolbar_, &ToolbarStrip::commandClicked, this, &Volmira::RunToolbarCommand);

    powerPage_ = new PowerPage(context_, client);
    powerPage_->move(Px(ActivePageLeft), Px(PageTop));
    regulatedPage_ = new RegulatedPage(context_, client);
    regulatedPage_->move(Px(InactivePageLeft), Px(PageTop));
    for (QWidget* frame : {static_cast<QWidget*>(powerPage_), static_cast<QWidget*>(regulatedPage_)}) {
        frame->setMouseTracking(true);
        frame->installEventFilter(this);
    }

    editors_ = std::make_unique<ValueListEditors>(context_, this);
    BuildMenus();
    // Comes last because the size hint has to include the menu bar and the fixed client.
    setFixedSize(sizeHint());
}

// The verification window was handed both pages by reference. Those are deleted later, by the base
// class destructor, so they still exist while it is deleted here.
Volmira::~Volmira()
{
    // A top-level window of its own; its workers stop with it.
    delete verify_;
}

QAction* Volmira::AddAction(QMenu* menu, const char* objectName, const char* caption,
                            const QKeySequence& shortcut)
{
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(objectName));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

void Volmira::AddSeparator(QMenu* menu, const char* objectName)
{
    menu->addSeparator()->setObjectName(QString::fromLatin1(objectName));
}

void Volmira::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    connect(AddAction(file, "mnuFileCfg", "保存当前输入数据(&S)", QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &Volmira::mnuFileCfg_Click);
    AddSeparator(file, "mnuFileBar1");
    connect(AddAction(file, "mnuFileExit", "退出(&X)", QKeySequence(Qt::CTRL | Qt::Key_X)),
            &QAction::triggered, this, &Volmira::close);

    QMenu* calc = menuBar()->addMenu(QStringLiteral("计算(&D)"));
    calc->setObjectName(QStringLiteral("mnuCalc"));
    calcPower_ = AddAction(calc, "mnuCalcPower", "整流功率计算(&D)", QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(calcPower_, &QAction::triggered, this, &Volmira::mnuCalcPower_Click);
    AddSeparator(calc, "mnuCalcBar1");
    calcPara_ = AddAction(calc, "mnuCalcPara", "整流功率稳压参数计算(&B)", QKeySequence(Qt::CTRL | Qt::Key_B));
    connect(calcPara_, &QAction::triggered, this, &Volmira::mnuCalcPara_Click);
    AddSeparator(calc, "mnuCalcBar2");
    calcVerify_ = AddAction(calc, "mnuCalcVerify", "仿真校核(&V)…", QKeySequence(Qt::Key_F5));
    connect(calcVerify_, &QAction::triggered, this, &Volmira::mnuCalcVerify_Click);

    QMenu* select = menuBar()->addMenu(QStringLiteral("选项(&O)"));
    select->setObjectName(QStringLiteral("mnuSelect"));
    QMenu* data = select->addMenu(QStringLiteral("数据管理"));
    data->setObjectName(QStringLiteral("mnuSelData"));
    data->menuAction()->setObjectName(QStringLiteral("mnuSelData"));
    for (const ValueListEditorEntry& entry : ValueListEditors::Entries()) {
        QAction* action = data->addAction(QString::fromUtf8(entry.menuCaption));
        action->setObjectName(QString::fromLatin1(entry.menuName));
        // Made here and captured by value, since the lambda runs long after the loop variable
        // entry is gone.
        const QString window = QString::fromLatin1(entry.windowName);
        connect(action, &QAction::triggered, this, [this, window] {
            editors_->Open(window);
            if (QWidget* editor = editors_->Find(window))
                RegisterSecondaryWindow(editor);
        });
    }
    AddSeparator(select, "mnuSelBar");
    connect(AddAction(select, "mnuSelCard", "选项(&O)", QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, &Volmira::mnuSelCard_Click);

    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    connect(AddAction(help, "mnuHelpHelp", "帮助", QKeySequence(Qt::Key_F1)), &QAction::triggered, this,
            &Volmira::mnuHelpHelp_Click);
    AddSeparator(help, "mnuHelpBar1");
    connect(AddAction(help, "mnuHelpAbout", "关于…"), &QAction::triggered, this, &Volmira::mnuHelpAbout_Click);

    // Shortcuts work while the window has the focus anywhere inside it.
    for (QAction* action : {calcPower_, calcPara_, calcVerify_})
        action->setShortcutContext(Qt::WindowShortcut);
}

bool Volmira::Load(const QString& osName)
{
    PlaceOnScreen(this);
    show();

    if (!ReadSettingsWithMessages(context_, this))
        return false;
    // Must come before ShowCalculationPage, whose ShowCalculationButtons returns at once while no
    // row is arranged; the other way round, the calculation buttons would not be set to the saved
    // page.
    toolbar_->ArrangeToolbar(osName);
    ShowCalculationPage(context_.state.Settings.ApplicationType);
    powerPage_->FillPowerPage();
    regulatedPage_->FillRegulatedPage();
    // Filling the pages ran every box's change handler.
    context_.state.DataUnsaved = 0;
    return true;
}

// Type 0 puts the regulated page at 360 and the power page at -20000; any other type swaps them.
// Menus and toolbar stay as they are; ShowCalculationPage is the one that sets them too.
void Volmira::ShowPageFrames(std::int16_t applicationType)
{
    const bool powerPage = applicationType != 0;
    powerPage_->move(Px(powerPage ? ActivePageLeft : InactivePageLeft), Px(PageTop));
    regulatedPage_->move(Px(powerPage ? InactivePageLeft : ActivePageLeft), Px(PageTop));
}

void Volmira::ShowCalculationPage(std::int16_t applicationType)
{
    const bool powerPage = applicationType != 0;
    ShowPageFrames(applicationType);
    // A disabled action ignores its shortcut too, so Ctrl+D does nothing on the regulated page and
    // Ctrl+B nothing on the power page.
    calcPower_->setEnabled(powerPage);
    calcPara_->setEnabled(!powerPage);
    toolbar_->ShowCalculationButtons(powerPage);
}

void Volmira::mnuFileCfg_Click()
{
    const QString path = QString::fromStdString(ProgramFilePath(context_.state.ProgramFolder, SettingsFileName));
    if (!QFile::exists(path)) {
        context_.messages.Show(this, MissingSettingsFileMessage(context_.state.ProgramFolder));
        context_.program.EndProgram();
        return;
    }
    // A box may still be waiting for the digits after a "-" or ".".
    if (context_.state.Settings.ApplicationType != 0) {
        // Has to run before InputTexts is read, or a half-typed number would be copied. Only the
        // active page is read; the other page's boxes are left alone.
        FinishUnfinishedNumbers(powerPage_);
        CopyPowerPageInputs(powerPage_->InputTexts(), context_.state.Settings);
    } else {
        FinishUnfinishedNumbers(regulatedPage_);
        CopyRegulatedPageInputs(regulatedPage_->InputTexts(), context_.state.Settings);
    }
    // A failed save leaves DataUnsaved as it was, so closing the window can still ask.
    if (SaveSettingsWithMessages(context_, this))
        context_.state.DataUnsaved = 0;
}

void Volmira::mnuCalcPower_Click()
{
    powerPage_->Calculate();
}

void Volmira::mnuCalcPara_Click()
{
    regulatedPage_->Calculate();
}

void Volmira::mnuCalcVerify_Click()
{
    // Kept while the program runs, so a closed window reopens with its last result.
    if (!verify_)
        verify_ = new VerifyWindow(context_, *powerPage_, *regulatedPage_, workerPath_);
    ShowSecondaryWindow(verify_);
    verify_->runVerification();
}

// WA_DeleteOnClose deletes the dialog some time after it closes, and only then does the QPointer
// turn null. In between, options_ still points to the closed dialog, which is why visibility is
// tested too. A minimised dialog counts as visible and is reused.
void Volmira::mnuSelCard_Click()
{
    // A closed dialog is on its way out; the next opening loads afresh.
    if (!options_ || !options_->isVisible()) {
        options_ = new OptionsDialog(context_, *this);
        options_->setAttribute(Qt::WA_DeleteOnClose);
        options_->Form_Load();
    }
    ShowSecondaryWindow(options_);
}

void Volmira::mnuHelpHelp_Click()
{
    ShowHelpFile(this, QString::fromStdString(ProgramFilePath(context_.state.ProgramFolder, "VmHelp.chm")));
}

void Volmira::mnuHelpAbout_Click()
{
    if (!about_ || !about_->isVisible()) {
        about_ = new AboutBox(context_);
        about_->setAttribute(Qt::WA_DeleteOnClose);
    }
    ShowSecondaryWindow(about_);
}

void Volmira::ShowSecondaryWindow(QWidget* window)
{
    RegisterSecondaryWindow(window);
    // A minimised window comes back as it was before.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void Volmira::RegisterSecondaryWindow(QWidget* window)
{
    // Removing first keeps one entry per window and moves it to the end. After A, B and A again
    // the list is B, A, so A closes first. Entries of deleted windows turn null and are skipped on
    // closing.
    secondaryWindows_.removeAll(QPointer<QWidget>(window));
    secondaryWindows_.append(window);
}

void Volmira::RunToolbarCommand(ToolbarStrip::Command command)
{
    switch (command) {
    case ToolbarStrip::Save: mnuFileCfg_Click(); break;
    case ToolbarStrip::Options: mnuSelCard_Click(); break;
    case ToolbarStrip::PowerCalc: mnuCalcPower_Click(); break;
    case ToolbarStrip::RegulatedCalc: mnuCalcPara_Click(); break;
    case ToolbarStrip::Help: mnuHelpHelp_Click(); break;
    }
}

void Volmira::keyPressEvent(QKeyEvent* event)
{
    // Keys typed into the input boxes never get here: the boxes keep Return.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The two slots do not check the page themselves, so the type has to pick the right one
        // here.
        if (context_.state.Settings.ApplicationType != 0)
            mnuCalcPower_Click();
        else
            mnuCalcPara_Click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// Watches the client, the strip and both page frames. The event is only observed: the base class
// decides the result, so the widget still gets its move.
bool Volmira::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove)
        toolbar_->ResetToolbarImages();
    return QMainWindow::eventFilter(watched, event);
}

void Volmira::CloseSecondaryWindows()
{
    QList<QWidget*> windows;
    for (const QPointer<QWidget>& window : secondaryWindows_)
        if (window && window->isVisible())
            windows.append(window);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        (*it)->close();
    // mnuHelpHelp_Click does not register the help window, so it needs its own call.
    CloseHelpWindow();
}

void Volmira::closeEvent(QCloseEvent* event)
{
    // No question when the program has already ended or nothing is unsaved. Either answer goes on
    // to close the other windows and accept the event.
    if (!context_.program.Ended() && context_.state.DataUnsaved != 0) {
        const UserMessage question{MessageIcon::Exclamation, "Volmira 提示", "  数据未保存，需要保存吗？ "};
        if (context_.messages.Ask(this, question))
            mnuFileCfg_Click();
    }
    CloseSecondaryWindows();
    event->accept();
}

OptionsDialog* Volmira::Options() const
{
    // A closed dialog waiting for deletion is reported as null, by the same test mnuSelCard_Click
    // uses before making a new one.
    return options_ && options_->isVisible() ? options_.data() : nullptr;
}

VerifyWindow* Volmira::Verify() const
{
    return verify_;
}
