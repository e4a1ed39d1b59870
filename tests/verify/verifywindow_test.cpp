/*
 * Drives a simulation-check window and its main window through synthetic keys and mouse clicks,
 * then compares what the window shows, remembers and exports with its stored results and with a
 * separate command-line process. The fixture opens the main window on one page and gives it the
 * worker binary; a run is then started by menu, F5 or button, waited for, and read back from the
 * labels, the table and LastOutput(). Tests share the fixture's settings, its list of shown
 * messages and a settings store that is cleared before each test, so a second window sees just
 * what the same test entered. The worker and calculator must already stand in the build directory,
 * and the report tests also start pdftotext.
 */
#include <cmath>
#include <cstdlib>
#include <tuple>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGraphicsLayout>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QComboBox>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include "calc/circuitcatalogue.h"
#include "calc/numbertext.h"
#include "pages/powerpage.h"
#include "report/verifytable.h"
#include "settings/settingsfile.h"
#include "sim/figuretable.h"
#include "sim/inrushfit.h"
#include "sim/waveformfigures.h"
#include "tests/common/mainwindowfixture.h"
#include "tests/verify/legendcheck.h"
#include "verify/checkedfield.h"
#include "verify/verifywindow.h"
#include "verify/waveformchart.h"

namespace {

// VOLMIRA_BUILD_DIR has to expand to a string literal, because it is joined to "/" at compile
// time. The tests therefore start the binaries of the build they were compiled for, whatever the
// current directory is.
QString BuildFile(const char* name)
{
    return QStringLiteral(VOLMIRA_BUILD_DIR "/") + QLatin1String(name);
}

// The command line's verification of a page, as the window's table reads it.
VerifiedDesign CommandLineVerify(const QString& page, const QString& settingsFile, bool centreTap)
{
    // The calculator runs as a process of its own, and its JSON is turned back into a
    // VerifiedDesign that BuildVerifyTable can take. Just the fields read below are filled; the
    // rest keep their defaults. centreTap is handed in by the caller, who derives it from the
    // circuit, and is not read from the JSON.
    QProcess calc;
    // The arguments go as a list and pass through no shell, so a settings path with spaces arrives
    // as one argument.
    calc.start(BuildFile("volmira-calc"), {QStringLiteral("verify"), page, QStringLiteral("--settings"), settingsFile,
                                           QStringLiteral("--json"), QStringLiteral("--jobs"), QStringLiteral("2")});
    // The ASSERT_ macros end in a plain return, which a function that returns a value cannot use,
    // so these are EXPECT_. After a timeout the code therefore still goes on to parse whatever was
    // printed.
    EXPECT_TRUE(calc.waitForFinished(120000));
    // The error stream is read just when the check fails, as the part after << is not evaluated
    // otherwise. It is a separate channel, so messages there cannot mix with the JSON on standard
    // output.
    EXPECT_EQ(calc.exitCode(), 0) << calc.readAllStandardError().toStdString();
    const Json document = Json::parse(calc.readAllStandardOutput().toStdString());
    VerifiedDesign design;
    // Any page name other than "regulated" is taken as the power page.
    design.page = document.at("page") == "regulated" ? Page::Regulated : Page::Power;
    design.centreTap = centreTap;
    design.result.transformer.secondaryVoltage = document.at("transformer").at("secondaryVoltage").get<double>();
    design.result.transformer.va = document.at("transformer").at("va").get<double>();
    for (const Json& corner : document.at("corners")) {
        PointResult run;
        run.corner = corner.at("name").get<std::string>();
        run.completed = corner.at("status") == "completed";
        // Figures are looked up just for a completed corner; one that failed keeps empty figures
        // but still gets its place in the list. "rails" may be missing from the figures, in which
        // case an empty Json is passed on.
        if (run.completed)
            run.figures = FiguresFromJson(corner.at("figures"), corner.at("figures").value("rails", Json()));
        // The conditions are indexed by the Corner value, not by the order of the JSON, so the
        // corners may come in any order. A corner whose name is none of the three leaves the
        // conditions alone.
        for (const Corner named : {Corner::Low, Corner::Rated, Corner::High})
            if (run.corner == CornerName(named))
                design.conditions[static_cast<std::size_t>(named)].mainsVoltage = corner.at("mainsVoltage").get<double>();
        design.result.corners.push_back(run);
    }
    // The switch-on section reads both runs and the peaks kept on each.
    for (const auto& [key, kept] : {std::pair{"switchOn", &design.result.switchOn},
                                    std::pair{"switchOnZero", &design.result.switchOnZero}}) {
        // The loop pairs each JSON key with a pointer to the member of design that it fills, so
        // one body serves both runs. Both keys must be present in the document.
        const Json& json = document.at(key);
        PointResult run;
        run.corner = key;
        run.completed = json.at("status") == "completed";
        if (run.completed)
            run.figures = FiguresFromJson(json.at("figures"), Json());
        // The two peaks are read apart from the status: a run that did not complete has no figures
        // here, but keeps a peak if the JSON gives one.
        if (json.contains("inrushPeak"))
            run.inrushPeak = json.at("inrushPeak").get<double>();
        if (json.contains("capacitorPeak"))
            run.switchOnCapacitorPeak = json.at("capacitorPeak").get<double>();
        *kept = run;
    }
    return design;
}

// Gives one string per row, made of the caption in column 0, ": " and the cell of the chosen
// column. With the caption in it, a failed comparison names its row and a changed row order is
// noticed. A column without an item gives an empty text, so the row reads "caption: "; column 0
// itself must have an item in each row.
std::vector<QString> Column(QTableWidget* table, int column)
{
    std::vector<QString> cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells.push_back(table->item(row, 0)->text() + QStringLiteral(": ") +
                        (table->item(row, column) ? table->item(row, column)->text() : QString()));
    return cells;
}

// Adds the verification window to the main window's fixture. The helpers Control, Status,
// WaitForRun and Type work on the window that the main window owns, so a test must have opened it
// first. A test that builds a VerifyWindow of its own on the stack has to search that one with
// Find instead.
class VerifyWindowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The tests expect empty fields and first entries in a new window, and typed values in a
        // reopened one. Values left over from another test would break both, so the store is
        // emptied before a test body can open a window.
        QSettings(QStringLiteral("Volmira"), QStringLiteral("verify")).clear();
    }
    void TearDown() override
    {
        // Closed before the base class takes the rest down. There may be none: several tests end
        // with the main window already reset, and Verify() then gives null.
        if (VerifyWindow* verify = Verify())
            verify->close();
        MainWindowFixture::TearDown();
    }

    // Type 1 opens the power page and 0 the regulated one. The type must be in the settings before
    // Open(), and the worker path can be set only afterwards, when the window exists, but must be
    // there before the first run. A test may call this again in a loop once it has closed and
    // reset the window before.
    void OpenOn(std::int16_t applicationType)
    {
        test.state.Settings.ApplicationType = applicationType;
        Open();
        window->SetWorkerPath(BuildFile("volmira-sim"));
    }

    // Null while there is no main window and until the verification window has been opened, so
    // tests that have just triggered the opening check it before use.
    VerifyWindow* Verify() const { return window ? window->Verify() : nullptr; }
    // Finds a child of the main window's verification window by its object name. These names are
    // what ties the tests to the window, so renaming a control there means renaming it here too.
    template <typename T>
    T* Control(const char* name)
    {
        return Find<T>(Verify(), QString::fromLatin1(name));
    }

    // Until the run in progress has ended (its buttons are back).
    bool WaitForRun()
    {
        // Waits with the event loop running, which the worker's output needs to be handled, and
        // gives false after 120 seconds. It watches only the button: called when nothing is
        // running it returns true at once, and it is also true after a cancelled or refused run.
        // Hence the tests check Status() as well when they need a finished run. It relies on the
        // button being disabled as soon as a run starts.
        return QTest::qWaitFor([&] { return Control<QPushButton>("cmdRun")->isEnabled(); }, 120000);
    }

    QString Status() { return Control<QLabel>("lblStatus")->text(); }

    // Types into a field of the window and leaves it by Tab.
    void Type(const char* name, const char* text)
    {
        // The keys take the usual path: focus, everything selected so that the new text replaces
        // the old, then Tab, which leaves the field and sets off its check. When this returns the
        // value has been either taken or refused. The field must be visible, so its tab has to be
        // brought to the front first.
        auto* field = Control<CheckedField>(name);
        EXPECT_TRUE(field->isVisible()) << name;
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(text));
        QTest::keyClick(field, Qt::Key_Tab);
    }
    // A text typed into a field and refused: its one message, the field's
    // text as it was before.
    struct Refused {
        const char* field;
        const char* text;
        const char* said;
    };
    // Clears the message list before each case, so that exactly one message belongs to that case,
    // and once more at the end, so that the caller can go on to expect an empty list.
    void ExpectRefused(std::initializer_list<Refused> cases)
    {
        for (const Refused& r : cases) {
            SCOPED_TRACE(r.field);
            test.messages.shown.clear();
            // Read before typing, so the comparison works for a field that was empty as well as
            // for one that held a value.
            const QString before = Control<CheckedField>(r.field)->text();
            Type(r.field, r.text);
            // shown[0] below needs this. An ASSERT_ in a helper leaves the helper alone: the
            // remaining cases are skipped, but the calling test goes on.
            ASSERT_EQ(test.messages.shown.size(), 1u);
            EXPECT_EQ(test.messages.shown[0].text, r.said);
            EXPECT_EQ(Control<CheckedField>(r.field)->text(), before) << "the value before stays";
        }
        test.messages.shown.clear();
    }
};

// The menu and F5 on each page: each verifies its own page, and the rated
// column is what the command line computes for the same settings.
TEST_F(VerifyWindowTest, OpensFromMenuAndF5AndAgreesWithTheCommandLine)
{
    // The type chooses the page in the window, and the page name chooses the same page for the
    // command line; the two must agree. byKey opens by F5, otherwise the menu action is used.
    struct Case {
        std::int16_t applicationType;
        const char* page;
        bool byKey;
    };
    // The four cases cross both pages with both ways of opening.
    for (const Case& c :
         {Case{1, "power", false}, Case{0, "regulated", true}, Case{1, "power", true}, Case{0, "regulated", false}}) {
        SCOPED_TRACE(c.page);
        OpenOn(c.applicationType);
        if (c.byKey) {
            QTest::keyClick(window.get(), Qt::Key_F5);
        } else {
            auto* action = Find<QAction>(window.get(), QStringLiteral("mnuCalcVerify"));
            ASSERT_TRUE(action->isEnabled());
            EXPECT_EQ(action->text(), QStringLiteral("仿真校核(&V)…"));
            action->trigger();
        }
        ASSERT_NE(Verify(), nullptr);
        EXPECT_EQ(Verify()->objectName(), QStringLiteral("frmVerify"));
        EXPECT_EQ(Verify()->windowTitle(), QStringLiteral(" Volmira 仿真校核"));
        EXPECT_TRUE(Verify()->isVisible());
        // No button has been pressed: opening the window already starts a run.
        ASSERT_TRUE(WaitForRun());
        ASSERT_THAT(Status().toStdString(), ::testing::StartsWith("仿真完成"));

        // The circuit decides whether the winding has a centre tap. The design rebuilt from the
        // command line cannot know it by itself, so it is passed on.
        const QuickInputs quick = Verify()->CurrentInputs().quick;
        const bool centreTap = CircuitOf(quick.page, quick.circuit).CentreTap();
        // Both sides read the same Cini.dat and go through the same table layout, so a difference
        // in the column comes from the figures of the two processes. Each row is a list of cells
        // in the widget's order: caption, quick estimate, low, rated, high, difference. Index 3 is
        // therefore the rated corner on both sides.
        const VerifyTable table = BuildVerifyTable(
            CommandLineVerify(QString::fromLatin1(c.page), QString::fromStdString(test.FilePath("Cini.dat")), centreTap));
        std::vector<QString> expectedRated;
        for (const auto& row : table.table.rows)
            expectedRated.push_back(row[0] + QStringLiteral(": ") + row[3]);
        auto* shown = Control<QTableWidget>("tblVerify");
        // Without a lower bound two empty lists would compare equal and the test would pass with
        // nothing shown.
        EXPECT_GT(shown->rowCount(), 5);
        EXPECT_EQ(Column(shown, 3), expectedRated);
        EXPECT_FALSE(Control<QLabel>("lblRatings")->text().isEmpty());
        EXPECT_FALSE(Control<QLabel>("lblTransformer")->text().isEmpty());
        // Heat and life of the same run: the capacitor's ripple on both pages, the regulator's on its own.
        const QString heat = Control<QLabel>("lblHeat")->text();
        EXPECT_TRUE(heat.contains(QStringLiteral("滤波电容"))) << heat.toStdString();
        // Comparing two truth values checks both directions: the regulator must be named on the
        // regulated page and must be absent on the power page.
        EXPECT_EQ(heat.contains(QStringLiteral("稳压器")), quick.page == Page::Regulated) << heat.toStdString();
        EXPECT_TRUE(test.messages.shown.empty());

        // The verification window goes first, then the unsaved mark is cleared so that the main
        // window closes without unsaved data, and reset() destroys it. The next OpenOn thus starts
        // with no window left over.
        Verify()->close();
        test.state.DataUnsaved = 0;
        window->close();
        window.reset();
    }
}

