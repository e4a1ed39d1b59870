#include <cmath>
#include <set>

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QValueAxis>
#include <gmock/gmock.h>

#include "tests/common/mainwindowfixture.h"
#include "tests/verify/legendcheck.h"
#include "tests/verify/ownverifywindow.h"
#include "report/plotpainter.h"
#include "verify/checkedfield.h"
#include "verify/curvedata.h"
#include "verify/chartlegend.h"
#include "verify/curvespanel.h"
#include "verify/labelplacement.h"
#include "verify/verifywindow.h"

namespace {

TEST(SweepValues, SpanTheirRangeAsAsked)
{
    EXPECT_THAT(SweepValues(1, 3, 5, SweepSpacing::Linear), ::testing::ElementsAre(1, 1.5, 2, 2.5, 3));
    EXPECT_THAT(SweepValues(3, 1, 3, SweepSpacing::Linear), ::testing::ElementsAre(3, 2, 1));
    // Even steps of decimal size land on the decimals themselves.
    EXPECT_THAT(SweepValues(0.1, 0.5, 5, SweepSpacing::Linear), ::testing::ElementsAre(0.1, 0.2, 0.3, 0.4, 0.5));
    EXPECT_THAT(SweepValues(0.7, 0.1, 7, SweepSpacing::Linear),
                ::testing::ElementsAre(0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1));
    const std::vector<double> thirds = SweepValues(0, 1, 4, SweepSpacing::Linear);
    ASSERT_EQ(thirds.size(), 4u);
    EXPECT_NEAR(thirds[1], 1.0 / 3.0, 1e-14) << "a step with no short decimal keeps its fifteen digits";
    EXPECT_NEAR(thirds[2], 2.0 / 3.0, 1e-14);
    const std::vector<double> log = SweepValues(100, 10000, 3, SweepSpacing::Logarithmic);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NEAR(log[1], 1000, 1e-9);
    EXPECT_TRUE(SweepValues(0, 10, 0, SweepSpacing::E12).empty());
    EXPECT_THAT(SweepValues(0, 10, 3, SweepSpacing::Logarithmic), ::testing::ElementsAre(0, 5, 10))
        << "a log scale that reaches zero falls back to even steps";
}

// E12 values are the series' own numbers (each the double nearest its
// decimal text), and a limit that is a series value is one of them.
TEST(SweepValues, E12ValuesAreTheSeriesNumbersEndsIncluded)
{
    struct Case {
        const char* name;
        double start, stop;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"FromATenthUp", 0.1, 3,
         {0.1, 0.12, 0.15, 0.18, 0.22, 0.27, 0.33, 0.39, 0.47, 0.56, 0.68, 0.82, 1, 1.2, 1.5, 1.8, 2.2, 2.7}},
        {"BothEndsSeriesValues", 0.15, 0.39, {0.15, 0.18, 0.22, 0.27, 0.33, 0.39}},
        {"Downwards", 0.39, 0.1, {0.39, 0.33, 0.27, 0.22, 0.18, 0.15, 0.12, 0.1}},
        {"Microfarads", 1000, 3300, {1000, 1200, 1500, 1800, 2200, 2700, 3300}},
        {"AcrossADecade", 6.8, 12, {6.8, 8.2, 10, 12}},
        {"Milli", 0.0047, 0.0068, {0.0047, 0.0056, 0.0068}},
        {"EndsBetweenSeriesValues", 0.16, 0.3, {0.18, 0.22, 0.27}},
        {"OneValue", 4.7, 4.7, {4.7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SweepValues(c.start, c.stop, 0, SweepSpacing::E12), c.values) << c.name;
}

TEST(Crossings, AreFoundBetweenTheTwoPointsThatStraddleTheLevel)
{
    const std::vector<double> x{1, 2, 3, 4, 5, 6};
    struct Case {
        std::vector<std::optional<double>> y;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{3, 1, -1, -3, -5, -7}, {2.5}},
        {{-1, 1, -1, 1, std::nullopt, -1}, {1.5, 2.5, 3.5}},  // no crossing over a gap
        {{2, 0, -2, -2, -2, -2}, {2}},                          // a point on the level counts once
        {{1, 2, 3, 4, 5, 6}, {}},
    };
    for (const Case& c : cases)
        EXPECT_THAT(Crossings(x, c.y, 0), ::testing::Pointwise(::testing::DoubleNear(1e-12), c.expected));
    // On a log axis halfway between 100 and 10000 in value is 1000 in x.
    EXPECT_THAT(Crossings({100, 10000}, {1, -1}, 0, true), ::testing::ElementsAre(::testing::DoubleNear(1000, 1e-9)));
}

// A curve's point reads a run's figure at its corner, or the transformer the
// point simulated; the quick line reads the quick method's counterpart.
TEST(CurveValues, ComeFromTheCornerTheTransformerAndTheQuickMethod)
{
    SweepPointResult point;
    for (const char* corner : {"low", "rated"}) {
        PointResult run;
        run.corner = corner;
        run.completed = std::string_view(corner) == "rated";
        run.figures.secondaryRms = run.completed ? 1.8 : 2.1;
        point.corners.push_back(run);
    }
    point.transformer = TransformerChoice{};
    point.transformer->va = 30;
    point.transformer->secondaryVoltage = 15;
    const QuickNumbers quick{14.5, 1.6, 25.0, 1.2};  // U2, I2, P, ripple
    struct Case {
        const char* key;
        std::optional<double> rated, low, quick;
    };
    const Case cases[] = {
        {"secondaryRms", 1.8, std::nullopt, 1.6},        // the low corner did not complete
        {"transformerVA", std::nullopt, std::nullopt, 25.0},
        {"rippleP2P", std::nullopt, std::nullopt, 1.2},
        {"transformerRatingVA", 30.0, std::nullopt, 25.0},
        {"transformerRatingVoltage", 15.0, std::nullopt, 14.5},
        {"diodePeak", std::nullopt, std::nullopt, std::nullopt},
        {"noSuchFigure", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(PointValue(point, key, "rated"), c.rated);
        EXPECT_EQ(PointValue(point, key, "low"), c.low);
        EXPECT_EQ(PointValue(point, key, "high"), std::nullopt);
        EXPECT_EQ(QuickValue(quick, key), c.quick);
        EXPECT_EQ(HasQuickCounterpart(key), c.quick.has_value());
    }
    point.transformer.reset();
    EXPECT_EQ(PointValue(point, QStringLiteral("transformerRatingVA"), "rated"), std::nullopt);
}

class CurvesTest : public OwnVerifyWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        OpenOn(static_cast<std::int16_t>(Page()));
        curves = verify->Curves();
        ASSERT_NE(curves, nullptr);
        EXPECT_EQ(curves->objectName(), QStringLiteral("tabCurves"));
    }
    // The regulated page, unless a test says otherwise.
    virtual int Page() const { return 0; }

