/*
 * Tests the report's output from three sides: finished PDFs read back with command-line tools,
 * axis ranges and ticks compared with tables of expected numbers, and a plot painted into an image
 * whose pixels are counted. SampleReport supplies the content for the PDF tests, and the
 * ReportTest fixture gives each of them its own temporary folder. The program has its own main
 * because the Qt application and the report's fonts must be in place before a test lays out text.
 */
#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "report/axisscale.h"
#include "report/plotpainter.h"
#include "report/reportfonts.h"
#include "report/reportwriter.h"
#include "tests/report/runtool.h"
#include "tests/settings/filesizelimit.h"

namespace {

using ::testing::DoubleNear;

// Builds one section with a table of the given length and one plot. Three rows fit on a page with
// the plot; 150 force page breaks.
ReportContent SampleReport(int rows)
{
    ReportContent content;
    content.title = QStringLiteral("Volmira 仿真校核报告");
    content.subtitle = QStringLiteral("2026-12-22 · volmira 1.0");
    ReportSection figures;
    figures.heading = QStringLiteral("校核结果");
    figures.paragraphs.push_back(QStringLiteral("桥式整流_电容滤波，额定电网 220 V。"));
    figures.table.header = {QStringLiteral("项目"), QStringLiteral("快速估算"), QStringLiteral("额定")};
    for (int i = 0; i < rows; ++i) {
        // The row number is part of each text, so a test can look for a particular row: row 2
        // reads "2.2" in its last column.
        figures.table.rows.push_back({QStringLiteral("次级电流 I2 (A) %1").arg(i), QStringLiteral("1.%1").arg(i),
                                      QStringLiteral("2.%1").arg(i)});
        // One flag is pushed per row to keep both lists the same length; only the second row is
        // flagged.
        figures.table.flagged.push_back(i == 1);
    }
    ReportPlot plot;
    plot.title = QStringLiteral("电容电压");
    plot.xLabel = QStringLiteral("t (ms)");
    plot.yLabel = QStringLiteral("U (V)");
    ReportSeries series{QStringLiteral("Uc"), {}, {}};
    // 401 points from 0 to 40 ms, swinging between about 11 and 13 V.
    for (int i = 0; i <= 400; ++i) {
        series.x.push_back(i * 0.1);
        series.y.push_back(12 + std::sin(i * 0.05));
    }
    plot.series.push_back(series);
    figures.plots.push_back(plot);
    content.sections.push_back(figures);
    return content;
}

class ReportTest : public ::testing::Test {
protected:
    // Deleted with its contents when the fixture goes. Each test gets a new fixture, so no report
    // is left over from another test.
    QTemporaryDir folder;
    QString Path() const { return folder.filePath(QStringLiteral("report.pdf")); }
};

TEST_F(ReportTest, WritesTheTextTheTableAndVectorPlots)
{
    QString error;
    // The tools below need the file, so a failed write ends the test here with its reason.
    ASSERT_TRUE(WriteReportPdf(SampleReport(3), Path(), error)) << error.toStdString();
    // The lone dash sends the text to standard output, and -layout keeps the cells of a table row
    // side by side.
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Path(), QStringLiteral("-")});
    for (const char* expected : {"Volmira 仿真校核报告", "校核结果", "快速估算", "次级电流 I2 (A) 2", "2.2", "电容电压",
                                 "t (ms)"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The newline in the pattern matters: without it "Pages: 1" would also match a count of 10 or
    // more.
    EXPECT_THAT(RunTool(QStringLiteral("pdfinfo"), {Path()}).toStdString(), ::testing::ContainsRegex("Pages: +1\n"));
    // The plot is drawn as lines: the page holds no picture.
    const QStringList images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Path()})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Each picture would add a line below the two heading lines, so a plot embedded as a bitmap
    // would make the count three or more.
    EXPECT_EQ(images.size(), 2) << images.join(QLatin1Char('\n')).toStdString();  // the heading lines only
}