TEST_F(VerifyWindowTest, ACancelledRunLeavesTheWindowUsable)
{
    OpenOn(1);
    window->mnuCalcVerify_Click();
    // Pressed straight after the start with no wait between, so that the run is still in progress.
    QTest::mouseClick(Control<QPushButton>("cmdCancel"), Qt::LeftButton);
    ASSERT_TRUE(WaitForRun());
    EXPECT_EQ(Status(), QStringLiteral("仿真已取消。"));
    EXPECT_TRUE(test.messages.shown.empty());

    QTest::mouseClick(Control<QPushButton>("cmdRun"), Qt::LeftButton);
    // Checked before the event loop turns again: the button has to be disabled within the click
    // itself. WaitForRun depends on this, as it would otherwise return before the run had begun.
    EXPECT_FALSE(Control<QPushButton>("cmdRun")->isEnabled());
    ASSERT_TRUE(WaitForRun());
    EXPECT_THAT(Status().toStdString(), ::testing::StartsWith("仿真完成"));
    EXPECT_GT(Control<QTableWidget>("tblVerify")->rowCount(), 0);
}

// A value left outside its range is refused with its message and the
// previous value comes back; the run reads the previous value.
TEST_F(VerifyWindowTest, ARefusedValueShowsItsMessageAndKeepsThePreviousOne)
{
    OpenOn(1);
    // A second window beside the main one, working on the same two pages. No run is needed here,
    // since CurrentInputs() gives what the fields hold at the moment. As a local it is destroyed
    // at the end of the test body, before TearDown closes the main window.
    VerifyWindow verify(test.context, *window->Power(), *window->Regulated(), BuildFile("volmira-sim"));
    ShowActive(&verify);
    // The VA field belongs to a given transformer, so that choice is made before typing into it.
    QTest::mouseClick(Find<QWidget>(&verify, QStringLiteral("optGiven")), Qt::LeftButton);
    auto* va = Find<CheckedField>(&verify, QStringLiteral("txtVA"));
    const QString before = va->text();
    va->setFocus(Qt::TabFocusReason);
    va->selectAll();
    QTest::keyClicks(va, QStringLiteral("6000"));
    QTest::keyClick(va, Qt::Key_Tab);
    ASSERT_EQ(test.messages.shown.size(), 1u);
    EXPECT_EQ(test.messages.shown[0].text, "变压器容量应在 1 VA 到 5000 VA 之间。");
    EXPECT_EQ(va->text(), before);
    // Text and stored value are compared separately, because a refused entry could restore the one
    // and leave the other changed.
    EXPECT_EQ(verify.CurrentInputs().setup.va, before.toDouble());

    // Full-width digits from an input method are a number like any other.
    va->setFocus(Qt::TabFocusReason);
    va->selectAll();
    // A commit event delivers the text as an input method does, without key presses, so it takes a
    // different way into the field than keyClicks. On leaving, the full-width "３５．５" has to become
    // "35.5" in the field and 35.5 in the setup.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("３５．５"));
    QApplication::sendEvent(va, &commit);
    QTest::keyClick(va, Qt::Key_Tab);
    // The list was not cleared, so the one message is still the refusal of 6000 and the full-width
    // text added none.
    EXPECT_EQ(test.messages.shown.size(), 1u);
    EXPECT_EQ(va->text(), QStringLiteral("35.5"));
    EXPECT_EQ(verify.CurrentInputs().setup.va, 35.5);
}

// The leakage field: empty is the core type's default, 0 leaves the leakage
// out, a value is taken in mH; the runs and their assumptions follow it, and
// the next window starts from it.
TEST_F(VerifyWindowTest, TheLeakageIsTheCoresDefaultUnlessEnteredAndIsKept)
{
    OpenOn(1);
    window->mnuCalcVerify_Click();
    ASSERT_TRUE(WaitForRun());
    auto* leakage = Control<CheckedField>("txtLeakage");
    EXPECT_TRUE(leakage->text().isEmpty());
    // Gives the first assumption that mentions the leakage, or an empty text if there is none,
    // which then fails the StartsWith checks. It reads LastOutput() at each call, so after a new
    // run it sees the new assumptions.
    auto leakageAssumption = [this] {
        for (const std::string& a : Verify()->LastOutput().design.assumptions)
            if (a.find("漏感") != std::string::npos)
                return a;
        return std::string();
    };
    // Points into the last output and is therefore set again after each later run, which may
    // replace what it points to.
    const Json* used = &Verify()->LastOutput().design.usedDefaults;
    EXPECT_EQ(used->at("leakageSource"), "table");
    EXPECT_GT(used->at("leakageInductance").get<double>(), 0.0);
    EXPECT_THAT(leakageAssumption(), ::testing::StartsWith("变压器漏感取铁芯类型（环形）的典型值"));

    struct Entry {
        const char* text;
        double henry;
        const char* assumption;
    };
    // Zero is an entry like any other: its source is "given" with 0 H, unlike the empty field
    // above, whose source is "table". The second case checks the unit, 1.5 mH typed being 1.5e-3 H
    // in the run.
    for (const Entry& e : {Entry{"0", 0.0, "不计变压器漏感。"}, Entry{"1.5", 1.5e-3, "变压器漏感按给定值 1.50 mH"}}) {
        SCOPED_TRACE(e.text);
        leakage->setFocus(Qt::TabFocusReason);
        leakage->selectAll();
        QTest::keyClicks(leakage, QString::fromLatin1(e.text));
        QTest::keyClick(leakage, Qt::Key_Tab);
        QTest::keyClick(Verify(), Qt::Key_F5);
        ASSERT_TRUE(WaitForRun());
        ASSERT_THAT(Status().toStdString(), ::testing::StartsWith("仿真完成"));
        used = &Verify()->LastOutput().design.usedDefaults;
        EXPECT_EQ(used->at("leakageSource"), "given");
        EXPECT_DOUBLE_EQ(used->at("leakageInductance").get<double>(), e.henry);
        EXPECT_THAT(leakageAssumption(), ::testing::StartsWith(e.assumption));
    }
    leakage->setFocus(Qt::TabFocusReason);
    leakage->selectAll();
    // One above the upper limit of 3000000. The value that returns is 1.5, the last one the loop
    // entered, so the order of the two cases matters here.
    QTest::keyClicks(leakage, QStringLiteral("3000001"));
    QTest::keyClick(leakage, Qt::Key_Tab);
    ASSERT_EQ(test.messages.shown.size(), 1u);
    EXPECT_EQ(test.messages.shown[0].text, "漏感应在 0 mH 到 3000000 mH 之间；不填则按铁芯类型取典型值，0 表示不计漏感。");
    EXPECT_EQ(leakage->text(), QStringLiteral("1.5"));

    // The first window is still open at this point, so the leakage must already have been stored
    // without waiting for that window to close.
    VerifyWindow next(test.context, *window->Power(), *window->Regulated(), BuildFile("volmira-sim"));
    EXPECT_EQ(Find<CheckedField>(&next, QStringLiteral("txtLeakage"))->text(), QStringLiteral("1.5"));
    EXPECT_EQ(next.CurrentInputs().setup.leakageMillihenry, 1.5);
}

// The floors of the transformer's loss, typed: just below is refused with
// the reason and the previous value kept, the floor itself is taken.
TEST_F(VerifyWindowTest, ALossBelowItsFloorIsRefusedAndTheFloorTaken)
{
    // lossKind is the entry of the combo box that brings up the field, below the refused text,
    // floor the smallest text taken, and said the complete message.
    struct Case {
        const char* field;
        int lossKind;
        const char* below;
        const char* floor;
        const char* said;
    };
    const Case cases[] = {
        {"txtRegulation", 0, "0", "1", "电压调整率应在 1% 到 60% 之间：低于 1% 的变压器并不存在，仿真也会失败。"},
        {"txtRegulation", 0, "0.99", "1", "电压调整率应在 1% 到 60% 之间：低于 1% 的变压器并不存在，仿真也会失败。"},
        {"txtResistance", 1, "0", "0.0001",
         "绕组电阻应在 0.0001 Ω 到 100 Ω 之间：没有电阻的绕组不是真实的变压器，仿真也会失败。"},
        {"txtResistance", 1, "0.00009", "0.0001",
         "绕组电阻应在 0.0001 Ω 到 100 Ω 之间：没有电阻的绕组不是真实的变压器，仿真也会失败。"},
    };
    OpenOn(1);
    VerifyWindow verify(test.context, *window->Power(), *window->Regulated(), BuildFile("volmira-sim"));
    ShowActive(&verify);
    QTest::mouseClick(Find<QWidget>(&verify, QStringLiteral("optGiven")), Qt::LeftButton);
    // The same steps as the fixture's Type, but for a field given by pointer, since this window is
    // not the one that Control searches.
    auto type = [](CheckedField* field, const char* text) {
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(text));
        QTest::keyClick(field, Qt::Key_Tab);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.below);
        test.messages.shown.clear();
        // Up selects the first kind and Down the second, and a key towards an end already reached
        // changes nothing, so consecutive cases of one kind work too. The index is asserted
        // because it decides which field is visible.
        auto* kind = Find<QComboBox>(&verify, QStringLiteral("cboLossKind"));
        kind->setFocus(Qt::TabFocusReason);
        QTest::keyClick(kind, c.lossKind == 1 ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(kind->currentIndex(), c.lossKind);
        auto* field = Find<CheckedField>(&verify, QString::fromLatin1(c.field));
        ASSERT_TRUE(field->isVisible());
        // In the second case of a field this is the floor that the first case entered, so the
        // refusal has to bring back an entered value as well as the initial one.
        const QString before = field->text();
        type(field, c.below);
        ASSERT_EQ(test.messages.shown.size(), 1u);
        EXPECT_EQ(test.messages.shown[0].text, c.said);
        EXPECT_EQ(field->text(), before);
        type(field, c.floor);
        EXPECT_EQ(test.messages.shown.size(), 1u) << "the floor is taken";
        // The kind picks the member to compare. The equality is exact because the typed number is
        // stored unscaled: "1" stays 1 percent and "0.0001" stays 0.0001 Ω.
        const VerifySetup setup = verify.CurrentInputs().setup;
        EXPECT_EQ(c.lossKind == 1 ? setup.windingResistance : setup.regulationPercent, std::atof(c.floor));
    }
}

// An entered drop the diode model cannot fit: told in words before any
// run, with the range, though the page's quick method takes it.
TEST_F(VerifyWindowTest, AnEnteredDropTheDiodeCannotFitIsToldBeforeTheRun)
{
    // The diode settings are written before OpenOn so that the page already opens with them.
    test.state.Settings.DiodeSelectMode = 0;
    test.state.Settings.DiodeSeriesName = "定制";
    OpenOn(1);
    NumericInputBox* drop = Box(4);
    drop->setFocus(Qt::TabFocusReason);
    drop->lineEdit()->selectAll();
    QTest::keyClicks(drop, QStringLiteral("0"));
    // F5 goes to the box itself while it still has the focus, so the zero is in use without the
    // box having been left.
    QTest::keyClick(drop, Qt::Key_F5);
    ASSERT_NE(Verify(), nullptr);
    ASSERT_TRUE(WaitForRun());
    EXPECT_THAT(Status().toStdString(), ::testing::StartsWith("整流管压降 0 V 无法仿真：输出电流 "));
    EXPECT_THAT(Status().toStdString(), ::testing::HasSubstr("二极管模型只能拟合 "));
    // The window is new, so a row in the table could only come from a run made now.
    EXPECT_EQ(Control<QTableWidget>("tblVerify")->rowCount(), 0) << "nothing ran";
    EXPECT_TRUE(test.messages.shown.empty());
}

