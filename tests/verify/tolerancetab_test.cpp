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
#include "report/verifytable.h"
#include "tests/common/mainwindowfixture.h"
#include "tests/common/plainngspice.h"
#include "tests/report/runtool.h"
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

    QPushButton* Button(const char* name) { return Control<QPushButton>(name); }
    QLabel* Status() { return Control<QLabel>("lblToleranceStatus"); }

    // Clicks the worst samples' row of a requirement; the place of its
    // worst sample among the result's samples.
    std::size_t PickWorstOf(RequirementKind kind)
    {
        const ToleranceResult* result = panel->Result();
        auto* worst = Control<QTableWidget>("tblWorstSamples");
        int row = 0;
        for (const RequirementYield& y : result->yields) {
            if (!y.worst)
                continue;
            if (y.kind == kind) {
                QTableWidgetItem* item = worst->item(row, 0);
                worst->scrollToItem(item);
                QTest::mouseClick(worst->viewport(), Qt::LeftButton, {}, worst->visualItemRect(item).center());
                EXPECT_EQ(panel->PickedSample(), y.worst);
                return *y.worst;
            }
            ++row;
        }
        ADD_FAILURE() << "no worst sample of " << RequirementKindName(kind);
        return 0;
    }

    // The rows of the comparison under each heading row, by their heading.
    std::map<QString, std::vector<int>> ComparedRows()
    {
        auto* table = Control<QTableWidget>("tblSampleRerun");
        std::map<QString, std::vector<int>> sections;
        QString heading;
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->columnSpan(row, 0) == table->columnCount())
                sections[heading = table->item(row, 0)->text()];
            else
                sections[heading].push_back(row);
        }
        return sections;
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

