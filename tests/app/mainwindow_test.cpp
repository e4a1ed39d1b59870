/*
 * Drives the main window with key, mouse and menu events and checks the outcome in its widgets, in
 * the recorded messages, in the shared state and in the bytes of Cini.dat. The fixture installs
 * default settings before a test, and Load reads them from the file, so a change made to the state
 * beforehand must be stored on disk before the window opens. DataUnsaved ties many steps together:
 * loading leaves it 0, pasting into a box makes it -1, and closing then asks whether to save.
 * Tests that loop over rows close the window at the end of a round and open a new one in the next.
 */
#include <functional>
#include <memory>
#include <sys/stat.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/volmira.h"
#include "settings/settingsfile.h"
#include "tests/common/testcontext.h"
#include "tests/common/windowtesting.h"
#include "tests/settings/filesizelimit.h"

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { test.InstallDefaultSettings(); }

    // Stores the record of the test's state in the folder's Cini.dat.
    void StoreSettings() { ASSERT_TRUE(WriteSettingsFile(test.state.ProgramFolder, test.state.Settings).ok()); }

    // Replaces the window of an earlier round; the new one is built before the assignment destroys
    // the old one, so pointers to old widgets end here. A failed Load is only an EXPECT, since
    // ASSERT needs a function that returns void.
    Volmira& Open(const QString& osName = QStringLiteral("[Unknown]"))
    {
        window = std::make_unique<Volmira>(test.context);
        EXPECT_TRUE(window->Load(osName));
        return *window;
    }

    QAction* Action(const char* name) { return Find<QAction>(window.get(), QString::fromLatin1(name)); }

    // Declared before window, so it is destroyed after it: the window works on this object's
    // context until its own end.
    TestContext test;
    std::unique_ptr<Volmira> window;
};

// Both pages keep their place in the window and are only shifted sideways: the active one sits at
// x 24, the other at -1333, outside the visible area. Type 0 therefore puts Frame3 at -1333 and
// Frame5 at 24, and the calculation entry of the shifted page is disabled.
TEST_F(MainWindowTest, ApplicationTypeChoosesThePage)
{
    struct Row {
        std::int16_t applicationType;
        bool powerPage;
    };
    // -1 and 1 must give the same page: any nonzero value here means power, not just -1.
    for (const Row row : {Row{-1, true}, Row{1, true}, Row{0, false}}) {
        SCOPED_TRACE(row.applicationType);
        test.state.Settings.ApplicationType = row.applicationType;
        StoreSettings();
        Open();
        QWidget* frame3 = Find<QWidget>(window.get(), QStringLiteral("Frame3"));
        QWidget* frame5 = Find<QWidget>(window.get(), QStringLiteral("Frame5"));
        EXPECT_EQ(frame3->x(), row.powerPage ? 24 : -1333);
        EXPECT_EQ(frame5->x(), row.powerPage ? -1333 : 24);
        EXPECT_EQ(frame3->y(), 32);
        EXPECT_EQ(Action("mnuCalcPower")->isEnabled(), row.powerPage);
        EXPECT_EQ(Action("mnuCalcPara")->isEnabled(), !row.powerPage);
        EXPECT_EQ(test.state.DataUnsaved, 0) << "loading fills every box but leaves nothing unsaved";
        EXPECT_TRUE(test.messages.shown.empty());
        window->close();
    }
}

