#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "report/verifytable.h"

namespace {

QJsonObject Parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

const std::vector<QString>* RowOf(const VerifyTable& table, const QString& label, std::size_t* index = nullptr)
{
    for (std::size_t i = 0; i < table.table.rows.size(); ++i) {
        if (table.table.rows[i][0] == label) {
            if (index)
                *index = i;
            return &table.table.rows[i];
        }
    }
    return nullptr;
}

TEST(ThreeSignificant, KeepsThreeDigitsRoundingHalfAwayFromZero)
{
    const std::pair<double, const char*> cases[] = {
        {123.4, "123"}, {12.34, "12.3"}, {1.234, "1.23"}, {0.1234, "0.123"}, {0.01234, "0.0123"},
        {1.235, "1.24"}, {-11.96, "-12.0"}, {0, "0"}, {1234.5, "1235"}, {0.000012, "1.2e-05"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ThreeSignificant(value).toStdString(), text) << value;
    EXPECT_TRUE(ThreeSignificant(std::nullopt).isEmpty());
}

TEST(VerifyTable, CornersQuickFiguresDifferencesAndFailedRequirements)
{
    const QJsonObject result = Parse(R"({
      "corners": [
        {"name": "low", "status": "completed",
         "figures": {"outputDc": 11.2, "rippleP2P": 1.31, "secondaryRms": 1.71, "headroom": -0.35}},
        {"name": "rated", "status": "completed",
         "figures": {"outputDc": 12.4, "rippleP2P": 1.2, "secondaryRms": 1.84, "headroom": 0.52,
                     "transformerVA": 18.6}},
        {"name": "high", "status": "failed", "messages": ["Timestep too small"],
         "figures": {"outputDc": 99}}
      ]})");
    QuickFigures quick;
    quick.secondaryVoltage = QuickFigure{9.85, QStringLiteral("9.85")};
    quick.secondaryCurrent = QuickFigure{1.6, QStringLiteral("1.60")};
    quick.ripple = QuickFigure{1.5, QStringLiteral("1.50")};
    const VerifyTable table = BuildVerifyTable(result, quick, {10.1, 15, false});

    ASSERT_EQ(table.table.header.size(), 6u);
    EXPECT_EQ(table.table.header[1], QStringLiteral("快速估算"));
    EXPECT_EQ(table.table.header[5], QStringLiteral("差值"));

    const auto* u2 = RowOf(table, QStringLiteral("次级电压 U2 (V)"));
    ASSERT_NE(u2, nullptr);
    EXPECT_EQ((*u2)[1], QStringLiteral("9.85"));
    EXPECT_EQ((*u2)[3], QStringLiteral("10.1"));
    EXPECT_EQ((*u2)[5], QStringLiteral("+2.5 %"));

    std::size_t i2Index = 0;
    const auto* i2 = RowOf(table, QStringLiteral("次级电流 I2 (A)"), &i2Index);
    ASSERT_NE(i2, nullptr);
    EXPECT_EQ(*i2, (std::vector<QString>{QStringLiteral("次级电流 I2 (A)"), QStringLiteral("1.60"),
                                         QStringLiteral("1.71"), QStringLiteral("1.84"), QString(),
                                         QStringLiteral("+15.0 %")}));
    // 15 VA at 10.1 V is rated 1.49 A, which the rated corner exceeds.
    EXPECT_TRUE(table.table.flagged[i2Index]);
    EXPECT_TRUE(table.reasons[i2Index].contains(QStringLiteral("1.49")));

    std::size_t rippleIndex = 0;
    const auto* ripple = RowOf(table, QStringLiteral("纹波电压(峰-峰) Upp (V)"), &rippleIndex);
    ASSERT_NE(ripple, nullptr);
    EXPECT_EQ((*ripple)[5], QStringLiteral("-20.0 %"));
    EXPECT_FALSE(table.table.flagged[rippleIndex]);

    std::size_t headroomIndex = 0;
    ASSERT_NE(RowOf(table, QStringLiteral("稳压余量 (V)"), &headroomIndex), nullptr);
    EXPECT_TRUE(table.table.flagged[headroomIndex]);
    EXPECT_TRUE(table.reasons[headroomIndex].contains(QStringLiteral("最低电网")));

    // A failed corner shows no number; a figure no corner has gets no row.
    const auto* dc = RowOf(table, QStringLiteral("输出直流电压 Uo (V)"));
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE((*dc)[4].isEmpty());
    EXPECT_EQ(RowOf(table, QStringLiteral("整流管峰值电流 (A)")), nullptr);
}

// The power page asks for Uo at rated mains; only the rated corner counts.
TEST(VerifyTable, AnOutputBelowUoAtRatedMainsIsAFailedRequirement)
{
    for (const auto& [rated, failed] : {std::pair{11.6, true}, std::pair{12.0, false}}) {
        QJsonObject result = Parse(R"({"page": "power", "inputs": {"OutputVoltage": 12},
          "corners": [{"name": "low", "status": "completed", "figures": {"outputDc": 10.5}},
                      {"name": "high", "status": "completed", "figures": {"outputDc": 13.9}}]})");
        QJsonArray corners = result.value(QStringLiteral("corners")).toArray();
        corners.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("rated")},
                                   {QStringLiteral("status"), QStringLiteral("completed")},
                                   {QStringLiteral("figures"), QJsonObject{{QStringLiteral("outputDc"), rated}}}});
        result.insert(QStringLiteral("corners"), corners);
        const VerifyTable table = BuildVerifyTable(result, {}, {});
        std::size_t index = 0;
        ASSERT_NE(RowOf(table, QStringLiteral("输出直流电压 Uo (V)"), &index), nullptr);
        EXPECT_EQ(table.table.flagged[index], failed) << rated;
        if (failed)
            EXPECT_EQ(table.reasons[index], QStringLiteral("额定电网时输出电压低于 Uo = 12.0 V"));
    }
}

