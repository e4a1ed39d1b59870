/*
 * Exercises the options dialog against the open main window, checking what a change there does to
 * the dialog itself, the pages, the settings in memory and Cini.dat. Each test calls OpenDialog,
 * which sets the `dialog` pointer the helpers use; settings the dialog should show on opening go
 * into test.state before that call. From there, values pass to the page and the file on Apply, or
 * on Yes to the closing question, while circuit picks and the diode mode reach the settings at
 * once. An answer to the closing question has to be scripted before the dialog is closed.
 */
#include <memory>

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QRadioButton>

#include "app/volmira.h"
#include "help/helpviewer.h"
#include "options/optionsdialog.h"
#include "pages/powerpage.h"
#include "settings/settingsfile.h"
#include "tests/options/optionsfixture.h"
#include "ui/numericinputbox.h"

namespace {

// The dialog and the main window number their boxes separately: DialogBox(8) is applied to the
// page's Box(10), for instance. DialogBox, Widget and DialogSelector search the dialog and need
// OpenDialog first; FrameLeft searches the main window.
class OptionsTest : public OptionsDialogFixture {
protected:
    NumericInputBox* DialogBox(int number) { return dialog->Box(number); }
    QWidget* Widget(const char* name) { return Find<QWidget>(dialog, QString::fromUtf8(name)); }
    QComboBox* DialogSelector(const char* name) { return Find<QComboBox>(dialog, QString::fromLatin1(name)); }
    void EnterAndLeave(int number, const QString& text, QWidget* next)
    {
        // Focus comes first, so that moving to `next` is a real focus loss; the box's check runs
        // on leaving, not while text is entered.
        DialogBox(number)->setFocus(Qt::TabFocusReason);
        PasteInto(DialogBox(number), text);
        next->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // The page in view has its frame at x = 24 and the other is parked at -1333, so the left edge
    // tells which one shows: Frame3 for the power type, Frame5 for the regulated one.
    int FrameLeft(const char* name) { return Find<QWidget>(window.get(), QString::fromLatin1(name))->x(); }
};

TEST_F(OptionsTest, OpensOnTheStoredPowerCircuit)
{
    // -1 stands for the power type and 0 for the regulated one, while Combo1 lists them as entries
    // 0 and 1.
    test.state.Settings.ApplicationType = -1;
    test.state.Settings.RectifierCircuitName = "全波整流_电阻";
    OpenDialog();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("frmOptions"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral(" Volmira 选项"));
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(TextOf(DialogSelector("Combo1")), "整流变压器功率计算");
    EXPECT_EQ(TextOf(DialogSelector("Combo2")), "全波整流_电阻");
    // Box 3 is off because of this circuit; boxes 8 and 11 are off for the power type as such and
    // come on with the regulated one.
    EXPECT_FALSE(DialogBox(3)->isEnabled());
    EXPECT_FALSE(Widget("Label1(1)")->isEnabled());
    EXPECT_TRUE(DialogBox(4)->isEnabled());
    EXPECT_FALSE(DialogBox(8)->isEnabled());
    EXPECT_FALSE(DialogBox(11)->isEnabled());
    EXPECT_FALSE(Widget("Label1(6)")->isEnabled());
    EXPECT_EQ(TextOf(DialogBox(4)), "0.7");
    EXPECT_EQ(TextOf(DialogBox(9)), "220");
    EXPECT_FALSE(dialog->OptionsChanged());
    EXPECT_EQ(ProgramHelpFile(), QString::fromStdString(test.FilePath("VmHelp.chm")));
    dialog->close();
    EXPECT_TRUE(test.messages.asked.empty());
}

TEST_F(OptionsTest, SwitchingTheTypeMovesOnlyThePageFrames)
{
    test.state.Settings.RegulatorCircuitName = "全波整流电容滤波稳压(-)";
    OpenDialog();
    PickEntry(DialogSelector("Combo1"), 1);
    QComboBox* circuits = DialogSelector("Combo2");
    ASSERT_EQ(circuits->count(), 5);
    EXPECT_EQ(circuits->currentIndex(), 4);
    EXPECT_TRUE(DialogBox(8)->isEnabled());
    EXPECT_TRUE(DialogBox(11)->isEnabled());
    // The frames follow the pick at once, but the menu actions keep to the applied type until
    // Apply.
    EXPECT_EQ(FrameLeft("Frame5"), 24);
    EXPECT_EQ(FrameLeft("Frame3"), -1333);
    EXPECT_TRUE(Find<QAction>(window.get(), QStringLiteral("mnuCalcPower"))->isEnabled());
    EXPECT_FALSE(Find<QAction>(window.get(), QStringLiteral("mnuCalcPara"))->isEnabled());
    EXPECT_TRUE(dialog->OptionsChanged());
}

TEST_F(OptionsTest, ApplyRegulatedCopiesIntoThePageAndWritesTheFile)
{
    OpenDialog();
    PickEntry(DialogSelector("Combo1"), 1);
    PickEntry(DialogSelector("Combo2"), 2);
    PasteInto(DialogBox(8), QStringLiteral("187"));
    PasteInto(DialogBox(11), QStringLiteral("1.5"));
    PasteInto(DialogBox(3), QStringLiteral("60"));
    PasteInto(DialogBox(7), QStringLiteral("3300"));
    PickEntry(DialogSelector("Combo10"), 2);
    QTest::mouseClick(Find<QWidget>(dialog, QStringLiteral("cmdApply")), Qt::LeftButton);

    EXPECT_EQ(TextOf(Box(10)), "187");
    EXPECT_EQ(TextOf(Box(14)), "1.5");
    EXPECT_EQ(TextOf(Box(11)), "60");
    EXPECT_EQ(TextOf(Box(17)), "3300");
    EXPECT_EQ(TextOf(Find<QComboBox>(window.get(), QStringLiteral("Combo8"))), "桥式整流电容滤波稳压(±)");
    EXPECT_EQ(FrameLeft("Frame5"), 24);
    EXPECT_FALSE(Find<QAction>(window.get(), QStringLiteral("mnuCalcPower"))->isEnabled());
    EXPECT_EQ(test.state.DataUnsaved, -1);

    // Read back from disk, so the checks don't depend on the copy in memory. Entry 0 of each list
    // holds the current value.
    SettingsRecord onDisk;
    ASSERT_TRUE(ReadSettingsFile(test.state.ProgramFolder, onDisk).ok());
    EXPECT_EQ(onDisk.ApplicationType, 0);
    EXPECT_EQ(onDisk.RegulatorCircuitName, "桥式整流电容滤波稳压(±)");
    EXPECT_EQ(onDisk.MinRatedVoltageList[0], 187.0f);
    EXPECT_EQ(onDisk.RegulatorDropList[0], 1.5f);
    EXPECT_EQ(onDisk.FrequencyList[0], 60.0f);
    EXPECT_EQ(onDisk.CapacitanceList[0], 3300.0f);
    // This and the next three values were not edited; Apply writes them along with the rest. The f
    // suffix matters: 0.7 as a double would not equal the stored float.
    EXPECT_EQ(onDisk.DiodeDropList[0], 0.7f);
    EXPECT_EQ(onDisk.RatedVoltageList[0], 220.0f);
    EXPECT_EQ(onDisk.OutputVoltageList[0], 12.0f);
    EXPECT_EQ(onDisk.OutputCurrentList[0], 1.5f);
    EXPECT_EQ(onDisk.DiodeSeriesName, "1N5400系列");

    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
    // Applying makes the present values the new baseline, so closing asks nothing.
    EXPECT_FALSE(dialog->OptionsChanged());
    dialog->close();
    EXPECT_TRUE(test.messages.asked.empty());
}

TEST_F(OptionsTest, BoxRules)
{
    struct Row {
        int box;
        const char* entered;
        const char* message;
        const char* after;
        bool regulatedType = false;
    };
    // The rows share one dialog and run in order, with the regulated ones last because the type is
    // not switched back. For box 9, the lowest voltage is 198 and 198 × 1.33 = 263.34, so 300 is
    // refused and the box emptied.
    const Row rows[] = {
        {3, "0", "频率不能为负值。", "0.01"},
        {3, " 60", "", " 60"},
        {4, "0", "二极管压降必须为正值。", "0.1"},
        {5, "0.5", "直流输出电压不能小于 1V 。", "1"},
        {6, "-1", "输出电流不能小于零。", "0"},
        {6, ".5", "", "0.5"},
        {7, "0", "电容值应当大于零。", "1"},
        {9, "300", "额定输入电压不能超过最低值的1.33倍。", ""},
        {11, "-2", "", "-2", true},
        {11, ".5", "", "0.5", true},
    };
    OpenDialog();  // the power type: Combo8 (198) and Combo11 are disabled
    ASSERT_FALSE(DialogBox(8)->isEnabled());
    // Combo10 is in no row, so resting the focus there starts no other row's check.
    QWidget* rest = Find<QWidget>(dialog, QStringLiteral("Combo10"));
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.box) + " with \"" + row.entered + "\"");
        if (row.regulatedType && DialogSelector("Combo1")->currentIndex() == 0)
            PickEntry(DialogSelector("Combo1"), 1);
        ASSERT_TRUE(DialogBox(row.box)->isEnabled());
        test.messages.shown.clear();
        EnterAndLeave(row.box, QString::fromUtf8(row.entered), rest);
        ExpectMessage(row.message, "数据输入提示");
        EXPECT_EQ(TextOf(DialogBox(row.box)), row.after);
    }
}

