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

}  // namespace
