/*
 * Tests the regulated page in an open main window: the checks of its boxes, the circuit choice,
 * the calculation and the save. It differs from the power page in that boxes 9 and 10 are checked
 * against each other, so the order in which they are filled matters. Both pages work on one
 * settings record and one calculation engine, and the last tests pin down what a save leaves alone
 * and what one page's calculation leaves behind for the other.
 */
#include "pages/powerpage.h"
#include "pages/regulatedpage.h"
#include "tests/common/mainwindowfixture.h"

namespace {

class RegulatedPageTest : public MainWindowFixture {
protected:
    void OpenRegulated()
    {
        // ApplicationType 0 selects the regulated page and has to be set before the window opens.
        test.state.Settings.ApplicationType = 0;
        Open();
    }
};

TEST_F(RegulatedPageTest, BoxRulesAndCrossChecks)
{
    // Each row: the other box's text first (0: leave it), then the box, the
    // text entered, the message (empty: none) and the text afterwards.
    struct Row {
        int other;
        const char* otherText;
        int box;
        const char* entered;
        const char* message;
        const char* after;
    };
    // The two limits meet at 75%. With a lowest voltage of 198, 264 passes, since 198 / 264 is
    // 0.75, and 265 is refused; with 220 rated, 165 passes and 164 does not. An empty box counts
    // as 0, so 220 against an empty lowest voltage is too high. Entering a lowest voltage of 230
    // above the rated 220 passes, because only box 9 checks that side.
    const Row rows[] = {
        {10, "198", 9, "264", "", "264"},
        {10, "198", 9, "265", "额定输入电压不能超过最低值的1.33倍。", ""},
        {10, "198", 9, "197", "额定输入电压不能低于最低值。", ""},
        {10, "198", 9, "110", "额定输入电压不能低于最低值。", ""},  // a preset
        {10, "198", 9, "-220", "额定输入电压只需输入绝对值。", ""},
        {9, "220", 10, "165", "", "165"},
        {9, "220", 10, "164", "最低电压不能小于额定输入电压的75%。", ""},
        {9, "220", 10, "230", "", "230"},
        {9, "", 10, "0", "", "0"},
        {9, "", 10, " 90 ", "", "90"},
        {10, "", 9, "220", "额定输入电压不能超过最低值的1.33倍。", ""},
        {0, "", 10, "-1", "最低电压不能小于零。", ""},
        {0, "", 11, "0", "老兄，你开什么玩笑，f = 0 让变压器工作？", ""},
        {0, "", 11, "-60", "电源频率不能小于零。", ""},
        {0, "", 12, "-1", "整流管压降不能小于零。", "0"},
        {0, "", 12, ".8", "", "0.8"},
        {0, "", 14, "-2", "稳压器最小压降不能小于零。", "0"},
        {0, "", 15, "-12", "输出电压只需输入绝对值。", "0"},
        {0, "", 16, "-1", "输出电流只需输入绝对值。", "0"},
        {0, "", 17, "-10", "滤波电容值不能小于零。", ""},
    };
    OpenRegulated();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.box) + " with \"" + row.entered + "\"");
        if (row.other)
            PasteInto(Box(row.other), QString::fromLatin1(row.otherText));
        // Leave towards a box that accepts anything so that only this box is checked.
        Box(14)->setFocus(Qt::TabFocusReason);
        // Box 14 is set again for each row because its own row enters -2. A valid 2 keeps it
        // silent when the focus moves on.
        PasteInto(Box(14), QStringLiteral("2"));
        // Cleared only now, so that messages from preparing the boxes do not count as the row's
        // own.
        test.messages.shown.clear();
        EnterAndLeave(row.box, QString::fromUtf8(row.entered), row.box == 14 ? 15 : 14);
        ExpectMessage(row.message, "数据输入提示");
        EXPECT_EQ(TextOf(Box(row.box)), row.after);
    }
}

TEST_F(RegulatedPageTest, LetterEmptiesEveryBox)
{
    OpenRegulated();
    // There is no box 13 in this list. Unlike the power page, where the diode drop falls back to 0
    // at once, box 12 becomes empty here like the rest.
    for (int number : {9, 10, 11, 12, 14, 15, 16, 17}) {
        SCOPED_TRACE(number);
        Box(number)->lineEdit()->end(false);
        QTest::keyClicks(Box(number), QStringLiteral("a"));
        EXPECT_EQ(TextOf(Box(number)), "");
    }
}