TEST_F(OptionsTest, EscAfterAChangeAsks)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        // Both passes run within one test, so the second needs the defaults put back after the
        // first.
        test.InstallDefaultSettings();
        OpenDialog();
        // Taken after opening, so that only a write caused by closing could make the bytes differ.
        const auto before = test.ReadFileBytes("Cini.dat");
        PasteInto(DialogBox(5), QStringLiteral("24"));
        test.messages.ScriptAnswer(yes);
        QTest::keyClick(dialog, Qt::Key_Escape);
        ASSERT_EQ(test.messages.asked.size(), 1u);
        EXPECT_EQ(test.messages.asked[0].text, "选项数据没有保存，要保存吗？");
        EXPECT_EQ(test.messages.asked[0].title, "数据输入提示");
        EXPECT_EQ(test.messages.asked[0].icon, MessageIcon::Information);
        EXPECT_FALSE(dialog->isVisible()) << "closed either way";
        if (yes)
            EXPECT_EQ(TextOf(Box(5)), "24");
        else
            EXPECT_EQ(test.ReadFileBytes("Cini.dat"), before);
        test.messages.asked.clear();
        // Closes this pass's window before the next OpenDialog. The framework calls TearDown once
        // more at the end, so it has to bear a repeated call.
        TearDown();
    }
}