TEST_F(ReportTest, LongTablesGoOnNewPagesUnderTheirHeader)
{
    QString error;
    ASSERT_TRUE(WriteReportPdf(SampleReport(150), Path(), error));
    const QString info = RunTool(QStringLiteral("pdfinfo"), {Path()});
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages: +(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch());
    const int pageCount = pages.captured(1).toInt();
    // Makes sure the table really was split, or the check on repeated headers would prove little.
    EXPECT_GE(pageCount, 3);
    const QString text = RunTool(QStringLiteral("pdftotext"), {Path(), QStringLiteral("-")});
    // Every page that continues the table repeats its header.
    EXPECT_GE(text.count(QStringLiteral("快速估算")), pageCount - 1);
    // The last row is numbered 149, so finding it shows that the table wasn't cut off at a page
    // end.
    EXPECT_TRUE(text.contains(QStringLiteral("次级电流 I2 (A) 149")));
}

TEST_F(ReportTest, AnUnwritablePathIsAFailureWithItsReason)
{
    QString error;
    // The folder "missing" is never created, so the file can't be opened for writing.
    EXPECT_FALSE(WriteReportPdf(SampleReport(1), folder.filePath(QStringLiteral("missing/report.pdf")), error));
    EXPECT_FALSE(error.isEmpty());
}