// A half-wave design on a toroid with diodes of the small series: the
// series' average current fails in the table's red with its reason, the
// core's magnetisation is a warning, and the two larger capacitors' sizings
// stand under the table.
TEST_F(VerifyWindowTest, FailedChecksAreRedWithTheirReasonsAndTheLargerCapacitorsStandBeside)
{
    // Settings first, window second: the page takes series and circuit from them when it opens.
    test.state.Settings.DiodeSelectMode = 0;
    test.state.Settings.DiodeSeriesName = "1N4000系列";
    test.state.Settings.RectifierCircuitName = "半波整流_电容滤波";
    OpenOn(1);
    EnterAndLeave(7, QStringLiteral("2200"), 6);
    // Within what the page allows the series; twice the average, the rating's rule, is not.
    EnterAndLeave(6, QStringLiteral("0.8"), 7);
    window->mnuCalcVerify_Click();
    ASSERT_TRUE(WaitForRun());
    // MatchesRegex has to match the whole text, hence the ".*" for what follows the count. The
    // number of failed checks is left open; which of them failed is looked up in the findings
    // below.
    EXPECT_THAT(Status().toStdString(), ::testing::MatchesRegex("仿真完成：[0-9]+ 项未满足要求。.*"));
    auto* findings = Control<QLabel>("lblFindings");
    ASSERT_TRUE(findings->isVisibleTo(Verify()));
    const QString text = findings->text();
    // A half-wave circuit has one diode, which carries the whole output current on average. With
    // 0.8 A entered, twice the average is 1.6 A, above the series' 1.00 A.
    const qsizetype failure = text.indexOf(QStringLiteral("超过1N4000系列的 IF(AV) 1.00 A"));
    ASSERT_GE(failure, 0) << text.toStdString();
    EXPECT_GT(failure, text.lastIndexOf(QStringLiteral("<span style=\"color:#c00000\">未满足："), failure));
    const qsizetype warning = text.indexOf(QStringLiteral("警告：半波电路的绕组直流"));
    ASSERT_GE(warning, 0) << text.toStdString();
    // The text just before the warning must be the opening of its coloured span, so the amber
    // belongs to this warning and not to an earlier line.
    EXPECT_TRUE(text.mid(0, warning).endsWith(QStringLiteral("<span style=\"color:#a05a00\">")));

    auto* larger = Control<QLabel>("lblLargerCapacitors");
    ASSERT_TRUE(larger->isVisibleTo(Verify()));
    const QStringList lines = larger->text().split(QLatin1Char('\n'));
    // One line for each larger capacitor. From the 2200 μF entered on the page the next two values
    // are 3300 and 4700 μF, in this order.
    ASSERT_EQ(lines.size(), 2);
    const char* next[] = {"3300", "4700"};
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("加大滤波电容到 %1 μF：变压器 ").arg(QLatin1String(next[i]))))
            << lines[i].toStdString();
}

// The current's corner, the regulator's type and its input limit are chosen
// by keys, kept when the window closes, and shown again when it opens.
TEST_F(VerifyWindowTest, TheCurrentsCornerAndTheRegulatorAreRemembered)
{
    OpenOn(0);
    {
        // The inner scope ends the first window before the second is built, so the second can have
        // its values from the store alone.
        VerifyWindow verify(test.context, *window->Power(), *window->Regulated(), BuildFile("volmira-sim"));
        ShowActive(&verify);
        // One press of Down moves each box from its first entry to the second, which the setup
        // below reads as the high-mains corner and the adjustable regulator.
        for (const char* name : {"cboCurrentCorner", "cboRegulator"}) {
            auto* box = Find<QComboBox>(&verify, QString::fromLatin1(name));
            ASSERT_TRUE(box->isEnabled()) << name;
            box->setFocus(Qt::TabFocusReason);
            QTest::keyClick(box, Qt::Key_Down);
        }
        auto* limit = Find<CheckedField>(&verify, QStringLiteral("txtRegulatorLimit"));
        limit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(limit, QStringLiteral("30"));
        QTest::keyClick(limit, Qt::Key_Tab);
        const VerifySetup setup = verify.CurrentInputs().setup;
        EXPECT_TRUE(setup.currentAtHighMains);
        EXPECT_TRUE(setup.adjustableRegulator);
        EXPECT_EQ(setup.regulatorInputLimit, 30.0);
        verify.close();
    }
    VerifyWindow reopened(test.context, *window->Power(), *window->Regulated(), BuildFile("volmira-sim"));
    ShowActive(&reopened);
    EXPECT_EQ(Find<QComboBox>(&reopened, QStringLiteral("cboCurrentCorner"))->currentText(), QStringLiteral("最高电网"));
    EXPECT_EQ(Find<QComboBox>(&reopened, QStringLiteral("cboRegulator"))->currentText(), QStringLiteral("可调"));
    EXPECT_EQ(Find<CheckedField>(&reopened, QStringLiteral("txtRegulatorLimit"))->Value(), 30.0);
    EXPECT_TRUE(test.messages.shown.empty());
}

// The heat-and-life inputs, typed key by key on their tab: a value out of
// range is refused with its message, the rest reach the simulation's choices
// (the quiescent current typed in mA, taken in A) and come back when the
// window opens again.
TEST_F(VerifyWindowTest, TheHeatAndLifeInputsAreCheckedAndRemembered)
{
    OpenOn(0);
    // Declared outside the scope of the first window so that the reopened one can be compared with
    // it as a whole.
    ThermalInputs typed;
    {
        VerifyWindow verify(test.context, *window->Power(), *window->Regulated(), BuildFile("volmira-sim"));
        ShowActive(&verify);
        QTabBar* bar = Find<QTabWidget>(&verify, QStringLiteral("tabsConditions"))->tabBar();
        ASSERT_EQ(bar->tabText(1), QStringLiteral("热设计"));
        // The thermal fields lie on the second tab. Until it is in front they are not visible and
        // cannot take the focus for typing.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        // Besides typing, checks that the field offers "自动" as its placeholder, the sign that
        // leaving it empty means automatic.
        auto type = [&verify](const char* name, const char* text) {
            auto* field = Find<CheckedField>(&verify, QString::fromLatin1(name));
            EXPECT_TRUE(field->isVisible()) << name;
            EXPECT_EQ(field->placeholderText(), QStringLiteral("自动")) << name;
            field->setFocus(Qt::TabFocusReason);
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(text));
            QTest::keyClick(field, Qt::Key_Tab);
        };
        // 300 is above the 250 °C limit. The field was empty before, so after the refusal it is
        // empty again, and the later entry of 150 starts from there.
        type("txtTjMax", "300");
        ASSERT_EQ(test.messages.shown.size(), 1u);
        EXPECT_EQ(test.messages.shown[0].text, "稳压器最高结温应在 50 °C 到 250 °C 之间；不填则取默认值。");
        EXPECT_TRUE(Find<CheckedField>(&verify, QStringLiteral("txtTjMax"))->text().isEmpty());
        for (const auto& [name, text] : {std::pair{"txtAmbient", "55"}, std::pair{"txtQuiescent", "7.5"},
                                         std::pair{"txtHeatSink", "4.5"}, std::pair{"txtRippleRating", "1.2"},
                                         std::pair{"txtTargetLife", "60000"}, std::pair{"txtTjMax", "150"}})
            type(name, text);
        // Two steps down lead to the TO-247 package and one step up to 85 °C, as the checks of the
        // setup show. A change in the order or the default of these lists changes the number of
        // presses needed.
        for (const auto& [name, key, presses] : {std::tuple{"cboRegulatorPackage", Qt::Key_Down, 2},
                                                 std::tuple{"cboCapacitorTemperature", Qt::Key_Up, 1}}) {
            auto* box = Find<QComboBox>(&verify, QString::fromLatin1(name));
            box->setFocus(Qt::TabFocusReason);
            for (int i = 0; i < presses; ++i)
                QTest::keyClick(box, key);
        }
        QTest::mouseClick(Find<QCheckBox>(&verify, QStringLiteral("chkLifeRequired")), Qt::LeftButton);
        EXPECT_EQ(test.messages.shown.size(), 1u);

        typed = verify.CurrentInputs().setup.thermal;
        EXPECT_EQ(typed.ambient, 55.0);
        // Typed as 7.5 mA and stored as 0.0075 A. The scaling may cost the last bit, so this one
        // uses EXPECT_DOUBLE_EQ while the unscaled values are compared exactly. value_or(0) turns
        // a missing value into a failed check instead of reading an empty optional.
        EXPECT_DOUBLE_EQ(typed.quiescentCurrent.value_or(0), 0.0075);
        EXPECT_EQ(typed.heatSink, 4.5);
        EXPECT_EQ(typed.capacitorRippleRating, 1.2);
        EXPECT_EQ(typed.targetLife, 60000.0);
        EXPECT_EQ(typed.tjMax, 150.0);
        EXPECT_EQ(typed.package, RegulatorPackage::To247);
        EXPECT_EQ(typed.capacitorRatedTemperature, 85.0);
        EXPECT_TRUE(typed.lifeRequired);
        EXPECT_FALSE(typed.junctionRequired);
        EXPECT_FALSE(typed.thetaJC || typed.capacitorRise || typed.diodeThetaJA) << "untouched fields stay automatic";
        EXPECT_TRUE(typed.rippleMultipliers.empty()) << "the defaults' multipliers";
        // The choices handed to the simulation must carry the thermal inputs exactly as the setup
        // holds them.
        EXPECT_TRUE(ChoicesOf(verify.CurrentInputs().setup).thermal == typed);
        verify.close();
    }
    VerifyWindow reopened(test.context, *window->Power(), *window->Regulated(), BuildFile("volmira-sim"));
    ShowActive(&reopened);
    EXPECT_TRUE(reopened.CurrentInputs().setup.thermal == typed);
    // The empty txtThetaJc is part of the check: a field left alone has to come back empty, not
    // filled with the default it stands for.
    for (const auto& [name, text] : {std::pair{"txtAmbient", "55"}, std::pair{"txtQuiescent", "7.5"},
                                     std::pair{"txtHeatSink", "4.5"}, std::pair{"txtThetaJc", ""}})
        EXPECT_EQ(Find<CheckedField>(&reopened, QString::fromLatin1(name))->text(), QString::fromLatin1(text)) << name;
    EXPECT_EQ(Find<QComboBox>(&reopened, QStringLiteral("cboRegulatorPackage"))->currentText(), QStringLiteral("TO-247"));
    EXPECT_EQ(Find<QComboBox>(&reopened, QStringLiteral("cboCapacitorTemperature"))->currentText(),
              QStringLiteral("85 °C"));
    EXPECT_TRUE(Find<QCheckBox>(&reopened, QStringLiteral("chkLifeRequired"))->isChecked());
    // Still the one refusal of 300: neither the later entries nor the reopening raised a message.
    EXPECT_EQ(test.messages.shown.size(), 1u);
}

