// The PDF's text layer gives back what the report drew: pdftotext finds every
// text of a whole verification report, character for character, and never a
// radical that shares its glyph with the character drawn.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>

#include <QFont>
#include <QPainterPath>
#include <QRawFont>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "report/reportfonts.h"
#include "report/reportwriter.h"
#include "report/verifyreport.h"
#include "report/waveformdata.h"
#include "sim/simdefaults.h"
#include "sim/tolerance.h"
#include "sim/verification.h"
#include "tests/report/runtool.h"

namespace {

bool IsRadical(char32_t codePoint)
{
    return codePoint >= 0x2E80 && codePoint <= 0x2FDF;
}

// Line breaks and the spaces a reader puts between table cells are layout,
// not text.
QString WithoutSpaces(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

QString Radicals(const QString& text)
{
    QString found;
    for (const char32_t c : text.toUcs4())
        if (IsRadical(c))
            found += QString::fromUcs4(&c, 1);
    return found;
}

// Every text the report draws, as WriteReportPdf gets it.
QStringList DrawnTexts(const ReportContent& content)
{
    QStringList texts{content.title, content.subtitle};
    for (const ReportSection& section : content.sections) {
        texts << section.heading;
        for (const QString& paragraph : section.paragraphs)
            texts << paragraph;
        for (const QString& cell : section.table.header)
            texts << cell;
        for (const auto& row : section.table.rows)
            for (const QString& cell : row)
                texts << cell;
        for (const ReportPlot& plot : section.plots) {
            texts << plot.title << plot.xLabel << plot.yLabel;
            for (const ReportSeries& series : plot.series)
                texts << series.name;
        }
    }
    texts.removeAll(QString());
    return texts;
}

class ReportText : public ::testing::Test {
protected:
    QTemporaryDir folder;

    // Writes the report and gives the text a PDF reader takes from it.
    QString TextOf(const ReportContent& content)
    {
        const QString path = folder.filePath(QStringLiteral("report.pdf"));
        QString error;
        EXPECT_TRUE(WriteReportPdf(content, path, error)) << error.toStdString();
        return RunTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    }

    void ExpectEveryTextReadsBack(const ReportContent& content)
    {
        const QString text = TextOf(content);
        const QString read = WithoutSpaces(text);
        for (const QString& drawn : DrawnTexts(content))
            EXPECT_TRUE(read.contains(WithoutSpaces(drawn))) << "drawn: " << drawn.toStdString();
        EXPECT_TRUE(Radicals(text).isEmpty()) << "radicals read back: " << Radicals(text).toStdString();
    }
};

// Answers every run at once with the figures and waveforms of a plausible
// 12 V supply: the report needs a whole verification, not true numbers.
class FixedRunner : public PointRunner {
public:
    std::vector<PointResult> Run(const std::vector<PointRequest>& requests) override
    {
        std::vector<PointResult> results;
        for (const PointRequest& request : requests) {
            PointResult run;
            run.corner = request.corner;
            run.completed = true;
            run.model = request.model;
            Figures& f = run.figures;
            f.outputDc = 14.2, f.outputRms = 14.21, f.rippleP2P = 1.1, f.capacitorMin = 13.6, f.capacitorPeak = 14.7;
            f.headroom = -0.3, f.secondaryRms = 1.9, f.secondaryPeak = 4.8, f.primaryRms = 0.11;
            f.transformerVA = 24.5, f.terminalVA = 22.1, f.formFactor = 1.9, f.diodePeak = 4.8, f.diodeAverage = 0.5;
            f.diodeRms = 1.3, f.diodeReverse = 17.2, f.capacitorRippleRms = 1.6, f.windingLoss = 0.9;
            f.diodeLoss = 0.8, f.esrLoss = 0.1, f.regulatorLoss = 2.5, f.inductorLoss = 0.2;
            if (request.kind == RunKind::SwitchOn) {
                run.inrushPeak = 21;
                run.switchOnCapacitorPeak = 15.1;
            }
            if (request.waveforms) {
                Waveforms w;
                for (int i = 0; i <= 200; ++i) {
                    const double t = i * 1e-4;
                    w.time.push_back(t);
                    w.secondaryVoltage.push_back(15 * std::sin(2 * M_PI * 50 * t));
                    w.capacitorVoltage.push_back(14 + 0.5 * std::cos(2 * M_PI * 100 * t));
                    w.windingCurrent.push_back(2 * std::sin(2 * M_PI * 50 * t));
                    w.diodeCurrent.push_back(std::max(0.0, 4 * std::sin(2 * M_PI * 100 * t)));
                }
                run.waveforms = w;
            }
            results.push_back(run);
        }
        return results;
    }
};

struct ReportCase {
    const char* name;
    Page page;
    int circuit;
    std::optional<GivenTransformer> given;
    std::optional<double> leakage;  // H; 0 leaves it out, none takes the core type's
    const char* diodeSeries;  // the diode tables' series the drop came from
    bool heat = false;        // with the worst corner's heat and life
};

// Heat and life as the worst corner gives them: a regulator too hot for its
// package, a capacitor without its rating.
HeatAndLife HotDesign()
{
    HeatAndLife heat;
    heat.ambient = 40;
    // 15 W in a TO-220 at 40 °C: (125 − 10 − 40)/15 − 5 − 0.5 < 0.
    heat.regulator = RegulatorHeat{"high", 15, 5, 0.5, 50, 125, 10, -0.5, false, true, 790, std::nullopt, std::nullopt};
    heat.capacitor = CapacitorHeat{};
    heat.capacitor->corner = "rated";
    heat.capacitor->rippleRms = 2.2, heat.capacitor->rippleEffective = 2.1;
    heat.capacitor->ratedTemperature = 105, heat.capacitor->ratedLife = 2000, heat.capacitor->rise = 5;
    heat.capacitor->targetLife = 50000, heat.capacitor->smallestRating = 2.6;
    heat.diodes = DiodeHeat{"high", 0.9, 2.1, 1.6, 50, 150, 130, false};
    heat.transformer = TransformerHeat{"high", 1.1, 0.9, 1.22};
    return heat;
}

// Everything the report builds from one verification: the inputs, the table
// with its failed requirements, the transformer, the ratings, the waveforms,
// the models, the defaults and the assumptions.
ReportContent WholeReport(const ReportCase& c, const ToleranceResult* tolerance = nullptr,
                          const InrushFit* inrushFit = nullptr)
{
    DesignInputs inputs;
    inputs.page = c.page;
    inputs.circuit = c.circuit;
    inputs.ratedMains = 220, inputs.lowestMains = 198, inputs.frequency = 50, inputs.diodeDrop = 0.7;
    inputs.diodeSeries = c.diodeSeries;
    inputs.regulatorDropout = 2, inputs.outputVoltage = 12, inputs.outputCurrent = 1;
    inputs.capacitanceMicrofarad = 4700, inputs.inductanceMillihenry = 30;
    inputs.quickSecondaryVoltage = 13, inputs.quickTransformerPower = 25;
    inputs.leakageInductance = c.leakage;
    const DesignSetup setup(inputs, DefaultSimDefaults());
    FixedRunner runner;
    VerificationResult verified = RunVerification(setup, c.given, runner, true);
    if (c.heat)
        verified.heat = HotDesign();

    QuickRun quick;
    quick.power = RectifierInputs{220, 50, 0.7f, 12, 1, 4700};
    quick.regulated = RegulatedInputs{220, 198, 50, 0.7f, 2, 12, 1, 4700};
    quick.tableDiodeDrop = 0.85f;
    quick.figures.secondaryVoltage = QuickFigure{13, QStringLiteral("13.0")};
    quick.figures.secondaryCurrent = QuickFigure{1.8, QStringLiteral("1.80")};
    quick.figures.transformerPower = QuickFigure{25, QStringLiteral("25.0")};
    quick.figures.ripple = QuickFigure{1.2, QStringLiteral("1.20")};
    const VerifiedDesign design = VerifiedDesignOf(setup, quick, verified);

    VerifyReportParts parts;
    parts.table = BuildVerifyTable(design);
    for (const PointResult& corner : verified.corners)
        if (corner.corner == "rated")
            parts.plots = WaveformPlots(QStringLiteral("rated"), WaveformDataOf(corner), 800);
    parts.curves.plots = WaveformPlots(QStringLiteral("switchOn"), WaveformDataOf(*verified.switchOn), 800);
    parts.programVersion = QStringLiteral("1.0");
    parts.date = QStringLiteral("2026-12-25 11:00");
    parts.tolerance = tolerance;
    parts.inrushFit = inrushFit;
    return BuildVerifyReport(design, parts);
}

TEST_F(ReportText, EveryTextOfAVerificationReportReadsBackAsDrawn)
{
    GivenTransformer given;
    given.type = TransformerType::Ei;
    given.va = 30;
    given.secondaryVoltage = 15;
    const ReportCase cases[] = {
        {"regulated centre tap, sized, with leakage", Page::Regulated, 3, std::nullopt, 1e-3, "1N4000系列"},
        {"bridge with LC filter, given EI transformer", Page::Power, 5, given, 0, "1N5400系列"},
        {"centre tap with capacitor, sized", Page::Power, 7, std::nullopt, 0, "1N4000系列"},
        // The diode's source then reads "… N and RS of the 1N4000系列 fit": no ligature ﬁ.
        {"bridge with capacitor, entered diode drop", Page::Power, 4, std::nullopt, 0, ""},
        {"bridge with capacitor, given EI transformer, its core's leakage", Page::Power, 4, given, std::nullopt,
         "1N4000系列"},
        {"regulated bridge with its heat and life", Page::Regulated, 0, std::nullopt, std::nullopt, "1N5400系列", true},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportContent content = WholeReport(c);
        // The texts that were read back wrong before: 网 输入 用 高 长 …
        ASSERT_GT(DrawnTexts(content).size(), 60);
        ExpectEveryTextReadsBack(content);
    }
}

// The heat and life stand on a page of their own, red lines included, with
// the inputs used; the sections before and after keep to other pages.
TEST_F(ReportText, TheHeatAndLifeHaveAPageOfTheirOwn)
{
    const ReportContent content =
        WholeReport({"regulated bridge", Page::Regulated, 0, std::nullopt, std::nullopt, "1N5400系列", true});
    const QStringList pages = WithoutSpaces(TextOf(content).replace(QLatin1Char('\f'), QStringLiteral("<page>")))
                                  .split(QStringLiteral("<page>"));
    const auto page = std::find_if(pages.begin(), pages.end(),
                                   [](const QString& text) { return text.startsWith(QStringLiteral("热设计与寿命")); });
    ASSERT_NE(page, pages.end()) << "the heading opens its page";
    for (const char* text : {"封装散热能力不足", "减小压差、换变压器或加预稳压", "需要I0≥2.60A", "所用输入", "环境温度"})
        EXPECT_TRUE(page->contains(QString::fromUtf8(text))) << text;
    for (const char* text : {"元件额定值", "波形", "仿真模型和默认值"})
        EXPECT_FALSE(page->contains(QString::fromUtf8(text))) << text;
    const auto heat = std::find_if(content.sections.begin(), content.sections.end(),
                                   [](const ReportSection& s) { return s.heading == QStringLiteral("热设计与寿命"); });
    ASSERT_NE(heat, content.sections.end());
    EXPECT_EQ(std::count(heat->flaggedParagraphs.begin(), heat->flaggedParagraphs.end(), true), 1)
        << "the package's failure";

    // Without a result of heat and life there is no such page.
    const ReportContent without =
        WholeReport({"regulated bridge", Page::Regulated, 0, std::nullopt, std::nullopt, "1N5400系列", false});
    EXPECT_TRUE(std::none_of(without.sections.begin(), without.sections.end(),
                             [](const ReportSection& s) { return s.newPage; }));
}

// A tolerance analysis whose headroom follows the drawn mains, 0.1 V per %
// above −3 %: about a third of the samples fail it, the worst is the one
// with the lowest mains, and the mains' rank correlation with it is 1.
ToleranceResult MainsBoundTolerance(std::size_t samples)
{
    ToleranceResult result;
    for (const Variation v : Variations)
        result.plan[v].on = false;
    result.plan[Variation::Mains] = VariationRange{true, -10, 10, Distribution::Uniform};
    result.plan[Variation::Diode] = VariationRange{true, -0.05, 0.05, Distribution::Normal};
    result.plan.samples = samples;
    result.plan.seed = 5;
    const std::vector<DrawnParameters> drawn = DrawSamples(result.plan);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        ToleranceSample& s = result.samples.emplace_back();
        s.index = i;
        s.drawn = drawn[i];
        const double headroom = 0.1 * drawn[i][static_cast<std::size_t>(Variation::Mains)] + 0.3;
        PointResult run;
        run.completed = true;
        run.figures.headroom = headroom;
        s.runs.push_back(run);
        RequirementCheck check;
        check.kind = RequirementKind::Headroom;
        check.figure = "headroom";
        check.judged = true;
        check.met = headroom >= 0;
        check.margin = headroom;
        s.verdict.checks.push_back(check);
    }
    Summarise(result);
    return result;
}

// The tolerance analysis has a page of its own: the set-up, the yield in
// red below 100 %, the spread with the quantiles its count supports (or
// the minimum and maximum, said so), the worst sample with its parameters
// and the largest sensitivity; the waveforms start the next page.
TEST_F(ReportText, TheToleranceAnalysisHasAPageOfItsOwn)
{
    for (const std::size_t count : {std::size_t{250}, std::size_t{20}}) {
        SCOPED_TRACE(count);
        const ToleranceResult tolerance = MainsBoundTolerance(count);
        ASSERT_EQ(tolerance.yields.size(), 1u);
        const RequirementYield& yield = tolerance.yields.front();
        ASSERT_GT(yield.met, 0u);
        ASSERT_LT(yield.met, count);
        // The worst sample is the one with the lowest mains.
        const auto lowest = std::min_element(tolerance.samples.begin(), tolerance.samples.end(), [](const auto& a, const auto& b) {
            return a.drawn[0] < b.drawn[0];
        });
        ASSERT_EQ(yield.worst, lowest->index);

        const ReportCase c{"regulated bridge", Page::Regulated, 0, std::nullopt, std::nullopt, "1N5400系列"};
        ReportContent content = WholeReport(c, &tolerance);
        ExpectEveryTextReadsBack(content);
        const QStringList pages = WithoutSpaces(TextOf(content).replace(QLatin1Char('\f'), QStringLiteral("<page>")))
                                      .split(QStringLiteral("<page>"));
        const auto page = std::find_if(pages.begin(), pages.end(),
                                       [](const QString& text) { return text.startsWith(QStringLiteral("容差分析")); });
        ASSERT_NE(page, pages.end()) << "the heading opens its page";
        const QString met = QStringLiteral("%1/%2").arg(yield.met).arg(count);
        const QString worst = QStringLiteral("样本%1：电网电压").arg(lowest->index);
        const QStringList expected = {QStringLiteral("N=%1").arg(count), QStringLiteral("±10%"),
                                      QStringLiteral("正态（±3σ在范围两端）"), QStringLiteral("不变化：电网频率、滤波电容"),
                                      QStringLiteral("绕组热态，同最低电网工况"), QStringLiteral("只在工况中判定"),
                                      QStringLiteral("稳压余量≥0"), met, QStringLiteral("95%区间"),
                                      QStringLiteral("稳压余量(V)"), worst, QStringLiteral("电网电压1.00")};
        for (const QString& text : expected)
            EXPECT_TRUE(page->contains(text)) << text.toStdString();
        // The worst sample's diodes, each with its own shift; their mean is the sensitivity's.
        QStringList shifts;
        for (const double shift : lowest->drawn.diodes)
            shifts << QString::number(shift, 'g', 4);
        ASSERT_EQ(shifts.size(), 4);
        EXPECT_TRUE(page->contains(QStringLiteral("整流管压降（各管）") + shifts.join(QStringLiteral("、"))))
            << shifts.join(QStringLiteral("、")).toStdString();
        const bool quantiles = count >= 200;
        EXPECT_EQ(page->contains(QStringLiteral("99%")), quantiles);
        EXPECT_EQ(page->contains(QStringLiteral("以最小值和最大值代之")), !quantiles);
        for (const char* text : {"波形", "仿真模型和默认值"})
            EXPECT_FALSE(page->contains(QString::fromUtf8(text))) << text;
        const auto yields = std::find_if(content.sections.begin(), content.sections.end(),
                                         [](const ReportSection& s) { return s.heading == QStringLiteral("合格率"); });
        ASSERT_NE(yields, content.sections.end());
        EXPECT_EQ(yields->table.flagged, std::vector<bool>{true}) << "below 100 %";
    }
}

// A fit of the air reactance stands right after the switch-on section: the
// measurement with the source and remanence as the runs used them, each
// named given or taken, the reactance with its inductance, and a row per
// run; every text reads back. A measurement that found no fit adds nothing.
TEST_F(ReportText, TheFitOfTheAirReactanceFollowsTheSwitchOn)
{
    InrushFit fit;
    fit.measured = MeasuredInrush{21.5, 242, 30, 1.5, std::nullopt, 0.6};
    fit.sourceResistance = 1.5, fit.sourceInductance = 0.8e-3, fit.remanence = 0.6;
    fit.outcome = InrushFitOutcome::Fitted;
    fit.airReactance = 0.04321, fit.airInductance = 0.5432, fit.simulatedPeak = 21.46;
    fit.runs = {{1e-4, 35.1}, {1, 2.2}, {0.03, 23.4}, {0.04321, 21.46}};
    const ReportCase c{"bridge with capacitor", Page::Power, 4, std::nullopt, 0, "1N4000系列"};
    const ReportContent content = WholeReport(c, nullptr, &fit);
    ExpectEveryTextReadsBack(content);
    const auto section = std::find_if(content.sections.begin(), content.sections.end(), [](const ReportSection& s) {
        return s.heading == QStringLiteral("实测浪涌与空心电抗拟合");
    });
    ASSERT_NE(section, content.sections.end());
    ASSERT_NE(section, content.sections.begin());
    EXPECT_EQ(std::prev(section)->heading, QStringLiteral("接通：保险丝、浪涌与软启动"));
    const QString said = section->paragraphs[1] + section->paragraphs[2];
    for (const char* part : {"初级浪涌峰值 21.5 A，电网电压 242 V，接通相位 30 °", "电源电阻 1.5 Ω（实测给定）",
                             "电源电感 0.8 mH（本设计的电网内阻）", "剩磁为饱和磁通的 60 %（给定）",
                             "空心电抗为 U1²/S 的 4.321 %，即初级的空心电感 543.2 mH", "仿真峰值 21.46 A，共 4 次仿真"})
        EXPECT_TRUE(said.contains(QString::fromUtf8(part))) << part;
    using Rows = std::vector<std::vector<QString>>;
    EXPECT_EQ(section->table.rows, (Rows{{"0.01", "35.1"}, {"100", "2.2"}, {"3", "23.4"}, {"4.321", "21.46"}}));

    fit.outcome = InrushFitOutcome::AboveRange;
    const ReportContent unfitted = WholeReport(c, nullptr, &fit);
    EXPECT_TRUE(std::none_of(unfitted.sections.begin(), unfitted.sections.end(), [](const ReportSection& s) {
        return s.heading == QStringLiteral("实测浪涌与空心电抗拟合");
    }));
}

// Not only the report's own texts: every ideograph to which the installed
// face gives a radical's glyph, in the regular and the bold face. (Only the
// Basic Multilingual Plane: Qt's PDF writer maps no other code point back.)
TEST_F(ReportText, IdeographsThatShareAGlyphWithARadicalReadBackAsThemselves)
{
    const QRawFont installed = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    ASSERT_TRUE(installed.isValid());
    ASSERT_EQ(installed.familyName(), QStringLiteral("Noto Sans CJK SC"));
    std::map<quint32, QString> byGlyph;
    for (char32_t c = 0x20; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QChar character(static_cast<char16_t>(c));
        const quint32 glyph = installed.glyphIndexesForString(QString(character)).value(0);
        if (glyph != 0)
            byGlyph[glyph] += character;
    }
    QString shared;
    for (const auto& [glyph, characters] : byGlyph)
        if (!Radicals(characters).isEmpty())
            for (const QChar c : characters)
                if (!IsRadical(c.unicode()))
                    shared += c;
    // 入 网 用 高 and some two hundred more.
    ASSERT_GT(shared.size(), 200);
    ASSERT_TRUE(shared.contains(QStringLiteral("入")) && shared.contains(QStringLiteral("网")));

    ReportContent content;
    content.title = shared;
    ReportSection section;
    section.heading = shared;
    section.paragraphs.push_back(shared);
    content.sections.push_back(section);
    const QString text = TextOf(content);
    EXPECT_EQ(WithoutSpaces(text).count(shared), 3) << text.toStdString();
    EXPECT_TRUE(Radicals(text).isEmpty()) << "radicals read back: " << Radicals(text).toStdString();
}

// The derived faces together draw what the installed face draws: each of its
// characters is in exactly one of them, with the installed face's outline.
TEST(ReportFaces, EachCharacterOfTheInstalledFaceIsInOneDerivedFaceWithItsGlyph)
{
    const QRawFont installed = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    ASSERT_EQ(installed.familyName(), QStringLiteral("Noto Sans CJK SC"));
    std::vector<QRawFont> derived;
    for (const QString& family : ReportFontFamilies())
        if (family.startsWith(QStringLiteral("Volmira Report Sans")))
            derived.push_back(QRawFont::fromFont(QFont(family)));
    // The face that keeps one code point per glyph and its alternates.
    ASSERT_GE(derived.size(), 2u);
    int characters = 0;
    for (char32_t c = 0x20; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c) || !installed.supportsCharacter(c))
            continue;
        ++characters;
        const QString text(QChar(static_cast<char16_t>(c)));
        int holders = 0;
        for (const QRawFont& face : derived) {
            if (!face.supportsCharacter(c))
                continue;
            ++holders;
            const QPainterPath mine = face.pathForGlyph(face.glyphIndexesForString(text).value(0));
            const QPainterPath theirs = installed.pathForGlyph(installed.glyphIndexesForString(text).value(0));
            EXPECT_EQ(mine, theirs) << "U+" << std::hex << static_cast<unsigned>(c) << " in " << face.familyName().toStdString();
        }
        // Qt draws a no-break space with the space's glyph in any face.
        EXPECT_EQ(holders, c == 0xA0 ? 2 : 1) << "U+" << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_GT(characters, 30000);
}

}  // namespace