    // What the tab's CSV export writes; empty, with a failure, when it fails.
    QString CurveCsv()
    {
        QTemporaryDir folder;
        QString error;
        const QString csv = folder.filePath(QStringLiteral("curve.csv"));
        if (!curves->WriteCsv(csv, error)) {
            ADD_FAILURE() << "the CSV was not written: " << error.toStdString();
            return {};
        }
        QFile csvFile(csv);
        EXPECT_TRUE(csvFile.open(QIODevice::ReadOnly));
        return QString::fromUtf8(csvFile.readAll());
    }

    // A given 30 VA, 15 V transformer on the first tab, typed in as a user does.
    void GiveTransformer()
    {
        QTest::mouseClick(Control<QWidget>("optGiven"), Qt::LeftButton);
        for (const auto& [name, text] : {std::pair{"txtVA", "30"}, std::pair{"txtSecondary", "15"}}) {
            auto* field = Control<CheckedField>(name);
            field->setFocus(Qt::TabFocusReason);
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(text));
            QTest::keyClick(field, Qt::Key_Tab);
        }
    }

    void Sweep(int inputIndex, const char* start, const char* stop, const char* points)
    {
        Control<QComboBox>("cboCurveInput")->setCurrentIndex(inputIndex);
        for (const auto& [name, text] :
             {std::pair{"txtCurveStart", start}, std::pair{"txtCurveStop", stop}, std::pair{"txtCurvePoints", points}}) {
            auto* field = Control<CheckedField>(name);
            field->setFocus(Qt::TabFocusReason);
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(text));
            QTest::keyClick(field, Qt::Key_Tab);
        }
        Control<QComboBox>("cboCurveSpacing")->setCurrentIndex(0);
    }

    // Brings the curves tab up as a click on its tab does, so it is laid out.
    void ShowCurvesTab()
    {
        QTabBar* bar = Control<QTabWidget>("tabsVerify")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return curves->isVisible(); }, 5000));
    }

    std::vector<QString> Offered(const char* box)
    {
        std::vector<QString> keys;
        auto* results = Control<QComboBox>(box);
        for (int i = 0; i < results->count(); ++i)
            keys.push_back(results->itemData(i).toString());
        return keys;
    }

    // The labels of the crossings, in the chart's own coordinates.
    std::vector<QRectF> CrossingLabels()
    {
        auto* view = Control<QChartView>("chtCurves");
        std::vector<QRectF> labels;
        for (QGraphicsItem* item : view->scene()->items())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                text && text->objectName() == QLatin1String("lblCrossing"))
                labels.push_back(view->chart()->mapFromScene(text->sceneBoundingRect()).boundingRect());
        return labels;
    }

    void ExpectWholeLegend() { ::ExpectWholeLegend(*Control<CurveChart>("chtCurves")); }

    bool WaitForCurve()
    {
        return QTest::qWaitFor([&] { return Control<QPushButton>("cmdCurveRun")->isEnabled(); }, 120000);
    }

    std::optional<double> Headroom(std::size_t i, const char* corner = "rated")
    {
        const auto& point = curves->Points().at(i);
        return point ? PointValue(*point, QStringLiteral("headroom"), corner) : std::nullopt;
    }

    // The output's DC figure drawn alone over two points: its list entry,
    // legend, CSV header and report page all name it `label`, and no other
    // name for it shows anywhere.
    void ExpectOutputDcNamed(const QString& label, const QString& other)
    {
        auto* first = Control<QComboBox>("cboCurveResult1");
        const int index = first->findData(QStringLiteral("outputDc"));
        ASSERT_GE(index, 0);
        EXPECT_EQ(first->itemText(index), label);
        GiveTransformer();
        Sweep(1, "0.5", "1", "2");
        first->setCurrentIndex(index);
        for (const char* box : {"cboCurveResult2", "cboCurveResult3"})
            Control<QComboBox>(box)->setCurrentIndex(0);
        QTest::mouseClick(Control<QPushButton>("cmdCurveRun"), Qt::LeftButton);
        ASSERT_TRUE(WaitForCurve());
        QStringList legend;
        for (const ChartLegend::Entry& entry : Control<CurveChart>("chtCurves")->Legend().Entries())
            legend << entry.text;
        EXPECT_TRUE(legend.contains(label)) << legend.join(QLatin1Char('|')).toStdString();
        const QString header = CurveCsv().section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(header.contains(label + QStringLiteral(" 额定"))) << header.toStdString();
        const std::vector<ReportPlot> plots = curves->ReportPlots();
        ASSERT_EQ(plots.size(), 1u);
        EXPECT_EQ(plots.front().title, QStringLiteral("设计曲线：") + label);
        for (const QString& text : QStringList{legend.join(QLatin1Char('|')), header, plots.front().title})
            EXPECT_FALSE(text.contains(other)) << text.toStdString();
    }

    CurvesPanel* curves = nullptr;
};