TEST_F(OptionsTest, ClosingWithoutApplyingRestoresThePageAndCircuits)
{
    test.state.Settings.RectifierCircuitName = "半波整流_电阻";
    OpenDialog();
    PickEntry(DialogSelector("Combo2"), 4);
    // The pick is in the settings before any Apply, which is why closing without saving has to put
    // the old name back.
    EXPECT_EQ(test.state.Settings.RectifierCircuitName, "桥式整流_电容滤波");
    PickEntry(DialogSelector("Combo1"), 1);
    PickEntry(DialogSelector("Combo2"), 3);
    EXPECT_EQ(FrameLeft("Frame5"), 24);
    test.messages.ScriptAnswer(false);
    dialog->close();
    EXPECT_EQ(test.state.Settings.RectifierCircuitName, "半波整流_电阻");
    EXPECT_EQ(test.state.Settings.RegulatorCircuitName, "桥式整流电容滤波稳压(+)");
    EXPECT_EQ(FrameLeft("Frame3"), 24);
    EXPECT_EQ(FrameLeft("Frame5"), -1333);
}

TEST_F(OptionsTest, DiodeModeTakesEffectAtOnceWithoutAQuestion)
{
    OpenDialog();
    QTest::mouseClick(Find<QRadioButton>(dialog, QStringLiteral("Option2")), Qt::LeftButton);
    EXPECT_EQ(test.state.Settings.DiodeSelectMode, 0);
    EXPECT_FALSE(dialog->OptionsChanged());
    dialog->close();
    EXPECT_TRUE(test.messages.asked.empty());
    // Unlike a circuit pick, the mode is kept on closing.
    EXPECT_EQ(test.state.Settings.DiodeSelectMode, 0);
}

