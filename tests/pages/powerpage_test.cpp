/*
 * Tests the power page in an open main window: text goes into the boxes by key, paste or preset,
 * and the outcome is read from messages, labels, the settings record and the settings file. A test
 * changes test.state.Settings first and then calls Open(), which fills the page from it. Leaving a
 * box runs its check, which can replace the text and show a message. test.messages and DataUnsaved
 * carry over from one step to the next, so a test clears them before a step whose own effect it
 * wants to see. In DataUnsaved, -1 stands for unsaved input and 0 for none.
 */
#include <csignal>
#include <utility>

#include <sys/resource.h>

#include <QAbstractItemView>
#include <QWheelEvent>

#include "calc/circuitcatalogue.h"
#include "pages/powerpage.h"
#include "settings/pageinputs.h"
#include "tests/common/mainwindowfixture.h"

namespace {

using PowerPageTest = MainWindowFixture;

TEST_F(PowerPageTest, BoxRules)
{
    // Each row: the box, the text entered, the message (empty: none), its
    // title, and the text afterwards. The neighbour takes the focus.
    struct Row {
        int box;
        const char* entered;
        const char* message;
        const char* title;
        const char* after;
    };
    // The rows sit on both sides of the limits: box 5 refuses 0.99 and puts 1 in its place, while
    // 1 itself passes. A passing text is kept as typed in box 2 (" 380" keeps its blank) but
    // tidied in boxes 3, 4 and 6, where " .5 " becomes 0.5.
    const Row rows[] = {
        {2, "0.5", "输入电压低于1V了，您老用来做什么？", "数据输入提示", "1"},
        {2, " 380", "", "", " 380"},
        {3, "0", "老兄，你开什么玩笑，f = 0 让变压器工作？", "数据输入提示", ""},
        {3, "-50", "电源频率不能小于零。", "数据输入提示", ""},
        {3, " 60 ", "", "", "60"},
        {4, "-0.1", "二极管压降不能小于零。", "数据输入提示", "0"},
        {4, ".7", "", "", "0.7"},
        {5, "0.99", "输出电压不能小于 1V 。", "数据输入错误", "1"},
        {5, "1", "", "", "1"},
        {6, "-2", "输出电流不能小于零。", "数据输入提示", ""},
        {6, " .5 ", "", "", "0.5"},
        {7, "-5", "滤波电容不能小于零。", "数据输入提示", "0"},
        {7, "0", "", "", "0"},
    };
    Open();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.box) + " with \"" + row.entered + "\"");
        test.messages.shown.clear();
        // The window stays open across the rows, so each box keeps what the last row left in it.
        // Box 7 has no box 8 to hand the focus to and goes back to 6.
        EnterAndLeave(row.box, QString::fromUtf8(row.entered), row.box == 7 ? 6 : row.box + 1);
        ExpectMessage(row.message, row.title);
        EXPECT_EQ(TextOf(Box(row.box)), row.after);
    }
}

TEST_F(PowerPageTest, NonNumericTextIsReplacedAtOnce)
{
    Open();
    for (int number = 2; number <= 7; ++number) {
        SCOPED_TRACE(number);
        // The cursor goes to the end with nothing selected, so the x is added to a valid number.
        // The whole text must go, not just the letter; box 4 falls back to 0 and the others become
        // empty.
        Box(number)->lineEdit()->end(false);
        QTest::keyClicks(Box(number), QStringLiteral("x"));
        EXPECT_EQ(TextOf(Box(number)), number == 4 ? "0" : "");
    }
    // Emptying box 4 by a paste has the same effect as a letter: 0 appears while the box is still
    // being edited, and no message is shown.
    PasteInto(Box(4), QString());
    EXPECT_EQ(TextOf(Box(4)), "0");
    EXPECT_TRUE(test.messages.shown.empty());
    EXPECT_EQ(test.state.DataUnsaved, -1);
}