// The headroom's worst sample picked and run again alone: while it runs
// the tab runs nothing else; then every figure of its runs and every
// requirement's verdict stands beside the recorded one, the same to the last
// bit, and the status says so.
TEST_F(ToleranceTabTest, AWorstSampleRunAgainGivesTheFiguresItWasRecordedWith)
{
    GiveTransformer();
    RunSamples("6");
    QPushButton* again = Button("btnRerunSample");
    QPushButton* save = Button("btnExportSample");
    EXPECT_EQ(again->text(), QStringLiteral("重新运行该样本"));
    EXPECT_EQ(save->text(), QStringLiteral("导出该样本…"));
    EXPECT_FALSE(again->isEnabled()) << "nothing picked yet";
    EXPECT_FALSE(save->isEnabled());

    const std::size_t place = PickWorstOf(RequirementKind::Headroom);
    ASSERT_TRUE(again->isEnabled());
    ASSERT_TRUE(save->isEnabled());
    const ToleranceSample& recorded = panel->Result()->samples.at(place);
    ASSERT_EQ(recorded.runs.size(), 2u) << "the mains varies and the current is judged at rated mains";
    QTest::mouseClick(again, Qt::LeftButton);
    EXPECT_EQ(Status()->text(), QStringLiteral("正在重新运行样本 %1…").arg(recorded.index));
    EXPECT_FALSE(again->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(Button("cmdToleranceRun")->isEnabled());
    EXPECT_TRUE(Button("cmdToleranceCancel")->isEnabled());
    ASSERT_TRUE(WaitForRun());

    auto* table = Control<QTableWidget>("tblSampleRerun");
    const std::map<QString, std::vector<int>> sections = ComparedRows();
    std::vector<QString> headings;
    std::size_t compared = 0;
    for (const auto& [heading, rows] : sections) {
        headings.push_back(heading);
        EXPECT_FALSE(rows.empty()) << heading.toStdString();
        compared += rows.size();
        for (const int row : rows) {
            SCOPED_TRACE(table->item(row, 0)->text().toStdString());
            EXPECT_EQ(table->item(row, 2)->text(), table->item(row, 1)->text());
            EXPECT_EQ(table->item(row, 3)->text(), QStringLiteral("相同"));
        }
    }
    EXPECT_THAT(headings, ::testing::UnorderedElementsAre(QStringLiteral("自身电网"), QStringLiteral("额定电网"),
                                                           QStringLiteral("判定（裕量）")));
    EXPECT_EQ(Status()->text(),
              QStringLiteral("样本 %1 重新运行完成：%2 项结果和判定与记录完全相同。").arg(recorded.index).arg(compared));

    // The rows hold the recorded sample's own numbers: its headroom at its
    // own mains, its output at rated mains and its headroom's margin.
    const auto shown = [&](const QString& section, const QString& item) {
        for (const int row : sections.at(section))
            if (table->item(row, 0)->text() == item)
                return table->item(row, 2)->text();
        return QStringLiteral("<no row %1>").arg(item);
    };
    EXPECT_EQ(shown(QStringLiteral("自身电网"), QStringLiteral("稳压余量 (V)")),
              ThreeSignificant(recorded.OwnMains()->figures.headroom));
    EXPECT_EQ(shown(QStringLiteral("额定电网"), QStringLiteral("稳压器输入直流电压 (V)")),
              ThreeSignificant(recorded.RatedMains()->figures.outputDc));
    const RequirementCheck* headroom = recorded.verdict.Of(RequirementKind::Headroom);
    ASSERT_NE(headroom, nullptr);
    EXPECT_EQ(shown(QStringLiteral("判定（裕量）"), QStringLiteral("稳压余量 ≥ 0")),
              QStringLiteral("%1 %2 V").arg(headroom->met ? QStringLiteral("满足") : QStringLiteral("不满足"),
                                            ThreeSignificant(headroom->margin)));
    EXPECT_TRUE(again->isEnabled());
    EXPECT_TRUE(Button("cmdToleranceRun")->isEnabled());
    EXPECT_TRUE(test.messages.shown.empty());
}

// A sample's run cancelled at once leaves the analysis as it was and no
// comparison; the sample then runs again to the end.
TEST_F(ToleranceTabTest, ACancelledSampleRunLeavesTheAnalysisAsItWas)
{
    GiveTransformer();
    VaryMainsAndCapacitorOnly();
    RunSamples("3");
    const ToleranceResult* result = panel->Result();
    PickWorstOf(RequirementKind::Headroom);
    QTest::mouseClick(Button("btnRerunSample"), Qt::LeftButton);
    QTest::mouseClick(Button("cmdToleranceCancel"), Qt::LeftButton);
    ASSERT_TRUE(WaitForRun());
    EXPECT_EQ(Status()->text(), QStringLiteral("已取消样本的重新运行；表中是上一次完成的分析。"));
    EXPECT_EQ(Control<QTableWidget>("tblSampleRerun")->rowCount(), 0);
    EXPECT_EQ(panel->Result(), result);
    EXPECT_FALSE(Button("cmdToleranceCancel")->isEnabled());
    auto* bar = Control<QProgressBar>("prgTolerance");
    EXPECT_LT(bar->minimum(), bar->maximum()) << "the bar is no longer busy";

    QTest::mouseClick(Button("btnRerunSample"), Qt::LeftButton);
    ASSERT_TRUE(WaitForRun());
    EXPECT_GT(Control<QTableWidget>("tblSampleRerun")->rowCount(), 0);
    EXPECT_THAT(Status()->text().toStdString(), ::testing::HasSubstr("与记录完全相同"));
    EXPECT_TRUE(test.messages.shown.empty());
}

// "导出该样本…" saves the sample file that `verify --sample` reads, every
// parameter as drawn, and beside it each run's deck, which plain ngspice runs
// to that run's own figures.
TEST_F(ToleranceTabTest, AnExportedSampleHoldsItsParametersAndTheDecksOfItsRuns)
{
    GiveTransformer();
    RunSamples("4");
    const std::size_t place = PickWorstOf(RequirementKind::SecondaryCurrent);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("worst.json"));
    ASSERT_TRUE(SaveWith("btnExportSample", path));

    const ToleranceResult& result = *panel->Result();
    const ToleranceSample& recorded = result.samples.at(place);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const SampleFile sample = SampleFileOf(Json::parse(file.readAll().toStdString()));
    EXPECT_EQ(sample.index, recorded.index);
    EXPECT_EQ(sample.drawn, recorded.drawn);
    for (const Variation v : Variations)
        EXPECT_EQ(sample.plan[v].on, result.plan[v].on) << VariationName(v);

    ASSERT_EQ(recorded.runs.size(), 2u);
    for (const PointResult& run : recorded.runs) {
        SCOPED_TRACE(run.corner);
        QFile deck(folder.filePath(QStringLiteral("worst-%1.cir").arg(QString::fromStdString(run.corner))));
        ASSERT_TRUE(deck.open(QIODevice::ReadOnly));
        const std::map<std::string, double> plain = RunPlainNgspice(deck.readAll().toStdString());
        ASSERT_TRUE(plain.count("outputdc") && plain.count("secondaryrms")) << "plain ngspice printed no measurement";
        // Within what the run promises against plain ngspice's own steps.
        EXPECT_NEAR(plain.at("outputdc"), *run.figures.outputDc, 1e-3 * *run.figures.outputDc);
        EXPECT_NEAR(plain.at("secondaryrms"), *run.figures.secondaryRms, 2e-3 * *run.figures.secondaryRms);
    }
    EXPECT_TRUE(test.messages.shown.empty());
}

