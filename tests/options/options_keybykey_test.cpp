#include <string>

#include "app/volmira.h"
#include "options/optionsdialog.h"
#include "settings/settingsfile.h"
#include "tests/options/optionsfixture.h"
#include "ui/numericinputbox.h"

// Numbers typed into the options dialog's boxes one key at a time.

namespace {

using OptionsKeyByKeyTest = OptionsDialogFixture;

TEST_F(OptionsKeyByKeyTest, DialogBoxes)
{
    struct Row {
        int box;
        const char* keys;
        const char* shown;  // after each key, joined by '|'
        const char* message;  // on leaving with Tab; empty: none
        const char* after;
    };
    const Row rows[] = {
        {6, ".5", ".|.5", "", "0.5"},
        {3, "-5", "-|-5", "频率不能为负值。", "0.01"},
        {7, "-.", "-|-.", "电容值应当大于零。", "1"},
        // Left before any digit: the replacement ("0" in Combo4), then the check.
        {4, ".", ".", "二极管压降必须为正值。", "0.1"},
        {5, "-", "-", "直流输出电压不能小于 1V 。", "1"},
        {9, "１．", "1|1.", "额定输入电压不能低于最低值。", ""},
        {6, "-x", "-|", "", ""},
    };
    OpenDialog();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.box) + " typed \"" + row.keys + "\"");
        NumericInputBox* box = dialog->Box(row.box);
        box->setFocus(Qt::TabFocusReason);
        box->lineEdit()->selectAll();
        test.messages.shown.clear();
        EXPECT_EQ(TypeKeyByKey(box, QString::fromUtf8(row.keys)), row.shown);
        EXPECT_TRUE(test.messages.shown.empty()) << "no message while typing";
        QTest::keyClick(box, Qt::Key_Tab);
        ASSERT_FALSE(box->hasFocus());
        ExpectMessage(row.message, "数据输入提示");
        EXPECT_EQ(TextOf(box), row.after);
    }
}

// Esc while a box holds only "-" or ".", then Yes: Apply reads the box
// after its replacement and check.
TEST_F(OptionsKeyByKeyTest, ApplyFromTheCloseQuestionReadsTheCheckedBox)
{
    OpenDialog();
    NumericInputBox* box = dialog->Box(5);
    box->setFocus(Qt::TabFocusReason);
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, QStringLiteral("."));
    ASSERT_EQ(TextOf(box), ".");
    test.messages.ScriptAnswer(true);
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_EQ(test.messages.asked.size(), 1u);
    ASSERT_FALSE(test.messages.shown.empty());
    EXPECT_EQ(test.messages.shown[0].text, "直流输出电压不能小于 1V 。");
    EXPECT_EQ(TextOf(Box(5)), "1") << "the page got the checked text";
    EXPECT_EQ(test.state.Settings.OutputVoltageList[0], 1.0f);
    SettingsRecord onDisk;
    ASSERT_TRUE(ReadSettingsFile(test.state.ProgramFolder, onDisk).ok());
    EXPECT_EQ(onDisk.OutputVoltageList[0], 1.0f);
}

}  // namespace