TEST_F(PowerPageTest, PickingAPresetRunsTheCheck)
{
    // Element 0 is the shown value and the presets start at element 1. A negative element ends
    // them, so 0 and 60 make the two entries expected below.
    test.state.Settings.FrequencyList[1] = 0.0f;
    test.state.Settings.FrequencyList[2] = 60.0f;
    test.state.Settings.FrequencyList[3] = -1.0f;
    Open();
    NumericInputBox* box = Box(3);
    ASSERT_EQ(box->count(), 2);
    box->setFocus(Qt::TabFocusReason);
    box->showPopup();
    QAbstractItemView* view = box->view();
    const QRect entry = view->visualRect(view->model()->index(0, 0));
    // Picks the entry 0, which the frequency check refuses. The message has to come from the pick
    // itself, since the focus is not moved to another box.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
    ASSERT_EQ(test.messages.shown.size(), 1u);
    EXPECT_EQ(test.messages.shown[0].text, "老兄，你开什么玩笑，f = 0 让变压器工作？");
    EXPECT_EQ(TextOf(box), "");
}

TEST_F(PowerPageTest, CircuitChoiceEnablesAndClears)
{
    test.state.Settings.RectifierCircuitName = "桥式整流_电容滤波";
    Open();
    QWidget* frame4 = Find<QWidget>(window.get(), QStringLiteral("Frame4"));
    QWidget* frame9 = Find<QWidget>(window.get(), QStringLiteral("Frame9"));
    // All seven labels are filled first, so that the ones the choice clears can be told from those
    // it must leave alone.
    for (const char* name : {"Label2", "Label3", "Label4", "Label5", "Label6", "Label14", "Label16"})
        Label(QString::fromLatin1(name))->setText(QStringLiteral("7.0"));

    PickEntry(Selector("Combo1"), 5);  // 桥式整流_电感滤波
    EXPECT_EQ(test.state.Settings.RectifierCircuitName, "桥式整流_电感滤波");
    EXPECT_FALSE(frame4->isVisibleTo(window.get()));
    EXPECT_TRUE(frame9->isVisibleTo(window.get()));
    EXPECT_FALSE(Box(7)->isEnabled());
    for (const char* name : {"Label5", "Label6", "Label16"})
        EXPECT_TRUE(Label(QString::fromLatin1(name))->text().isEmpty()) << name;
    for (const char* name : {"Label2", "Label3", "Label4", "Label14"})
        EXPECT_EQ(Label(QString::fromLatin1(name))->text(), QStringLiteral("7.0")) << name;

    struct Row {
        int circuit;
        bool frequency, diode, capacitance, frame4Visible, frame4Enabled, frame9Visible;
    };
    // The columns follow the fields of Row. Box 7 and Frame4 are enabled for the same circuits, 2,
    // 4 and 7; circuits 5 and 8 show Frame9 in place of Frame4. Only circuit 0 disables the diode
    // drop.
    const Row rows[] = {
        {0, false, false, false, true, false, false}, {1, false, true, false, true, false, false},
        {2, true, true, true, true, true, false},     {3, false, true, false, true, false, false},
        {4, true, true, true, true, true, false},     {5, true, true, false, false, false, true},
        {6, false, true, false, true, false, false},  {7, true, true, true, true, true, false},
        {8, true, true, false, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.circuit);
        window->Power()->SelectCircuit(row.circuit);
        EXPECT_EQ(Box(3)->isEnabled(), row.frequency);
        EXPECT_EQ(Find<QWidget>(window.get(), QStringLiteral("Label1(18)"))->isEnabled(), row.frequency);
        EXPECT_EQ(Box(4)->isEnabled(), row.diode);
        EXPECT_EQ(Find<QWidget>(window.get(), QStringLiteral("Label1(6)"))->isEnabled(), row.diode);
        EXPECT_EQ(Box(7)->isEnabled(), row.capacitance);
        EXPECT_EQ(frame4->isVisibleTo(window.get()), row.frame4Visible);
        // For circuits 5 and 8 the frame is hidden and the table's false is only a filler, so its
        // enabled state is not checked.
        if (row.frame4Visible) {
            EXPECT_EQ(frame4->isEnabled(), row.frame4Enabled);
        }
        EXPECT_EQ(frame9->isVisibleTo(window.get()), row.frame9Visible);
        EXPECT_EQ(test.state.Settings.RectifierCircuitName, RectifierCircuitNameOf(row.circuit));
    }
}