// Output current from 1 to 3 A with the given transformer: the regulator
// drops out between the two points whose headroom changes sign, and the
// report carries the curve and the crossing.
TEST_F(CurvesTest, HeadroomCrossingLiesBetweenTheStraddlingPointsAndReachesTheReport)
{
    ShowCurvesTab();
    GiveTransformer();
    Sweep(1, "1", "3", "5");
    QTest::mouseClick(Control<QPushButton>("cmdCurveRun"), Qt::LeftButton);
    ASSERT_TRUE(WaitForCurve());
    ASSERT_EQ(curves->Points().size(), 5u);
    std::optional<std::size_t> before;
    for (std::size_t i = 0; i + 1 < 5; ++i) {
        ASSERT_TRUE(Headroom(i) && Headroom(i + 1)) << "point " << i;
        if (*Headroom(i) > 0 && *Headroom(i + 1) < 0)
            before = i;
    }
    ASSERT_TRUE(before) << "the headroom changes sign along 1–3 A";
    const std::vector<double> crossings = curves->CrossingsOf(QStringLiteral("headroom"));
    ASSERT_EQ(crossings.size(), 1u);
    const double x0 = curves->Prepared()[*before].x, x1 = curves->Prepared()[*before + 1].x;
    EXPECT_GT(crossings[0], x0);
    EXPECT_LT(crossings[0], x1);
    const double h0 = *Headroom(*before), h1 = *Headroom(*before + 1);
    EXPECT_NEAR(crossings[0], x0 + (x1 - x0) * h0 / (h0 - h1), 1e-9);
    // Headroom and the transformer's rated current are both crossed: their
    // labels stand inside the plot, apart.
    const std::vector<QRectF> labels = CrossingLabels();
    ASSERT_EQ(labels.size(), 2u);
    for (const QRectF& label : labels)
        EXPECT_TRUE(Control<QChartView>("chtCurves")->chart()->plotArea().contains(label));
    EXPECT_FALSE(labels[0].intersects(labels[1]));
    ExpectWholeLegend();

    // The cursor read-out names the point under the pointer.
    curves->ShowCursorAt(x0 + 0.01);
    EXPECT_THAT(Control<QLabel>("lblCurveCursor")->text().toStdString(),
                ::testing::StartsWith(QStringLiteral("输出电流 Io = %1 A").arg(ThreeSignificant(x0)).toStdString()));

    EXPECT_EQ(CurveCsv().count(QLatin1Char('\n')), 6) << "a header and five rows";
    QTemporaryDir folder;
    QString error;
    for (const char* name : {"curve.png", "curve.svg"}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QString::fromLatin1(name).endsWith(QLatin1String("png")) ? curves->WritePng(path, error)
                                                                               : curves->WriteSvg(path, error));
        EXPECT_GT(QFile(path).size(), 1000) << name;
    }
    // The picture holds the legend, drawn where the window shows it.
    const QImage png(folder.filePath(QStringLiteral("curve.png")));
    const QRect legendArea = Control<CurveChart>("chtCurves")->Legend().sceneBoundingRect().toRect();
    int dark = 0;
    for (int y = legendArea.top(); y <= legendArea.bottom(); ++y)
        for (int x = legendArea.left(); x <= legendArea.right(); ++x)
            dark += QColor(png.pixel(x, y)).lightness() < 100 ? 1 : 0;
    EXPECT_GT(dark, 100) << "the legend's text is in the picture";
    QFile svg(folder.filePath(QStringLiteral("curve.svg")));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    // Its text as it reads: a text is written in runs of one script each.
    const QString drawing = QString::fromUtf8(svg.readAll())
                                .remove(QRegularExpression(QStringLiteral("<[^>]*>")))
                                .remove(QLatin1Char('\n'));
    for (const ChartLegend::Entry& entry : Control<CurveChart>("chtCurves")->Legend().Entries())
        EXPECT_TRUE(drawing.contains(entry.text)) << "in the SVG: " << entry.text.toStdString();
    // So are the texts the chart shows: the axes' tick labels and titles.
    int texts = 0;
    for (QGraphicsItem* item : Control<QChartView>("chtCurves")->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible()) {
            const QString shown = text->toPlainText().remove(QLatin1Char('\n'));
            if (shown.isEmpty())
                continue;
            ++texts;
            EXPECT_TRUE(drawing.contains(shown)) << "in the SVG: " << shown.toStdString();
        }
    EXPECT_GT(texts, 10) << "ticks of three axes";

    // The report needs a verification; the curve goes in beside it.
    QTest::mouseClick(Control<QPushButton>("cmdRun"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Control<QPushButton>("cmdRun")->isEnabled(); }, 120000));
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(verify->WriteReport(pdf, error)) << error.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString report = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(report.contains(QStringLiteral("设计曲线")));
    EXPECT_TRUE(report.contains(ThreeSignificant(crossings[0]))) << "the crossing is named in the report";
    EXPECT_TRUE(report.contains(RequirementColourName() + QStringLiteral("为要求线")))
        << "the text names the colour the requirement is drawn in";
}