// The mains and core inputs on their tab, typed key by key: empty fields
// show what they stand for with the core chosen, a value out of range is
// refused with its range, the rest reach the runs (mH and % taken as H and
// shares) and come back when the window opens again; ideal mains closes the
// impedance's fields and leaves every run without one.
TEST_F(VerifyWindowTest, TheSwitchOnInputsAreCheckedRememberedAndReachTheRuns)
{
    OpenOn(1);
    window->mnuCalcVerify_Click();
    ASSERT_TRUE(WaitForRun());
    QTabBar* bar = Control<QTabWidget>("tabsConditions")->tabBar();
    ASSERT_EQ(bar->tabText(2), QStringLiteral("接通"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    // Collects the placeholders in the fixed order of the names, which the expected lists below
    // follow. The primary resistance is not among them. Placeholders can be read while the tab is
    // hidden, so the core can be changed on another tab in between.
    auto placeholders = [this] {
        std::vector<QString> shown;
        for (const char* name : {"txtMainsResistance", "txtMainsInductance", "txtNoLoadCurrent", "txtSaturationRatio",
                                 "txtRemanence", "txtAirReactance"})
            shown.push_back(Control<CheckedField>(name)->placeholderText());
        return shown;
    };
    using Texts = std::vector<QString>;
    EXPECT_EQ(placeholders(), (Texts{"0.4", "0.8", "3", "1.25", "80", "0.3"}));
    // The core is chosen on the first tab, so that tab has to be in front while the box takes
    // keys. Afterwards the core and the tab are set back, as the entries below belong to the
    // switch-on tab and the runs to the first core.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    auto* core = Control<QComboBox>("cboCore");
    core->setFocus(Qt::TabFocusReason);
    QTest::keyClick(core, Qt::Key_Down);
    // With the core changed the first two stay, since they describe the mains, and the four that
    // depend on the core's type follow it.
    EXPECT_EQ(placeholders(), (Texts{"0.4", "0.8", "15", "1.3", "30", "1"})) << "an EI stack's";
    QTest::keyClick(core, Qt::Key_Up);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());

    ExpectRefused(
         {Refused{"txtMainsResistance", "101", "电网电阻应在 0 Ω 到 100 Ω 之间；不填则取 IEC 60725 的参考阻抗 0.4 Ω。"},
          Refused{"txtMainsInductance", "100.5", "电网电感应在 0 mH 到 100 mH 之间；不填则取 IEC 60725 的参考阻抗 0.8 mH。"},
          Refused{"txtPrimaryResistance", "0", "初级电阻应在 0.001 Ω 到 10000 Ω 之间；不填则取绕组电阻的一半（折算到初级）。"},
          Refused{"txtNoLoadCurrent", "0.05", "空载电流应在额定初级电流的 0.1% 到 100% 之间；不填则按铁芯类型取典型值。"},
          Refused{"txtSaturationRatio", "1", "饱和磁通与工作磁通之比应在 1.05 到 3 之间；不填则按铁芯类型取典型值。"},
          Refused{"txtRemanence", "96", "剩磁应在饱和磁通的 0% 到 95% 之间；不填则按铁芯类型取典型值。"},
          Refused{"txtAirReactance", "abc", "空心电抗应在 U1²/S 的 0.01% 到 100% 之间；不填则按铁芯类型取典型值。"}});
    const std::pair<const char*, const char*> typed[] = {
        {"txtMainsResistance", "1.5"}, {"txtMainsInductance", "2"}, {"txtPrimaryResistance", "12"},
        {"txtNoLoadCurrent", "5"},     {"txtSaturationRatio", "1.4"}, {"txtRemanence", "60"},
        {"txtAirReactance", "0.5"}};
    for (const auto& [name, text] : typed)
        Type(name, text);
    EXPECT_TRUE(test.messages.shown.empty());
    // A copy, taken before ideal mains are chosen. It serves at the end as the expected state of
    // the reopened window, so it has to be taken here.
    const SwitchOnInputs kept = Verify()->CurrentInputs().setup.switchOn;
    EXPECT_FALSE(kept.idealMains);
    EXPECT_EQ(kept.mainsResistance, 1.5);
    // The fields use practical units and the setup SI units and shares: 2 mH becomes 0.002 H, 5 %
    // becomes 0.05, 60 % becomes 0.6 and 0.5 % becomes 0.005. Resistances and the saturation ratio
    // are taken as typed.
    EXPECT_DOUBLE_EQ(kept.mainsInductance.value_or(0), 0.002);
    EXPECT_EQ(kept.primaryResistance, 12.0);
    EXPECT_DOUBLE_EQ(kept.noLoadShare.value_or(0), 0.05);
    EXPECT_EQ(kept.saturationRatio, 1.4);
    EXPECT_DOUBLE_EQ(kept.remanence.value_or(0), 0.6);
    EXPECT_DOUBLE_EQ(kept.airReactance.value_or(0), 0.005);

    // Finds the assumption about the mains by a phrase in it, and gives an empty text if there is
    // none. As it asks for the last output each time, it tells which inputs the latest run used.
    auto mainsAssumption = [this] {
        for (const std::string& a : Verify()->LastOutput().design.assumptions)
            if (a.find("电网电压是额定频率的纯正弦波") != std::string::npos)
                return a;
        return std::string();
    };
    // The new values are typed but nothing has run since, so the last output still names the
    // default 0.4 Ω and 0.8 mH. After F5 the same assumption has to name the typed ones.
    EXPECT_THAT(mainsAssumption(), ::testing::HasSubstr("电网内阻 0.400 Ω 串联 0.800 mH（IEC 60725 单相参考阻抗）"));
    QTest::keyClick(Verify(), Qt::Key_F5);
    ASSERT_TRUE(WaitForRun());
    ASSERT_THAT(Status().toStdString(), ::testing::StartsWith("仿真完成"));
    EXPECT_THAT(mainsAssumption(), ::testing::HasSubstr("电网内阻 1.50 Ω 串联 2.00 mH（给定）"));
    // The switch-on runs' primary carries the primary resistance typed, referred to the winding.
    const VerificationResult& given = Verify()->LastOutput().design.result;
    ASSERT_TRUE(given.switchOnZero && given.switchOnZero->model.core);
    // Dividing the winding's EMF by the run's mains scale brings it back to rated mains, and
    // dividing by 220 V gives the turns ratio. A resistance goes from primary to secondary with
    // the square of it. For example an EMF of 24.2 V at scale 1.1 gives 24.2 / 1.1 / 220 = 0.1,
    // and 12 Ω become 12 × 0.01 = 0.12 Ω.
    const double turns = given.switchOnZero->model.emfRms / given.switchOnZero->model.mainsScale / 220.0;
    EXPECT_NEAR(given.switchOnZero->model.core->primaryResistance, 12.0 * turns * turns, 1e-9);
    EXPECT_GT(given.switchOnZero->model.mainsResistance, 0.0);

    // Space toggles a check box that has the focus, so this tests the keyboard way as well.
    auto* idealBox = Control<QCheckBox>("chkIdealMains");
    idealBox->setFocus(Qt::TabFocusReason);
    QTest::keyClick(idealBox, Qt::Key_Space);
    EXPECT_FALSE(Control<CheckedField>("txtMainsResistance")->isEnabled());
    EXPECT_FALSE(Control<CheckedField>("txtMainsInductance")->isEnabled());
    // The primary resistance belongs to the transformer and not to the mains, so it stays open.
    EXPECT_TRUE(Control<CheckedField>("txtPrimaryResistance")->isEnabled());
    EXPECT_EQ(placeholders()[0], QStringLiteral("0")) << "what ideal mains have";
    const SimulationChoices choices = ChoicesOf(Verify()->CurrentInputs().setup);
    EXPECT_TRUE(choices.switchOn.idealMains);
    // The typed 1.5 Ω and 2 mH remain in the disabled fields but must not reach the simulation.
    EXPECT_FALSE(choices.switchOn.mainsResistance || choices.switchOn.mainsInductance);
    QTest::keyClick(Verify(), Qt::Key_F5);
    ASSERT_TRUE(WaitForRun());
    ASSERT_THAT(Status().toStdString(), ::testing::StartsWith("仿真完成"));
    EXPECT_EQ(mainsAssumption(), "电网电压是额定频率的纯正弦波，不计电网内阻（理想电网）。");
    const VerificationResult& ideal = Verify()->LastOutput().design.result;
    // Gathers the two switch-on runs and the corners into one list, so that a run still carrying a
    // mains impedance is found wherever it is. The comparison with zero is exact: the impedance
    // has to be left out, not made small.
    std::vector<const PointResult*> runs = {&*ideal.switchOn, &*ideal.switchOnZero};
    for (const PointResult& corner : ideal.corners)
        runs.push_back(&corner);
    for (const PointResult* run : runs) {
        EXPECT_EQ(run->model.mainsResistance, 0.0) << run->corner;
        EXPECT_EQ(run->model.mainsInductance, 0.0) << run->corner;
    }
    Verify()->close();

    VerifyWindow reopened(test.context, *window->Power(), *window->Regulated(), BuildFile("volmira-sim"));
    for (const auto& [name, text] : typed)
        EXPECT_EQ(Find<CheckedField>(&reopened, QString::fromLatin1(name))->text(), QString::fromLatin1(text)) << name;
    EXPECT_TRUE(Find<QCheckBox>(&reopened, QStringLiteral("chkIdealMains"))->isChecked());
    EXPECT_FALSE(Find<CheckedField>(&reopened, QStringLiteral("txtMainsResistance"))->isEnabled());
    // Ticking the box must change just this one value, so the expected state is the earlier copy
    // with idealMains set. The mains values typed before are still expected, ready for when the
    // box is unticked.
    SwitchOnInputs ideallyKept = kept;
    ideallyKept.idealMains = true;
    const SwitchOnInputs back = reopened.CurrentInputs().setup.switchOn;
    // std::tie compares the eight members in one step. A member added to SwitchOnInputs is not
    // covered until it is added to both lists.
    EXPECT_EQ(std::tie(back.idealMains, back.mainsResistance, back.mainsInductance, back.primaryResistance,
                       back.noLoadShare, back.saturationRatio, back.remanence, back.airReactance),
              std::tie(ideallyKept.idealMains, ideallyKept.mainsResistance, ideallyKept.mainsInductance,
                       ideallyKept.primaryResistance, ideallyKept.noLoadShare, ideallyKept.saturationRatio,
                       ideallyKept.remanence, ideallyKept.airReactance));
    EXPECT_TRUE(test.messages.shown.empty());
}

// The soft start, the diodes' I²t and the fuse's rules on the switch-on tab,
// typed key by key: a part's own fields open only for a fixed part, values
// out of range are refused with their range, a fixed part without its R25
// runs nothing and says why; a fixed 10 Ω part reaches the runs with the
// figures typed (and its warm restart), "choose" picks a part, and all of it
// comes back when the window opens again.
TEST_F(VerifyWindowTest, TheSoftStartAndFuseInputsAreCheckedRememberedAndReachTheRuns)
{
    OpenOn(1);
    window->mnuCalcVerify_Click();
    ASSERT_TRUE(WaitForRun());
    QTabBar* bar = Control<QTabWidget>("tabsConditions")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    const char* const partFields[] = {"txtNtcR25", "txtNtcMaxCurrent", "txtNtcResidual", "txtNtcRunning"};
    // Tells for the four fields of a fixed part whether each is enabled, so that one comparison
    // with four equal values covers them together.
    auto partOpen = [&] {
        std::vector<bool> open;
        for (const char* name : partFields)
            open.push_back(Control<CheckedField>(name)->isEnabled());
        return open;
    };
    // The order of the entries matters: 0 is none, 1 a fixed part and 2 the automatic choice. The
    // test later moves through them with Down.
    auto* softStart = Control<QComboBox>("cboSoftStart");
    ASSERT_EQ(softStart->count(), 3);
    EXPECT_EQ(softStart->itemText(0), QStringLiteral("无"));
    EXPECT_EQ(softStart->itemText(1), QStringLiteral("指定 NTC"));
    EXPECT_EQ(softStart->itemText(2), QStringLiteral("自动选择"));
    EXPECT_EQ(softStart->currentIndex(), 0);
    EXPECT_EQ(partOpen(), std::vector<bool>(4, false));
    EXPECT_THAT(Control<CheckedField>("txtNtcR25")->toolTip().toStdString(),
                ::testing::HasSubstr("1、2.5、5、10、16、22、33、47、120 Ω"));
    EXPECT_EQ(Control<CheckedField>("txtFuseDerating")->placeholderText(), QStringLiteral("75"));
    EXPECT_EQ(Control<CheckedField>("txtFusePulseFactor")->placeholderText(), QStringLiteral("29"));
    // Tried while no soft start is chosen: the fuse and diode fields do not depend on it, unlike
    // the part's own fields.
    ExpectRefused({Refused{"txtFuseDerating", "9", "保险丝降额应在额定电流的 10% 到 100% 之间；不填则取 75%。"},
                   Refused{"txtFusePulseFactor", "101", "保险丝脉冲系数应在熔断前 I²t 的 1% 到 100% 之间；不填则取 29%。"},
                   Refused{"txtDiodeI2t", "0.001",
                           "整流管的 I²t 应在 0.01 A²s 到 100000 A²s 之间；不填则由 IFSM 按半个电网周期的半正弦算出。"}});

    softStart->setFocus(Qt::TabFocusReason);
    QTest::keyClick(softStart, Qt::Key_Down);
    ASSERT_EQ(softStart->currentIndex(), 1);
    EXPECT_EQ(partOpen(), std::vector<bool>(4, true));
    ExpectRefused({Refused{"txtNtcR25", "0.05", "NTC 的 R25 应在 0.1 Ω 到 1000 Ω 之间。"},
                   Refused{"txtNtcMaxCurrent", "51", "NTC 的最大电流应在 0.01 A 到 50 A 之间；不填则取该 R25 典型元件的值。"},
                   Refused{"txtNtcResidual", "0",
                           "NTC 在最大电流下的残余电阻应在 0.001 Ω 到 100 Ω 之间；不填则取该 R25 典型元件的值。"},
                   Refused{"txtNtcRunning", "1001", "NTC 的工作电阻应在 0 Ω 到 1000 Ω 之间；不填则按数据手册的两点由电流算出。"}});
    // Without its R25 nothing runs; the results before stay, marked as such.
    const std::size_t cornersBefore = Verify()->LastOutput().design.result.corners.size();
    // The refusal comes within the key press, so the state is checked without waiting. An enabled
    // button here means that no run began.
    QTest::keyClick(Verify(), Qt::Key_F5);
    EXPECT_TRUE(Control<QPushButton>("cmdRun")->isEnabled()) << "no run started";
    EXPECT_THAT(Status().toStdString(), ::testing::StartsWith("软启动选了“指定 NTC”，但没有填入它的 R25 (Ω)。"));
    EXPECT_TRUE(Verify()->OutOfDate());
    // The old corners have to stay in the output, with OutOfDate() telling that they no longer
    // belong to the inputs.
    EXPECT_EQ(Verify()->LastOutput().design.result.corners.size(), cornersBefore);

    Type("txtNtcR25", "10");
    // The typical 10 Ω part's data sheet, as an empty field takes it.
    EXPECT_EQ(Control<CheckedField>("txtNtcMaxCurrent")->placeholderText(), QStringLiteral("3"));
    EXPECT_EQ(Control<CheckedField>("txtNtcResidual")->placeholderText(), QStringLiteral("0.275"));
    const std::pair<const char*, const char*> typed[] = {
        {"txtNtcMaxCurrent", "4"},  {"txtNtcResidual", "0.2"},    {"txtNtcRunning", "0.5"},
        {"txtDiodeI2t", "5"},       {"txtFuseDerating", "80"},    {"txtFusePulseFactor", "20"}};
    for (const auto& [name, text] : typed)
        Type(name, text);
    EXPECT_TRUE(test.messages.shown.empty());
    // Four members are compared as optionals, so a value that is missing differs from one that is
    // zero. The percentages of the fuse arrive as shares, 80 as 0.8 and 20 as 0.2.
    const SimulationChoices fixed = ChoicesOf(Verify()->CurrentInputs().setup);
    EXPECT_EQ(fixed.thermistor.mode, SoftStart::Fixed);
    EXPECT_EQ(std::tie(fixed.thermistor.r25, fixed.thermistor.maxCurrent, fixed.thermistor.resistanceAtMax,
                       fixed.thermistor.runningResistance),
              std::make_tuple(std::optional(10.0), std::optional(4.0), std::optional(0.2), std::optional(0.5)));
    EXPECT_DOUBLE_EQ(fixed.fuse.derating.value_or(0), 0.8);
    EXPECT_DOUBLE_EQ(fixed.fuse.pulseFactor.value_or(0), 0.2);
    EXPECT_EQ(fixed.diodeI2t, 5.0);
    QTest::keyClick(Verify(), Qt::Key_F5);
    ASSERT_TRUE(WaitForRun());
    ASSERT_THAT(Status().toStdString(), ::testing::StartsWith("仿真完成"));
    {
        // The reference lives in a scope of its own, because the next F5 replaces the results it
        // refers to.
        const VerificationResult& result = Verify()->LastOutput().design.result;
        ASSERT_TRUE(result.ratings && result.ratings->fuse);
        EXPECT_EQ(result.ratings->thermistorR25, 10.0);
        EXPECT_EQ(result.ratings->thermistorRunning, 0.5) << "the running resistance typed";
        EXPECT_DOUBLE_EQ(result.ratings->fuse->derating, 0.8);
        EXPECT_DOUBLE_EQ(result.ratings->fuse->pulseFactor, 0.2);
        ASSERT_TRUE(result.ratings->surge);
        EXPECT_EQ(result.ratings->surge->limit.i2t, 5.0);
        // The I²t was typed, so it must not be marked as derived from the peak current.
        EXPECT_FALSE(result.ratings->surge->limit.i2tFromPeak);
        ASSERT_TRUE(result.switchOnRestart);
        EXPECT_TRUE(result.switchOnRestart->completed);
        // A thermistor of this kind loses resistance as it heats up, so the restart, which starts
        // warm, has to run with less than the cold switch-on.
        EXPECT_LT(result.switchOnRestart->model.thermistorResistance, result.switchOn->model.thermistorResistance)
            << "warm against cold";
        // A result of choosing a part exists just for the automatic choice, and this part was
        // given.
        EXPECT_FALSE(result.softStart);
    }

    QTest::keyClick(softStart, Qt::Key_Down);
    ASSERT_EQ(softStart->currentIndex(), 2);
    EXPECT_EQ(partOpen(), std::vector<bool>(4, false));
    EXPECT_EQ(Control<CheckedField>("txtNtcR25")->placeholderText(), QStringLiteral("自动"));
    // The part typed is kept for later; the choice takes the standard parts' own figures.
    const SimulationChoices chosen = ChoicesOf(Verify()->CurrentInputs().setup);
    // Compared with inputs that hold nothing but the mode, so the 10 Ω and the other figures typed
    // for the fixed part must all be left out of the choices.
    EXPECT_EQ(chosen.thermistor, ThermistorInputs{SoftStart::Choose});
    QTest::keyClick(Verify(), Qt::Key_F5);
    ASSERT_TRUE(WaitForRun());
    ASSERT_THAT(Status().toStdString(), ::testing::StartsWith("仿真完成"));
    const VerificationResult& picked = Verify()->LastOutput().design.result;
    // Both are optional and are checked before the comparison reads through them. r25 could be
    // empty even though a choice was attempted.
    ASSERT_TRUE(picked.softStart);
    ASSERT_TRUE(picked.softStart->r25 && picked.ratings);
    EXPECT_EQ(picked.ratings->thermistorR25, picked.softStart->r25) << "the design runs with the part chosen";
    const VerifySetup kept = Verify()->CurrentInputs().setup;
    // The setup keeps what the choices left out, so going back to a fixed part finds the 10 Ω
    // again.
    EXPECT_EQ(kept.thermistor.r25, 10.0);
    Verify()->close();

    VerifyWindow reopened(test.context, *window->Power(), *window->Regulated(), BuildFile("volmira-sim"));
    EXPECT_EQ(Find<QComboBox>(&reopened, QStringLiteral("cboSoftStart"))->currentIndex(), 2);
    EXPECT_EQ(Find<CheckedField>(&reopened, QStringLiteral("txtNtcR25"))->text(), QStringLiteral("10"));
    for (const auto& [name, text] : typed)
        EXPECT_EQ(Find<CheckedField>(&reopened, QString::fromLatin1(name))->text(), QString::fromLatin1(text)) << name;
    const VerifySetup back = reopened.CurrentInputs().setup;
    EXPECT_EQ(std::tie(back.thermistor, back.fuse, back.diodeI2t), std::tie(kept.thermistor, kept.fuse, kept.diodeI2t));
    EXPECT_TRUE(test.messages.shown.empty());
}

// The measured switch-on on its tab: each field refused out of its
// range with its message, the fit refused in words without its peak, mains
// and phase, the source's placeholders the design's own mains, and all of
// it back when the window opens again.
TEST_F(VerifyWindowTest, TheMeasuredInrushIsCheckedAndRemembered)
{
    OpenOn(1);
    window->mnuCalcVerify_Click();
    ASSERT_TRUE(WaitForRun());
    QTabBar* bar = Control<QTabWidget>("tabsConditions")->tabBar();
    ASSERT_EQ(bar->tabText(3), QStringLiteral("实测浪涌"));
    // Brings a tab to the front by a click on it, as the fields of the other tabs cannot be typed
    // into.
    auto show = [bar](int tab) { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center()); };
    show(2);
    EXPECT_EQ(Control<QPushButton>("btnFitAirReactance")->text(), QStringLiteral("拟合空心电抗"));
    EXPECT_FALSE(Control<QPushButton>("btnCancelFit")->isEnabled());
    EXPECT_EQ(Control<CheckedField>("txtMeasuredSourceR")->placeholderText(), QStringLiteral("0.4"));
    EXPECT_EQ(Control<CheckedField>("txtMeasuredSourceL")->placeholderText(), QStringLiteral("0.8"));
    // An empty source field stands for the design's own mains, so its placeholder has to follow
    // from 0.8 to the 2 mH typed here. The inductance is on the switch-on tab, hence the change of
    // tabs around it.
    Type("txtMainsInductance", "2");
    EXPECT_EQ(Control<CheckedField>("txtMeasuredSourceL")->placeholderText(), QStringLiteral("2"));
    show(3);
    ExpectRefused({Refused{"txtMeasuredInrush", "0", "实测浪涌峰值应在 0.001 A 到 10000 A 之间（初级电流）。"},
                   Refused{"txtMeasuredMains", "40", "实测时的电网电压应在 50 V 到 500 V 之间。"},
                   Refused{"txtMeasuredPhase", "361", "接通相位应在 0° 到 360° 之间（0° 为电压上升过零）。"},
                   Refused{"txtMeasuredSourceR", "101", "实测电源的电阻应在 0 Ω 到 100 Ω 之间；不填则取本设计的电网内阻。"},
                   Refused{"txtMeasuredSourceL", "x", "实测电源的电感应在 0 mH 到 100 mH 之间；不填则取本设计的电网内阻。"}});
    Type("txtMeasuredInrush", "25");
    Type("txtMeasuredMains", "230");
    // Peak and mains are filled in but the phase is not, so the fit has to be refused at once, in
    // the label and without a message box.
    QTest::mouseClick(Control<QPushButton>("btnFitAirReactance"), Qt::LeftButton);
    EXPECT_EQ(Control<QLabel>("lblFitStatus")->text(), QStringLiteral("填入实测的浪涌峰值、电网电压和接通相位后才能拟合。"));
    EXPECT_TRUE(Control<QPushButton>("btnFitAirReactance")->isEnabled()) << "nothing started";
    const std::pair<const char*, const char*> typed[] = {{"txtMeasuredPhase", "90"},
                                                         {"txtMeasuredSourceR", "1.5"},
                                                         {"txtMeasuredSourceL", "0.5"}};
    for (const auto& [name, text] : typed)
        Type(name, text);
    EXPECT_TRUE(test.messages.shown.empty());
    const InrushMeasurement kept = Verify()->CurrentInputs().setup.measured;
    // MeasuredOf turns the fields into the input of the fit, with the inductance going from 0.5 mH
    // to 0.5e-3 H. Its result is optional and is asserted before it is read.
    const std::optional<MeasuredInrush> measured = MeasuredOf(kept);
    ASSERT_TRUE(measured);
    EXPECT_EQ(std::tie(measured->peak, measured->mains, measured->phase, measured->sourceResistance),
              std::make_tuple(25.0, 230.0, 90.0, std::optional(1.5)));
    EXPECT_DOUBLE_EQ(measured->sourceInductance.value_or(0), 0.5e-3);
    Verify()->close();

    VerifyWindow reopened(test.context, *window->Power(), *window->Regulated(), BuildFile("volmira-sim"));
    for (const auto& [name, text] : typed)
        EXPECT_EQ(Find<CheckedField>(&reopened, QString::fromLatin1(name))->text(), QString::fromLatin1(text)) << name;
    EXPECT_EQ(Find<CheckedField>(&reopened, QStringLiteral("txtMeasuredInrush"))->text(), QStringLiteral("25"));
    const InrushMeasurement back = reopened.CurrentInputs().setup.measured;
    EXPECT_EQ(std::tie(back.peak, back.mains, back.phase, back.sourceResistance, back.sourceInductance),
              std::tie(kept.peak, kept.mains, kept.phase, kept.sourceResistance, kept.sourceInductance));
}