TEST_F(PowerPageTest, UnknownStoredCircuitSelectsTheFirst)
{
    // The blank at the end makes this differ from a known name. The lookup must be exact: it falls
    // back to entry 0 and writes that entry's name into the settings.
    test.state.Settings.RectifierCircuitName = "桥式整流_电容滤波 ";
    test.state.Settings.FrequencyList[1] = -1.0f;
    Open();
    EXPECT_EQ(Selector("Combo1")->currentIndex(), 0);
    EXPECT_EQ(test.state.Settings.RectifierCircuitName, "无整流_电阻");
    EXPECT_EQ(Box(3)->count(), 0) << "no presets";
    EXPECT_EQ(TextOf(Box(3)), "50") << "element 0 still shown";
}

// Opens the page with one set of inputs and reads the result labels back as a list, so that a row
// of a table can be compared in one step.
class PowerCalculationTest : public MainWindowFixture {
protected:
    void OpenWith(const char* circuit, const char* io, const char* c, std::int16_t diodeMode = 0)
    {
        // These are set before Open(). With diodeMode 0 the drop typed into box 4 is used as it
        // stands; with -1 the calculation picks the drop itself and writes it into that box.
        test.state.Settings.RectifierCircuitName = circuit;
        test.state.Settings.DiodeSelectMode = diodeMode;
        test.state.Settings.DiodeSeriesName = "定制";
        Open();
        // Only the first element names std::pair, and the others take their type from it. Box 2 is
        // not touched and keeps its value from the settings.
        for (auto [number, text] : {std::pair{3, "50"}, {4, "0.8"}, {5, "12"}, {6, io}, {7, c}})
            PasteInto(Box(number), QString::fromLatin1(text));
    }
    std::vector<std::string> Labels()
    {
        std::vector<std::string> texts;
        // Label16 comes before Label14, and the expected lists in the tests follow this order, not
        // the numeric one.
        for (const char* name : {"Label2", "Label3", "Label4", "Label5", "Label6", "Label16", "Label14"})
            texts.push_back(TextOf(Label(QString::fromLatin1(name))));
        return texts;
    }
};

