/*
 * Holds the value checks of three windows as constant tables and finds the row that refuses a
 * value. InputRulesOf picks a window's table; RulesOfBox cuts one box's run of rows out of it,
 * while FirstRefusal walks the whole table and asks RuleRejects about each row until one refuses.
 * MessageOf then turns that row into a message. Row order matters twice: it decides which text is
 * shown, and the rows of a box must stay together.
 */
#include "calc/inputrules.h"

#include <algorithm>
#include <string>

#include "calc/singleprecision.h"

namespace {

constexpr std::string_view Hint = "数据输入提示";
constexpr std::string_view Error = "数据输入错误";
constexpr std::string_view Empty = "";
// Marks a row without a second box. FirstRefusal compares otherBox with 0, so 0 cannot serve as a
// real box number.
constexpr int NoBox = 0;

constexpr std::string_view ZeroFrequency = "老兄，你开什么玩笑，f = 0 让变压器工作？";

// Power page Frame3, Combo2 .. Combo7.
constexpr InputBox PowerBoxes[] = {
    {2, Empty, false}, {3, Empty, true}, {4, "0", true}, {5, Empty, false}, {6, Empty, true}, {7, Empty, true},
};
// Combo3 needs two rows to refuse everything up to 0 with separate texts: -50 stops at the first,
// 0 passes it and stops at the second. Combo7 accepts 0.
constexpr InputRule PowerRows[] = {
    {2, RuleTest::Below, 1.0f, NoBox, Hint, "输入电压低于1V了，您老用来做什么？", "1"},
    {3, RuleTest::Below, 0.0f, NoBox, Hint, "电源频率不能小于零。", Empty},
    {3, RuleTest::EqualTo, 0.0f, NoBox, Hint, ZeroFrequency, Empty},
    // The empty text turns into "0" through the box's own Change rule.
    {4, RuleTest::Below, 0.0f, NoBox, Hint, "二极管压降不能小于零。", Empty},
    {5, RuleTest::Below, 1.0f, NoBox, Error, "输出电压不能小于 1V 。", "1"},
    {6, RuleTest::Below, 0.0f, NoBox, Hint, "输出电流不能小于零。", Empty},
    {7, RuleTest::Below, 0.0f, NoBox, Hint, "滤波电容不能小于零。", "0"},
};

// Regulated page Frame5: Combo9 rated and Combo10 lowest input voltage check
// each other.
constexpr InputBox RegulatedBoxes[] = {
    {9, Empty, true},  {10, Empty, true}, {11, Empty, true}, {12, Empty, true},
    {14, Empty, true}, {15, Empty, true}, {16, Empty, true}, {17, Empty, true},
};
// The 75% limit is checked from both sides. Rated 12 with lowest 9 passes, as 0.75 × 12 = 9 is not
// above 9; rated 13 gives 9.75 and is refused. A lowest value above the rated one is caught by
// Combo9's BelowOther row alone.
constexpr InputRule RegulatedRows[] = {
    {9, RuleTest::Below, 0.0f, NoBox, Hint, "额定输入电压只需输入绝对值。", Empty},
    {9, RuleTest::BelowOther, 0.0f, 10, Hint, "额定输入电压不能低于最低值。", Empty},
    {9, RuleTest::ThreeQuartersAboveOther, 0.0f, 10, Hint, "额定输入电压不能超过最低值的1.33倍。", Empty},
    {10, RuleTest::Below, 0.0f, NoBox, Hint, "最低电压不能小于零。", Empty},
    {10, RuleTest::BelowThreeQuartersOfOther, 0.0f, 9, Hint, "最低电压不能小于额定输入电压的75%。", Empty},
    {11, RuleTest::Below, 0.0f, NoBox, Hint, "电源频率不能小于零。", Empty},
    {11, RuleTest::EqualTo, 0.0f, NoBox, Hint, ZeroFrequency, Empty},
    {12, RuleTest::Below, 0.0f, NoBox, Hint, "整流管压降不能小于零。", "0"},
    {14, RuleTest::Below, 0.0f, NoBox, Hint, "稳压器最小压降不能小于零。", "0"},
    {15, RuleTest::Below, 0.0f, NoBox, Hint, "输出电压只需输入绝对值。", "0"},
    {16, RuleTest::Below, 0.0f, NoBox, Hint, "输出电流只需输入绝对值。", "0"},
    {17, RuleTest::Below, 0.0f, NoBox, Hint, "滤波电容值不能小于零。", Empty},
};

// Options dialog frmOptions: Combo9 rated and Combo8 lowest input voltage
// check each other; Combo11 (the regulator drop) is only tidied.
constexpr InputBox OptionsBoxes[] = {
    {3, Empty, false}, {4, "0", true}, {5, Empty, false}, {6, Empty, true},
    {7, Empty, true},  {8, Empty, true}, {9, Empty, true},  {11, Empty, true},
};
// The lowest voltage comes before the rated one here, the reverse of the regulated page. With both
// boxes checked, rated 16 and lowest 9 therefore give the lowest voltage's text here and the rated
// voltage's text there.
constexpr InputRule OptionsRows[] = {
    {3, RuleTest::AtMost, 0.0f, NoBox, Hint, "频率不能为负值。", "0.01"},
    {4, RuleTest::AtMost, 0.0f, NoBox, Hint, "二极管压降必须为正值。", "0.1"},
    {5, RuleTest::Below, 1.0f, NoBox, Hint, "直流输出电压不能小于 1V 。", "1"},
    {6, RuleTest::Below, 0.0f, NoBox, Hint, "输出电流不能小于零。", "0"},
    // A rejected capacitance must pass the box's own rule again.
    {7, RuleTest::AtMost, 0.0f, NoBox, Hint, "电容值应当大于零。", "1"},
    {8, RuleTest::Below, 0.0f, NoBox, Hint, "最低电压不能小于零。", Empty},
    {8, RuleTest::BelowThreeQuartersOfOther, 0.0f, 9, Hint, "最低电压不能小于额定输入电压的75%。", Empty},
    {9, RuleTest::Below, 0.0f, NoBox, Hint, "额定输入电压只需输入绝对值。", Empty},
    {9, RuleTest::BelowOther, 0.0f, 8, Hint, "额定输入电压不能低于最低值。", Empty},
    {9, RuleTest::ThreeQuartersAboveOther, 0.0f, 8, Hint, "额定输入电压不能超过最低值的1.33倍。", Empty},
};

// Indexed by the value of InputPage, so the entries must keep the order of its enumerators: Power,
// Regulated, Options.
constexpr InputRuleTable Tables[] = {
    {PowerBoxes, PowerRows},
    {RegulatedBoxes, RegulatedRows},
    {OptionsBoxes, OptionsRows},
};

// The cross checks compare with 0.75 × a value held in single precision.
float ThreeQuarters(float value)
{
    return RoundToSingle(0.75 * static_cast<double>(value));
}

}  // namespace