// The fit through its button, of a measurement the model makes itself: the
// zero run's peak with 5 % in the core, fitted starting from 1 %. The fitted
// reactance lands in the field, marked as fitted and kept so; the next
// verification carries it and its report shows the fit, until the field is
// typed over. A peak no reactance gives, and a cancel, leave the field.
TEST_F(VerifyWindowTest, TheAirReactanceFittedToAMeasuredInrushReachesTheRunsAndTheReport)
{
    OpenOn(1);
    window->mnuCalcVerify_Click();
    ASSERT_TRUE(WaitForRun());
    QTabBar* bar = Control<QTabWidget>("tabsConditions")->tabBar();
    auto show = [bar](int tab) { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center()); };
    show(2);
    // The measurement comes from the model itself, so the right answer is known: a run with 5 %
    // gives the peak that the fit must later lead back to 5 %.
    Type("txtAirReactance", "5");
    QTest::keyClick(Verify(), Qt::Key_F5);
    ASSERT_TRUE(WaitForRun());
    // A reference into the last output. Peak and mains are copied out of it below because they are
    // still needed after later runs.
    const PointResult& made = *Verify()->LastOutput().design.result.switchOnZero;
    ASSERT_TRUE(made.figures.inrushPrimaryPeak);
    const double peak = *made.figures.inrushPrimaryPeak;
    // The scale is relative to the rated mains of the page, so with 220 V and a scale of 1.1 the
    // run was made at 242 V. The fit has to use that voltage, not the rated one.
    const double mains = made.model.mainsScale * Verify()->CurrentInputs().quick.power.RatedInputVoltage;
    // Away from the answer, so that a fit which left the field alone would be noticed.
    Type("txtAirReactance", "1");
    show(3);
    // Six significant digits are typed, close enough for the tolerances below. The temporary byte
    // array lives until the end of the full statement, so the pointer from constData() is valid
    // throughout the call.
    Type("txtMeasuredInrush", QString::number(peak, 'g', 6).toLatin1().constData());
    Type("txtMeasuredMains", QString::number(mains, 'g', 6).toLatin1().constData());
    Type("txtMeasuredPhase", "0");

    auto* fit = Control<QPushButton>("btnFitAirReactance");
    // Starts a fit and waits until its button is back. The button must already be disabled when
    // the click returns, or the wait would end before the fit had begun.
    auto fitNow = [&] {
        QTest::mouseClick(fit, Qt::LeftButton);
        EXPECT_FALSE(fit->isEnabled()) << "a fit runs";
        return QTest::qWaitFor([&] { return fit->isEnabled(); }, 120000);
    };
    ASSERT_TRUE(fitNow());
    auto fitStatus = [this] { return Control<QLabel>("lblFitStatus")->text().toStdString(); };
    EXPECT_THAT(fitStatus(), ::testing::StartsWith("已拟合：空心电抗为 U1²/S 的 "));
    EXPECT_THAT(fitStatus(), ::testing::HasSubstr("次仿真；按为本设计选型的变压器（"));
    const std::optional<double> fitted = Control<CheckedField>("txtAirReactance")->Value();
    ASSERT_TRUE(fitted);
    // Allows 4.75 to 5.25 %, a twentieth of the value to either side.
    EXPECT_NEAR(*fitted, 5.0, 0.25);
    EXPECT_THAT(fitStatus(), ::testing::HasSubstr(QStringLiteral("的 %1%").arg(*fitted).toStdString()));
    SwitchOnInputs inputs = Verify()->CurrentInputs().setup.switchOn;
    EXPECT_TRUE(inputs.airReactanceFitted);
    EXPECT_DOUBLE_EQ(inputs.airReactance.value_or(0), *fitted / 100);
    {
        VerifyWindow reopened(test.context, *window->Power(), *window->Regulated(), BuildFile("volmira-sim"));
        EXPECT_TRUE(reopened.CurrentInputs().setup.switchOn.airReactanceFitted) << "kept as fitted";
        EXPECT_EQ(Find<QLabel>(&reopened, QStringLiteral("lblFitStatus"))->text(),
                  QStringLiteral("空心电抗是按实测浪涌拟合的值。"));
    }

    QTemporaryDir folder;
    // Writes the report and takes its text out with pdftotext. White space is removed, since the
    // layout may break a sentence at any place; the texts searched for are therefore written
    // without spaces.
    auto reportText = [&](const char* name) {
        const QString pdf = folder.filePath(QString::fromLatin1(name));
        QString error;
        EXPECT_TRUE(Verify()->WriteReport(pdf, error)) << error.toStdString();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.waitForFinished(30000));
        return QString::fromUtf8(text.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
    };
    EXPECT_FALSE(reportText("before.pdf").contains(QStringLiteral("实测浪涌与空心电抗拟合")))
        << "the results shown were not run with the fit";
    QTest::keyClick(Verify(), Qt::Key_F5);
    ASSERT_TRUE(WaitForRun());
    const PointResult& again = *Verify()->LastOutput().design.result.switchOnZero;
    // The run with the fitted value has to give the measured peak again. The tolerance is
    // relative, so it is multiplied by the peak; twice the fit's own is allowed.
    EXPECT_NEAR(again.figures.inrushPrimaryPeak.value_or(0), peak, 2 * InrushFitTolerance * peak);
    const QString report = reportText("fitted.pdf");
    // No source resistance was entered for the measurement, so the report has to name the design's
    // own 0.4 Ω and say where it comes from.
    for (const QString& part :
         {QStringLiteral("实测浪涌与空心电抗拟合"), QStringLiteral("电网电压%1V，接通相位0°").arg(mains, 0, 'g', 4),
          QStringLiteral("空心电抗为U1²/S的%1%").arg(*fitted), QStringLiteral("电源电阻0.4Ω（本设计的电网内阻）")})
        EXPECT_TRUE(report.contains(part)) << part.toStdString();

    // Typed over, the reactance is the user's: the next report has no fit.
    show(2);
    // Typing a value removes the mark even though 5 is about what the fit found: it is the typing
    // that counts, not the size of the change.
    Type("txtAirReactance", "5");
    EXPECT_FALSE(Verify()->CurrentInputs().setup.switchOn.airReactanceFitted);
    EXPECT_EQ(fitStatus(), "空心电抗已改动，不再是拟合值。");
    QTest::keyClick(Verify(), Qt::Key_F5);
    ASSERT_TRUE(WaitForRun());
    EXPECT_FALSE(reportText("typed.pdf").contains(QStringLiteral("实测浪涌与空心电抗拟合")));

    // Far above what the resistances let through: no fit, and why.
    show(3);
    // 10000 A is the upper end of the field's range, so the field takes it and the refusal has to
    // come from the fit.
    Type("txtMeasuredInrush", "10000");
    ASSERT_TRUE(fitNow());
    EXPECT_THAT(fitStatus(), ::testing::StartsWith("没有拟合：实测浪涌 10000 A 高于空心电抗最小时的峰值"));
    EXPECT_THAT(fitStatus(), ::testing::EndsWith("请核对实测峰值、电网电压和电源内阻。空心电抗保持不变。"));
    // Read again, as the earlier copy still holds the state after the first fit. The values to
    // find are those typed since: 5 %, or 0.05, without the mark.
    inputs = Verify()->CurrentInputs().setup.switchOn;
    EXPECT_EQ(Control<CheckedField>("txtAirReactance")->text(), QStringLiteral("5"));
    EXPECT_FALSE(inputs.airReactanceFitted);
    EXPECT_DOUBLE_EQ(inputs.airReactance.value_or(0), 0.05);

    // A cancel ends the fit at once and leaves the field too.
    QTest::mouseClick(fit, Qt::LeftButton);
    // Follows the start directly, so the fit is still running. The button coming back then shows
    // that the cancel has ended it.
    QTest::mouseClick(Control<QPushButton>("btnCancelFit"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fit->isEnabled(); }, 120000));
    EXPECT_EQ(fitStatus(), "拟合已取消，空心电抗保持不变。");
    EXPECT_EQ(Control<CheckedField>("txtAirReactance")->text(), QStringLiteral("5"));
    EXPECT_TRUE(test.messages.shown.empty());
}