TEST_F(RegulatedPageTest, CircuitChoiceClearsFourLabels)
{
    // A name that matches no entry selects the first one, and that entry's name replaces it in the
    // settings.
    test.state.Settings.RegulatorCircuitName = "not a circuit";
    OpenRegulated();
    QComboBox* selector = Selector("Combo8");
    EXPECT_EQ(selector->currentIndex(), 0);
    EXPECT_EQ(test.state.Settings.RegulatorCircuitName, "桥式整流电容滤波稳压(+)");
    for (const char* name : {"Label7", "Label8", "Label9", "Label11", "Label12", "Label13"})
        Label(QString::fromLatin1(name))->setText(QStringLiteral("1.0"));
    // Reset so that the -1 below can only come from the pick.
    test.state.DataUnsaved = 0;
    PickEntry(selector, 2);
    EXPECT_EQ(test.state.Settings.RegulatorCircuitName, "桥式整流电容滤波稳压(±)");
    EXPECT_EQ(test.state.DataUnsaved, -1);
    // Label9 and Label12 are left out: a new circuit does not clear them, as the next loop checks.
    for (const char* name : {"Label7", "Label8", "Label11", "Label13"})
        EXPECT_TRUE(Label(QString::fromLatin1(name))->text().isEmpty()) << name;
    for (const char* name : {"Label9", "Label12"})
        EXPECT_EQ(Label(QString::fromLatin1(name))->text(), QStringLiteral("1.0")) << name;
    // The circuit choice disables no box here, in contrast to the power page.
    for (int number : {9, 10, 11, 12, 14, 15, 16, 17})
        EXPECT_TRUE(Box(number)->isEnabled());
}

// Adds a fixed set of inputs to the regulated page, with the circuit, current, capacitance and
// diode mode left to each test.
class RegulatedCalculationTest : public RegulatedPageTest {
protected:
    void OpenWith(const char* circuit, const char* io, const char* c, std::int16_t diodeMode = 0)
    {
        test.state.Settings.RegulatorCircuitName = circuit;
        test.state.Settings.DiodeSelectMode = diodeMode;
        test.state.Settings.DiodeSeriesName = "定制";
        OpenRegulated();
        // Fills all eight boxes with 220 V rated and 198 V lowest, a pair that passes both cross
        // checks. A test that needs another value pastes it afterwards.
        for (auto [number, text] : {std::pair{9, "220"}, {10, "198"}, {11, "50"}, {12, "0.8"}, {14, "2"},
                                    {15, "12"}, {16, io}, {17, c}})
            PasteInto(Box(number), QString::fromLatin1(text));
    }
    std::vector<std::string> Labels()
    {
        std::vector<std::string> texts;
        // Label11 stands third, before Label9, and the expected lists below use the same order.
        for (const char* name : {"Label7", "Label8", "Label11", "Label9", "Label12", "Label13"})
            texts.push_back(TextOf(Label(QString::fromLatin1(name))));
        return texts;
    }
};