TEST_F(MainWindowTest, CaptionAndMenuEntries)
{
    Open();
    EXPECT_EQ(window->objectName(), QStringLiteral("Volmira"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" Volmira ─ Qorvanta"));
    struct Row {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
    };
    // An empty QKeySequence is a check too: that entry must have no shortcut. The captions are
    // compared whole, with the & that marks the access key.
    const Row rows[] = {
        {"mnuFileCfg", "保存当前输入数据(&S)", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"mnuFileExit", "退出(&X)", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"mnuCalcPower", "整流功率计算(&D)", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"mnuCalcPara", "整流功率稳压参数计算(&B)", QKeySequence(Qt::CTRL | Qt::Key_B)},
        {"mnuSelCard", "选项(&O)", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"mnuHelpHelp", "帮助", QKeySequence(Qt::Key_F1)},
        {"mnuHelpAbout", "关于…", QKeySequence()},
        {"mnuSelDataPV", "额定电压", QKeySequence()},
        {"mnuSelDataPVL", "额定电压最低值", QKeySequence()},
        {"mnuSelDataF", "电源频率", QKeySequence()},
        {"mnuSelDataRegIC", "稳压器最小压降", QKeySequence()},
        {"mnuSelDataDio", "二极管压降", QKeySequence()},
        {"mnuSelDataC", "滤波电容值", QKeySequence()},
        {"mnuSelDataEV", "输出电压", QKeySequence()},
        {"mnuSelDataEI", "输出电流", QKeySequence()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QAction* action = Action(row.name);
        // Stops the test here, as the next lines use the pointer.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(row.caption));
        EXPECT_EQ(action->shortcut(), row.shortcut);
    }
}

TEST_F(MainWindowTest, MissingSettingsFileShowsTheMessageAndEnds)
{
    // SetUp has already installed the file, so it has to be removed again before Load looks for
    // it.
    QFile::remove(QString::fromStdString(test.FilePath("Cini.dat")));
    // Not through Open(), which expects Load to succeed.
    window = std::make_unique<Volmira>(test.context);
    EXPECT_FALSE(window->Load(QStringLiteral("[Unknown]")));
    ASSERT_EQ(test.messages.shown.size(), 1u);
    EXPECT_EQ(test.messages.shown[0].title, "文件丢失错误");
    EXPECT_EQ(test.messages.shown[0].text, "Cini.dat文件被改名或移走，请恢复该文件后重新启动！");
    EXPECT_EQ(test.messages.shown[0].icon, MessageIcon::Information);
    EXPECT_TRUE(test.program.Ended());
    EXPECT_FALSE(test.FileExists("Cini.dat")) << "the program never creates the file on its own";
}

// A file that exists but cannot be understood ends the start like a missing one, with one message
// that names it. Closing the window afterwards must not replace it with defaults, because the user
// may still want to recover it.
TEST_F(MainWindowTest, DamagedSettingsFileIsReportedAndNeverOverwritten)
{
    QFile file(QString::fromStdString(test.FilePath("Cini.dat")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(100, '\x01'));
    // Writes out QFile's buffer; until then Load could find the file still empty.
    file.close();
    window = std::make_unique<Volmira>(test.context);
    EXPECT_FALSE(window->Load(QStringLiteral("[Unknown]")));
    ASSERT_EQ(test.messages.shown.size(), 1u);
    EXPECT_NE(test.messages.shown[0].text.find("Cini.dat"), std::string::npos);
    EXPECT_TRUE(test.program.Ended());
    window->close();
    // Checked after close(), the last point at which a save could have happened. A written
    // settings record would change the size from the 100 bytes stored above.
    EXPECT_EQ(test.ReadFileBytes("Cini.dat").size(), 100u);
}

TEST_F(MainWindowTest, ClosePromptWritesOnYesAndNothingOnNo)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        // Each round starts from the default file again, so the bytes compared below do not depend
        // on the round before.
        test.InstallDefaultSettings();
        const auto before = test.ReadFileBytes("Cini.dat");
        Open();
        ShowActive(window.get());
        auto* box = Find<QComboBox>(window.get(), QStringLiteral("Combo5"));
        PasteInto(box, QStringLiteral("24"));
        EXPECT_EQ(test.state.DataUnsaved, -1);
        // Scripted before close(), because the question is asked and answered inside that call.
        test.messages.ScriptAnswer(yes);
        window->close();
        ASSERT_EQ(test.messages.asked.size(), 1u);
        EXPECT_EQ(test.messages.asked[0].text, "  数据未保存，需要保存吗？ ");
        EXPECT_EQ(test.messages.asked[0].title, "Volmira 提示");
        EXPECT_EQ(test.messages.asked[0].icon, MessageIcon::Exclamation);
        SettingsRecord onDisk;
        ASSERT_TRUE(ReadSettingsFile(test.state.ProgramFolder, onDisk).ok());
        // With yes, the pasted 24 must have reached element 0 of the output voltage list on disk.
        // With no, the file must equal the copy taken before the window was opened, byte for byte.
        if (yes)
            EXPECT_EQ(onDisk.OutputVoltageList[0], 24.0f);
        else
            EXPECT_EQ(test.ReadFileBytes("Cini.dat"), before);
        // The recorder outlives the round; without this the next one would count two questions.
        test.messages.asked.clear();
    }
}

