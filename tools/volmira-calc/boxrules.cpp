// The value checks of the input boxes, as data: the same rows as the pages'
// box tables, without the windows.
#include "pagedescription.h"

namespace {

constexpr std::string_view Hint = "数据输入提示";
// Fills the last-but-two column of rows that compare with a fixed limit. It is also a valid index,
// so Refuses can read values[None] for such a row and then ignore the number.
constexpr std::size_t None = 0;

// Row order decides which message appears when several rows match, since the first match wins. The
// two frequency rows divide the range: -5 meets Below, 0 meets only EqualTo.
constexpr BoxRule PowerRules[] = {
    {PowerRatedVoltage, RefusalTest::Below, 1.0f, None, Hint, "输入电压低于1V了，您老用来做什么？"},
    {PowerFrequency, RefusalTest::Below, 0.0f, None, Hint, "电源频率不能小于零。"},
    {PowerFrequency, RefusalTest::EqualTo, 0.0f, None, Hint, "老兄，你开什么玩笑，f = 0 让变压器工作？"},
    {PowerDiodeDrop, RefusalTest::Below, 0.0f, None, Hint, "二极管压降不能小于零。"},
    {PowerOutputVoltage, RefusalTest::Below, 1.0f, None, "数据输入错误", "输出电压不能小于 1V 。"},
    {PowerOutputCurrent, RefusalTest::Below, 0.0f, None, Hint, "输出电流不能小于零。"},
    {PowerCapacitance, RefusalTest::Below, 0.0f, None, Hint, "滤波电容不能小于零。"},
};

// The two voltages are compared from both sides, so either box can report a bad pair. With a
// lowest voltage of 198, a rated 190 is refused by BelowOther, 264 passes because 0.75 × 264 is
// exactly 198, and 268 is refused because 201 exceeds 198.
constexpr BoxRule RegulatedRules[] = {
    {RegulatedRatedVoltage, RefusalTest::Below, 0.0f, None, Hint, "额定输入电压只需输入绝对值。"},
    {RegulatedRatedVoltage, RefusalTest::BelowOther, 0.0f, RegulatedLowestVoltage, Hint,
     "额定输入电压不能低于最低值。"},
    {RegulatedRatedVoltage, RefusalTest::ThreeQuartersAboveOther, 0.0f, RegulatedLowestVoltage, Hint,
     "额定输入电压不能超过最低值的1.33倍。"},
    {RegulatedLowestVoltage, RefusalTest::Below, 0.0f, None, Hint, "最低电压不能小于零。"},
    {RegulatedLowestVoltage, RefusalTest::BelowThreeQuartersOfOther, 0.0f, RegulatedRatedVoltage, Hint,
     "最低电压不能小于额定输入电压的75%。"},
    {RegulatedFrequency, RefusalTest::Below, 0.0f, None, Hint, "电源频率不能小于零。"},
    {RegulatedFrequency, RefusalTest::EqualTo, 0.0f, None, Hint, "老兄，你开什么玩笑，f = 0 让变压器工作？"},
    {RegulatedDiodeDrop, RefusalTest::Below, 0.0f, None, Hint, "整流管压降不能小于零。"},
    {RegulatedRegulatorDrop, RefusalTest::Below, 0.0f, None, Hint, "稳压器最小压降不能小于零。"},
    {RegulatedOutputVoltage, RefusalTest::Below, 0.0f, None, Hint, "输出电压只需输入绝对值。"},
    {RegulatedOutputCurrent, RefusalTest::Below, 0.0f, None, Hint, "输出电流只需输入绝对值。"},
    {RegulatedCapacitance, RefusalTest::Below, 0.0f, None, Hint, "滤波电容值不能小于零。"},
};

// The cross checks compare with 0.75 × a value held in single precision.
float ThreeQuarters(float value)
{
    // The product is formed in double and rounded once to float, so both sides of the comparison
    // have the same precision.
    return static_cast<float>(0.75 * value);
}

bool Refuses(const BoxRule& rule, const InputValues& values)
{
    const float v = values[rule.input];
    const float other = values[rule.other];
    switch (rule.test) {
    case RefusalTest::Below: return v < rule.limit;
    case RefusalTest::EqualTo: return v == rule.limit;
    case RefusalTest::BelowOther: return v < other;
    case RefusalTest::ThreeQuartersAboveOther: return ThreeQuarters(v) > other;
    case RefusalTest::BelowThreeQuartersOfOther: return v < ThreeQuarters(other);
    }
    return false;
}

}  // namespace

std::span<const BoxRule> PowerBoxRules()
{
    return PowerRules;
}

std::span<const BoxRule> RegulatedBoxRules()
{
    return RegulatedRules;
}

// Returns the first matching row in table order, or null when none matches. Only the rule's own
// input must be marked in checked; the input it is compared with is read either way. The pointer
// refers to the caller's rules and is valid as long as they are.
const BoxRule* FirstRefusal(std::span<const BoxRule> rules, const InputValues& values,
                            const std::array<bool, MaxPageInputs>& checked)
{
    for (const BoxRule& rule : rules)
        if (checked[rule.input] && Refuses(rule, values))
            return &rule;
    return nullptr;
}
