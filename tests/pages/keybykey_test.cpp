#include <functional>
#include <string>
#include <vector>

#include "pages/powerpage.h"
#include "pages/regulatedpage.h"
#include "settings/settingsfile.h"
#include "tests/common/mainwindowfixture.h"
#include "ui/imagebutton.h"

// Numbers typed into the page boxes one key at a time, as a user does: the
// first key of "-50" or ".5" is only the start of a number and must survive.

namespace {

struct TypedRow {
    int box;
    const char* keys;
    const char* shown;  // the box text after each key, joined by '|'
    const char* message;  // on leaving with Tab; empty: none
    const char* title;
    const char* after;  // the box text once left
};

class KeyByKeyTest : public MainWindowFixture {
protected:
    void OpenPage(std::int16_t applicationType)
    {
        test.state.Settings.ApplicationType = applicationType;
        Open();
    }

    void TypeAndLeave(const TypedRow& row)
    {
        SCOPED_TRACE(std::to_string(row.box) + " typed \"" + row.keys + "\"");
        NumericInputBox* box = Box(row.box);
        box->setFocus(Qt::TabFocusReason);
        box->lineEdit()->selectAll();
        test.messages.shown.clear();
        EXPECT_EQ(TypeKeyByKey(box, QString::fromUtf8(row.keys)), row.shown);
        EXPECT_TRUE(test.messages.shown.empty()) << "no message while typing";
        QTest::keyClick(box, Qt::Key_Tab);
        ASSERT_FALSE(box->hasFocus());
        ExpectMessage(row.message, row.title);
        EXPECT_EQ(TextOf(box), row.after);
    }

    std::vector<std::string> Labels(const std::vector<const char*>& names)
    {
        std::vector<std::string> texts;
        for (const char* name : names)
            texts.push_back(TextOf(Label(QString::fromLatin1(name))));
        return texts;
    }
};

TEST_F(KeyByKeyTest, PowerPageBoxes)
{
    // Combo2 and Combo5 keep their text when it passes; the others are tidied.
    const TypedRow rows[] = {
        {6, ".5", ".|.5", "", "", "0.5"},
        {3, "-50", "-|-5|-50", "电源频率不能小于零。", "数据输入提示", ""},
        {4, "-0.1", "-|-0|-0.|-0.1", "二极管压降不能小于零。", "数据输入提示", "0"},
        {7, "-5", "-|-5", "滤波电容不能小于零。", "数据输入提示", "0"},
        // Left before any digit: the box's replacement, then its check.
        {2, "-", "-", "输入电压低于1V了，您老用来做什么？", "数据输入提示", "1"},
        {5, "-. ", "-|-.|-. ", "输出电压不能小于 1V 。", "数据输入错误", "1"},
        {4, ".", ".", "", "", "0"},
        {6, "+", "+", "", "", ""},
        // Full-width keys of a Chinese input method are shown in ASCII.
        {3, "１２．５", "1|12|12.|12.5", "", "", "12.5"},
        {7, "－．", "-|-.", "", "", ""},
        // Everything else is as before: a letter empties the box at once, and
        // an exponent is no start of a number.
        {6, "-x", "-|", "", "", ""},
        {5, "1e3", "1||3", "", "", "3"},
    };
    OpenPage(-1);
    for (const TypedRow& row : rows)
        TypeAndLeave(row);
}

TEST_F(KeyByKeyTest, RegulatedPageBoxes)
{
    // Every box of this page is tidied when its value passes.
    const TypedRow rows[] = {
        {16, ".5", ".|.5", "", "", "0.5"},
        {12, "-.8", "-|-.|-.8", "整流管压降不能小于零。", "数据输入提示", "0"},
        {15, "-1", "-|-1", "输出电压只需输入绝对值。", "数据输入提示", "0"},
        {9, "-", "-", "额定输入电压不能低于最低值。", "数据输入提示", ""},
        {11, " +. ", "|+|+.|+. ", "老兄，你开什么玩笑，f = 0 让变压器工作？", "数据输入提示", ""},
        {17, "．５\u3000", ".|.5|.5 ", "", "", "0.5"},
        {14, "-a", "-|", "", "", ""},
    };
    OpenPage(0);
    for (const TypedRow& row : rows)
        TypeAndLeave(row);
}

TEST_F(KeyByKeyTest, TextFromAnInputMethodIsShownInAscii)
{
    OpenPage(0);
    NumericInputBox* box = Box(11);
    box->setFocus(Qt::TabFocusReason);
    box->lineEdit()->selectAll();
    CommitFromInputMethod(box->lineEdit(), QStringLiteral("６０"));
    EXPECT_EQ(TextOf(box), "60");
    CommitFromInputMethod(box->lineEdit(), QStringLiteral("．５"));
    EXPECT_EQ(TextOf(box), "60.5");
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 4);
    // Typed into the middle, the cursor stays after what was typed.
    box->lineEdit()->setCursorPosition(1);
    CommitFromInputMethod(box->lineEdit(), QStringLiteral("１"));
    EXPECT_EQ(TextOf(box), "610.5");
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 2);
    EXPECT_TRUE(test.messages.shown.empty());
}