// A save that cannot be done is told in Chinese with the file's name; the
// file keeps what it held and the program goes on with the inputs unsaved.
TEST_F(MainWindowTest, FailedSaveIsToldAndLeavesTheFileAsItWas)
{
    struct Row {
        const char* name;
        std::function<void(const std::string& path)> replace;  // what takes the file's place after loading
        rlim_t limit;
        const char* told;  // part of the message
    };
    // The first row leaves the file alone and makes the write itself fail at 1000 bytes. The other
    // two set no limit and put something that is not a regular file under the name, so the message
    // must say what is there.
    const Row rows[] = {
        {"FileSizeLimit", [](const std::string&) {}, 1000, "文件保持原来的内容"},
        {"FolderInItsPlace",
         [](const std::string& p) {
             // The name has to be free first: neither mkdir nor mkfifo replaces an existing file.
             QFile::remove(QString::fromStdString(p));
             QDir().mkdir(QString::fromStdString(p));
         },
         RLIM_INFINITY, "文件夹"},
        {"FifoInItsPlace",
         [](const std::string& p) {
             QFile::remove(QString::fromStdString(p));
             mkfifo(p.c_str(), 0666);
         },
         RLIM_INFINITY, "命名管道"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test.InstallDefaultSettings();
        test.messages.shown.clear();
        Open();
        ShowActive(window.get());
        const std::string path = test.FilePath("Cini.dat");
        // Only after Open(), since Load needs the real file to succeed.
        row.replace(path);
        const QFileInfo before(QString::fromStdString(path));
        // Only a regular file is read: opening a FIFO for reading would block until a writer came.
        // The isFile() call also makes QFileInfo read and cache the state before the save, which
        // the checks below compare with.
        const auto bytes = before.isFile() ? test.ReadFileBytes("Cini.dat") : std::vector<unsigned char>{};
        PasteInto(Find<QComboBox>(window.get(), QStringLiteral("Combo5")), QStringLiteral("24"));
        {
            // The inner block keeps the limit to the save alone, so that later writes of the test
            // are not cut off.
            const FileSizeLimit limit(row.limit);
            QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        }
        ASSERT_EQ(test.messages.shown.size(), 1u);
        const UserMessage& told = test.messages.shown[0];
        EXPECT_NE(told.text.find("没有保存"), std::string::npos) << told.text;
        EXPECT_NE(told.text.find(path), std::string::npos) << told.text;
        EXPECT_NE(told.text.find(row.told), std::string::npos) << told.text;
        EXPECT_FALSE(test.program.Ended());
        EXPECT_EQ(test.state.DataUnsaved, -1);
        const QFileInfo after(QString::fromStdString(path));
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_EQ(after.isDir(), before.isDir());
        if (after.isFile()) {
            EXPECT_EQ(test.ReadFileBytes("Cini.dat"), bytes);
        }
        // The failed save left the inputs unsaved, so closing would ask a question for which no
        // answer is scripted.
        test.state.DataUnsaved = 0;
        window->close();
        // One of these two calls does the work: remove() takes a file or a FIFO, rmdir() an empty
        // folder. The name must be free for the default file of the next round.
        QFile::remove(QString::fromStdString(path));
        QDir().rmdir(QString::fromStdString(path));
    }
}

TEST_F(MainWindowTest, ClosingWithoutChangesAsksNothing)
{
    Open();
    window->close();
    EXPECT_TRUE(test.messages.asked.empty());
}

// Notes the order in which windows are asked to close.
class CloseOrder : public QObject {
public:
    QStringList names;
    // Returns false so that the event still reaches its window and the window really closes. The
    // type is tested before the cast because a filter on the application sees the events of plain
    // QObjects as well.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            names << watched->objectName();
        return false;
    }
};

// Opens About, PV, options and C in that order and expects them to close as C, options, PV, About.
// The main window heads the list because its own close event comes first and sets off the others.
TEST_F(MainWindowTest, ClosingClosesTheOtherWindowsLatestFirst)
{
    Open();
    ShowActive(window.get());
    Action("mnuHelpAbout")->trigger();
    Action("mnuSelDataPV")->trigger();
    Action("mnuSelCard")->trigger();
    Action("mnuSelDataC")->trigger();
    QList<QWidget*> others;
    // Hidden top-level widgets are left out, so only the four windows opened above count.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != window.get() && top->isVisible())
            others.append(top);
    ASSERT_EQ(others.size(), 4);
    CloseOrder order;
    // Installed on the application, since the close events go to five different windows.
    qApp->installEventFilter(&order);
    window->close();
    qApp->removeEventFilter(&order);
    for (QWidget* other : others)
        EXPECT_FALSE(other->isVisible()) << other->objectName().toStdString();
    EXPECT_EQ(order.names, (QStringList{QStringLiteral("Volmira"), QStringLiteral("frmDataC"),
                                        QStringLiteral("frmOptions"), QStringLiteral("frmDataPV"),
                                        QStringLiteral("frmAbout")}));
    EXPECT_TRUE(test.messages.asked.empty());
}