// The table's switch-on section: both runs as columns, each figure the
// run's own, the primary peak's ratio to S/U1 under it; the chart shows the
// run chosen, its primary current among the signals and the legend whole.
TEST_F(VerifyWindowTest, TheSwitchOnSectionAndChartShowBothRuns)
{
    OpenOn(1);
    window->mnuCalcVerify_Click();
    ASSERT_TRUE(WaitForRun());
    ASSERT_THAT(Status().toStdString(), ::testing::StartsWith("仿真完成"));
    const VerifiedDesign& design = Verify()->LastOutput().design;
    ASSERT_TRUE(design.result.switchOn && design.result.switchOnZero);
    // In the order of the table's columns 2 and 3 and of the entries in the combo box; the loops
    // below index all of them alike.
    const PointResult* runs[] = {&*design.result.switchOn, &*design.result.switchOnZero};
    // The part ratings name the fuse and say why.
    ASSERT_TRUE(design.result.ratings && design.result.ratings->fuse);
    const QString ratings = Control<QLabel>("lblRatings")->text();
    EXPECT_TRUE(ratings.contains(QString::fromStdString(FuseWords(*design.result.ratings->fuse))))
        << ratings.toStdString();
    auto* table = Control<QTableWidget>("tblVerify");
    // Stays at -1 when no row has the heading, which the assertion after the loop catches. The 242
    // V in the text are the rated 220 V plus 10 %.
    int heading = -1;
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0)->text() == QStringLiteral("接通（最高电网 242 V）"))
            heading = row;
    ASSERT_GE(heading, 0);
    EXPECT_TRUE(table->item(heading, 0)->font().bold());
    EXPECT_EQ(table->item(heading, 2)->text(), QStringLiteral("电压峰值接通"));
    EXPECT_EQ(table->item(heading, 3)->text(), QStringLiteral("电压过零接通（剩磁）"));

    std::vector<std::vector<QString>> expected;
    // The expected rows are built from the runs' own figures in the order that
    // SwitchOnTableFigures gives, rounded as in the table.
    for (const FigureRow* row : SwitchOnTableFigures()) {
        std::vector<QString> cells{QString::fromUtf8(row->caption)};
        for (const PointResult* run : runs)
            cells.push_back(ThreeSignificant(row->Value(*run)));
        // An empty figure would match an empty cell, so it is ruled out here.
        ASSERT_FALSE(cells[1].isEmpty()) << row->key;
        expected.push_back(cells);
        if (row->key == "inrushPrimaryPeak") {
            const double ratedMains = design.conditions[static_cast<std::size_t>(Corner::Rated)].mainsVoltage;
            ASSERT_EQ(ratedMains, 220.0);
            // The rated primary current is the transformer's VA divided by the rated mains. With
            // 44 VA and 220 V it is 0.2 A, and a peak of 5 A would show as 25. This row has no
            // FigureRow and is inserted by hand after the peak.
            const double ratedPrimary = design.result.transformer.va / ratedMains;
            expected.push_back({QStringLiteral("初级峰值 / 额定初级电流 S/U1"),
                                ThreeSignificant(*runs[0]->figures.inrushPrimaryPeak / ratedPrimary),
                                ThreeSignificant(*runs[1]->figures.inrushPrimaryPeak / ratedPrimary)});
        }
    }
    std::vector<std::vector<QString>> shown;
    // Takes the rows from the heading down to the end, so the switch-on section must be the last
    // of the table. Column 1, the quick estimate, is left out.
    for (int row = heading + 1; row < table->rowCount(); ++row)
        shown.push_back({table->item(row, 0)->text(), table->item(row, 2)->text(), table->item(row, 3)->text()});
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown[2][0], QStringLiteral("初级峰值上限（仅计电阻）(A)")) << "the bound beside the peak";

    auto* run = Control<QComboBox>("cboSwitchOnRun");
    ASSERT_EQ(run->count(), 2);
    EXPECT_EQ(run->itemText(0), QStringLiteral("电压峰值接通"));
    EXPECT_EQ(run->itemText(1), QStringLiteral("电压过零接通（剩磁）"));
    auto* chart = Control<WaveformChart>("chtSwitchOn");
    // The first entry must be chosen from the start; only the second needs a key. The chart's data
    // is fetched anew in each round.
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        if (index == 1) {
            run->setFocus(Qt::TabFocusReason);
            QTest::keyClick(run, Qt::Key_Down);
        }
        ASSERT_EQ(run->currentIndex(), index);
        EXPECT_EQ(chart->chart()->title(), index == 0 ? QStringLiteral("接通瞬间（电压峰值接通，电容无电）")
                                                     : QStringLiteral("接通瞬间（电压过零接通，剩磁，电容无电）"));
        const WaveformData& data = chart->Data();
        ASSERT_EQ(data.time, runs[index]->waveforms->time);
        const auto primary = std::find_if(data.signalList.begin(), data.signalList.end(),
                                          [](const WaveformSignal& s) { return s.name == QStringLiteral("初级电流"); });
        ASSERT_NE(primary, data.signalList.end());
        EXPECT_TRUE(primary->current);
        double peak = 0;
        // The magnitude is taken because the primary current swings both ways and its peak may be
        // negative. The result must agree with the reported figure to within rounding.
        for (const double value : primary->values)
            peak = std::max(peak, std::fabs(value));
        EXPECT_NEAR(peak, *runs[index]->figures.inrushPrimaryPeak, 1e-9 * peak);
        // The positions in the legend are known only once the layout has been worked out, so this
        // is forced before they are checked.
        chart->chart()->layout()->activate();
        ExpectWholeLegend(*chart);
    }
}