// Curves drawn, a page input changed, the verification run again: the
// report leaves the old curves out, or has them drawn again first when the
// user says so, and its curve page says what they were drawn for.
TEST_F(CurvesTest, AReportHoldsOnlyCurvesOfTheDesignItPrints)
{
    QTemporaryDir folder;
    auto reportText = [&](const QString& pdf) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.waitForFinished(30000));
        return QString::fromUtf8(text.readAllStandardOutput());
    };
    auto saveAs = [&](const QString& name) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(SaveWith("cmdReport", path)) << name.toStdString();
        return path;
    };

    GiveTransformer();
    Sweep(1, "1", "3", "3");
    QTest::mouseClick(Control<QPushButton>("cmdCurveRun"), Qt::LeftButton);
    ASSERT_TRUE(WaitForCurve());
    QTest::mouseClick(Control<QPushButton>("cmdRun"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Control<QPushButton>("cmdRun")->isEnabled(); }, 120000));
    QString error;
    const QString fresh = folder.filePath(QStringLiteral("fresh.pdf"));
    ASSERT_TRUE(verify->WriteReport(fresh, error)) << error.toStdString();
    QString report = reportText(fresh);
    EXPECT_TRUE(report.contains(QStringLiteral("设计曲线")));
    EXPECT_TRUE(report.contains(QStringLiteral("变压器：30.0 VA，次级 15.0 V（满载），即指定的变压器。")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("工况：额定 220 V, C ±0 %。")));

    // 230 V mains on the page; the curves tab says they are out of date.
    ShowActive(window.get());
    NumericInputBox* rated = Box(9);
    rated->setFocus(Qt::TabFocusReason);
    rated->lineEdit()->selectAll();
    QTest::keyClicks(rated, QStringLiteral("230"));
    EXPECT_THAT(Control<QLabel>("lblCurveStatus")->text().toStdString(), ::testing::HasSubstr("曲线已过时"));
    ShowActive(verify.get());
    QTest::mouseClick(Control<QPushButton>("cmdRun"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Control<QPushButton>("cmdRun")->isEnabled(); }, 120000));
    ASSERT_FALSE(verify->OutOfDate());

    const QString stale = folder.filePath(QStringLiteral("stale.pdf"));
    ASSERT_TRUE(verify->WriteReport(stale, error)) << error.toStdString();
    report = reportText(stale);
    EXPECT_TRUE(report.contains(QStringLiteral("230 V"))) << "the corner headings of the new results";
    EXPECT_FALSE(report.contains(QStringLiteral("设计曲线"))) << "the 220 V curves are left out";

    // The report button asks; "no" leaves the curves out.
    test.messages.ScriptAnswer(false);
    EXPECT_FALSE(reportText(saveAs(QStringLiteral("without.pdf"))).contains(QStringLiteral("设计曲线")));
    ASSERT_EQ(test.messages.asked.size(), 1u);
    EXPECT_THAT(test.messages.asked[0].text, ::testing::StartsWith("设计曲线是按另一组输入画的，已过时。"));

    // "Yes" draws them again for the results' design, then saves.
    test.messages.ScriptAnswer(true);
    report = reportText(saveAs(QStringLiteral("redrawn.pdf")));
    EXPECT_EQ(test.messages.asked.size(), 2u);
    EXPECT_TRUE(report.contains(QStringLiteral("设计曲线")));
    EXPECT_TRUE(report.contains(QStringLiteral("工况：额定 230 V, C ±0 %。")));
    EXPECT_FALSE(report.contains(QStringLiteral("220 V")));
    EXPECT_TRUE(test.messages.shown.empty());
}

