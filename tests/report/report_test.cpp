#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "report/plotpainter.h"
#include "report/reportfonts.h"
#include "report/reportwriter.h"
#include "tests/report/runtool.h"
#include "tests/settings/filesizelimit.h"

namespace {

using ::testing::DoubleNear;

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
        figures.table.rows.push_back({QStringLiteral("次级电流 I2 (A) %1").arg(i), QStringLiteral("1.%1").arg(i),
                                      QStringLiteral("2.%1").arg(i)});
        figures.table.flagged.push_back(i == 1);
    }
    ReportPlot plot;
    plot.title = QStringLiteral("电容电压");
    plot.xLabel = QStringLiteral("t (ms)");
    plot.yLabel = QStringLiteral("U (V)");
    ReportSeries series{QStringLiteral("Uc"), {}, {}};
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
    QTemporaryDir folder;
    QString Path() const { return folder.filePath(QStringLiteral("report.pdf")); }
};

TEST_F(ReportTest, WritesTheTextTheTableAndVectorPlots)
{
    QString error;
    ASSERT_TRUE(WriteReportPdf(SampleReport(3), Path(), error)) << error.toStdString();
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Path(), QStringLiteral("-")});
    for (const char* expected : {"Volmira 仿真校核报告", "校核结果", "快速估算", "次级电流 I2 (A) 2", "2.2", "电容电压",
                                 "t (ms)"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_THAT(RunTool(QStringLiteral("pdfinfo"), {Path()}).toStdString(), ::testing::ContainsRegex("Pages: +1\n"));
    // The plot is drawn as lines: the page holds no picture.
    const QStringList images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Path()})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
    EXPECT_GE(pageCount, 3);
    const QString text = RunTool(QStringLiteral("pdftotext"), {Path(), QStringLiteral("-")});
    // Every page that continues the table repeats its header.
    EXPECT_GE(text.count(QStringLiteral("快速估算")), pageCount - 1);
    EXPECT_TRUE(text.contains(QStringLiteral("次级电流 I2 (A) 149")));
}

TEST_F(ReportTest, AnUnwritablePathIsAFailureWithItsReason)
{
    QString error;
    EXPECT_FALSE(WriteReportPdf(SampleReport(1), folder.filePath(QStringLiteral("missing/report.pdf")), error));
    EXPECT_FALSE(error.isEmpty());
}

// The report is laid out in memory and reaches its file whole or not at all.
TEST_F(ReportTest, AReportCutShortLeavesTheOldFile)
{
    {
        QFile old(Path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the earlier report");
    }
    QString error;
    bool written = true;
    {
        const FileSizeLimit limit(4096);
        written = WriteReportPdf(SampleReport(3), Path(), error);
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.contains(QStringLiteral("文件超过了系统允许的大小"))) << error.toStdString();
    QFile old(Path());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the earlier report"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"report.pdf"});
}

TEST(NiceTicks, StepsOfOneTwoOrFiveTimesAPowerOfTen)
{
    struct Case {
        double low, high;
        int wanted;
        std::vector<double> ticks;
    };
    const Case cases[] = {
        {0, 1, 5, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},
        {-3.7, 12.1, 5, {0, 5, 10}},
        {11.92, 12.08, 4, {11.95, 12.0, 12.05}},
        {0, 40, 6, {0, 10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        const std::vector<double> ticks = NiceTicks(c.low, c.high, c.wanted);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low << ".." << c.high;
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_THAT(ticks[i], DoubleNear(c.ticks[i], 1e-9));
    }
    EXPECT_TRUE(NiceTicks(1, 1, 5).empty());
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    if (!RegisterReportFonts(QStringLiteral(VOLMIRA_BUILD_DIR))) {
        std::fprintf(stderr, "the report's faces are missing from %s\n", VOLMIRA_BUILD_DIR);
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