// The report is laid out in memory and reaches its file whole or not at all.
TEST_F(ReportTest, AReportCutShortLeavesTheOldFile)
{
    {
        // The inner scope closes this file, so its bytes are on disk before the report is written
        // over the same path.
        QFile old(Path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the earlier report");
    }
    QString error;
    // Starts as true so that only the result of the write can make the check below pass.
    bool written = true;
    {
        // The limit lasts just for this block, so that the checks after it run without it. The
        // report must be larger than 4096 bytes for the write to fail.
        const FileSizeLimit limit(4096);
        written = WriteReportPdf(SampleReport(3), Path(), error);
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.contains(QStringLiteral("文件超过了系统允许的大小"))) << error.toStdString();
    QFile old(Path());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the earlier report"));
    // The folder lists the old report alone; a partial file left beside it under another visible
    // name would fail here.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"report.pdf"});
}

// Ranges as the charts meet them, each with the ticks and drawn range it
// must get.
TEST(ScaleAxis, GivesAtLeastThreeRoundTicksAndTheRangeToDraw)
{
    struct Case {
        const char* name;
        double low, high;
        bool logarithmic;
        // With Data the drawn range normally ends at the values; with WholeSteps it goes on to the
        // next tick.
        AxisFit fit;
        // A wish, not a promise: 180 to 250 asks for five ticks and gets four with Data.
        int wanted;
        std::vector<double> ticks;
        double drawnLow, drawnHigh;
        std::vector<const char*> texts;  // of the first ticks
    };
    // From 180 to 250 the step is 20: Data ends at 250, past the last tick of 240, while
    // WholeSteps runs on to 260. From 0.15 to 0.39 on a logarithmic axis only 0.2 of the 1, 2, 5
    // series lies inside, so even Data widens to 0.1 and 0.5 to have three ticks. A low end of
    // zero has no logarithm and falls back to a linear axis. In the rows with 0.1f the tick 0.1
    // must survive although the float is slightly greater than 0.1.
    const Case cases[] = {
        {"log inside one decade", 0.15, 0.39, true, AxisFit::Data, 5, {0.1, 0.2, 0.5}, 0.1, 0.5, {"0.1", "0.2", "0.5"}},
        {"log over a decade and a half", 0.1, 3, true, AxisFit::Data, 5, {0.1, 0.2, 0.5, 1, 2}, 0.1, 3,
         {"0.1", "0.2", "0.5", "1", "2"}},
        {"log from a swept float", 0.1f, 3, true, AxisFit::Data, 5, {0.1, 0.2, 0.5, 1, 2}, 0.1f, 3, {"0.1"}},
        {"linear from a swept float", 0.1f, 0.3f, false, AxisFit::Data, 2, {0.1, 0.2, 0.3}, 0.1f, 0.3f, {"0.1"}},
        {"log capacitance", 470, 10000, true, AxisFit::Data, 5, {500, 1000, 2000, 5000, 10000}, 470, 10000,
         {"500", "1000"}},
        {"log over six decades marks the decades", 1, 1e6, true, AxisFit::Data, 5, {1, 10, 100, 1e3, 1e4, 1e5, 1e6},
         1, 1e6, {"1", "10"}},
        {"log widened to round ends", 0.15, 0.39, true, AxisFit::WholeSteps, 5, {0.1, 0.2, 0.5}, 0.1, 0.5, {}},
        {"log from zero is linear", 0, 10, true, AxisFit::Data, 5, {0, 2, 4, 6, 8, 10}, 0, 10, {}},
        {"mains sweep ends where it ends", 180, 250, false, AxisFit::Data, 5, {180, 200, 220, 240}, 180, 250,
         {"180", "200"}},
        {"whole steps reach past the values", 180, 250, false, AxisFit::WholeSteps, 5, {180, 200, 220, 240, 260},
         180, 260, {}},
        {"a zoomed time axis", 34.65, 36.2, false, AxisFit::Data, 5, {35, 35.5, 36}, 34.65, 36.2,
         {"35.0", "35.5", "36.0"}},
        {"a zoomed volt axis", -1.003, 0.8, false, AxisFit::Data, 5, {-1, -0.5, 0, 0.5}, -1.003, 0.8,
         {"-1.0", "-0.5", "0.0"}},
        {"too narrow for three at the first step", 0.95, 1.15, false, AxisFit::Data, 2, {0.95, 1, 1.05, 1.1, 1.15},
         0.95, 1.15, {"0.95", "1.00"}},
        {"a flat range gets a width", 12, 12, false, AxisFit::WholeSteps, 5, {11, 11.5, 12, 12.5, 13}, 11, 13, {}},
        // The cases the painter's ticks always had.
        {"unit range", 0, 1, false, AxisFit::Data, 5, {0, 0.2, 0.4, 0.6, 0.8, 1.0}, 0, 1, {"0.0", "0.2"}},
        {"across zero", -3.7, 12.1, false, AxisFit::Data, 5, {0, 5, 10}, -3.7, 12.1, {"0", "5"}},
        {"narrow", 11.92, 12.08, false, AxisFit::Data, 4, {11.95, 12.0, 12.05}, 11.92, 12.08, {"11.95", "12.00"}},
        {"tens", 0, 40, false, AxisFit::Data, 6, {0, 10, 20, 30, 40}, 0, 40, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AxisScale scale = ScaleAxis(c.low, c.high, c.logarithmic, c.fit, c.wanted);
        // Pointwise also demands equal lengths, so a missing or extra tick fails as well.
        EXPECT_THAT(scale.ticks, ::testing::Pointwise(DoubleNear(1e-9), c.ticks));
        // The tolerance is tighter than the gap between 0.1f and 0.1, about 1.5e-9, so a swept end
        // that was rounded to its tick would be noticed.
        EXPECT_NEAR(scale.low, c.drawnLow, 1e-9);
        EXPECT_NEAR(scale.high, c.drawnHigh, 1e-9);
        // Bounded by both lists because the tick check above doesn't stop the test. The text needs
        // the whole scale, since its decimals depend on the step: 35 is written "35.0" beside
        // 35.5.
        for (std::size_t i = 0; i < c.texts.size() && i < scale.ticks.size(); ++i)
            EXPECT_EQ(TickText(scale, scale.ticks[i]).toStdString(), c.texts[i]);
    }
}

// Volts and amperes on one chart: zeros and ticks line up, and an axis with
// no values below zero reaches below it only as far as the other needs.
TEST(ScaleOnSharedZero, LinesUpZerosWithoutRunningFarPastThem)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> spans;
        // The range each axis must get, in the order of spans.
        std::vector<std::pair<double, double>> drawn;
    };
    // In the first row the steps are 10 and 5: −20 to 30 and −10 to 15 both have six ticks with
    // zero as the third. In the ripple row the current needs two steps below zero, so the voltage
    // axis goes down to −10 in steps of 5 although its values start at 11.5.
    const Case cases[] = {
        {"both signed", {{-17.3, 17.3}, {-6, 12}}, {{-20, 30}, {-10, 15}}},
        {"both at or above zero", {{0, 1.8}, {0, 4.2}}, {{0, 2.5}, {0, 5}}},
        {"a ripple over a signed current", {{11.5, 12.6}, {-2, 3}}, {{-10, 15}, {-2, 3}}},
        {"one axis", {{-1.2, 0.3}}, {{-1.2, 0.4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<AxisScale> scales = ScaleOnSharedZero(c.spans);
        // Stops before the loop would index past the shorter list.
        ASSERT_EQ(scales.size(), c.drawn.size());
        for (std::size_t a = 0; a < scales.size(); ++a) {
            EXPECT_NEAR(scales[a].low, c.drawn[a].first, 1e-9) << a;
            EXPECT_NEAR(scales[a].high, c.drawn[a].second, 1e-9) << a;
            // Compared exactly, so the tick at zero must be a true zero and not a rounding
            // remainder.
            EXPECT_THAT(scales[a].ticks, ::testing::Contains(0.0)) << a;
            // Equal counts, with the ends checked above, let one set of grid lines serve every
            // axis.
            EXPECT_EQ(scales[a].ticks.size(), scales.front().ticks.size()) << a;
            EXPECT_GE(scales[a].ticks.size(), 4u) << a;
        }
    }
}

// A requirement of 0 V under curves that reach down to 0 V would lie on the
// frame: the range gets one step more, below only.
TEST(ScaleAxis, KeepsALevelOnTheEdgeInside)
{
    AxisScale scale = ScaleAxis(0, 2.6, false, AxisFit::WholeSteps, 5);
    // The rest only means something if the level starts out on the lower edge.
    ASSERT_EQ(scale.low, 0);
    // The range 0 to 3 has a step of 1, so the lower end moves to −1 and the new end becomes a
    // tick too; the upper end stays.
    KeepInside(scale, 0);
    EXPECT_EQ(scale.low, -1);
    EXPECT_EQ(scale.high, 3);
    EXPECT_EQ(scale.ticks.front(), -1);
    KeepInside(scale, 1);
    EXPECT_EQ(scale.low, -1) << "a level inside changes nothing";
}

// The requirement is drawn in the colour the report's text names, clear of
// the frame even where every curve ends on it.
TEST(DrawPlot, DrawsTheRequirementInItsColourInsideTheFrame)
{
    ReportPlot plot;
    plot.title = QStringLiteral("设计曲线：稳压余量 (V)");
    // The curves fall from 2.5 to 0 V and from 3.5 to 1 V, so the lowest value is exactly the
    // requirement's level.
    for (const double offset : {0.0, 1.0}) {
        ReportSeries curve{QStringLiteral("曲线 %1").arg(offset), {}, {}};
        for (int i = 0; i <= 10; ++i) {
            curve.x.push_back(i);
            curve.y.push_back(offset + 0.25 * (10 - i));  // the first reaches 0 V at the end
        }
        plot.series.push_back(curve);
    }
    // The final true marks this series as the requirement, which gives it the colour searched for
    // below.
    ReportSeries requirement{QStringLiteral("要求"), {0, 10}, {0, 0}, true};
    plot.series.push_back(requirement);

    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before any pixel of the image is read.
        QPainter painter(&image);
        DrawPlot(painter, QRectF(0, 0, 800, 400), plot);
    }
    // Counts the pixels in row y that pass the given test.
    auto count = [&](int y, auto test) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += test(QColor(image.pixel(x, y))) ? 1 : 0;
        return n;
    };
    int redRow = -1, redMost = 0, frameBottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        // The colour must match exactly, so pixels blended with the background at a line's edge
        // don't count.
        const int red = count(y, [](const QColor& c) { return c == RequirementColour(); });
        if (red > redMost) {
            redMost = red;
            redRow = y;
        }
        // Only a long horizontal line is dark over more than half the width; text isn't. Later
        // rows overwrite earlier ones, which leaves the lowest such line, the frame's bottom.
        if (count(y, [](const QColor& c) { return c.lightness() < 128; }) > image.width() / 2)
            frameBottom = y;
    }
    EXPECT_GT(redMost, 200) << "a dashed line across the frame";
    ASSERT_GT(frameBottom, 0);
    // Rows count downwards, so the requirement must lie at least six pixels above the frame's
    // bottom.
    EXPECT_LT(redRow, frameBottom - 5) << "the 0 V line stands clear of the frame's bottom";
}

}  // namespace

// Prepares what the tests share in a fixed order: platform, application, fonts, then the test run.
int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform when built. A platform
    // already set in the environment is kept, and otherwise the tests run without a display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Lives until main returns, as fonts and painting need it throughout the tests.
    QGuiApplication application(argc, argv);
    // Without the fonts the text checks would fail for a misleading reason, so the program ends
    // with an error before running a test.
    if (!RegisterReportFonts(QStringLiteral(VOLMIRA_BUILD_DIR))) {
        std::fprintf(stderr, "the report's faces are missing from %s\n", VOLMIRA_BUILD_DIR);
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