TEST_F(OptionsTest, OpeningAgainBringsTheSameDialogForward)
{
    OpenDialog();
    PasteInto(DialogBox(5), QStringLiteral("30"));
    // The unsaved 30 serves as a marker: loading the settings again would overwrite it.
    Find<QAction>(window.get(), QStringLiteral("mnuSelCard"))->trigger();
    EXPECT_EQ(window->Options(), dialog);
    EXPECT_EQ(TextOf(DialogBox(5)), "30") << "not loaded again";
}

TEST_F(OptionsTest, ApplyPowerCopiesIntoThePowerPage)
{
    // Starts from the regulated type, so that picking entry 0 is a real switch.
    test.state.Settings.ApplicationType = 0;
    OpenDialog();
    PickEntry(DialogSelector("Combo1"), 0);
    PickEntry(DialogSelector("Combo2"), 7);
    PasteInto(DialogBox(9), QStringLiteral("230"));
    PasteInto(DialogBox(5), QStringLiteral("9"));
    QTest::mouseClick(Find<QWidget>(dialog, QStringLiteral("cmdApply")), Qt::LeftButton);
    EXPECT_EQ(TextOf(Box(2)), "230");
    EXPECT_EQ(TextOf(Box(5)), "9");
    EXPECT_EQ(Find<QComboBox>(window.get(), QStringLiteral("Combo1"))->currentIndex(), 7);
    EXPECT_EQ(test.state.Settings.RectifierCircuitName, "全波整流_电容滤波");
    EXPECT_EQ(test.state.Settings.ApplicationType, -1);
    EXPECT_EQ(FrameLeft("Frame3"), 24);
    EXPECT_TRUE(Find<QAction>(window.get(), QStringLiteral("mnuCalcPower"))->isEnabled());
}

TEST_F(OptionsTest, ClosingKeepsACircuitChosenOnThePageMeanwhile)
{
    // The dialog is modeless: the user may pick another circuit on the page
    // while it is open, and closing must not take that back.
    OpenDialog();
    // Nothing was picked in the dialog itself, so closing has no circuit to restore and no
    // question to ask.
    window->Power()->SelectCircuit(5);
    dialog->close();
    EXPECT_EQ(test.state.Settings.RectifierCircuitName, "桥式整流_电感滤波");
}

TEST_F(OptionsTest, TheDialogStaysWhereItWasPlaced)
{
    OpenDialog();
    const QPoint placed = dialog->pos();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred across, with 18% of the spare height above. A 600 × 400 dialog on a 1920 × 1080
    // screen would stand at x = 660 and y = 122, cut down from 122.4.
    EXPECT_EQ(placed, QPoint(static_cast<int>((screen.width() - dialog->width()) * 0.5),
                             static_cast<int>((screen.height() - dialog->height()) * 0.18)));
    dialog->move(placed + QPoint(40, 25));
    // The move is undone while events are processed, so the position is compared only afterwards.
    QApplication::processEvents();
    EXPECT_EQ(dialog->pos(), placed);
}

}  // namespace
