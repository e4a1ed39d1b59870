/*
 * Opens the main window under a chosen operating system name and checks which toolbar row appears,
 * which images its buttons show and that clicks run their commands. Open must come first in a
 * test, as the window does not exist before it. The application type it is given selects the page:
 * 0 the regulated one, -1 the power one. Buttons are found by name, where the suffix XP, Me or 2k
 * tells the row, and images are compared by their resource number.
 */
#include <memory>

#include <QImage>

#include "app/volmira.h"
#include "settings/settingsfile.h"
#include "tests/common/testcontext.h"
#include "tests/common/windowtesting.h"
#include "ui/imagebutton.h"
#include "ui/resourcebitmap.h"

namespace {

class ToolbarTest : public ::testing::Test {
protected:
    void Open(std::int16_t applicationType, const QString& osName)
    {
        test.InstallDefaultSettings();
        // Set in memory and then written to disk before the window is built, so both sources agree
        // when Load runs.
        test.state.Settings.ApplicationType = applicationType;
        ASSERT_TRUE(WriteSettingsFile(test.state.ProgramFolder, test.state.Settings).ok());
        window = std::make_unique<Volmira>(test.context);
        ASSERT_TRUE(window->Load(osName));
        ShowActive(window.get());
    }
    void TearDown() override
    {
        if (window) {
            // Marks the input as saved, so that closing has no unsaved data to ask about and the
            // test cannot hang on a question.
            test.state.DataUnsaved = 0;
            window->close();
        }
    }

    ImageButton* Button(const char* name) { return Find<ImageButton>(window.get(), QString::fromLatin1(name)); }

    TestContext test;
    // Declared after the context, so the window is destroyed while the context it was built with
    // still exists.
    std::unique_ptr<Volmira> window;
};

// Top of each row in pixels inside the strip, in the order unsuffixed, XP, Me, 2k.
std::vector<int> RowTops(Volmira& window)
{
    // The save button stands for its whole row, so one top per row is enough.
    std::vector<int> tops;
    for (const char* name : {"ISave", "ISaveXP", "ISaveMe", "ISave2k"})
        tops.push_back(window.findChild<QWidget*>(QString::fromLatin1(name))->y());
    return tops;
}

TEST_F(ToolbarTest, ArrangeToolbarShowsTheRowOfTheOsName)
{
    struct Row {
        const char* osName;
        // At 15 twips to the pixel, 135 twips are 9 and 1000 twips are 66.7, rounded to 67.
        std::vector<int> tops;  // pixels: 135 twips visible, 1000 hidden
        int separatorBitmap;
    };
    // In the listed systems a single entry is 9, the visible row. Rows and separator bitmaps do
    // not pair one to one: '98 and ME show different rows but share 701.
    const Row rows[] = {
        {"Windows XP", {67, 9, 67, 67}, 703},
        {"Windows '98 Release 2", {9, 67, 67, 67}, 701},
        {"Windows ME", {67, 67, 9, 67}, 701},
        {"Windows NT 4.0", {67, 67, 67, 9}, 702},
        {"Windows 2000", {67, 67, 67, 9}, 702},
        {"[Unknown]", {9, 112, 64, 88}, 0},  // the design layout stays
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.osName);
        Open(-1, QString::fromLatin1(row.osName));
        EXPECT_EQ(RowTops(*window), row.tops);
        // A negative ArrangedRow means that no row was chosen for the name.
        EXPECT_EQ(window->Toolbar()->ArrangedRow() >= 0, row.separatorBitmap != 0);
        // An unlisted name keeps the design look, which is that of 701.
        const QImage expected = ResourceBitmap(row.separatorBitmap ? row.separatorBitmap : 701).toImage();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(window->Toolbar()->Separator(i)->pixmap().toImage(), expected) << "separator " << i;
        // Called by hand because the framework runs it just once, after the test; the next Open
        // replaces the window and should find it closed.
        TearDown();
    }
}