// The regulator's heat is the regulated page's; a bridge block, a bridge's.
TEST_F(VerifyWindowTest, TheHeatInputsOpenForWhatTheCircuitHas)
{
    struct Case {
        std::int16_t applicationType;
        const char* circuit;  // on the power page
        bool regulator;
        bool block;
    };
    for (const Case& c : {Case{0, nullptr, true, true}, Case{1, "半波整流_电容滤波", false, false},
                          Case{1, "桥式整流_电容滤波", false, true}}) {
        // The circuit is null for the regulated page, where none is set, and a null pointer must
        // not be passed on as text.
        SCOPED_TRACE(c.circuit ? c.circuit : "regulated");
        // Set before OpenOn, which builds the page from the settings.
        if (c.circuit)
            test.state.Settings.RectifierCircuitName = c.circuit;
        OpenOn(c.applicationType);
        VerifyWindow verify(test.context, *window->Power(), *window->Regulated(), BuildFile("volmira-sim"));
        // The regulator's own inputs are open on the regulated page alone. The second list holds
        // inputs that every case must leave open, so that the test would notice a tab disabled as
        // a whole.
        for (const char* name : {"cboRegulatorPackage", "txtThetaJc", "txtThetaJa", "txtThetaCs", "txtTjMax",
                                 "txtQuiescent", "txtJunctionMargin", "txtHeatSink"})
            EXPECT_EQ(Find<QWidget>(&verify, QString::fromLatin1(name))->isEnabled(), c.regulator) << name;
        for (const char* name : {"txtAmbient", "txtRippleRating", "txtDiodeTjMax", "chkLifeRequired"})
            EXPECT_TRUE(Find<QWidget>(&verify, QString::fromLatin1(name))->isEnabled()) << name;
        EXPECT_EQ(Find<QWidget>(&verify, QStringLiteral("cboDiodeMounting"))->isEnabled(), c.block);
        test.state.DataUnsaved = 0;
        window->close();
        window.reset();
    }
}

// After a sized run, choosing a given transformer starts from the one sized.
TEST_F(VerifyWindowTest, AGivenTransformerStartsFromTheSizedOne)
{
    OpenOn(1);
    window->mnuCalcVerify_Click();
    ASSERT_TRUE(WaitForRun());
    // Null if the run did not size a transformer, so it is checked before use.
    const TransformerChoice* sizing = Verify()->LastOutput().design.Sized();
    ASSERT_NE(sizing, nullptr);
    ASSERT_GT(sizing->va, 0);
    QTest::mouseClick(Control<QWidget>("optGiven"), Qt::LeftButton);
    // Exact equality: the values go over as they are, without passing through a rounded text.
    EXPECT_EQ(Verify()->CurrentInputs().setup.va, sizing->va);
    EXPECT_EQ(Control<CheckedField>("txtSecondary")->Value(), sizing->secondaryVoltage);
}

// A zoom redraws the chosen span; a right-click brings the whole waveform back.
TEST_F(VerifyWindowTest, ARightClickUndoesAZoom)
{
    OpenOn(1);
    window->mnuCalcVerify_Click();
    ASSERT_TRUE(WaitForRun());
    auto* chart = Control<WaveformChart>("chtWaveforms");
    // value(0) gives null when the chart has no such axis and the cast keeps it null, so one
    // assertion covers a missing axis and one of another type.
    auto* time = qobject_cast<QValueAxis*>(chart->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(time, nullptr);
    const double start = time->min(), end = time->max();
    const QRectF plot = chart->chart()->plotArea();
    // The first vertical axis is in volts and the second in amperes.
    auto* volts = qobject_cast<QValueAxis*>(chart->chart()->axes(Qt::Vertical).value(0));
    auto* amperes = qobject_cast<QValueAxis*>(chart->chart()->axes(Qt::Vertical).value(1));
    ASSERT_TRUE(volts && amperes);
    // Whole, volts and amperes have as many steps below zero and above it.
    auto steps = [](const QValueAxis* axis) {
        // Counts the steps below and above zero; an axis from -20 to 40 with a step of 10 gives 2
        // and 4. Equal pairs on both axes put their zero lines at the same height.
        return std::pair{std::lround(-axis->min() / axis->tickInterval()),
                         std::lround(axis->max() / axis->tickInterval())};
    };
    EXPECT_EQ(steps(volts), steps(amperes));
    // lround above would hide an end that lies between two ticks, so this checks that the lower
    // end is a whole number of steps.
    EXPECT_NEAR(volts->min() / volts->tickInterval(), std::round(volts->min() / volts->tickInterval()), 1e-9);
    // The odd offsets of 3 and 7 pixels keep the edges of the zoom away from round values, so the
    // ticks have to be found anew inside the range.
    chart->chart()->zoomIn(
        QRectF(plot.left() + plot.width() / 4 + 3, plot.top() + 7, plot.width() / 4, plot.height() / 3));
    EXPECT_GT(time->min(), start);
    EXPECT_LT(time->max(), end);
    // Zoomed, every axis is marked at round values inside its new range.
    for (const QValueAxis* axis : {time, volts, amperes}) {
        SCOPED_TRACE(axis->titleText().toStdString());
        const double step = axis->tickInterval();
        // Brings the step to between 1 and 10 by dividing by its power of ten: for 0.002 the floor
        // of the logarithm is -3 and the quotient is 2. The small addition keeps a step that is
        // itself a power of ten from dropping to the decade below through rounding.
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        EXPECT_THAT(mantissa, ::testing::AnyOf(::testing::DoubleNear(1, 1e-9), ::testing::DoubleNear(2, 1e-9),
                                               ::testing::DoubleNear(5, 1e-9)));
        // std::remainder gives the signed distance to the nearest multiple, so an anchor just
        // below a multiple passes as well as one just above it.
        EXPECT_NEAR(std::remainder(axis->tickAnchor(), step), 0, step * 1e-9);
        EXPECT_GE(axis->tickAnchor(), axis->min() - step * 1e-9);
        EXPECT_LE(axis->tickAnchor() + 2 * step, axis->max() + step * 1e-9) << "three ticks at least";
    }
    // Sent to the viewport, since a graphics view receives its mouse events there.
    QTest::mouseClick(chart->viewport(), Qt::RightButton, {}, chart->viewport()->rect().center());
    EXPECT_DOUBLE_EQ(time->min(), start);
    EXPECT_DOUBLE_EQ(time->max(), end);
}

// A page box left with a lone "-" gets its replacement before the run reads it,
// as the page's own calculation does.
TEST_F(VerifyWindowTest, AnUnfinishedNumberOnThePageIsFinishedBeforeTheRun)
{
    OpenOn(1);
    NumericInputBox* current = Box(6);
    current->setFocus(Qt::TabFocusReason);
    current->lineEdit()->selectAll();
    QTest::keyClicks(current, QStringLiteral("-"));
    // Makes sure that the box accepts a lone "-" while it is being edited, without which the test
    // would show nothing.
    ASSERT_EQ(current->currentText(), QStringLiteral("-"));
    window->mnuCalcVerify_Click();
    // Checked before waiting: the box has to be finished while the inputs are being read, not
    // after the run. The menu's function is called directly, so no click elsewhere takes the focus
    // from the box first.
    EXPECT_NE(current->currentText(), QStringLiteral("-"));
    EXPECT_EQ(Verify()->CurrentInputs().quick.power.OutputCurrent, TextToNumber(current->currentText().toStdString()));
    ASSERT_TRUE(WaitForRun());
}

// Typing in a page's box is enough to mark the results, without leaving the box and without a new
// run. The mark goes away when a run with the new inputs has finished.
TEST_F(VerifyWindowTest, APageInputChangedAfterARunMarksTheTableOutOfDate)
{
    OpenOn(1);
    window->mnuCalcVerify_Click();
    ASSERT_TRUE(WaitForRun());
    EXPECT_FALSE(Verify()->OutOfDate());
    // The verification window is in front after the run, so the main window is activated before
    // its box takes the focus and the keys.
    window->activateWindow();
    NumericInputBox* current = Box(6);
    current->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(current, QStringLiteral("5"));
    EXPECT_TRUE(Verify()->OutOfDate());
    EXPECT_EQ(Status(), QStringLiteral("页面输入已改变，表中结果已过时；请重新运行。"));

    QTest::mouseClick(Control<QPushButton>("cmdRun"), Qt::LeftButton);
    ASSERT_TRUE(WaitForRun());
    EXPECT_FALSE(Verify()->OutOfDate());
}

// F5 and the menu bring a minimised window back and give it the keyboard.
TEST_F(VerifyWindowTest, F5AndTheMenuRestoreAndActivateAMinimisedWindow)
{
    OpenOn(1);
    window->mnuCalcVerify_Click();
    ASSERT_TRUE(WaitForRun());
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "F5" : "menu");
        Verify()->showMinimized();
        ASSERT_TRUE(Verify()->isMinimized());
        // The key and the menu belong to the main window, which has to be active for them while
        // the other stays minimised.
        ShowActive(window.get());
        if (byKey)
            QTest::keyClick(window.get(), Qt::Key_F5);
        else
            Find<QAction>(window.get(), QStringLiteral("mnuCalcVerify"))->trigger();
        EXPECT_FALSE(Verify()->isMinimized());
        EXPECT_TRUE(Verify()->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(Verify()));
        // Bringing the window back may start a run; it is waited out so that the next round begins
        // at rest.
        ASSERT_TRUE(WaitForRun());
    }
}