// A command that reads the boxes while one of them still holds only the
// start of a number: the box gets its replacement and its check first, and
// the command then goes on with what the box holds.
TEST_F(KeyByKeyTest, CommandsReadTheBoxesAfterTheirCheck)
{
    struct Row {
        const char* name;
        std::int16_t applicationType;
        int box;
        const char* keys;
        std::function<void()> command;  // run while the box keeps the focus
        const char* message;  // the box's check, before anything the command says
        const char* after;
        std::function<void()> expectations;
    };
    const auto calculatesWith = [this](std::vector<const char*> labels) {
        return [this, labels] {
            // The same command again, on the finished text, gives the same
            // results: the first run read the box after its check.
            const std::vector<std::string> first = Labels(labels);
            EXPECT_NE(first[0], "") << "the command went on and calculated";
            test.messages.shown.clear();
            if (test.state.Settings.ApplicationType != 0)
                window->mnuCalcPower_Click();
            else
                window->mnuCalcPara_Click();
            EXPECT_EQ(Labels(labels), first);
        };
    };
    const auto fileHolds = [this](ValueList SettingsRecord::*list, float value) {
        return [this, list, value] {
            SettingsRecord onDisk;
            ASSERT_TRUE(ReadSettingsFile(test.state.ProgramFolder, onDisk).ok());
            EXPECT_EQ((onDisk.*list)[0], value);
        };
    };
    const Row rows[] = {
        {"calculation key", -1, 5, "-",
         [this] { QTest::keyClick(Box(5), Qt::Key_D, Qt::ControlModifier); },
         "输出电压不能小于 1V 。", "1", calculatesWith({"Label2", "Label3", "Label4"})},
        {"toolbar calculation", 0, 15, "-.",
         [this] {
             QTest::mouseClick(Find<ImageButton>(window.get(), QStringLiteral("IPCalc")), Qt::LeftButton, {},
                               QPoint(5, 5));
         },
         "", "",
         [this] {
             // The box passes empty; the calculation then reads 0 V and says so.
             ASSERT_EQ(test.messages.shown.size(), 1u);
             EXPECT_EQ(test.messages.shown[0].text, "滤波电容太小！");
         }},
        {"toolbar calculation, refused value", 0, 11, ".",
         [this] {
             QTest::mouseClick(Find<ImageButton>(window.get(), QStringLiteral("IPCalc")), Qt::LeftButton, {},
                               QPoint(5, 5));
         },
         "老兄，你开什么玩笑，f = 0 让变压器工作？", "", nullptr},
        {"save current input", -1, 2, "-",
         [this] { QTest::keyClick(Box(2), Qt::Key_S, Qt::ControlModifier); },
         "输入电压低于1V了，您老用来做什么？", "1", fileHolds(&SettingsRecord::RatedVoltageList, 1.0f)},
        {"toolbar save", 0, 16, "+",
         [this] {
             QTest::mouseClick(Find<ImageButton>(window.get(), QStringLiteral("ISave")), Qt::LeftButton, {},
                               QPoint(5, 5));
         },
         "", "", fileHolds(&SettingsRecord::OutputCurrentList, 0.0f)},
        {"close prompt's Yes", -1, 5, "-.",
         [this] {
             test.messages.ScriptAnswer(true);
             window->close();
             EXPECT_EQ(test.messages.asked.size(), 1u);
         },
         "输出电压不能小于 1V 。", "1", fileHolds(&SettingsRecord::OutputVoltageList, 1.0f)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // No filter capacitor, which a low output voltage would find too small.
        test.state.Settings.RectifierCircuitName = "桥式整流_电阻";
        OpenPage(row.applicationType);
        NumericInputBox* box = Box(row.box);
        box->setFocus(Qt::TabFocusReason);
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, QString::fromUtf8(row.keys));
        ASSERT_EQ(TextOf(box), row.keys);
        row.command();
        ASSERT_TRUE(box->hasFocus() || !window->isVisible()) << "the box was never left";
        if (*row.message) {
            ASSERT_FALSE(test.messages.shown.empty());
            EXPECT_EQ(test.messages.shown[0].text, row.message);
        }
        EXPECT_EQ(TextOf(box), row.after);
        if (row.expectations)
            row.expectations();
        test.messages.shown.clear();
        test.messages.asked.clear();
        TearDown();
        window.reset();
        test.InstallDefaultSettings();
    }
}

}  // namespace