// Cancelled after its first point with one worker: that point stays drawn,
// the rest are gaps, and the tab runs again.
TEST_F(CurvesTest, ACancelledCurveKeepsItsFinishedPointsAndRunsAgain)
{
    GiveTransformer();
    Sweep(1, "0.5", "3", "6");
    curves->SetJobs(1);
    QTest::mouseClick(Control<QPushButton>("cmdCurveRun"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return curves->Points().front().has_value(); }, 60000));
    QTest::mouseClick(Control<QPushButton>("cmdCurveCancel"), Qt::LeftButton);
    ASSERT_TRUE(WaitForCurve());
    EXPECT_EQ(Control<QLabel>("lblCurveStatus")->text(), QStringLiteral("已取消；已算完的点保留在图中。"));
    // Whatever the stopped points replied, the bar reads no progress.
    auto* bar = Control<QProgressBar>("prgCurves");
    EXPECT_LT(bar->value(), bar->minimum() + 1) << "the bar reads " << bar->text().toStdString();
    EXPECT_TRUE(Headroom(0).has_value());
    const auto& last = curves->Points().back();
    EXPECT_TRUE(!last || !last->failure.empty()) << "a point after the cancel has no figures";

    curves->SetJobs(2);
    QTest::mouseClick(Control<QPushButton>("cmdCurveRun"), Qt::LeftButton);
    ASSERT_TRUE(WaitForCurve());
    for (std::size_t i = 0; i < curves->Points().size(); ++i)
        EXPECT_TRUE(Headroom(i).has_value()) << "point " << i;
    EXPECT_TRUE(test.messages.shown.empty());
}

// With no transformer given, one is sized first for the page's design: a
// cancel during that sizing ends the run before any point; run again, every
// point is simulated with the sized one.
TEST_F(CurvesTest, WithNoTransformerOneIsSizedFirstAndEveryPointUsesIt)
{
    QTest::mouseClick(Control<QWidget>("optAutoSize"), Qt::LeftButton);
    Sweep(1, "0.5", "1", "2");
    auto* status = Control<QLabel>("lblCurveStatus");
    QTest::mouseClick(Control<QPushButton>("cmdCurveRun"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>("cmdCurveCancel"), Qt::LeftButton);
    ASSERT_TRUE(WaitForCurve());
    EXPECT_EQ(status->text(), QStringLiteral("仿真已取消。"));
    for (const auto& point : curves->Points())
        EXPECT_FALSE(point.has_value()) << "no point runs after a cancelled sizing";

    QTest::mouseClick(Control<QPushButton>("cmdCurveRun"), Qt::LeftButton);
    EXPECT_EQ(status->text(), QStringLiteral("正在选型…"));
    ASSERT_TRUE(WaitForCurve());
    EXPECT_EQ(status->text(), QStringLiteral("完成。"));
    const std::optional<GivenTransformer>& sized = curves->DrawnTransformer();
    ASSERT_TRUE(sized.has_value());
    EXPECT_GT(sized->va, 0);
    EXPECT_GT(sized->secondaryVoltage, 0);
    for (std::size_t i = 0; i < curves->Points().size(); ++i) {
        const auto& point = curves->Points()[i];
        ASSERT_TRUE(point && point->transformer) << "point " << i;
        EXPECT_EQ(point->transformer->va, sized->va) << "point " << i;
        EXPECT_EQ(point->transformer->secondaryVoltage, sized->secondaryVoltage) << "point " << i;
        EXPECT_TRUE(Headroom(i).has_value()) << "point " << i;
    }
    EXPECT_TRUE(test.messages.shown.empty());
}

// A capacitance the quick method refuses is a gap on both curves, with the
// quick method's reason and no message box.
TEST_F(CurvesTest, APointTheQuickMethodRefusesIsAGapWithItsReason)
{
    GiveTransformer();
    Sweep(0, "1", "2201", "3");  // 1 μF is too small for 1.5 A
    Control<QComboBox>("cboCurveResult3")->setCurrentIndex(
        Control<QComboBox>("cboCurveResult3")->findData(QStringLiteral("rippleP2P")));
    QTest::mouseClick(Control<QPushButton>("cmdCurveRun"), Qt::LeftButton);
    ASSERT_TRUE(WaitForCurve());
    EXPECT_TRUE(test.messages.shown.empty());
    const PreparedPoint& refused = curves->Prepared().front();
    EXPECT_FALSE(refused.design.has_value());
    EXPECT_FALSE(refused.refusal.empty());
    ASSERT_TRUE(curves->Points().front());
    EXPECT_EQ(curves->Points().front()->failure, refused.refusal);
    EXPECT_FALSE(Headroom(0).has_value());
    ASSERT_TRUE(curves->Prepared().back().quick);
    EXPECT_TRUE(curves->Prepared().back().quick->ripple.has_value());
    EXPECT_TRUE(Headroom(2).has_value());
}

// Limits typed into the tab are kept as typed: an E12 curve from 0.1 starts
// at 0.1 (not at 0.12, as from the float 0.100000001), and the box shows what
// was typed.
TEST_F(CurvesTest, TypedLimitsAreKeptAsTyped)
{
    struct Case {
        const char* start;
        const char* stop;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"0.1", "3", {0.1, 0.12, 0.15, 0.18, 0.22, 0.27, 0.33, 0.39, 0.47, 0.56, 0.68, 0.82, 1, 1.2, 1.5, 1.8, 2.2, 2.7}},
        {"0.15", "0.39", {0.15, 0.18, 0.22, 0.27, 0.33, 0.39}},
    };
    for (const Case& c : cases) {
        ShowActive(verify.get());
        Sweep(1, c.start, c.stop, "20");
        Control<QComboBox>("cboCurveSpacing")->setCurrentIndex(2);
        EXPECT_EQ(Control<CheckedField>("txtCurveStart")->text().toStdString(), c.start);
        EXPECT_EQ(Control<CheckedField>("txtCurveStop")->text().toStdString(), c.stop);
        verify->close();  // the tab takes its set-up as the window closes
        EXPECT_EQ(CurveValues(curves->Setup()), c.values) << c.start << " to " << c.stop;
    }
    EXPECT_TRUE(test.messages.shown.empty());
}

