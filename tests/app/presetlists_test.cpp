/*
 * Follows a frequency list from Cini.dat through its editor and back into the boxes of a newly
 * started main window. Each row writes a list to disk, opens window and editor, types one value
 * and saves, then destroys the window and loads a second one from the file. The boxes must offer
 * exactly the expected entries, so leftover zeros or end marks would show as extra items.
 */
#include <memory>
#include <vector>

#include <QAction>
#include <QPushButton>

#include "app/volmira.h"
#include "settings/settingsfile.h"
#include "tests/common/testcontext.h"
#include "tests/common/windowtesting.h"

// What an editor leaves in Cini.dat is what the pages offer after the next
// start: an added entry, and nothing after it.

namespace {

QStringList Presets(QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Returns null when no visible window has that name after the menu entry ran, which the caller
// must check.
QWidget* OpenEditor(Volmira& window, const char* menuName, const char* windowName)
{
    Find<QAction>(&window, QString::fromLatin1(menuName))->trigger();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String(windowName) && top->isVisible())
            return top;
    return nullptr;
}

TEST(PresetLists, AddSaveAndStartAgain)
{
    struct Row {
        const char* name;
        std::vector<float> presets;  // FrequencyList from element 1; the file holds 0 after them
        bool add;                    // "添加" first; otherwise the editor's entry 1 is typed over
        const char* typed;
        QStringList offeredAfterRestart;  // the power page's frequency presets
    };
    // In the first row -1 ends the list after 400; the added 90 takes the next place and is
    // offered as the fourth entry. The last two rows are empty lists, one ended by -1 at once and
    // one all zeros, and must behave alike.
    const Row rows[] = {
        {"added to the default list", {50, 60, 400, -1}, true, "90", {"50", "60", "400", "90"}},
        {"added to a full list but one", {}, true, "70", {}},  // filled below
        {"an empty list opened", {-1}, false, "75", {"75"}},
        {"an empty list of zeros opened", {0}, false, "65", {"65"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestContext test;
        test.InstallDefaultSettings();
        ValueList& list = test.state.Settings.FrequencyList;
        // Clears the default entries from element 1 on, so nothing of them can follow the row's
        // own values.
        for (std::size_t i = 1; i < list.Size(); ++i)
            list[i] = 0.0f;
        QStringList expected = row.offeredAfterRestart;
        // Builds 1 to 49 and leaves the last element 0, so 70 must land there without being
        // dropped or running past the end.
        if (row.presets.empty()) {
            // 49 entries: the new one is the 50th and last element.
            for (std::size_t i = 1; i < list.Size() - 1; ++i) {
                list[i] = float(i);
                expected << QString::number(i);
            }
            expected << QString::fromLatin1(row.typed);
        }
        for (std::size_t i = 0; i < row.presets.size(); ++i)
            list[i + 1] = row.presets[i];
        ASSERT_TRUE(WriteSettingsFile(test.state.ProgramFolder, test.state.Settings).ok());

        auto window = std::make_unique<Volmira>(test.context);
        ASSERT_TRUE(window->Load(QStringLiteral("[Unknown]")));
        ShowActive(window.get());
        QWidget* editor = OpenEditor(*window, "mnuSelDataF", "frmDataF");
        ASSERT_NE(editor, nullptr);
        editor->activateWindow();
        // Activation arrives through the window system some time later, and the focus check below
        // holds only in an active window.
        ASSERT_TRUE(QTest::qWaitFor([editor] { return QApplication::activeWindow() == editor; }));
        auto* value = Find<QLineEdit>(editor, QStringLiteral("Text1"));
        if (row.add) {
            QTest::mouseClick(Find<QPushButton>(editor, QStringLiteral("Command1")), Qt::LeftButton);
            ASSERT_TRUE(value->hasFocus());
        } else {
            // For an empty list the editor shows 10 as its first entry, which the typed value then
            // replaces.
            ASSERT_EQ(value->text(), QStringLiteral("10"));
            QTest::mouseClick(value, Qt::LeftButton);
        }
        value->selectAll();
        TypeKeyByKey(value, QString::fromLatin1(row.typed));
        QTest::mouseClick(Find<QPushButton>(editor, QStringLiteral("Command3")), Qt::LeftButton);
        EXPECT_TRUE(test.messages.shown.empty());
        window->close();
        // Destroyed before the next window is built, so the second start cannot take anything from
        // the first window's boxes.
        window.reset();

        // The next start reads the file again.
        window = std::make_unique<Volmira>(test.context);
        ASSERT_TRUE(window->Load(QStringLiteral("[Unknown]")));
        // Two boxes offer this one list, and both must show the same entries.
        EXPECT_EQ(Presets(Find<QComboBox>(window.get(), QStringLiteral("Combo3"))), expected);
        EXPECT_EQ(Presets(Find<QComboBox>(window.get(), QStringLiteral("Combo11"))), expected);
        window->close();
    }
}

}  // namespace