TEST(VerifyTable, DualRailsHaveAHeadroomRowEach)
{
    const QJsonObject result = Parse(R"({"corners": [
        {"name": "low", "status": "completed", "figures": {"headroom": 0.2,
          "rails": [{"headroom": 0.4}, {"headroom": -0.1}]}}]})");
    const VerifyTable table = BuildVerifyTable(result, {}, {15, 50, true});
    // The transformer's voltage per half, written as the page writes it.
    const auto* u2 = RowOf(table, QStringLiteral("次级电压 U2 (V)"));
    ASSERT_NE(u2, nullptr);
    EXPECT_EQ((*u2)[3], QStringLiteral("2×15.0"));
    std::size_t plus = 0, minus = 0;
    ASSERT_NE(RowOf(table, QStringLiteral("稳压余量 + 轨 (V)"), &plus), nullptr);
    ASSERT_NE(RowOf(table, QStringLiteral("稳压余量 − 轨 (V)"), &minus), nullptr);
    EXPECT_FALSE(table.table.flagged[plus]);
    EXPECT_TRUE(table.table.flagged[minus]);
}

// Each corner's column says the mains and the capacitor it ran with, as far
// as its document gives them; without them the heading is the corner alone.
TEST(VerifyTable, CornerHeadingsCarryMainsAndCapacitance)
{
    struct Case {
        const char* name;
        const char* corners;
        const char* headings[3];
    };
    const Case cases[] = {
        {"capacitor filter",
         R"([{"name": "low", "status": "completed", "mainsVoltage": 198, "capacitancePercent": -20},
             {"name": "rated", "status": "completed", "mainsVoltage": 220, "capacitancePercent": 0},
             {"name": "high", "status": "failed", "mainsVoltage": 242.00000000000003, "capacitancePercent": 80}])",
         {"最低电网 198 V, C −20 %", "额定 220 V, C ±0 %", "最高电网 242 V, C +80 %"}},
        {"no capacitor, 115 V mains",
         R"([{"name": "high", "status": "completed", "mainsVoltage": 126.5},
             {"name": "low", "status": "completed", "mainsVoltage": 103.5},
             {"name": "rated", "status": "completed", "mainsVoltage": 115}])",
         {"最低电网 103.5 V", "额定 115 V", "最高电网 126.5 V"}},
        {"no corners", "[]", {"最低电网", "额定", "最高电网"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject result{{QStringLiteral("corners"), QJsonDocument::fromJson(QByteArray(c.corners)).array()}};
        const VerifyTable table = BuildVerifyTable(result, {}, {});
        ASSERT_EQ(table.table.header.size(), 6u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(table.table.header[static_cast<std::size_t>(i) + 2], QString::fromUtf8(c.headings[i]));
    }
}

// The regulated page's filter feeds the regulator: its DC is named so, not Uo.
TEST(VerifyTable, RowsAreNamedByWhatTheyShowOnEachPage)
{
    for (const auto& [page, label] : {std::pair{"power", "输出直流电压 Uo (V)"}, std::pair{"regulated", "稳压器输入直流电压 (V)"}}) {
        SCOPED_TRACE(page);
        QJsonObject result = Parse(R"({"corners": [{"name": "rated", "status": "completed",
                                        "figures": {"outputDc": 21.4, "headroom": 7.4}}]})");
        result.insert(QStringLiteral("page"), QString::fromLatin1(page));
        const VerifyTable table = BuildVerifyTable(result, {}, {});
        const auto* dc = RowOf(table, QString::fromUtf8(label));
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ((*dc)[3], QStringLiteral("21.4"));
        for (const auto& row : table.table.rows)
            if (std::string_view(page) == "regulated")
                EXPECT_FALSE(row[0].contains(QStringLiteral("Uo"))) << row[0].toStdString();
    }
}

TEST(TransformerRating, ACentreTappedWindingCarriesHalfTheRatingPerHalf)
{
    EXPECT_DOUBLE_EQ((TransformerRating{10, 30, false}.RatedCurrent()), 3.0);
    EXPECT_DOUBLE_EQ((TransformerRating{10, 30, true}.RatedCurrent()), 1.5);
    EXPECT_DOUBLE_EQ((TransformerRating{0, 30, false}.RatedCurrent()), 0.0);
}

}  // namespace
