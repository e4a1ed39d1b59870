#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include "tests/common/mainwindowfixture.h"
#include "verify/checkedfield.h"
#include "verify/curvedata.h"
#include "verify/curvespanel.h"
#include "verify/verifywindow.h"

namespace {

QString WorkerPath()
{
    return QStringLiteral(VOLMIRA_BUILD_DIR "/volmira-sim");
}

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

class CurvesTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QSettings(QStringLiteral("Volmira"), QStringLiteral("verify")).clear();
        test.state.Settings.ApplicationType = 0;  // the regulated page
        Open();
        verify = std::make_unique<VerifyWindow>(test.context, *window->Power(), *window->Regulated(), WorkerPath());
        ShowActive(verify.get());
        curves = verify->Curves();
        ASSERT_NE(curves, nullptr);
        EXPECT_EQ(curves->objectName(), QStringLiteral("tabCurves"));
    }
    void TearDown() override
    {
        verify->close();
        verify.reset();
        MainWindowFixture::TearDown();
    }

    template <typename T>
    T* Control(const char* name)
    {
        return Find<T>(verify.get(), QString::fromLatin1(name));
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

    bool WaitForCurve()
    {
        return QTest::qWaitFor([&] { return Control<QPushButton>("cmdCurveRun")->isEnabled(); }, 120000);
    }

    std::optional<double> Headroom(std::size_t i, const char* corner = "rated")
    {
        const auto& point = curves->Points().at(i);
        return point ? PointValue(*point, QStringLiteral("headroom"), corner) : std::nullopt;
    }

    std::unique_ptr<VerifyWindow> verify;
    CurvesPanel* curves = nullptr;
};

// Output current from 1 to 3 A with the given transformer: the regulator
// drops out between the two points whose headroom changes sign, and the
// report carries the curve and the crossing.
TEST_F(CurvesTest, HeadroomCrossingLiesBetweenTheStraddlingPointsAndReachesTheReport)
{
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

    // The cursor read-out names the point under the pointer.
    curves->ShowCursorAt(x0 + 0.01);
    EXPECT_THAT(Control<QLabel>("lblCurveCursor")->text().toStdString(),
                ::testing::StartsWith(QStringLiteral("输出电流 Io = %1 A").arg(ThreeSignificant(x0)).toStdString()));

    QTemporaryDir folder;
    QString error;
    const QString csv = folder.filePath(QStringLiteral("curve.csv"));
    ASSERT_TRUE(curves->WriteCsv(csv, error)) << error.toStdString();
    QFile csvFile(csv);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(csvFile.readAll()).count(QLatin1Char('\n')), 6) << "a header and five rows";
    for (const char* name : {"curve.png", "curve.svg"}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QString::fromLatin1(name).endsWith(QLatin1String("png")) ? curves->WritePng(path, error)
                                                                               : curves->WriteSvg(path, error));
        EXPECT_GT(QFile(path).size(), 1000) << name;
    }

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

}  // namespace
