/*
 * Checks how the texts typed on the power page and the regulated page are copied into a settings
 * record. Each test starts from a record filled with marker values, runs a copy and looks at the
 * result. The numbers go to element 0 of their lists, and the circuit position is turned into a
 * stored name. Comparing whole records also catches a write to a field the page does not own.
 */
#include "settings/pageinputs.h"

#include <ostream>

#include <gtest/gtest.h>

namespace {

// Every list and text set to values that no copy below produces, so that a
// field written by mistake shows.
SettingsRecord Before()
{
    SettingsRecord record;
    ValueList SettingsRecord::*lists[] = {
        &SettingsRecord::FrequencyList,     &SettingsRecord::DiodeDropList,
        &SettingsRecord::RegulatorDropList, &SettingsRecord::RatedVoltageList,
        &SettingsRecord::MinRatedVoltageList, &SettingsRecord::CapacitanceList,
        &SettingsRecord::OutputVoltageList, &SettingsRecord::OutputCurrentList,
    };
    // The counter runs on from list to list without restarting, so no two elements share a value
    // and an element copied to the wrong place is noticed.
    float value = 1000.0f;
    for (auto list : lists) {
        ValueList& l = record.*list;
        for (std::size_t i = 0; i < l.Size(); ++i)
            l[i] = value++;
    }
    record.ApplicationType = -1;
    record.RectifierCircuitName = "半波整流_电阻";
    record.RegulatorCircuitName = "全波整流电容滤波稳压(-)";
    record.DiodeSeriesName = "1N5400系列";
    record.ReservedText1 = "keep";
    return record;
}

TEST(PageInputs, PowerPageCopiesElementZeroAndTheCircuitOnly)
{
    SettingsRecord record = Before();
    // The order is circuit position, rated voltage, frequency, diode drop, output voltage, output
    // current, capacitance; position 4 becomes the name expected below.
    CopyPowerPageInputs({4, "230", "50", "0.7", "12", "2", "4700"}, record);

    SettingsRecord expected = Before();
    expected.RectifierCircuitName = "桥式整流_电容滤波";
    expected.RatedVoltageList[0] = 230.0f;
    expected.FrequencyList[0] = 50.0f;
    expected.DiodeDropList[0] = 0.7f;
    expected.OutputVoltageList[0] = 12.0f;
    expected.OutputCurrentList[0] = 2.0f;
    expected.CapacitanceList[0] = 4700.0f;
    EXPECT_EQ(record, expected) << "regulated-only fields and all presets stay as they were";
}

TEST(PageInputs, RegulatedPageCopiesElementZeroAndTheCircuitOnly)
{
    SettingsRecord record = Before();
    // The regulated page has two more values: the minimum rated voltage after the rated one, and
    // the regulator drop after the diode drop. Spaces around a number and a missing leading zero
    // are accepted.
    CopyRegulatedPageInputs({2, "", "198", "60", ".8", " 1.5 ", "15", ".5", "3300"}, record);

    SettingsRecord expected = Before();
    expected.RegulatorCircuitName = "桥式整流电容滤波稳压(±)";
    expected.RatedVoltageList[0] = 0.0f;  // empty box
    expected.MinRatedVoltageList[0] = 198.0f;
    expected.FrequencyList[0] = 60.0f;
    expected.DiodeDropList[0] = 0.8f;
    expected.RegulatorDropList[0] = 1.5f;
    expected.OutputVoltageList[0] = 15.0f;
    expected.OutputCurrentList[0] = 0.5f;  // ".5"
    expected.CapacitanceList[0] = 3300.0f;
    EXPECT_EQ(record, expected) << "the rectifier circuit and all presets stay as they were";
}

TEST(PageInputs, NonNumericTextGivesZero)
{
    SettingsRecord record = Before();
    CopyPowerPageInputs({0, "abc", "", "-", ".", "x1", "E5"}, record);
    // The lists held 1000 or more before the copy, so a zero proves that the element was written
    // and not skipped.
    for (const ValueList* list : {&record.RatedVoltageList, &record.FrequencyList, &record.DiodeDropList,
                                  &record.OutputVoltageList, &record.OutputCurrentList,
                                  &record.CapacitanceList})
        EXPECT_EQ((*list)[0], 0.0f);
    EXPECT_EQ(record.RectifierCircuitName, "无整流_电阻");
}

struct PositionCase {
    const char* name;
    int position;
    const char* rectifier;
    const char* regulator;
    friend void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }
};

class CircuitPositionTest : public testing::TestWithParam<PositionCase> {};

TEST_P(CircuitPositionTest, StoresTheNameOfThePositionOrTheFirstCircuit)
{
    const PositionCase& c = GetParam();
    // The names set by Before() differ from both first circuits, so a fallback to the first
    // circuit must really be stored.
    SettingsRecord record = Before();
    CopyPowerPageInputs({c.position, "1", "1", "1", "1", "1", "1"}, record);
    EXPECT_EQ(record.RectifierCircuitName, c.rectifier);
    // This runs on the same record, after the rectifier name has been checked; the two copies
    // share one position but look it up in different name lists.
    CopyRegulatedPageInputs({c.position, "1", "1", "1", "1", "1", "1", "1", "1"}, record);
    EXPECT_EQ(record.RegulatorCircuitName, c.regulator);
}

// Regulator names run from position 0 to 4 and rectifier names from 0 to 8. Position 5 therefore
// still picks a rectifier but falls back to the first regulator, and -1 and 9 fall back in both.
INSTANTIATE_TEST_SUITE_P(
    PageInputs, CircuitPositionTest,
    testing::Values(
        PositionCase{"First", 0, "无整流_电阻", "桥式整流电容滤波稳压(+)"},
        PositionCase{"LastRegulator", 4, "桥式整流_电容滤波", "全波整流电容滤波稳压(-)"},
        PositionCase{"PastTheRegulators", 5, "桥式整流_电感滤波", "桥式整流电容滤波稳压(+)"},
        PositionCase{"LastRectifier", 8, "全波整流_电感滤波", "桥式整流电容滤波稳压(+)"},
        PositionCase{"NoSelection", -1, "无整流_电阻", "桥式整流电容滤波稳压(+)"},
        PositionCase{"PastTheRectifiers", 9, "无整流_电阻", "桥式整流电容滤波稳压(+)"}),
    [](const testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

}  // namespace