TEST_F(PowerCalculationTest, WorkedExamples)
{
    struct Row {
        const char* circuit;
        std::vector<std::string> labels;
    };
    // In the two bridge rows the third text agrees with the product of the first two: 10.14 × 2.19
    // is 22.2 and 15.11 × 1.0 is 15.1. The full-wave rows, marked 2×, do not follow that. Results
    // that a circuit does not have stay empty.
    const Row rows[] = {
        {"桥式整流_电容滤波", {"10.14", "2.19", "22.2", "1.8", "5.6", "", ""}},
        {"桥式整流_电感滤波", {"15.11", "1.0", "15.1", "", "", "12.732", "599"}},
        {"全波整流_电阻", {"2×14.22", "0.79", "19.1", "", "", "", ""}},
        {"全波整流_电感滤波", {"2×14.22", "0.79", "17.2", "", "", "12.732", "580"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.circuit);
        OpenWith(row.circuit, "1", "4700");
        window->mnuCalcPower_Click();
        EXPECT_TRUE(test.messages.shown.empty());
        EXPECT_EQ(Labels(), row.labels);
        // Called by hand because OpenWith opens the window again for the next row. The framework
        // calls it once more after the test, so it has to bear repeated calls.
        TearDown();
    }
}

TEST_F(PowerCalculationTest, AutomaticDiodeDropIsShownBeforeTheFormulas)
{
    OpenWith("桥式整流_电容滤波", "0.5", "4700", -1);
    // Pasting the inputs has already marked them unsaved. Without this reset the -1 expected below
    // would prove nothing about the calculation.
    test.state.DataUnsaved = 0;
    window->mnuCalcPower_Click();
    EXPECT_EQ(TextOf(Box(4)), "0.872");
    EXPECT_EQ(test.state.DataUnsaved, -1) << "writing the drop is a change of the box";
    EXPECT_FALSE(TextOf(Label(QStringLiteral("Label2"))).empty());
}

TEST_F(PowerCalculationTest, StopsAndFaultsChangeNoLabel)
{
    struct Row {
        const char* name;
        const char* io;
        const char* c;
        std::int16_t diodeMode;
        UserMessage message;
        const char* diodeAfter;
    };
    // The two rows show how far the calculation gets. With 100 μF it stops after the automatic
    // drop has been written, so box 4 holds 0.872; with no current it fails before that, and 0.8
    // remains.
    const Row rows[] = {
        {"capacitor too small", "0.5", "100", -1, {MessageIcon::Information, "数据错误", "滤波电容太小！"}, "0.872"},
        {"no current", "0", "4700", -1, {MessageIcon::Warning, "错误提示", "参数错误。错误代码 1502"}, "0.8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OpenWith("桥式整流_电容滤波", row.io, row.c, row.diodeMode);
        // Only the five labels of this circuit are filled. Label16 and Label14 stay empty, which
        // is why the expected list ends with two empty texts.
        for (const char* name : {"Label2", "Label3", "Label4", "Label5", "Label6"})
            Label(QString::fromLatin1(name))->setText(QStringLiteral("old"));
        window->mnuCalcPower_Click();
        ASSERT_EQ(test.messages.shown.size(), 1u);
        EXPECT_EQ(test.messages.shown[0], row.message);
        EXPECT_EQ(Labels(), (std::vector<std::string>{"old", "old", "old", "old", "old", "", ""}));
        EXPECT_EQ(TextOf(Box(4)), row.diodeAfter);
        test.messages.shown.clear();
        TearDown();
    }
}

TEST_F(PowerPageTest, SaveCurrentInput)
{
    // Copied before the window opens, so that anything opening or saving changes beyond the
    // current inputs shows up in the comparison.
    const SettingsRecord before = test.state.Settings;
    Open();
    window->Power()->SelectCircuit(4);
    for (auto [number, text] : {std::pair{2, "230"}, {3, "50"}, {4, "0.7"}, {5, "12"}, {6, "2"}, {7, "4700"}})
        PasteInto(Box(number), QString::fromLatin1(text));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(test.state.DataUnsaved, 0);

    SettingsRecord onDisk;
    ASSERT_TRUE(ReadSettingsFile(test.state.ProgramFolder, onDisk).ok());
    // Only element 0 of six lists and the circuit name may differ; the presets from element 1 on
    // must survive. The comparison is exact, so the text 0.7 has to be read as the same float as
    // 0.7f.
    SettingsRecord expected = before;
    expected.RatedVoltageList[0] = 230.0f;
    expected.FrequencyList[0] = 50.0f;
    expected.DiodeDropList[0] = 0.7f;
    expected.OutputVoltageList[0] = 12.0f;
    expected.OutputCurrentList[0] = 2.0f;
    expected.CapacitanceList[0] = 4700.0f;
    expected.RectifierCircuitName = "桥式整流_电容滤波";
    EXPECT_EQ(onDisk, expected) << "the regulated-only fields stay as they were";

    const auto first = test.ReadFileBytes("Cini.dat");
    window->mnuFileCfg_Click();
    EXPECT_EQ(test.ReadFileBytes("Cini.dat"), first) << "saving twice writes the same bytes";
    window->close();
    EXPECT_TRUE(test.messages.asked.empty()) << "after a save the close asks nothing";
}

TEST_F(PowerPageTest, SaveWithTheFileGoneEndsWithoutWriting)
{
    Open();
    PasteInto(Box(5), QStringLiteral("13"));
    // Removed after the page has opened, so it is the save that finds the file gone. It must
    // report this and end the program, and it must not create a new file.
    QFile::remove(QString::fromStdString(test.FilePath("Cini.dat")));
    window->mnuFileCfg_Click();
    ASSERT_EQ(test.messages.shown.size(), 1u);
    EXPECT_EQ(test.messages.shown[0].title, "文件丢失错误");
    EXPECT_TRUE(test.program.Ended());
    EXPECT_FALSE(test.FileExists("Cini.dat"));
}

}  // namespace

namespace {

TEST_F(PowerPageTest, FailedWriteIsReportedAndLeavesTheInputsUnsaved)
{
    Open();
    PasteInto(Box(5), QStringLiteral("13"));
    // The file is there, but this process may not write that far into any
    // file (as with a full disk; root is not exempt from this limit).
    const auto before = test.ReadFileBytes("Cini.dat");
    // Kept so that the limit can be put back after the save.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit drops to 100 bytes. The hard limit stays, because an ordinary process
    // could not raise it again.
    const rlimit small{100, limit.rlim_max};
    // Writing past the limit raises SIGXFSZ, which by default ends the process. When it is
    // ignored, the write returns an error that the program can report.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    window->mnuFileCfg_Click();
    // Restored before any expectation runs, as the limit holds for every file this process writes,
    // the test's own output included.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldSignal);
    ASSERT_EQ(test.messages.shown.size(), 1u);
    EXPECT_NE(test.messages.shown[0].text.find("Cini.dat"), std::string::npos);
    EXPECT_EQ(test.messages.shown[0].icon, MessageIcon::Warning);
    EXPECT_FALSE(test.program.Ended());
    EXPECT_EQ(test.state.DataUnsaved, -1) << "the close prompt must still ask";
    // The old contents must survive a failed save, so the file must not be emptied before the new
    // contents have been written.
    EXPECT_EQ(test.ReadFileBytes("Cini.dat"), before);
}

TEST_F(PowerPageTest, AMessageBoxTakingTheFocusRunsNoSecondCheck)
{
    // The next box holds a refused value too; while the first box's message
    // is open the window loses its activation, which must not check it.
    Open();
    // With 0 in box 3, a check run there by mistake would show a second message and empty the box.
    PasteInto(Box(3), QStringLiteral("0"));
    bool deactivated = false;
    test.messages.onShow = [&](const UserMessage&) {
        // Lets only the first message send the events. Should they cause another message, this
        // hook would otherwise call itself again and again.
        if (std::exchange(deactivated, true))
            return;
        QWidget* focused = QApplication::focusWidget();
        // The focus has already moved to box 3 when the message about box 2 appears, so it is box
        // 3 that gets the focus events.
        ASSERT_EQ(focused, Box(3));
        // The reason is what tells a window losing its activation from a user leaving the box. The
        // check must run for the second and not for the first.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(focused, &away);
        QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(focused, &back);
    };
    EnterAndLeave(2, QStringLiteral("0.5"), 3);
    ASSERT_EQ(test.messages.shown.size(), 1u);
    EXPECT_EQ(test.messages.shown[0].text, "输入电压低于1V了，您老用来做什么？");
    EXPECT_EQ(TextOf(Box(3)), "0");
}

}  // namespace

namespace {

TEST_F(PowerPageTest, MovingThroughTheBoxesChangesNothing)
{
    Open();
    // If 220 were the first preset, a box that jumped to its first entry on taking the focus would
    // go unnoticed.
    ASSERT_GE(Box(2)->findText(QStringLiteral("220")), 1) << "the shown value is a preset, not the first";
    for (int number = 2; number <= 7; ++number)
        Box(number)->setFocus(Qt::TabFocusReason);
    // Leaves box 7 as well, so each of the six boxes has been entered and left once with its text
    // unchanged.
    Box(2)->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(test.state.DataUnsaved, 0);
    EXPECT_TRUE(test.messages.shown.empty());

    // A wheel turned over a closed box picks nothing.
    QWheelEvent wheel(QPointF(5, 5), Box(7)->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Box(7), &wheel);
    EXPECT_EQ(TextOf(Box(7)), "2200");
    EXPECT_EQ(test.state.DataUnsaved, 0);
}

TEST_F(PowerPageTest, ArrowKeysStepFromTheShownPreset)
{
    Open();
    NumericInputBox* box = Box(2);
    const int shown = box->findText(QStringLiteral("220"));
    ASSERT_GE(shown, 0);
    // Needs an entry after the shown one, or the Down key would have nowhere to go.
    ASSERT_LT(shown + 1, box->count());
    box->setFocus(Qt::TabFocusReason);
    // The step must start from 220, although it was shown from the settings and not picked from
    // the list. Starting from no entry or the first one would give a different text.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentText(), box->itemText(shown + 1));
}

}  // namespace