const InputRuleTable& InputRulesOf(InputPage page)
{
    return Tables[static_cast<int>(page)];
}

std::span<const InputRule> RulesOfBox(InputPage page, int box)
{
    const std::span<const InputRule> rows = InputRulesOf(page).rows;
    // The second search starts at the first hit and ends at the first row of another box. Without
    // a hit both iterators are at the end, which makes the span empty.
    const auto first = std::find_if(rows.begin(), rows.end(), [box](const InputRule& r) { return r.box == box; });
    const auto last = std::find_if(first, rows.end(), [box](const InputRule& r) { return r.box != box; });
    return {first, last};
}

const InputBox* InputBoxOf(InputPage page, int box)
{
    for (const InputBox& entry : InputRulesOf(page).boxes)
        if (entry.box == box)
            return &entry;
    return nullptr;
}

bool RuleRejects(const InputRule& rule, float v, float other)
{
    // Comparisons with NaN are false, so such a value passes each of these tests. A value equal to
    // the limit passes Below but not AtMost.
    switch (rule.test) {
    case RuleTest::Below: return v < rule.limit;
    case RuleTest::AtMost: return v <= rule.limit;
    case RuleTest::EqualTo: return v == rule.limit;
    case RuleTest::BelowOther: return v < other;
    case RuleTest::ThreeQuartersAboveOther: return ThreeQuarters(v) > other;
    case RuleTest::BelowThreeQuartersOfOther: return v < ThreeQuarters(other);
    }
    return false;
}

const InputRule* FirstRefusal(InputPage page, const std::function<float(int box)>& valueOf,
                              const std::function<bool(int box)>& checked)
{
    // `checked` is asked before valueOf, but a cross check reads its other box even when `checked`
    // does not name that one.
    for (const InputRule& rule : InputRulesOf(page).rows)
        if (checked(rule.box) &&
            RuleRejects(rule, valueOf(rule.box), rule.otherBox != 0 ? valueOf(rule.otherBox) : 0.0f))
            return &rule;
    return nullptr;
}

UserMessage MessageOf(const InputRule& rule)
{
    return {MessageIcon::Information, std::string(rule.title), std::string(rule.text)};
}