TEST_F(ToolbarTest, XpRowOnTheRegulatedPage)
{
    // On this page the power button is disabled and shows 410. The regulated button goes from 411
    // to 413 under the pointer and 412 while pressed, and the release returns it to 413, not 411,
    // because the pointer is still over it.
    Open(0, QStringLiteral("Windows XP"));
    ImageButton* power = Button("ICCalcXP");
    ImageButton* regulated = Button("IPCalcXP");
    EXPECT_EQ(power->ShownImage(), 410);
    EXPECT_FALSE(power->isEnabled());
    EXPECT_EQ(regulated->ShownImage(), 411);

    QTest::mouseMove(regulated, QPoint(10, 10));
    EXPECT_EQ(regulated->ShownImage(), 413);
    QTest::mousePress(regulated, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(regulated->ShownImage(), 412);
    QTest::mouseRelease(regulated, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(regulated->ShownImage(), 413);
    EXPECT_FALSE(Find<QLabel>(window.get(), QStringLiteral("Label7"))->text().isEmpty())
        << "the click ran the regulated calculation";

    // Onto the strip: everything back to normal, the disabled image stays.
    QTest::mouseMove(window->Toolbar(), QPoint(300, 20));
    EXPECT_EQ(regulated->ShownImage(), 411);
    EXPECT_EQ(power->ShownImage(), 410);
}

TEST_F(ToolbarTest, UnlistedOsOnThePowerPage)
{
    // Here the regulated button stays enabled although the power page is open, unlike the power
    // button in the test above. Its image must not react to the press, yet the click has to fill
    // Label7.
    Open(-1, QStringLiteral("[Unknown]"));
    ImageButton* regulated = Button("IPCalc");
    EXPECT_TRUE(regulated->isEnabled());
    EXPECT_EQ(regulated->ShownImage(), 311);
    QTest::mousePress(regulated, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(regulated->ShownImage(), 311) << "the page test keeps its image";
    QTest::mouseRelease(regulated, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(regulated->ShownImage(), 311);
    EXPECT_FALSE(Find<QLabel>(window.get(), QStringLiteral("Label7"))->text().isEmpty())
        << "an enabled button still runs its calculation";

    // The save button does react to the pointer, and moving onto Frame3, outside the toolbar, must
    // restore its normal image 301.
    ImageButton* save = Button("ISave");
    QTest::mouseMove(save, QPoint(5, 5));
    EXPECT_EQ(save->ShownImage(), 303);
    QTest::mouseMove(Find<QWidget>(window.get(), QStringLiteral("Frame3")), QPoint(5, 5));
    EXPECT_EQ(save->ShownImage(), 301);
}

TEST_F(ToolbarTest, TooltipsAndClicksReachTheirCommands)
{
    Open(-1, QStringLiteral("[Unknown]"));
    EXPECT_EQ(Button("ISave")->toolTip(), QStringLiteral("保存当前输入数据"));
    EXPECT_EQ(Button("ISel")->toolTip(), QStringLiteral("选项"));
    EXPECT_EQ(Button("ICCalc")->toolTip(), QStringLiteral("整流功率计算"));
    EXPECT_EQ(Button("IPCalc")->toolTip(), QStringLiteral("整流功率稳压参数计算"));
    EXPECT_EQ(Button("IHelp")->toolTip(), QStringLiteral("帮助"));

    QTest::mouseClick(Button("ICCalc"), Qt::LeftButton, {}, QPoint(5, 5));
    // Filled text in Label2 is the sign that the power calculation ran.
    EXPECT_FALSE(Find<QLabel>(window.get(), QStringLiteral("Label2"))->text().isEmpty());

    auto* box = Find<QComboBox>(window.get(), QStringLiteral("Combo5"));
    // Changes an input first, so the save has a new value to carry to the file.
    PasteInto(box, QStringLiteral("15"));
    QTest::mouseClick(Button("ISave"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(test.state.DataUnsaved, 0);
    // Read back from disk and not from the window's state, which proves the click wrote the file.
    // 15 has an exact float value, so plain equality is enough.
    SettingsRecord onDisk;
    ASSERT_TRUE(ReadSettingsFile(test.state.ProgramFolder, onDisk).ok());
    EXPECT_EQ(onDisk.OutputVoltageList[0], 15.0f);
}

}  // namespace