// A page value the quick method cannot take: no run, the input named in
// words (with the page's own refusal where it has one), and the earlier
// results marked out of date instead of standing as if they were current.
TEST_F(VerifyWindowTest, AnInvalidPageInputIsNamedAndMarksTheResultsOutOfDate)
{
    // box is the number of the input on its page, text what is typed there, and said the beginning
    // of the status line expected.
    struct Case {
        const char* name;
        std::int16_t applicationType;
        int box;
        const char* text;
        const char* said;
    };
    // The cases cover divisors of zero on both pages and two refusals in the page's own words. In
    // the second, 220 V over 100 V is 2.2, well above the 1.33 allowed.
    const Case cases[] = {
        {"regulated, no output current", 0, 16, "0", "页面输入有误：输出电流 Io = 0 A。快速计算要除以它，它不能为零。"},
        {"regulated, lowest mains too low", 0, 10, "100",
         "页面输入有误：额定输入电压 = 220 V，最低输入电压 = 100 V。额定输入电压不能超过最低值的1.33倍。"},
        {"regulated, negative diode drop", 0, 12, "-0.5", "页面输入有误：整流管压降 = -0.5 V。整流管压降不能小于零。"},
        {"power, no output current", 1, 6, "0", "页面输入有误：输出电流 Io = 0 A。快速计算要除以它，它不能为零。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenOn(c.applicationType);
        window->mnuCalcVerify_Click();
        ASSERT_TRUE(WaitForRun());
        ASSERT_FALSE(Verify()->OutOfDate());
        auto* table = Control<QTableWidget>("tblVerify");
        // One cell of the rated column stands for the whole table. It is compared afterwards to
        // see that the old results were not cleared away.
        const QString before = table->item(1, 3)->text();
        EXPECT_FALSE(Control<QLabel>("lblOutOfDate")->isVisible());

        // Typed on the page and F5 pressed at once: the box's own check,
        // which runs when it is left, never ran.
        ShowActive(window.get());
        NumericInputBox* box = Box(c.box);
        box->setFocus(Qt::TabFocusReason);
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(c.text));
        QTest::keyClick(box, Qt::Key_F5);
        EXPECT_TRUE(Control<QPushButton>("cmdRun")->isEnabled()) << "nothing runs";
        EXPECT_TRUE(Verify()->OutOfDate());
        EXPECT_TRUE(Control<QLabel>("lblOutOfDate")->isVisible());
        EXPECT_THAT(Status().toStdString(), ::testing::StartsWith(c.said));
        // The reason has to be in words, without an error code.
        EXPECT_FALSE(Status().contains(QStringLiteral("错误代码")));
        EXPECT_EQ(table->item(1, 3)->text(), before) << "the old results stay in view";
        EXPECT_TRUE(test.messages.shown.empty());

        // Each case needs a fresh page with valid inputs, so the windows are closed and the main
        // one is destroyed before the next.
        Verify()->close();
        test.state.DataUnsaved = 0;
        window->close();
        window.reset();
    }
}

// The corner columns say which mains and which capacitance they ran with,
// and the rows say what they show on each page.
TEST_F(VerifyWindowTest, ColumnsNameTheirMainsAndCapacitanceAndRowsWhatTheyShow)
{
    struct Case {
        std::int16_t applicationType;
        const char* dcRow;
        const char* otherDcRow;
    };
    for (const Case& c : {Case{1, "输出直流电压 Uo (V)", "稳压器输入直流电压 (V)"},
                          Case{0, "稳压器输入直流电压 (V)", "输出直流电压 Uo (V)"}}) {
        SCOPED_TRACE(c.dcRow);
        OpenOn(c.applicationType);
        // 230 V mains with 15 % tolerance; the regulated page's low corner is its lowest mains.
        PasteInto(Box(c.applicationType == 0 ? 9 : 2), QStringLiteral("230"));
        // The first run is there to open the window, as the tolerance can be entered only in it.
        // The headers are checked after the second.
        window->mnuCalcVerify_Click();
        ASSERT_TRUE(WaitForRun());
        auto* tolerance = Control<CheckedField>("txtTolerance");
        tolerance->setFocus(Qt::TabFocusReason);
        tolerance->selectAll();
        QTest::keyClicks(tolerance, QStringLiteral("15"));
        QTest::keyClick(tolerance, Qt::Key_Tab);
        QTest::keyClick(Verify(), Qt::Key_F5);
        ASSERT_TRUE(WaitForRun());
        ASSERT_THAT(Status().toStdString(), ::testing::StartsWith("仿真完成"));
        auto* table = Control<QTableWidget>("tblVerify");
        // With 15 % off 230 V the power page's low corner is 230 × 0.85 = 195.5 V. The regulated
        // page has an input for its lowest mains, which the tolerance must not change, so 198 V
        // remain. The high corner is 230 × 1.15 = 264.5 V on both.
        const QString low = c.applicationType == 0 ? QStringLiteral("最低电网 198 V, C −20 %")
                                                   : QStringLiteral("最低电网 195.5 V, C −20 %");
        EXPECT_EQ(table->horizontalHeaderItem(2)->text(), low);
        EXPECT_EQ(table->horizontalHeaderItem(3)->text(), QStringLiteral("额定 230 V, C ±0 %"));
        EXPECT_EQ(table->horizontalHeaderItem(4)->text(), QStringLiteral("最高电网 264.5 V, C +80 %"));
        // The page's own row has to occur at least once, while the other page's caption must occur
        // in none of the rows.
        bool found = false;
        for (int row = 0; row < table->rowCount(); ++row) {
            found = found || table->item(row, 0)->text() == QString::fromUtf8(c.dcRow);
            EXPECT_NE(table->item(row, 0)->text(), QString::fromUtf8(c.otherDcRow));
        }
        EXPECT_TRUE(found);

        Verify()->close();
        test.state.DataUnsaved = 0;
        window->close();
        window.reset();
    }
}

// On a 1280 × 800 screen, less a panel and a window manager's frame, every
// control is in view without scrolling; on 1024 × 700 only the left column
// may scroll, and nothing lies outside the window or needs more width.
TEST_F(VerifyWindowTest, TheWindowFitsTheScreensItIsMadeFor)
{
    OpenOn(0);
    window->mnuCalcVerify_Click();
    ASSERT_TRUE(WaitForRun());
    auto* left = Control<QScrollArea>("scrVerifyLeft");
    struct Case {
        QSize size;  // the window's inside
        bool leftMayScroll;
    };
    // The inside sizes leave 16 pixels of width and 76 of height for panel and frame: 1280 - 16 =
    // 1264 and 800 - 76 = 724, and likewise 1008 and 624.
    for (const Case& c : {Case{{1264, 724}, false}, Case{{1008, 624}, true}}) {
        SCOPED_TRACE(c.size.width());
        EXPECT_LE(Verify()->minimumSizeHint().width(), c.size.width());
        Verify()->resize(c.size);
        // Lets the pending resize and layout events take effect before positions are read.
        QApplication::processEvents();
        // A window whose contents need more room would not shrink to the size asked for, and the
        // checks below would then measure another window.
        ASSERT_EQ(Verify()->size(), c.size);
        if (!c.leftMayScroll)
            EXPECT_EQ(left->verticalScrollBar()->maximum(), 0) << "the left column needs no scrolling";
        const QRect inside = Verify()->rect();
        for (QWidget* control : Verify()->findChildren<QWidget*>()) {
            // Looks at named buttons, combo boxes and line edits only. Widgets without a name,
            // such as those inside other controls, are passed over, and so are those on tabs that
            // are not in front.
            if (!control->isVisibleTo(Verify()) || control->objectName().isEmpty() ||
                !(qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control) ||
                  qobject_cast<QLineEdit*>(control)))
                continue;
            // Positions are relative to the direct parent, so they are carried over into the
            // window's coordinates before the comparison with its rectangle.
            const QRect place(control->mapTo(Verify(), QPoint(0, 0)), control->size());
            // A control of a scrolled column lies in that column's own widget.
            const bool scrolled = c.leftMayScroll && left->widget()->isAncestorOf(control);
            if (!scrolled)
                EXPECT_TRUE(inside.contains(place)) << control->objectName().toStdString();
        }
        // The waveforms' legends keep every name whole, clear of the axes'
        // texts, once the resized charts are laid out.
        for (const char* chart : {"chtWaveforms", "chtSwitchOn"}) {
            auto* view = Control<QChartView>(chart);
            view->chart()->layout()->activate();
            ExpectWholeLegend(*view);
        }
    }
}

// The report's text holds the figures of the table, and the CSV and the
// netlist of the chosen corner are what the run made.
TEST_F(VerifyWindowTest, ExportsHoldWhatTheWindowShows)
{
    OpenOn(1);
    window->mnuCalcVerify_Click();
    ASSERT_TRUE(WaitForRun());
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    QString error;
    ASSERT_TRUE(Verify()->WriteReport(pdf, error)) << error.toStdString();
    QProcess text;
    // -layout keeps the columns of the table next to each other, and the last "-" sends the text
    // to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString report = QString::fromUtf8(text.readAllStandardOutput());
    auto* table = Control<QTableWidget>("tblVerify");
    // A section's heading (bold) may wrap in the report's narrow columns; its figures may not.
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 2; column < 5 && !table->item(row, 0)->font().bold(); ++column)
            if (table->item(row, column) && !table->item(row, column)->text().isEmpty()) {
                // The figure may stand anywhere in the report: this finds a missing or differently
                // rounded number, not one in the wrong place.
                EXPECT_TRUE(report.contains(table->item(row, column)->text()))
                    << table->item(row, column)->text().toStdString();
            }

    const QString csv = folder.filePath(QStringLiteral("rated.csv"));
    ASSERT_TRUE(Verify()->WriteCsv(csv, error)) << error.toStdString();
    QFile csvFile(csv);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csvFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Ensures that a real waveform was written, not just a header with a few samples.
    ASSERT_GT(lines.size(), 100);
    EXPECT_THAT(lines[0].toStdString(), ::testing::StartsWith("t (s),"));
    // One line per time step after the header. The waveforms are kept by corner name, and "rated"
    // is the corner that the window has chosen here.
    EXPECT_EQ(lines.size() - 1,
              static_cast<qsizetype>(Verify()->LastOutput().waveforms.at(QStringLiteral("rated")).time.size()));

    const QString deck = folder.filePath(QStringLiteral("rated.cir"));
    ASSERT_TRUE(Verify()->WriteNetlist(deck, error)) << error.toStdString();
    QFile deckFile(deck);
    ASSERT_TRUE(deckFile.open(QIODevice::ReadOnly));
    // Compared in lower case, as the netlist may write its closing statement either way.
    EXPECT_THAT(QString::fromUtf8(deckFile.readAll()).toLower().toStdString(), ::testing::HasSubstr(".end"));

    // Ctrl+C puts the table on the clipboard as tab-separated text.
    QTest::keyClick(Verify(), Qt::Key_C, Qt::ControlModifier);
    const QStringList copied = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line per table row plus one for the headers.
    ASSERT_EQ(copied.size(), table->rowCount() + 1);
    EXPECT_EQ(copied[0], QStringLiteral("项目\t快速估算\t最低电网 198 V, C −20 %\t额定 220 V, C ±0 %\t"
                                        "最高电网 242 V, C +80 %\t差值"));
    // The captions take position 0, so position 3 of a copied line is the rated column, as in the
    // table.
    EXPECT_EQ(copied[1].split(QLatin1Char('\t')).value(3), table->item(0, 3)->text());

    // A folder that is not there: an error, never a silent success.
    EXPECT_FALSE(Verify()->WriteCsv(folder.filePath(QStringLiteral("missing/rated.csv")), error));
    EXPECT_FALSE(error.isEmpty());
}

// The command line writes the report the window writes, from the same run.
TEST(CommandLineReport, HoldsTheVerifiedFigures)
{
    // Uses no window and no fixture: the calculator reads the default settings file of the build
    // directory and writes both JSON and report in one call, so that the two can be compared with
    // each other.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    const QString settings = QStringLiteral(VOLMIRA_BUILD_DIR "/default/Cini.dat");
    QProcess calc;
    calc.start(BuildFile("volmira-calc"), {QStringLiteral("verify"), QStringLiteral("power"), QStringLiteral("--settings"),
                                           settings, QStringLiteral("--json"), QStringLiteral("--report"), pdf});
    ASSERT_TRUE(calc.waitForFinished(120000));
    ASSERT_EQ(calc.exitCode(), 0) << calc.readAllStandardError().toStdString();
    const QJsonObject result = QJsonDocument::fromJson(calc.readAllStandardOutput()).object();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString report = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(report.contains(QStringLiteral("Volmira 仿真校核报告")));
    // For each corner three figures are taken from the JSON, rounded to three significant digits
    // as the report shows them, and looked up in its text.
    for (const QJsonValue corner : result.value(QStringLiteral("corners")).toArray()) {
        const QJsonObject figures = corner.toObject().value(QStringLiteral("figures")).toObject();
        for (const char* key : {"outputDc", "secondaryRms", "transformerVA"})
            EXPECT_TRUE(report.contains(ThreeSignificant(figures.value(QLatin1String(key)).toDouble())))
                << key << " of " << corner.toObject().value(QStringLiteral("name")).toString().toStdString();
    }
}

}  // namespace