TEST_F(RegulatedCalculationTest, WorkedExamples)
{
    struct Row {
        const char* circuit;
        std::vector<std::string> labels;
    };
    // The inputs are the same in each row and only the circuit changes. The last three texts
    // therefore stay equal, while the first three depend on the circuit.
    const Row rows[] = {
        {"桥式整流电容滤波稳压(+)", {"14.03", "3.07", "43.01", "2.57", "3.22", "1.43"}},
        {"桥式整流电容滤波稳压(±)", {"2×13.52", "3.07", "82.93", "2.57", "3.22", "1.43"}},
        {"全波整流电容滤波稳压(+)", {"2×13.52", "2.17", "50.05", "2.57", "3.22", "1.43"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.circuit);
        OpenWith(row.circuit, "1.5", "4700");
        // Sent as Ctrl+B instead of calling the menu handler, so the shortcut is tested along with
        // the results.
        QTest::keyClick(window.get(), Qt::Key_B, Qt::ControlModifier);
        EXPECT_TRUE(test.messages.shown.empty());
        EXPECT_EQ(Labels(), row.labels);
        TearDown();
    }
}

TEST_F(RegulatedCalculationTest, StopsAndFaultsChangeNoLabel)
{
    struct Row {
        const char* name;
        const char* io;
        const char* c;
        std::int16_t diodeMode;
        const char* lowest;
        UserMessage message;
    };
    // Each row stops at a different point: 800 μF is too little, 0.0005 A is 0.5 mA and below the
    // 1 mA the automatic drop needs, and a lowest voltage of 0 ends in an error code. The first
    // two run in automatic mode, yet box 12 must keep 0.8. The power page differs here, as it
    // writes the drop before it finds the capacitor too small.
    const Row rows[] = {
        {"800 μF", "1.5", "800", -1, "198", {MessageIcon::Information, "数据错误", "滤波电容太小！"}},
        {"0.5 mA automatic", "0.0005", "4700", -1, "198",
         {MessageIcon::Information, "数据错误提示", "电流应不小于1mA，请重新输入二极管压降。"}},
        {"no lowest voltage", "1.5", "4700", 0, "0", {MessageIcon::Warning, "错误提示", "参数错误。错误代码 1501"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OpenWith("桥式整流电容滤波稳压(+)", row.io, row.c, row.diodeMode);
        // Comes after OpenWith, which has just put 198 into this box.
        PasteInto(Box(10), QString::fromLatin1(row.lowest));
        for (const char* name : {"Label7", "Label8", "Label9", "Label11", "Label12", "Label13"})
            Label(QString::fromLatin1(name))->setText(QStringLiteral("old"));
        window->mnuCalcPara_Click();
        ASSERT_EQ(test.messages.shown.size(), 1u);
        EXPECT_EQ(test.messages.shown[0], row.message);
        EXPECT_EQ(Labels(), std::vector<std::string>(6, "old"));
        EXPECT_EQ(TextOf(Box(12)), "0.8") << "no drop written on a stop before the choice";
        test.messages.shown.clear();
        TearDown();
    }
}

TEST_F(RegulatedCalculationTest, SaveCurrentInputLeavesThePowerCircuit)
{
    // A circuit for the power page that this save must not touch, although both pages write to the
    // same record.
    test.state.Settings.RectifierCircuitName = "全波整流_电阻";
    OpenWith("全波整流电容滤波稳压(-)", "1.5", "3300");
    // Boxes 9, 10 and 14 get values other than those of OpenWith, so the file must hold what the
    // boxes show at the time of the save.
    PasteInto(Box(9), QString());
    PasteInto(Box(10), QStringLiteral("187"));
    PasteInto(Box(14), QStringLiteral(".5"));
    window->mnuFileCfg_Click();
    SettingsRecord onDisk;
    ASSERT_TRUE(ReadSettingsFile(test.state.ProgramFolder, onDisk).ok());
    EXPECT_EQ(onDisk.RatedVoltageList[0], 0.0f) << "an empty box gives 0";
    EXPECT_EQ(onDisk.MinRatedVoltageList[0], 187.0f);
    EXPECT_EQ(onDisk.FrequencyList[0], 50.0f);
    EXPECT_EQ(onDisk.DiodeDropList[0], 0.8f);
    EXPECT_EQ(onDisk.RegulatorDropList[0], 0.5f);
    EXPECT_EQ(onDisk.OutputVoltageList[0], 12.0f);
    EXPECT_EQ(onDisk.OutputCurrentList[0], 1.5f);
    EXPECT_EQ(onDisk.CapacitanceList[0], 3300.0f);
    EXPECT_EQ(onDisk.RegulatorCircuitName, "全波整流电容滤波稳压(-)");
    EXPECT_EQ(onDisk.RectifierCircuitName, "全波整流_电阻");
    EXPECT_EQ(test.state.DataUnsaved, 0);
}

TEST_F(RegulatedCalculationTest, FailedSearchUsesTheOtherPagesConductionTime)
{
    // A power calculation leaves its conduction time behind; a regulated
    // search that finds no point then works with it.
    test.state.Settings.RectifierCircuitName = "桥式整流_电容滤波";
    // Opens the regulated page, but the power page's boxes exist too and can be filled and
    // calculated through window->Power().
    OpenWith("桥式整流电容滤波稳压(+)", "1.5", "4700");
    PasteInto(window->Power()->Box(3), QStringLiteral("50"));
    PasteInto(window->Power()->Box(4), QStringLiteral("0.8"));
    PasteInto(window->Power()->Box(5), QStringLiteral("12"));
    PasteInto(window->Power()->Box(6), QStringLiteral("1"));
    PasteInto(window->Power()->Box(7), QStringLiteral("4700"));
    window->Power()->Calculate();
    const float powerConductionTime = test.state.Engine.Conduction.ConductionTime;
    // Rules out 0, or the comparison at the end would also pass if neither calculation had set a
    // time.
    ASSERT_GT(powerConductionTime, 0.0f);

    // At 1 Hz the rectified voltage rises so slowly that it does not reach
    // the capacitor's level within the search window.
    PasteInto(Box(11), QStringLiteral("1"));
    PasteInto(Box(17), QStringLiteral("100000"));
    window->mnuCalcPara_Click();
    EXPECT_TRUE(test.messages.shown.empty());
    // The failed search must neither clear nor replace the stored time. The calculation still goes
    // on with it and fills the labels without a message.
    EXPECT_EQ(test.state.Engine.Conduction.ConductionTime, powerConductionTime);
    EXPECT_FALSE(TextOf(Label(QStringLiteral("Label7"))).empty());
}

}  // namespace