// The curve set-up is kept with the window's own settings.
TEST_F(CurvesTest, TheSetupComesBackInTheNextWindow)
{
    Sweep(0, "100", "10000", "12");
    Control<QComboBox>("cboCurveSpacing")->setCurrentIndex(2);
    Control<QComboBox>("cboCurveResult2")->setCurrentIndex(
        Control<QComboBox>("cboCurveResult2")->findData(QStringLiteral("rippleP2P")));
    QTest::mouseClick(Control<QCheckBox>("chkCurveAllCorners"), Qt::LeftButton);
    verify->close();

    VerifyWindow again(test.context, *window->Power(), *window->Regulated(), WorkerPath());
    const CurveSetup& setup = again.Curves()->Setup();
    EXPECT_EQ(setup.input, SweepInput::Capacitance);
    EXPECT_EQ(setup.start, 100);
    EXPECT_EQ(setup.stop, 10000);
    EXPECT_EQ(setup.points, 12);
    EXPECT_EQ(setup.spacing, SweepSpacing::E12);
    EXPECT_EQ(setup.results[1], QStringLiteral("rippleP2P"));
    EXPECT_TRUE(setup.allCorners);
}

// Labels wanted on top of each other, at the plot's edges or beyond it: each
// ends up inside the plot and clear of the others.
TEST(PlaceLabels, KeepsLabelsInsideThePlotAndApart)
{
    const QRectF plot(50, 40, 600, 300);
    const QSizeF size(180, 18);
    struct Case {
        const char* name;
        std::vector<QPointF> anchors;
    };
    const Case cases[] = {
        {"two crossings a few pixels apart", {{400, 200}, {404, 201}}},
        {"near the right edge", {{645, 150}, {640, 152}}},
        {"on the top edge", {{300, 40}, {310, 41}}},
        {"three on one point in a corner", {{50, 340}, {50, 340}, {50, 340}}},
        {"outside the plot", {{700, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QRectF> placed = PlaceLabels(plot, c.anchors, std::vector<QSizeF>(c.anchors.size(), size));
        ASSERT_EQ(placed.size(), c.anchors.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_TRUE(plot.contains(placed[i])) << i;
            EXPECT_EQ(placed[i].size(), size);
            for (std::size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE(placed[i].intersects(placed[j])) << i << " and " << j;
        }
    }
    // Room enough: just above its point, centred.
    EXPECT_EQ(PlaceLabels(plot, {{300, 200}}, {size}).front().center().x(), 300);
    EXPECT_LT(PlaceLabels(plot, {{300, 200}}, {size}).front().bottom(), 200);
}

// The x axis marks round values: a logarithmic sweep inside one decade reads
// 0.1, 0.2 and 0.5 (Qt's own axis would show no number at all); a mains sweep
// ends where it ends.
TEST_F(CurvesTest, TheInputAxisShowsRoundTicksOverTheSweptRange)
{
    GiveTransformer();
    Sweep(1, "0.15", "0.39", "3");
    Control<QComboBox>("cboCurveSpacing")->setCurrentIndex(1);
    QTest::mouseClick(Control<QPushButton>("cmdCurveRun"), Qt::LeftButton);
    ASSERT_TRUE(WaitForCurve());
    QChart* chart = Control<QChartView>("chtCurves")->chart();
    const QList<QAbstractAxis*> bottom = chart->axes(Qt::Horizontal);
    ASSERT_EQ(bottom.size(), 1);
    auto* logAxis = qobject_cast<QCategoryAxis*>(bottom.front());
    ASSERT_NE(logAxis, nullptr);
    EXPECT_EQ(logAxis->categoriesLabels(), QStringList({QStringLiteral("0.1"), QStringLiteral("0.2"),
                                                        QStringLiteral("0.5")}));
    EXPECT_NEAR(logAxis->endValue(QStringLiteral("0.2")), std::log10(0.2), 1e-12);

    Sweep(3, "180", "250", "3");
    QTest::mouseClick(Control<QPushButton>("cmdCurveRun"), Qt::LeftButton);
    ASSERT_TRUE(WaitForCurve());
    auto* mains = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).front());
    ASSERT_NE(mains, nullptr);
    EXPECT_EQ(mains->min(), 180);
    EXPECT_EQ(mains->max(), 250);
    EXPECT_EQ(mains->tickAnchor(), 180);
    EXPECT_EQ(mains->tickInterval(), 20);
}

// The switch-on inputs come with ranges of their own, chosen by keys as a
// user does; an R25 curve draws the inrush falling and the fuse never
// rising, from switch-on runs that a curve of steady results never makes.
TEST_F(CurvesTest, SwitchOnInputsAndResultsAreOffered)
{
    for (const char* key : {"inrushPrimaryPeak", "inrushPrimaryI2tHalf", "primaryFuse"})
        EXPECT_THAT(Offered("cboCurveResult1"), ::testing::Contains(QString::fromLatin1(key)));
    auto* input = Control<QComboBox>("cboCurveInput");
    auto* spacing = Control<QComboBox>("cboCurveSpacing");
    auto expectRange = [&](const char* label, const char* start, const char* stop, const char* spaced) {
        EXPECT_EQ(input->currentText(), QString::fromUtf8(label));
        EXPECT_EQ(Control<CheckedField>("txtCurveStart")->text().toStdString(), start);
        EXPECT_EQ(Control<CheckedField>("txtCurveStop")->text().toStdString(), stop);
        EXPECT_EQ(spacing->currentText(), QString::fromUtf8(spaced));
    };
    input->setFocus(Qt::TabFocusReason);
    QTest::keyClick(input, Qt::Key_End);
    expectRange("NTC R25 (Ω)", "1", "47", "对数");
    QTest::keyClick(input, Qt::Key_Up);
    expectRange("电网内阻 (Ω)", "0", "2", "线性");
    QTest::keyClick(input, Qt::Key_Down);

    GiveTransformer();
    auto* points = Control<CheckedField>("txtCurvePoints");
    points->setFocus(Qt::TabFocusReason);
    points->selectAll();
    QTest::keyClicks(points, QStringLiteral("3"));
    QTest::keyClick(points, Qt::Key_Tab);
    const char* drawn[] = {"inrushPrimaryPeak", "primaryFuse", nullptr};
    for (int i = 0; i < 3; ++i) {
        auto* box = Control<QComboBox>(QStringLiteral("cboCurveResult%1").arg(i + 1).toLatin1().constData());
        box->setCurrentIndex(drawn[i] ? box->findData(QString::fromLatin1(drawn[i])) : 0);
    }
    QTest::mouseClick(Control<QPushButton>("cmdCurveRun"), Qt::LeftButton);
    ASSERT_TRUE(WaitForCurve());
    EXPECT_TRUE(test.messages.shown.empty());
    ASSERT_EQ(curves->Points().size(), 3u);
    const std::vector<std::optional<double>> inrush = curves->Model().Values(QStringLiteral("inrushPrimaryPeak"), "rated");
    const std::vector<std::optional<double>> fuse = curves->Model().Values(QStringLiteral("primaryFuse"), "rated");
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(curves->Prepared()[i].x);
        ASSERT_TRUE(curves->Points()[i]);
        EXPECT_EQ(curves->Points()[i]->switchOns.size(), 2u);
        ASSERT_TRUE(inrush[i]);
        if (i > 0) {
            EXPECT_LT(*inrush[i], *inrush[i - 1]);
            EXPECT_TRUE(!fuse[i - 1] || (fuse[i] && *fuse[i] <= *fuse[i - 1]));
        }
    }
    ASSERT_TRUE(fuse.front() && fuse.back());
    EXPECT_LT(*fuse.back(), *fuse.front()) << "47 Ω leaves the steady current to set the fuse";
    QStringList legend;
    for (const ChartLegend::Entry& entry : Control<CurveChart>("chtCurves")->Legend().Entries())
        legend << entry.text;
    for (const char* key : {"inrushPrimaryPeak", "primaryFuse"})
        EXPECT_TRUE(legend.contains(QString::fromUtf8(CurveResultOf(QString::fromLatin1(key))->label)))
            << legend.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(CurveCsv().section(QLatin1Char('\n'), 0, 0).startsWith(QStringLiteral("NTC R25 (Ω),接通冲击电流峰值")));
    // The title says where the switch-on results stand.
    EXPECT_TRUE(Control<CurveChart>("chtCurves")->chart()->title().contains(QStringLiteral("接通结果为最高电网")));

    // A steady result alone: the points run no switch-on.
    Control<QComboBox>("cboCurveResult1")->setCurrentIndex(
        Control<QComboBox>("cboCurveResult1")->findData(QStringLiteral("secondaryRms")));
    Control<QComboBox>("cboCurveResult2")->setCurrentIndex(0);
    QTest::mouseClick(Control<QPushButton>("cmdCurveRun"), Qt::LeftButton);
    ASSERT_TRUE(WaitForCurve());
    for (const auto& point : curves->Points()) {
        ASSERT_TRUE(point && point->failure.empty());
        EXPECT_TRUE(point->switchOns.empty());
        EXPECT_EQ(point->corners.size(), 1u) << "the rated corner alone";
    }
    EXPECT_FALSE(Control<CurveChart>("chtCurves")->chart()->title().contains(QStringLiteral("接通")));
}

class PowerPageCurvesTest : public CurvesTest {
protected:
    int Page() const override { return 1; }
};

// The power page has no regulator: its lists leave out headroom and the
// regulator's loss, result 1 starts on one it has, and its curve is drawn.
TEST_F(PowerPageCurvesTest, OffersOnlyTheResultsThePageHas)
{
    for (const char* box : {"cboCurveResult1", "cboCurveResult2", "cboCurveResult3"}) {
        const std::vector<QString> keys = Offered(box);
        EXPECT_THAT(keys, ::testing::Not(::testing::Contains(QStringLiteral("headroom")))) << box;
        EXPECT_THAT(keys, ::testing::Not(::testing::Contains(QStringLiteral("regulatorLoss")))) << box;
        EXPECT_THAT(keys, ::testing::Contains(QStringLiteral("outputDc"))) << box;
    }
    const QString first = Control<QComboBox>("cboCurveResult1")->currentData().toString();
    ASSERT_FALSE(first.isEmpty()) << "result 1 has a default";
    EXPECT_NE(CurveResultOf(first), nullptr);

    GiveTransformer();
    Sweep(1, "0.5", "1.5", "3");
    for (const char* box : {"cboCurveResult1", "cboCurveResult2", "cboCurveResult3"})
        Control<QComboBox>(box)->setCurrentIndex(0);
    QTest::mouseClick(Control<QPushButton>("cmdCurveRun"), Qt::LeftButton);
    EXPECT_TRUE(curves->Prepared().empty()) << "no curve runs with no result chosen";
    EXPECT_EQ(Control<QLabel>("lblCurveStatus")->text(), QStringLiteral("请在“画出的结果”中至少选一个结果。"));

    Control<QComboBox>("cboCurveResult1")->setCurrentIndex(Control<QComboBox>("cboCurveResult1")->findData(first));
    QTest::mouseClick(Control<QPushButton>("cmdCurveRun"), Qt::LeftButton);
    ASSERT_TRUE(WaitForCurve());
    const QString name = QString::fromUtf8(CurveResultOf(first)->label);
    int drawn = 0;
    for (QAbstractSeries* series : Control<QChartView>("chtCurves")->chart()->series())
        if (auto* line = qobject_cast<QLineSeries*>(series); line && line->name() == name)
            drawn += line->count();
    EXPECT_EQ(drawn, 3) << "result 1 is drawn at every point";
    EXPECT_EQ(Control<QLabel>("lblCurveStatus")->text(), QStringLiteral("完成。"));
}

// The regulated page's filter feeds its regulator: the curve names that
// figure as the verification table does; the power page's is its output.
TEST_F(CurvesTest, NamesTheFiltersDcVoltageAsTheRegulatorsInput)
{
    ExpectOutputDcNamed(QStringLiteral("稳压器输入直流电压 (V)"), QStringLiteral("输出直流电压"));
}

TEST_F(PowerPageCurvesTest, NamesTheFiltersDcVoltageAsTheOutput)
{
    ExpectOutputDcNamed(QStringLiteral("输出直流电压 Uo (V)"), QStringLiteral("稳压器输入"));
}

// Regulated, the same lists offer the regulator's results.
TEST_F(CurvesTest, TheRegulatedPageOffersTheRegulatorsResults)
{
    EXPECT_THAT(Offered("cboCurveResult1"), ::testing::IsSupersetOf({QStringLiteral("headroom"),
                                                                      QStringLiteral("regulatorLoss")}));
    EXPECT_EQ(Control<QComboBox>("cboCurveResult1")->currentData().toString(), QStringLiteral("headroom"));
}

}  // namespace
