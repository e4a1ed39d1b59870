// The verification window's tolerance tab, driven as a user does: the
// set-up typed and clicked in, the run, its cancel and the samples' export.

#include <QAreaSeries>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include "report/plotpainter.h"
#include "tests/common/mainwindowfixture.h"
#include "tests/verify/ownverifywindow.h"
#include "verify/checkedfield.h"
#include "verify/tolerancepanel.h"
#include "verify/verifywindow.h"

namespace {

class ToleranceTabTest : public OwnVerifyWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        OpenOn(0);  // the regulated page
        ShowTab();
    }

    void OpenVerify()
    {
        OpenOwnVerify();
        ShowTab();
    }

    // The tolerance tab in front.
    void ShowTab()
    {
        panel = verify->Tolerance();
        ASSERT_NE(panel, nullptr);
        QTabBar* bar = Control<QTabWidget>("tabsVerify")->tabBar();
        ASSERT_EQ(bar->tabText(2), QStringLiteral("容差分析"));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 5000));
    }

    // A given 30 VA, 15 V transformer on the first tab, so no sizing runs.
    void GiveTransformer()
    {
        QTest::mouseClick(Control<QWidget>("optGiven"), Qt::LeftButton);
        QTest::mouseClick(Control<QTabWidget>("tabsVerify")->tabBar(), Qt::LeftButton, {},
                          Control<QTabWidget>("tabsVerify")->tabBar()->tabRect(0).center());
        for (const auto& [name, text] : {std::pair{"txtVA", "30"}, std::pair{"txtSecondary", "15"}})
            Type(name, text);
        QTest::mouseClick(Control<QTabWidget>("tabsVerify")->tabBar(), Qt::LeftButton, {},
                          Control<QTabWidget>("tabsVerify")->tabBar()->tabRect(2).center());
    }

    void Type(const char* name, const char* text)
    {
        auto* field = Control<CheckedField>(name);
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(text));
        QTest::keyClick(field, Qt::Key_Tab);
    }

    QTableWidget* Ranges() { return Control<QTableWidget>("tblToleranceRanges"); }

    // Ticks a variation on or off as a click on its row and the space bar do.
    void SetVaried(Variation v, bool on)
    {
        QTableWidget* table = Ranges();
        QTableWidgetItem* item = table->item(static_cast<int>(v), 0);
        if ((item->checkState() == Qt::Checked) == on)
            return;
        table->scrollToItem(item);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(item).center());
        QTest::keyClick(table, Qt::Key_Space);
        ASSERT_EQ(item->checkState() == Qt::Checked, on) << VariationName(v);
    }

    // Only the mains and the capacitor vary.
    void VaryMainsAndCapacitorOnly()
    {
        for (const Variation v : Variations)
            SetVaried(v, v == Variation::Mains || v == Variation::Capacitance);
    }

    // Types a number into a range's cell as a double click, typing and Enter do.
    void TypeCell(Variation v, int column, const char* text)
    {
        QTableWidget* table = Ranges();
        QTableWidgetItem* item = table->item(static_cast<int>(v), column);
        table->scrollToItem(item);
        const QPoint at = table->visualItemRect(item).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(text));
        QTest::keyClick(editor, Qt::Key_Return);
    }

    bool WaitForRun()
    {
        return QTest::qWaitFor([&] { return Control<QPushButton>("cmdToleranceRun")->isEnabled(); }, 180000);
    }

    void RunSamples(const char* samples)
    {
        Type("txtSamples", samples);
        QTest::mouseClick(Control<QPushButton>("cmdToleranceRun"), Qt::LeftButton);
        ASSERT_FALSE(Control<QPushButton>("cmdToleranceRun")->isEnabled()) << "the run started";
        ASSERT_TRUE(WaitForRun());
    }

    TolerancePanel* panel = nullptr;
};

// Twelve samples of the mains and the capacitor: every requirement has its
// row with the counts of the run, red where some sample fails it, and the
// histogram of the headroom holds every completed sample with the line of
// its requirement at 0 V; a page input typed afterwards marks them out of date.
TEST_F(ToleranceTabTest, ASmallRunFillsTheYieldsAndTheHistogram)
{
    GiveTransformer();
    VaryMainsAndCapacitorOnly();
    RunSamples("12");
    EXPECT_EQ(Control<QLabel>("lblToleranceStatus")->text(), QStringLiteral("完成。"));
    const ToleranceResult* result = panel->Result();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->samples.size(), 12u);
    EXPECT_EQ(result->failed, 0u);
    for (const ToleranceSample& s : result->samples)
        for (const Variation v : {Variation::Frequency, Variation::Secondary, Variation::Diode})
            EXPECT_EQ(s.drawn[static_cast<std::size_t>(v)], 0.0) << "switched off: " << VariationName(v);

    auto* yields = Control<QTableWidget>("tblYield");
    ASSERT_EQ(yields->rowCount(), static_cast<int>(result->yields.size()));
    ASSERT_GT(yields->rowCount(), 1);
    bool headroom = false;
    for (int row = 0; row < yields->rowCount(); ++row) {
        const RequirementYield& y = result->yields[static_cast<std::size_t>(row)];
        headroom = headroom || y.kind == RequirementKind::Headroom;
        EXPECT_EQ(yields->item(row, 1)->text(), QStringLiteral("%1/%2").arg(y.met).arg(y.judged));
        EXPECT_EQ(yields->item(row, 1)->foreground().color() == RequirementColour(), y.met < y.judged)
            << yields->item(row, 0)->text().toStdString();
    }
    EXPECT_TRUE(headroom);

    auto* figure = Control<QComboBox>("cboHistogramFigure");
    const int index = figure->findData(QStringLiteral("headroom"));
    ASSERT_GE(index, 0);
    figure->setCurrentIndex(index);
    QChart* chart = Control<QChartView>("chtHistogram")->chart();
    QAreaSeries* bars = nullptr;
    QLineSeries* requirement = nullptr;
    for (QAbstractSeries* series : chart->series()) {
        if (auto* area = qobject_cast<QAreaSeries*>(series))
            bars = area;
        else if (auto* line = qobject_cast<QLineSeries*>(series))
            requirement = line;
    }
    ASSERT_NE(bars, nullptr);
    double counted = 0;
    const QList<QPointF> steps = bars->upperSeries()->points();
    for (qsizetype i = 0; i < steps.size(); i += 2)  // each bin is its two upper corners
        counted += steps[i].y();
    EXPECT_EQ(counted, 12.0);
    ASSERT_NE(requirement, nullptr);
    EXPECT_EQ(requirement->at(0).x(), 0.0);
    EXPECT_GT(Control<QTableWidget>("tblWorstSamples")->rowCount(), 0);

    // A page input typed afterwards leaves the results shown, marked as of the old design.
    window->activateWindow();
    NumericInputBox* current = Box(6);
    current->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(current, QStringLiteral("5"));
    EXPECT_EQ(Control<QLabel>("lblToleranceStatus")->text(),
              QStringLiteral("页面输入已改变，容差分析的结果已过时；请重新运行。"));
    EXPECT_EQ(yields->rowCount(), static_cast<int>(result->yields.size()));
    EXPECT_TRUE(test.messages.shown.empty());
}

