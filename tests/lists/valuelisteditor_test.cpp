/*
 * Drives the value list editors the way a user does, with mouse clicks, keys and the clipboard,
 * and compares the box text, entry count and position with the list held in the settings record. A
 * test builds a Session, fills a list, opens an editor by window name and reaches its buttons and
 * box by object name. Lists are read from element 1 up to the first value that is not above zero,
 * so the helpers leave element 0 alone and write -1 as the end mark. Tables feed the parameterized
 * tests for opening, deleting and box input, and a last table runs the same checks on the editor
 * of each list in it. The windows must really become active, because storing a typed value partly
 * depends on the box losing focus.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lists/valuelisteditor.h"
#include "lists/valuelisteditors.h"
#include "settings/settingsfile.h"
#include "tests/common/testcontext.h"
#include "tests/common/windowtesting.h"
#include "ui/settingsfileui.h"

// Readable failure output for the Qt values compared below.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Used in the tables both as a stored element and as an expected one. NaN is unequal even to
// itself, so an expected NaN has to be skipped and cannot be compared.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A program folder with a Cini.dat, and the editors the main window would own.
struct Session {
    Session()
    {
        // A save needs an existing settings file, so one is written before a test begins. EXPECT
        // is used because the ASSERT macros return from the function and cannot stand in a
        // constructor.
        EXPECT_TRUE(WriteSettingsFile(t.state.ProgramFolder, t.state.Settings).ok());
    }

    // Opens an editor the way the menu does and waits until it has the focus.
    ValueListEditor* Open(const char* windowName)
    {
        // Open returns nothing, so the editor is looked up by name afterwards. Key events and
        // focus checks depend on an active window, hence the wait. A failure is only recorded
        // here, so callers assert that the pointer is not null before they use it.
        editors.Open(QString::fromUtf8(windowName));
        ValueListEditor* editor = editors.Find(QString::fromUtf8(windowName));
        EXPECT_NE(editor, nullptr) << windowName;
        if (editor) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(editor)) << windowName;
        }
        return editor;
    }

    // The order of these two members matters: editors is built from t.context, and members are
    // destroyed in reverse, so the editors go while the context still exists.
    TestContext t;
    ValueListEditors editors{t.context, nullptr};
};

// Finds a widget by object name at any depth below the window. A wrong name or a wrong type both
// give null, which is recorded as a failure and still returned.
template <class T>
T* Child(QWidget* window, const char* name)
{
    T* child = window->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

QLineEdit* Box(QWidget* editor) { return Child<QLineEdit>(editor, "Text1"); }
QString BoxText(QWidget* editor) { return Box(editor)->text(); }

// Sends a real press and release instead of calling click(). The press can move the focus to the
// button first, and that is what makes the box's leave handling run before the button's own
// action.
void Click(QWidget* editor, const char* button)
{
    QTest::mouseClick(Child<QPushButton>(editor, button), Qt::LeftButton);
}

// Into the box with the mouse, then everything selected, as a user would
// before typing a new value.
void SelectBox(QWidget* editor)
{
    // The failing ASSERT at the end would return from this helper only; the calling test would go
    // on.
    QLineEdit* box = Box(editor);
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(box->hasFocus());
}

// The whole text arrives as a single change and replaces the selection, whereas typed keys give
// one change per character. The cases for "-3" and ".25" are run both ways because the box reacts
// to each change.
void Paste(QLineEdit* box, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// Elements 1.. get the values; the end mark follows when there is room.
void SetEntries(ValueList& list, const std::vector<float>& values)
{
    // Starting at 1 keeps element 0 as it was. With {11, 22, 33} the values land in elements 1 to
    // 3 and -1 in element 4; later elements keep their old content. The values must not outnumber
    // the list's size less one.
    std::size_t i = 1;
    for (float value : values)
        list[i++] = value;
    // A completely filled list has no element left for the mark and ends at its last element.
    if (i < list.Size())
        list[i] = -1.0f;
}

// Both bounds are included, so 1 to 4 gives four values. Asking for one element more than there
// are entries lets a test see the end mark too.
std::vector<float> Elements(const ValueList& list, std::size_t first, std::size_t last)
{
    std::vector<float> values;
    for (std::size_t i = first; i <= last; ++i)
        values.push_back(list[i]);
    return values;
}

// ---------------------------------------------------------------- opening

struct OpeningCase {
    const char* name;
    std::vector<float> elements;  // from element 1
    int entries;
    std::vector<float> after;  // from element 1, after opening; NaN: not compared
    const char* shown;
};
void PrintTo(const OpeningCase& c, std::ostream* out) { *out << c.name; }

class Opening : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(Opening, CountsEntriesUpToFirstValueNotAboveZero)
{
    const OpeningCase& c = GetParam();
    Session s;
    ValueList& list = s.t.state.Settings.FrequencyList;
    // A recognizable value in element 0 shows whether opening counts it or writes to it.
    list[0] = 50.0f;
    // The elements are written one by one and not through SetEntries, which would add a -1 of its
    // own and disturb the element whose handling is being tested.
    for (std::size_t i = 0; i < c.elements.size(); ++i)
        list[i + 1] = c.elements[i];

    ValueListEditor* editor = s.Open("frmDataF");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(BoxText(editor), QString::fromUtf8(c.shown));
    EXPECT_EQ(editor->EntryCount(), c.entries);
    EXPECT_EQ(editor->Position(), 1);
    EXPECT_EQ(list[0], 50.0f) << "element 0 belongs to the page";
    for (std::size_t i = 0; i < c.after.size(); ++i)
        if (!std::isnan(c.after[i])) {
            EXPECT_EQ(list[i + 1], c.after[i]) << "element " << i + 1;
        }
}

// In EmptyFirstLaterPositive the leading -1 makes the list look empty, so 10 goes into element 1;
// the 22 behind it then counts as entry 2, and no mark is written over it. In
// ZeroFirstThenNegative the -7 already ends the list and is kept. In NaNEndsList the comparison
// with zero is false for NaN, so counting stops after 11 and 33 is out of reach. Fraction checks
// that a float is shown in its short form, 0.6.
INSTANTIATE_TEST_SUITE_P(
    ValueListEditor, Opening,
    ::testing::Values(
        // The 10 put into an empty list gets the end mark after it where a 0
        // (or no number) stood, which the pages would offer as presets.
        OpeningCase{"EmptyList", {-1.0f, 0.0f, 0.0f}, 1, {10.0f, -1.0f, 0.0f}, "10"},
        OpeningCase{"EmptyListThenNaN", {0.0f, NaN}, 1, {10.0f, -1.0f}, "10"},
        OpeningCase{"ZeroFirst", {0.0f, -1.0f}, 1, {10.0f, -1.0f}, "10"},
        OpeningCase{"ZeroFirstThenNegative", {0.0f, -7.0f}, 1, {10.0f, -7.0f}, "10"},
        OpeningCase{"ZeroEndsList", {11.0f, 22.0f, 0.0f, 44.0f, -1.0f}, 2, {11.0f, 22.0f, 0.0f, 44.0f, -1.0f},
                    "11"},
        OpeningCase{"NaNEndsList", {11.0f, NaN, 33.0f, -1.0f}, 1, {11.0f, NaN, 33.0f, -1.0f}, "11"},
        OpeningCase{"EmptyFirstLaterPositive", {-1.0f, 22.0f, -1.0f}, 2, {10.0f, 22.0f, -1.0f}, "10"},
        OpeningCase{"Fraction", {0.6f, 1.5f, -1.0f}, 2, {0.6f, 1.5f, -1.0f}, "0.6"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- navigation

TEST(ValueListEditor, NavigationStopsAtBothEnds)
{
    Session s;
    SetEntries(s.t.state.Settings.FrequencyList, {11.0f, 22.0f, 33.0f});
    ValueListEditor* editor = s.Open("frmDataF");
    ASSERT_NE(editor, nullptr);

    // The rows depend on each other: a step starts from the position the previous one left. After
    // Command7 has jumped to entry 3, for example, Command5 must show entry 2.
    const struct {
        const char* button;
        const char* shown;
        int position;
    } steps[] = {
        {"Command5", "11", 1},  // 上一条 on entry 1
        {"Command6", "22", 2}, {"Command6", "33", 3},
        {"Command6", "33", 3},  // 下一条 on entry N
        {"Command4", "11", 1}, {"Command7", "33", 3}, {"Command5", "22", 2},
    };
    for (const auto& step : steps) {
        Click(editor, step.button);
        EXPECT_EQ(BoxText(editor), QString::fromUtf8(step.shown)) << step.button;
        EXPECT_EQ(editor->Position(), step.position) << step.button;
    }
    EXPECT_EQ(editor->EntryCount(), 3);
    // Moving about must not alter the list, and the end mark in element 4 must still be there.
    EXPECT_THAT(Elements(s.t.state.Settings.FrequencyList, 1, 4), ElementsAre(11.0f, 22.0f, 33.0f, -1.0f));
}

// ---------------------------------------------------------------- add

TEST(ValueListEditor, AddAppendsTenSelectedWithFocusInBox)
{
    Session s;
    ValueList& list = s.t.state.Settings.FrequencyList;
    SetEntries(list, {50.0f, 60.0f, 400.0f});
    ValueListEditor* editor = s.Open("frmDataF");
    ASSERT_NE(editor, nullptr);
    Click(editor, "Command5");  // the new entry goes at the end wherever P is

    Click(editor, "Command1");
    QLineEdit* box = Box(editor);
    EXPECT_EQ(box->text(), "10");
    EXPECT_EQ(box->selectedText(), "10");
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(editor->EntryCount(), 4);
    EXPECT_EQ(editor->Position(), 4);
    // The 0 after the new entry becomes the end mark.
    EXPECT_THAT(Elements(list, 1, 6), ElementsAre(50.0f, 60.0f, 400.0f, 10.0f, -1.0f, 0.0f));

    // Typing replaces the selected 10.
    QTest::keyClicks(box, "7");
    // The value is stored while it is being typed; the box still has the focus here.
    EXPECT_EQ(box->text(), "7");
    EXPECT_EQ(list[4], 7.0f);

    // Going to the first entry and back makes the box show entry 4 anew, which proves that 7 was
    // kept and is not just text left in the box.
    Click(editor, "Command4");
    EXPECT_EQ(box->text(), "50");
    Click(editor, "Command7");
    EXPECT_EQ(box->text(), "7");
    EXPECT_EQ(editor->Position(), 4);
}

// ---------------------------------------------------------------- delete

struct DeleteCase {
    const char* name;
    std::vector<float> entries;
    int position;  // current entry when 删除 is clicked
    // One element longer than the entries, so that the old end mark behind them is compared as
    // well.
    std::vector<float> elementsAfter;  // elements 1 .. size of entries + 1
    int entriesAfter;
    int positionAfter;
    const char* shown;
};
void PrintTo(const DeleteCase& c, std::ostream* out) { *out << c.name; }

class Delete : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(Delete, MovesLaterEntriesUpAndMarksTheEnd)
{
    const DeleteCase& c = GetParam();
    Session s;
    ValueList& list = s.t.state.Settings.OutputVoltageList;
    // Moving entries up must stop at element 1; this value would change if the move reached
    // element 0.
    list[0] = 99.0f;
    SetEntries(list, c.entries);
    ValueListEditor* editor = s.Open("frmDataEV");
    ASSERT_NE(editor, nullptr);
    // An editor opens on entry 1, so position - 1 steps lead to the wanted entry. Position 3 takes
    // two clicks.
    for (int i = 1; i < c.position; ++i)
        Click(editor, "Command6");
    // From another position a different entry would be deleted, and the failures after it would
    // mislead.
    ASSERT_EQ(editor->Position(), c.position);

    Click(editor, "Command2");
    EXPECT_THAT(Elements(list, 1, c.entries.size() + 1), ElementsAreArray(c.elementsAfter));
    EXPECT_EQ(editor->EntryCount(), c.entriesAfter);
    EXPECT_EQ(editor->Position(), c.positionAfter);
    EXPECT_EQ(BoxText(editor), QString::fromUtf8(c.shown));
    EXPECT_EQ(list[0], 99.0f);
}

// Middle deletes 22 from entry 2: 33, 44 and 55 move up one, the vacated element 5 becomes -1, and
// element 6 still holds the earlier mark, hence two marks in a row. The position then goes back
// one entry, from 2 to 1 or from 3 to 2, but not below 1: First stays on 1 and shows 22, which has
// moved there. A sole entry is not deleted, so an open editor still has an entry to show.
INSTANTIATE_TEST_SUITE_P(
    ValueListEditor, Delete,
    ::testing::Values(
        DeleteCase{"Middle", {11, 22, 33, 44, 55}, 2, {11, 33, 44, 55, -1, -1}, 4, 1, "11"},
        DeleteCase{"First", {11, 22, 33}, 1, {22, 33, -1, -1}, 2, 1, "22"},
        DeleteCase{"Last", {11, 22, 33}, 3, {11, 22, -1, -1}, 2, 2, "22"},
        DeleteCase{"OnlyEntryStays", {77}, 1, {77, -1}, 1, 1, "77"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the box

struct BoxCase {
    const char* name;
    // Storing has two stages, so a case gives two expected values: one right after the input with
    // the focus still in the box, and one after the focus has moved on. Where they differ, the box
    // shows something that is not stored yet.
    std::function<void(QLineEdit*)> input;  // with the box text selected
    const char* shown;
    float storedAfterChange;  // entry 3 (33 before)
    float storedAfterLeave;
};
void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

class BoxInput : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxInput, ChangeStepsThenLeaveStoresTheBoxValue)
{
    const BoxCase& c = GetParam();
    Session s;
    ValueList& list = s.t.state.Settings.FrequencyList;
    SetEntries(list, {11.0f, 22.0f, 33.0f, 44.0f});
    ValueListEditor* editor = s.Open("frmDataF");
    ASSERT_NE(editor, nullptr);
    // Two steps lead from entry 1 to entry 3, whose 33 tells the cases whether anything has been
    // stored.
    Click(editor, "Command6");
    Click(editor, "Command6");
    SelectBox(editor);

    c.input(Box(editor));
    EXPECT_EQ(BoxText(editor), QString::fromUtf8(c.shown));
    EXPECT_EQ(list[3], c.storedAfterChange);

    // Tab moves the focus inside the window, which counts as leaving the box. The assertion after
    // it makes sure that this happened, since otherwise the second stored value would prove
    // nothing.
    QTest::keyClick(Box(editor), Qt::Key_Tab);
    ASSERT_FALSE(Box(editor)->hasFocus());
    EXPECT_EQ(list[3], c.storedAfterLeave);
    // Only entry 3 may change; its neighbours show whether a value went to the wrong element.
    EXPECT_THAT(Elements(list, 1, 4), ElementsAre(11.0f, 22.0f, c.storedAfterLeave, 44.0f));
    EXPECT_EQ(editor->EntryCount(), 4) << "leaving changes neither N nor P";
    EXPECT_EQ(editor->Position(), 3);
}

void Type(QLineEdit* box, const char* keys) { QTest::keyClicks(box, QString::fromUtf8(keys)); }

// A number above zero is stored at once, and a text that is no number becomes the default 10 at
// once. A number at or below zero turns the box into -1 but reaches the list only on leaving:
// typing "-3" shows "-" and then "-1", while 33 stays stored until Tab. A leading point gets its
// zero as soon as a digit follows, so ".25" passes through ".", "0.2" and "0.25". The value 1e39
// is above the largest float, about 3.4e38, and is treated like a text that is no number.
INSTANTIATE_TEST_SUITE_P(
    ValueListEditor, BoxInput,
    ::testing::Values(
        BoxCase{"Letters", [](QLineEdit* b) { Type(b, "abc"); }, "10", 10.0f, 10.0f},
        BoxCase{"Cleared", [](QLineEdit* b) { QTest::keyClick(b, Qt::Key_Backspace); }, "10", 10.0f, 10.0f},
        // A sign or a point typed first waits for the digits; nothing is
        // stored until there is a number, and leaving without one is leaving
        // a text that is no number.
        BoxCase{"LonePoint", [](QLineEdit* b) { Type(b, "."); }, ".", 33.0f, 10.0f},
        BoxCase{"LoneMinusWithBlank", [](QLineEdit* b) { Type(b, "- "); }, "- ", 33.0f, 10.0f},
        BoxCase{"PointTypedFirst", [](QLineEdit* b) { EXPECT_EQ(TypeKeyByKey(b, ".25"), ".|0.2|0.25"); }, "0.25",
                0.25f, 0.25f},
        BoxCase{"MinusTypedFirst", [](QLineEdit* b) { EXPECT_EQ(TypeKeyByKey(b, "-3"), "-|-1"); }, "-1", 33.0f,
                -1.0f},
        BoxCase{"MinusAndPointTypedFirst", [](QLineEdit* b) { EXPECT_EQ(TypeKeyByKey(b, "-.5"), "-|-.|-1"); },
                "-1", 33.0f, -1.0f},
        BoxCase{"FullWidthFromInputMethod",
                [](QLineEdit* b) { EXPECT_EQ(TypeKeyByKey(b, QStringLiteral("１２．５")), "1|12|12.|12.5"); },
                "12.5", 12.5f, 12.5f},
        BoxCase{"FullWidthPointFirst",
                [](QLineEdit* b) { EXPECT_EQ(TypeKeyByKey(b, QStringLiteral("．５")), ".|0.5"); }, "0.5", 0.5f,
                0.5f},
        BoxCase{"PointPasted", [](QLineEdit* b) { Paste(b, ".25"); }, "0.25", 0.25f, 0.25f},
        BoxCase{"PointTypedBeforeDigits",
                [](QLineEdit* b) {
                    // The number is complete before the point arrives: 25 is stored first, then
                    // the point put in front makes ".25", which becomes "0.25" and replaces the
                    // stored 25.
                    Type(b, "25");
                    QTest::keyClick(b, Qt::Key_Home);
                    Type(b, ".");
                },
                "0.25", 0.25f, 0.25f},
        BoxCase{"PointWithBlanks", [](QLineEdit* b) { Paste(b, "  .5 "); }, "0.5", 0.5f, 0.5f},
        BoxCase{"Positive", [](QLineEdit* b) { Type(b, "12.5"); }, "12.5", 12.5f, 12.5f},
        BoxCase{"Zero", [](QLineEdit* b) { Type(b, "0"); }, "-1", 33.0f, -1.0f},
        BoxCase{"MinusThreePasted", [](QLineEdit* b) { Paste(b, "-3"); }, "-1", 33.0f, -1.0f},
        BoxCase{"MinusTypedBeforeDigit",
                [](QLineEdit* b) {
                    // The 3 is stored as soon as it is typed. The minus in front then makes -3, so
                    // the box shows -1 while the list keeps 3 until the box is left; that is why
                    // the stored value here is 3 and not 33.
                    Type(b, "3");
                    QTest::keyClick(b, Qt::Key_Home);
                    Type(b, "-");
                },
                "-1", 3.0f, -1.0f},
        BoxCase{"BeyondSinglePrecision", [](QLineEdit* b) { Paste(b, "1e39"); }, "10", 10.0f, 10.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// A "-1" left behind ends the list for the next opening; a button click runs
// the leave before its own steps; losing the window's activation is no leave.
TEST(ValueListEditor, EndMarkTypedAndLeftEndsListAtNextOpening)
{
    Session s;
    ValueList& list = s.t.state.Settings.FrequencyList;
    SetEntries(list, {11.0f, 22.0f, 33.0f, 44.0f});
    ValueListEditor* editor = s.Open("frmDataF");
    ASSERT_NE(editor, nullptr);
    Click(editor, "Command6");
    Click(editor, "Command6");
    SelectBox(editor);
    // The box turns 0 into -1 at once, but entry 3 still holds 33 because the box has not been
    // left.
    Type(Box(editor), "0");
    ASSERT_EQ(BoxText(editor), "-1");

    // Another window takes the activation while the box has the focus.
    ASSERT_NE(s.Open("frmDataC"), nullptr);
    EXPECT_EQ(list[3], 33.0f);
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    ASSERT_TRUE(Box(editor)->hasFocus());
    EXPECT_EQ(list[3], 33.0f);

    // The order shows in the numbers: the leave stores -1 while the position is still 3, and only
    // then does the button move to entry 4. The count is not taken again, so 44 can still be
    // reached in this window.
    Click(editor, "Command6");
    EXPECT_EQ(list[3], -1.0f);
    EXPECT_EQ(editor->Position(), 4) << "entries after the mark stay reachable";
    EXPECT_EQ(BoxText(editor), "44");

    // Once closed, the editor can no longer be found by name, so the next Open builds a new one
    // that reads the list afresh. The old pointer must not be used after this click.
    Click(editor, "Command8");
    EXPECT_EQ(s.editors.Find("frmDataF"), nullptr);
    editor = s.Open("frmDataF");
    ASSERT_NE(editor, nullptr);
    // Counting now stops at the -1 in element 3. The 44 is still in element 4 but no longer an
    // entry, so the last entry is 22.
    EXPECT_EQ(editor->EntryCount(), 2);
    Click(editor, "Command7");
    EXPECT_EQ(BoxText(editor), "22");
}

// ---------------------------------------------------------------- save, close

TEST(ValueListEditor, SaveWritesTheWholeRecord)
{
    Session s;
    s.t.InstallDefaultSettings();
    // Kept to show later that the save really changed the file.
    const std::vector<unsigned char> before = s.t.ReadFileBytes("Cini.dat");
    // A change of another Part, not yet written, goes to the file as well.
    s.t.state.Settings.FrequencyList[2] = 123.0f;

    ValueListEditor* editor = s.Open("frmDataEV");
    ASSERT_NE(editor, nullptr);
    // The new entry's 10 is already selected, so typing 15 replaces it without a call to
    // SelectBox.
    Click(editor, "Command1");
    Type(Box(editor), "15");
    Click(editor, "Command3");

    // Encoded from the settings in memory after the save, so it includes both the new output
    // voltage and the frequency changed above.
    const EncodedSettings expected = EncodeSettingsRecord(s.t.state.Settings);
    ASSERT_EQ(expected.status, SettingsFileStatus::Ok);
    const std::vector<unsigned char> after = s.t.ReadFileBytes("Cini.dat");
    // The form of std::equal used below takes no end for its second range, so the file's length
    // has to be checked first. The file may be longer than the record.
    ASSERT_GE(after.size(), SettingsRecordBytes);
    EXPECT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.end(), after.begin()));
    EXPECT_NE(before, after);
    // Decoding the file again checks the values themselves, not just that the bytes match what the
    // encoder gives.
    SettingsRecord read;
    ASSERT_EQ(DecodeSettingsRecord(after, read), SettingsFileStatus::Ok);
    // Adding appends at the end, so the entry count is also the index of the new entry.
    EXPECT_EQ(read.OutputVoltageList[editor->EntryCount()], 15.0f);
    EXPECT_EQ(read.FrequencyList[2], 123.0f);
    EXPECT_TRUE(s.t.messages.shown.empty());
    EXPECT_FALSE(s.t.program.Ended());
}

TEST(ValueListEditor, SaveWithoutSettingsFileEndsProgramWritingNothing)
{
    Session s;
    ValueListEditor* editor = s.Open("frmDataPV");
    ASSERT_NE(editor, nullptr);
    // Removed only after the editor is open, so the save is the step that finds no file.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(s.t.FilePath("Cini.dat"))));

    Click(editor, "Command3");
    EXPECT_THAT(s.t.messages.shown, ElementsAre(MissingSettingsFileMessage()));
    // The test's program object counts the request to end, so the test keeps running and can check
    // that exactly one was made.
    EXPECT_EQ(s.t.program.endCount, 1);
    // A save must not create the file anew when it is gone.
    EXPECT_FALSE(s.t.FileExists("Cini.dat"));
}

TEST(ValueListEditor, EscClosesKeepingChangesForALaterSave)
{
    Session s;
    // The list belongs to the session's settings and not to the editor, so this reference stays
    // valid after the window has closed.
    ValueList& list = s.t.state.Settings.CapacitanceList;
    SetEntries(list, {1000.0f, 2200.0f});
    ValueListEditor* editor = s.Open("frmDataC");
    ASSERT_NE(editor, nullptr);
    Click(editor, "Command6");
    SelectBox(editor);
    Type(Box(editor), "4700");

    // Nothing has to be rescued on closing: 4700 was stored while it was typed. Esc closes the
    // window without taking it back.
    QTest::keyClick(Box(editor), Qt::Key_Escape);
    EXPECT_TRUE(s.editors.OpenWindows().isEmpty());
    EXPECT_EQ(list[2], 4700.0f);

    // Saving from elsewhere (the main window) writes what the editor left.
    ASSERT_TRUE(SaveSettingsWithMessages(s.t.context, nullptr));
    SettingsRecord read;
    ASSERT_TRUE(ReadSettingsFile(s.t.state.ProgramFolder, read).ok());
    EXPECT_THAT(Elements(read.CapacitanceList, 1, 3), ElementsAre(1000.0f, 4700.0f, -1.0f));
}

// ---------------------------------------------------------------- manager

TEST(ValueListEditors, OpenEditorIsBroughtForwardWithoutRereading)
{
    Session s;
    ValueList& list = s.t.state.Settings.FrequencyList;
    SetEntries(list, {11.0f, 22.0f});
    ValueListEditor* frequency = s.Open("frmDataF");
    ASSERT_NE(frequency, nullptr);
    // Moving to entry 2 makes a second reading visible, because that would put the position back
    // to 1.
    Click(frequency, "Command6");
    ValueListEditor* capacitance = s.Open("frmDataC");
    ASSERT_NE(capacitance, nullptr);
    EXPECT_THAT(s.editors.OpenWindows(), ElementsAre(frequency, capacitance));

    // Reading again would turn element 1 into 10 and go back to entry 1.
    list[1] = -1.0f;
    // The same pointer must come back: one window per name, however often it is opened.
    EXPECT_EQ(s.Open("frmDataF"), frequency);
    EXPECT_EQ(QApplication::activeWindow(), frequency);
    EXPECT_EQ(frequency->Position(), 2);
    EXPECT_EQ(BoxText(frequency), "22");
    EXPECT_EQ(list[1], -1.0f);
    // The windows are listed in the order they were opened. Bringing one forward does not move it
    // to the end.
    EXPECT_THAT(s.editors.OpenWindows(), ElementsAre(frequency, capacitance));

    Click(frequency, "Command8");
    EXPECT_THAT(s.editors.OpenWindows(), ElementsAre(capacitance));
    // A new editor does read the list again, so the -1 in element 1 becomes 10, the position is 1,
    // and the window is listed last.
    ValueListEditor* reopened = s.Open("frmDataF");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(list[1], 10.0f);
    EXPECT_EQ(reopened->Position(), 1);
    EXPECT_THAT(s.editors.OpenWindows(), ElementsAre(capacitance, reopened));
}

TEST(ValueListEditors, UnknownWindowNameOpensNothing)
{
    Session s;
    // Called on the editors directly, because Session::Open records a failure when no editor is
    // found.
    s.editors.Open(QStringLiteral("frmDataX"));
    EXPECT_TRUE(s.editors.OpenWindows().isEmpty());
}

// ---------------------------------------------------------------- layout

int DarkPixels(const QImage& image)
{
    // lightness() runs from 0 for black to 255 for white, and the comparison adds 1 for a pixel
    // below 96. Solid strokes count, while the lighter soft edges of letters do not.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).lightness() < 96;
    return count;
}

TEST(ValueListEditor, LayoutInTwips)
{
    Session s;
    ValueListEditor* editor = s.Open("frmDataPV");
    ASSERT_NE(editor, nullptr);
    // At 96 dpi a pixel is 15 twips, so the expected sizes are divided by 15: 5775 by 1995 twips
    // give 385 by 133 pixels.
    EXPECT_EQ(editor->size(), QSize(5775 / 15, 1995 / 15));

    // Placed by the window's size before its frame is known.
    const QRect screen = editor->screen()->geometry();
    const QPoint placed = editor->frameGeometry().topLeft();
    // The window is centred across and has three tenths of the free height above it. On a 1920 by
    // 1080 screen that is int(767.5) = 767 and int(284.1) = 284; the fraction is cut off, not
    // rounded.
    EXPECT_EQ(placed.x(), screen.left() + int((screen.width() - 385) * 0.5));
    EXPECT_EQ(placed.y(), screen.top() + int((screen.height() - 133) * 0.3));

    const struct {
        const char* name;
        const char* caption;
        // The two rows start at 840 / 15 = 56 and 1320 / 15 = 88 pixels.
        int top;  // twips
    } buttons[] = {
        {"Command4", "首记录", 840}, {"Command5", "上一条", 840}, {"Command6", "下一条", 840},
        {"Command7", "末记录", 840}, {"Command1", "添加", 1320}, {"Command2", "删除", 1320},
        {"Command3", "保存", 1320}, {"Command8", "关闭", 1320},
    };
    for (const auto& b : buttons) {
        QPushButton* button = Child<QPushButton>(editor, b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption)) << b.name;
        EXPECT_EQ(button->geometry().size(), QSize(975 / 15, 315 / 15)) << b.name;
        EXPECT_EQ(button->y(), b.top / 15) << b.name;
        EXPECT_TRUE(editor->rect().contains(button->geometry())) << b.name;
    }
    QLineEdit* box = Box(editor);
    // The box is 18 pixels high and the buttons are 21, yet both share the top edge at 56.
    EXPECT_EQ(box->geometry().size(), QSize(975 / 15, 270 / 15));
    EXPECT_EQ(box->y(), 840 / 15);
    EXPECT_EQ(box->alignment(), Qt::AlignCenter);

    // Upper row left to right without overlap; 保存 under the box, 关闭 under 末记录.
    const auto x = [&](const char* name) { return Child<QWidget>(editor, name)->geometry(); };
    const char* upper[] = {"Command4", "Command5", "Text1", "Command6", "Command7"};
    // QRect::right() is left + width - 1, the last column inside the widget. Neighbours may
    // therefore touch, but not share a column.
    for (int i = 1; i < 5; ++i)
        EXPECT_LT(x(upper[i - 1]).right(), x(upper[i]).left()) << upper[i];
    EXPECT_EQ(x("Command3").left(), box->x());
    EXPECT_EQ(x("Command8").left(), x("Command7").left());
    EXPECT_EQ(x("Command1").left(), x("Command4").left());
    EXPECT_EQ(x("Command2").left(), x("Command5").left());

    // Title block: black text over a white copy shifted 2 px right and 1 px
    // down (30 and 15 to 20 twips), all above the buttons.
    const struct {
        const char* dark;
        const char* light;
        QString text;
        QString family;
        double points;
        bool bold;
    } titles[] = {
        {"TitleDark", "TitleLight", "Volmira", "Arial", 14.25, false},
        {"HeadingDark", "HeadingLight", "数据管理 ─ 额定电压", "宋体", 10.5, true},
    };
    for (const auto& t : titles) {
        QLabel* dark = Child<QLabel>(editor, t.dark);
        QLabel* light = Child<QLabel>(editor, t.light);
        ASSERT_TRUE(dark && light);
        for (QLabel* label : {dark, light}) {
            EXPECT_EQ(label->text(), t.text) << t.dark;
            EXPECT_EQ(label->font().family(), t.family) << t.dark;
            EXPECT_DOUBLE_EQ(label->font().pointSizeF(), t.points) << t.dark;
            EXPECT_EQ(label->font().bold(), t.bold) << t.dark;
            EXPECT_LE(label->geometry().bottom(), 840 / 15) << t.dark;
        }
        EXPECT_EQ(dark->palette().color(QPalette::WindowText), QColor(Qt::black));
        EXPECT_EQ(light->palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_EQ(light->geometry(), dark->geometry().translated(2, 1)) << t.dark;
        // Qt paints child widgets in the order of children(), so a later one covers an earlier
        // one. With the two labels swapped, the white text would lie over the black.
        EXPECT_LT(editor->children().indexOf(light), editor->children().indexOf(dark))
            << t.dark << ": the white copy is drawn first, as the shadow";
        // The black strokes survive the white copy (their soft edges may turn
        // a little lighter over it).
        const int alone = DarkPixels(dark->grab().toImage());
        // The dark label drawn by itself is compared with the same area of the whole window. If it
        // has 200 dark pixels alone, at least 190 must remain in the window.
        EXPECT_GE(DarkPixels(editor->grab(dark->geometry()).toImage()), alone * 95 / 100) << t.dark;
    }
    EXPECT_GT(Child<QLabel>(editor, "HeadingDark")->x(), Child<QLabel>(editor, "TitleDark")->geometry().right());
    // Tested with & because the alignment value can carry vertical flags as well.
    EXPECT_TRUE(Child<QLabel>(editor, "HeadingDark")->alignment() & Qt::AlignHCenter);
}

// ---------------------------------------------------------------- the eight

struct Instance {
    const char* windowName;
    const char* caption;
    const char* heading;
    // A pointer to a member names the list without needing a record; each test applies it to the
    // settings of its own session.
    ValueList SettingsRecord::*list;
    // Counts entries only. The list has one element more, element 0.
    int capacity;
    // Replaces a text that is no number. It is separate from the 10 given to a new entry: the
    // diode-drop editor has 2 here but still adds 10.
    const char* defaultText;
    float defaultValue;
    const char* menuName;
    const char* menuCaption;
};
void PrintTo(const Instance& c, std::ostream* out) { *out << c.windowName; }

// The rows must keep the order of ValueListEditors::Entries(), because the submenu test compares
// them index by index. Captions are compared exactly, including the leading blank. A window name
// also becomes part of a test name, so it must be unique and contain only letters, digits and
// underscores.
const Instance Instances[] = {
    {"frmDataPV", " Volmira 数据管理 ─ 额定电压", "数据管理 ─ 额定电压", &SettingsRecord::RatedVoltageList, 50,
     "10", 10.0f, "mnuSelDataPV", "额定电压"},
    {"frmDataPVL", " Volmira 数据管理 ─ 额定电压最低值", "数据管理 ─ 额定电压最低值",
     &SettingsRecord::MinRatedVoltageList, 50, "10", 10.0f, "mnuSelDataPVL", "额定电压最低值"},
    {"frmDataF", "Form1", "数据管理 ─ 电源频率", &SettingsRecord::FrequencyList, 50, "10", 10.0f, "mnuSelDataF",
     "电源频率"},
    {"frmDataRegU", " Volmira 数据管理 ─ 稳压器最小压降", "数据管理 ─ 稳压器最小压降",
     &SettingsRecord::RegulatorDropList, 50, "10", 10.0f, "mnuSelDataRegIC", "稳压器最小压降"},
    {"frmDataUd", "Form1", "数据管理 ─ 二极管压降", &SettingsRecord::DiodeDropList, 50, "2", 2.0f, "mnuSelDataDio",
     "二极管压降"},
    {"frmDataC", " Volmira 数据管理 ─ 滤波电容", "数据管理 ─ 滤波电容", &SettingsRecord::CapacitanceList, 100, "10",
     10.0f, "mnuSelDataC", "滤波电容值"},
    {"frmDataEV", " Volmira 数据管理 ─ 输出电压", "数据管理 ─ 输出电压", &SettingsRecord::OutputVoltageList, 100,
     "10", 10.0f, "mnuSelDataEV", "输出电压"},
    {"frmDataEI", " Volmira 数据管理 ─ 输出电流", "数据管理 ─ 输出电流", &SettingsRecord::OutputCurrentList, 100,
     "10", 10.0f, "mnuSelDataEI", "输出电流"},
};

// Lets a test check that opening one editor leaves the other lists alone. A list that is not named
// here is outside that check.
ValueList SettingsRecord::*const AllLists[] = {
    &SettingsRecord::FrequencyList,     &SettingsRecord::DiodeDropList,       &SettingsRecord::RegulatorDropList,
    &SettingsRecord::RatedVoltageList,  &SettingsRecord::MinRatedVoltageList, &SettingsRecord::CapacitanceList,
    &SettingsRecord::OutputVoltageList, &SettingsRecord::OutputCurrentList,
};

TEST(ValueListEditors, SubmenuEntriesInMenuOrder)
{
    const auto entries = ValueListEditors::Entries();
    // Asserted before the loop, which uses one index for both tables.
    ASSERT_EQ(entries.size(), std::size(Instances));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(entries[i].windowName, Instances[i].windowName);
        EXPECT_STREQ(entries[i].menuName, Instances[i].menuName);
        EXPECT_STREQ(entries[i].menuCaption, Instances[i].menuCaption);
    }
}

class EachEditor : public ::testing::TestWithParam<Instance> {};

TEST_P(EachEditor, EditsItsOwnListWithItsCaptionHeadingAndDefaultText)
{
    const Instance& p = GetParam();
    Session s;
    // With -1 in element 1 every list here looks empty, so opening an editor must put 10 into its
    // own list. A 10 in another list would show that the editor is tied to the wrong one.
    for (auto list : AllLists)
        (s.t.state.Settings.*list)[1] = -1.0f;

    ValueListEditor* editor = s.Open(p.windowName);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QString::fromUtf8(p.caption));
    EXPECT_EQ(Child<QLabel>(editor, "HeadingDark")->text(), QString::fromUtf8(p.heading));
    for (auto list : AllLists)
        EXPECT_EQ((s.t.state.Settings.*list)[1], list == p.list ? 10.0f : -1.0f);

    SelectBox(editor);
    Type(Box(editor), "x");
    EXPECT_EQ(BoxText(editor), QString::fromUtf8(p.defaultText));
    EXPECT_EQ((s.t.state.Settings.*p.list)[1], p.defaultValue);
    // A lone point left behind gets the same default text.
    SelectBox(editor);
    // The 5 differs from both default values, 2 and 10, so the checks can tell a value that was
    // kept from a default that was stored.
    Type(Box(editor), "5");
    SelectBox(editor);
    Type(Box(editor), ".");
    EXPECT_EQ((s.t.state.Settings.*p.list)[1], 5.0f);
    QTest::keyClick(Box(editor), Qt::Key_Tab);
    EXPECT_EQ(BoxText(editor), QString::fromUtf8(p.defaultText));
    EXPECT_EQ((s.t.state.Settings.*p.list)[1], p.defaultValue);
    // A new entry is 10 everywhere, the diode-drop editor included.
    Click(editor, "Command1");
    EXPECT_EQ(BoxText(editor), "10");
    // Opening left a single entry, so the added one is entry 2.
    EXPECT_EQ((s.t.state.Settings.*p.list)[2], 10.0f);
}

TEST_P(EachEditor, FullListTakesNoMoreEntries)
{
    const Instance& p = GetParam();
    Session s;
    ValueList& list = s.t.state.Settings.*p.list;
    ASSERT_EQ(list.Size(), std::size_t(p.capacity) + 1);
    // Values such as 1.5 and 2.5 are above zero, distinct and exact in a float. No element ends
    // the list early, so the count runs to the capacity.
    for (std::size_t i = 1; i < list.Size(); ++i)
        list[i] = float(i) + 0.5f;
    // A full copy, so that the comparison at the end covers element 0 and the last element too.
    const ValueList before = list;

    ValueListEditor* editor = s.Open(p.windowName);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->EntryCount(), p.capacity);
    Click(editor, "Command7");
    const QString last = BoxText(editor);
    EXPECT_EQ(last, QString::number(p.capacity) + ".5");

    // With no free element, adding must change nothing: the count, the position, the box and the
    // list all stay as they were.
    Click(editor, "Command1");
    EXPECT_EQ(editor->EntryCount(), p.capacity);
    EXPECT_EQ(editor->Position(), p.capacity);
    EXPECT_EQ(BoxText(editor), last);
    EXPECT_EQ(list, before);
}

INSTANTIATE_TEST_SUITE_P(ValueListEditors, EachEditor, ::testing::ValuesIn(Instances),
                         [](const auto& info) { return std::string(info.param.windowName); });

}  // namespace