TEST_F(MainWindowTest, CalculationKeysFollowThePage)
{
    // Enter on the window itself, and Ctrl+D / Ctrl+B, run only the active
    // page's calculation; Enter typed into an input box runs none.
    for (const std::int16_t type : {std::int16_t{-1}, std::int16_t{0}}) {
        SCOPED_TRACE(type);
        test.state.Settings.ApplicationType = type;
        StoreSettings();
        Open();
        ShowActive(window.get());
        const bool power = type != 0;
        QLabel* result = Find<QLabel>(window.get(), power ? QStringLiteral("Label2") : QStringLiteral("Label7"));
        auto* box = Find<QComboBox>(window.get(), power ? QStringLiteral("Combo5") : QStringLiteral("Combo15"));

        // The keys that must do nothing come first, while the result label is still empty: text in
        // it after either of them would mean that a calculation ran.
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(result->text().isEmpty()) << "Enter in a box runs nothing";

        QTest::keyClick(window.get(), power ? Qt::Key_B : Qt::Key_D, Qt::ControlModifier);
        EXPECT_TRUE(result->text().isEmpty()) << "the other page's shortcut is inert";

        QTest::keyClick(window.get(), power ? Qt::Key_D : Qt::Key_B, Qt::ControlModifier);
        EXPECT_FALSE(result->text().isEmpty());

        // Emptied so that the text checked below can only come from the Enter key, not from the
        // shortcut before it.
        result->clear();
        window->setFocus();
        // Sent to the window directly, so no focused child gets the key first as it could with
        // ordinary key delivery.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(window.get(), &enter);
        EXPECT_FALSE(result->text().isEmpty()) << "Enter on the window runs the calculation";
        test.state.DataUnsaved = 0;  // the chosen diode drop changed a box
        window->close();
    }
}

}  // namespace

#include "help/helpviewer.h"
#include "ui/imagebutton.h"

namespace {

// Each way must open the copy that lies beside the settings file, not the one in the build folder,
// and must show a topic without being asked for one.
TEST_F(MainWindowTest, F1TheMenuAndTheToolbarOpenTheSameHelpFile)
{
    const QString built = QString::fromStdString(std::string(VOLMIRA_BUILD_DIR) + "/VmHelp.chm");
    const QString beside = QString::fromStdString(test.FilePath("VmHelp.chm"));
    ASSERT_TRUE(QFile::copy(built, beside));
    Open();
    ShowActive(window.get());
    const std::function<void()> ways[] = {
        [&] { QTest::keyClick(window.get(), Qt::Key_F1); },
        [&] { Action("mnuHelpHelp")->trigger(); },
        [&] { QTest::mouseClick(Find<ImageButton>(window.get(), QStringLiteral("IHelp")), Qt::LeftButton, {}, {5, 5}); },
    };
    for (const auto& open : ways) {
        open();
        HelpWindow* help = HelpWindow::OpenWindow();
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->FilePath(), beside);
        EXPECT_FALSE(help->CurrentTopic().isEmpty()) << "the default topic is shown";
        // A window left open would still be found by OpenWindow() in the next round and hide a way
        // that opens nothing.
        CloseHelpWindow();
    }
}

}  // namespace

namespace {

TEST_F(MainWindowTest, CtrlXInAnInputBoxExits)
{
    Open();
    ShowActive(window.get());
    auto* box = Find<QComboBox>(window.get(), QStringLiteral("Combo5"));
    box->setFocus(Qt::TabFocusReason);
    // With the whole text selected a cut would leave the box empty, so finding 12 afterwards shows
    // that the key went to the menu alone.
    box->lineEdit()->selectAll();
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(box->currentText(), QStringLiteral("12")) << "the menu key wins over cutting the text";
}

}  // namespace

#include <QLineEdit>
#include <QPushButton>

namespace {

// Follows one value through two stages. Closing the editor puts 150 in the shared settings only,
// at element 1 of the list; Ctrl+S in the main window then writes the whole record, and reading
// the file back must give 150 at the same element.
TEST_F(MainWindowTest, AClosedEditorsChangesGoOutWithTheNextSave)
{
    Open();
    ShowActive(window.get());
    Action("mnuSelDataC")->trigger();
    QWidget* editor = nullptr;
    // The editor is found by object name among the visible top-level windows; the pointer stays
    // null if the menu entry opened none.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmDataC") && top->isVisible())
            editor = top;
    ASSERT_NE(editor, nullptr);
    ShowActive(editor);
    auto* value = Find<QLineEdit>(editor, QStringLiteral("Text1"));
    value->selectAll();
    QTest::keyClicks(value, QStringLiteral("150"));
    QTest::mouseClick(Find<QPushButton>(editor, QStringLiteral("Command8")), Qt::LeftButton);
    ASSERT_FALSE(editor->isVisible());
    EXPECT_EQ(test.state.Settings.CapacitanceList[1], 150.0f);

    // The shortcut belongs to the main window, so that window has to be active again before the
    // key is sent.
    ShowActive(window.get());
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    SettingsRecord onDisk;
    ASSERT_TRUE(ReadSettingsFile(test.state.ProgramFolder, onDisk).ok());
    EXPECT_EQ(onDisk.CapacitanceList[1], 150.0f);
}

}  // namespace