// The set-up typed and clicked in comes back in the next window.
TEST_F(ToleranceTabTest, TheSetupComesBackInTheNextWindow)
{
    SetVaried(Variation::Frequency, false);
    SetVaried(Variation::Leakage, false);
    TypeCell(Variation::Capacitance, 1, "-10");
    TypeCell(Variation::Capacitance, 2, "50");
    Control<QComboBox>("cboMainsDistribution")->setCurrentIndex(1);
    Type("txtSamples", "37");
    Type("txtSeed", "4711");
    verify->close();
    verify.reset();

    OpenVerify();
    const TolerancePlan& setup = panel->Setup();
    EXPECT_EQ(setup.samples, 37u);
    EXPECT_EQ(setup.seed, 4711u);
    EXPECT_FALSE(setup[Variation::Frequency].on);
    EXPECT_FALSE(setup[Variation::Leakage].on);
    EXPECT_TRUE(setup[Variation::Mains].on);
    EXPECT_EQ(setup[Variation::Capacitance].low, -10);
    EXPECT_EQ(setup[Variation::Capacitance].high, 50);
    EXPECT_EQ(setup[Variation::Mains].distribution, Distribution::Normal);
    // And the controls show it, not the design's defaults.
    EXPECT_EQ(Control<CheckedField>("txtSamples")->text(), QStringLiteral("37"));
    EXPECT_EQ(Ranges()->item(static_cast<int>(Variation::Capacitance), 1)->text(), QStringLiteral("-10"));
    EXPECT_EQ(Ranges()->item(static_cast<int>(Variation::Frequency), 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Control<QComboBox>("cboMainsDistribution")->currentIndex(), 1);
    EXPECT_TRUE(test.messages.shown.empty());
}

// A cancel ends the run with nothing shown as its result; the tab then runs
// again to the end.
TEST_F(ToleranceTabTest, ACancelLeavesTheTabUsable)
{
    GiveTransformer();
    VaryMainsAndCapacitorOnly();
    panel->SetJobs(1);
    Type("txtSamples", "400");  // far more than one worker ends before the cancel
    QTest::mouseClick(Control<QPushButton>("cmdToleranceRun"), Qt::LeftButton);
    auto* bar = Control<QProgressBar>("prgTolerance");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() >= 1; }, 60000));
    QTest::mouseClick(Control<QPushButton>("cmdToleranceCancel"), Qt::LeftButton);
    ASSERT_TRUE(WaitForRun());
    EXPECT_EQ(Control<QLabel>("lblToleranceStatus")->text(), QStringLiteral("已取消；表中是上一次完成的分析。"));
    EXPECT_EQ(panel->Result(), nullptr) << "a cancelled run is no result";
    EXPECT_FALSE(Control<QPushButton>("cmdToleranceCancel")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>("cmdSamplesCsv")->isEnabled());

    panel->SetJobs(2);
    RunSamples("4");
    ASSERT_NE(panel->Result(), nullptr);
    EXPECT_EQ(panel->Result()->samples.size(), 4u);
    EXPECT_GT(Control<QTableWidget>("tblYield")->rowCount(), 0);
    EXPECT_TRUE(test.messages.shown.empty());
}

// "导出样本 CSV…" writes a header and a row per sample.
TEST_F(ToleranceTabTest, TheSamplesCsvHasARowPerSample)
{
    GiveTransformer();
    VaryMainsAndCapacitorOnly();
    RunSamples("5");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("samples.csv"));
    // What the button writes once its save dialog has a path.
    ASSERT_TRUE(Control<QPushButton>("cmdSamplesCsv")->isEnabled());
    QString error;
    ASSERT_TRUE(panel->WriteSamplesCsv(path, error)) << error.toStdString();
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << "the export was written";
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("sample,mains,capacitance,status,reason,"))) << lines[0].toStdString();
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("%1,").arg(i - 1))) << lines[i].toStdString();
    EXPECT_TRUE(test.messages.shown.empty());
}

}  // namespace
