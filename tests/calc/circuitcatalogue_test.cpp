#include <gtest/gtest.h>

#include <string>

#include "calc/circuitcatalogue.h"

namespace {

struct Entry {
    int index;
    const char* name;
    int diagram;
};

TEST(CircuitCatalogue, EveryRectifierCircuitMapsBothWays)
{
    const Entry entries[] = {
        {0, "无整流_电阻", 101},       {1, "半波整流_电阻", 102},     {2, "半波整流_电容滤波", 103},
        {3, "桥式整流_电阻", 104},     {4, "桥式整流_电容滤波", 105}, {5, "桥式整流_电感滤波", 106},
        {6, "全波整流_电阻", 107},     {7, "全波整流_电容滤波", 108}, {8, "全波整流_电感滤波", 109},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(RectifierCircuitNameOf(e.index), e.name);
        EXPECT_EQ(RectifierCircuitIndexOf(e.name), e.index);
        EXPECT_EQ(RectifierDiagramOf(e.index), e.diagram);
    }
}

TEST(CircuitCatalogue, EveryRegulatorCircuitMapsBothWays)
{
    const Entry entries[] = {
        {0, "桥式整流电容滤波稳压(+)", 201}, {1, "桥式整流电容滤波稳压(-)", 202},
        {2, "桥式整流电容滤波稳压(±)", 203}, {3, "全波整流电容滤波稳压(+)", 204},
        {4, "全波整流电容滤波稳压(-)", 205},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(RegulatorCircuitNameOf(e.index), e.name);
        EXPECT_EQ(RegulatorCircuitIndexOf(e.name), e.index);
        EXPECT_EQ(RegulatorDiagramOf(e.index), e.diagram);
    }
}

TEST(CircuitCatalogue, LookUpsOutsideTheCatalogue)
{
    EXPECT_EQ(RectifierCircuitIndexOf("全波整流_电感滤波 "), 0);  // no trimming
    EXPECT_EQ(RectifierCircuitIndexOf(""), 0);
    EXPECT_EQ(RectifierCircuitIndexOf("全波整流电感滤波"), 0);     // the underscore counts
    EXPECT_EQ(RegulatorCircuitIndexOf("桥式整流电容滤波稳压(+-)"), 0);
    EXPECT_EQ(RegulatorCircuitIndexOf("桥式整流电容滤波稳压（±）"), 0);  // full-width parentheses
    EXPECT_EQ(RectifierCircuitNameOf(9), "");
    EXPECT_EQ(RectifierCircuitNameOf(-1), "");
    EXPECT_EQ(RegulatorCircuitNameOf(5), "");
    EXPECT_EQ(RegulatorCircuitNameOf(-1), "");
}

// The record of each circuit: its number is its list position and its
// name the catalogue's; centre-tapped windings show their voltage per half.
TEST(CircuitCatalogue, EveryRecordIsFoundByNumberAndByName)
{
    struct Expected {
        Page page;
        int count;
        std::string (*nameOf)(int);
        bool centreTapped[RectifierCircuitCount];
    };
    const Expected pages[] = {
        {Page::Power, RectifierCircuitCount, RectifierCircuitNameOf,
         {false, false, false, false, false, false, true, true, true}},
        {Page::Regulated, RegulatorCircuitCount, RegulatorCircuitNameOf, {false, false, true, true, true}},
    };
    for (const Expected& e : pages) {
        ASSERT_EQ(CircuitsOf(e.page).size(), static_cast<std::size_t>(e.count));
        for (int number = 0; number < e.count; ++number) {
            const CircuitRecord& record = CircuitOf(e.page, number);
            SCOPED_TRACE(std::string(record.name));
            EXPECT_EQ(record.number, number);
            EXPECT_EQ(record.page, e.page);
            EXPECT_EQ(record.name, e.nameOf(number));
            EXPECT_EQ(CircuitNamed(e.page, record.name), &record);
            EXPECT_EQ(record.CentreTap(), e.centreTapped[number]);
        }
        EXPECT_THROW(CircuitOf(e.page, e.count), std::invalid_argument);
        EXPECT_THROW(CircuitOf(e.page, -1), std::invalid_argument);
    }
    // A name of the other page, or a near miss, is no circuit of this one.
    EXPECT_EQ(CircuitNamed(Page::Power, RegulatorCircuitNameOf(0)), nullptr);
    EXPECT_EQ(CircuitNamed(Page::Regulated, RectifierCircuitNameOf(4)), nullptr);
    EXPECT_EQ(CircuitNamed(Page::Power, "全波整流_电感滤波 "), nullptr);
}

// Only the ± circuit feeds both rails; the (-) circuits one negative rail.
TEST(CircuitCatalogue, PolarityFollowsTheName)
{
    for (const Page page : {Page::Power, Page::Regulated})
        for (const CircuitRecord& record : CircuitsOf(page)) {
            SCOPED_TRACE(std::string(record.name));
            const CircuitPolarity expected =
                record.name.ends_with("(±)") ? CircuitPolarity::Both
                : record.name.ends_with("(-)") ? CircuitPolarity::Negative
                                               : CircuitPolarity::Positive;
            EXPECT_EQ(record.polarity, expected);
        }
}

TEST(CircuitCatalogue, PagesAreNamedAsTheCommandLineNamesThem)
{
    EXPECT_EQ(PageName(Page::Power), "power");
    EXPECT_EQ(PageName(Page::Regulated), "regulated");
    EXPECT_EQ(PageNamed("power"), Page::Power);
    EXPECT_EQ(PageNamed("regulated"), Page::Regulated);
    EXPECT_EQ(PageNamed("Power"), std::nullopt);
    EXPECT_EQ(PageNamed("regulated "), std::nullopt);
    EXPECT_EQ(PageNamed(""), std::nullopt);
}

}  // namespace