// The report saved from the window has the tolerance page once the tab has
// a result of the results' design, and none before or once the results are
// of another design.
TEST_F(ToleranceTabTest, TheWindowsReportHasTheTolerancePageOfItsDesignOnly)
{
    GiveTransformer();
    QTabBar* tabs = Control<QTabWidget>("tabsVerify")->tabBar();
    const auto verifyNow = [&] {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QTest::mouseClick(Button("cmdRun"), Qt::LeftButton);
        return QTest::qWaitFor([&] { return Button("cmdRun")->isEnabled(); }, 120000);
    };
    QTemporaryDir folder;
    const auto report = [&](const char* name) {
        const QString pdf = folder.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(SaveWith("cmdReport", pdf)) << name;
        return RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    };
    const QString page = QStringLiteral("样本数 N = 3，随机种子 %1").arg(DefaultToleranceSeed);

    ASSERT_TRUE(verifyNow());
    QString text = report("before.pdf");
    EXPECT_TRUE(text.contains(QStringLiteral("Volmira 仿真校核报告"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("容差分析"))) << "no analysis yet";

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    VaryMainsAndCapacitorOnly();
    RunSamples("3");
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    text = report("with.pdf");
    for (const QString& part : {QStringLiteral("容差分析"), page, QStringLiteral("最差样本")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString();

    // 230 V mains on the page: the tab's result is out of date, and so are
    // the results until they run again.
    ShowActive(window.get());
    NumericInputBox* rated = Box(9);
    rated->setFocus(Qt::TabFocusReason);
    rated->lineEdit()->selectAll();
    QTest::keyClicks(rated, QStringLiteral("230"));
    EXPECT_THAT(Status()->text().toStdString(), ::testing::HasSubstr("已过时"));
    ShowActive(verify.get());
    ASSERT_TRUE(verifyNow());
    ASSERT_FALSE(verify->OutOfDate());
    text = report("stale.pdf");
    EXPECT_TRUE(text.contains(QStringLiteral("230 V"))) << "the corner headings of the new results";
    EXPECT_FALSE(text.contains(QStringLiteral("容差分析"))) << "the 220 V analysis is left out";
    EXPECT_FALSE(text.contains(page));
    EXPECT_TRUE(test.messages.shown.empty());
}

}  // namespace
