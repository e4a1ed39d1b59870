/*
 * Turns a window's static rule table into the checks its numeric boxes run, one rejection per
 * table row and in table order. boxOf is asked for both boxes of a cross check right here, so they
 * must exist before the call.
 */
#include "ui/rulesfromtable.h"

#include <string>

#include "calc/numbertext.h"
#include "ui/numericinputbox.h"

namespace {

NumericBoxRules RulesOf(InputPage page, const InputBox& box, const std::function<NumericInputBox*(int)>& boxOf)
{
    NumericBoxRules rules;
    rules.replacement = std::string(box.replacement);
    rules.tidied = box.tidied;
    for (const InputRule& row : RulesOfBox(page, box.box)) {
        // Only a cross check looks at the other box, and only when it runs.
        NumericInputBox* other = row.otherBox != 0 ? boxOf(row.otherBox) : nullptr;
        const InputRule* rule = &row;  // the table is static
        // The other box's pointer is kept, so that box must outlive these rules.
        auto rejects = [rule, other](float v) {
            return RuleRejects(*rule, v, other != nullptr ? TextToNumber(other->Text()) : 0.0f);
        };
        rules.rejections.push_back({rejects, MessageOf(row), std::string(row.textAfter)});
    }
    return rules;
}

}  // namespace

void SetRulesFromTable(InputPage page, const std::function<NumericInputBox*(int box)>& boxOf)
{
    for (const InputBox& box : InputRulesOf(page).boxes)
        boxOf(box.box)->SetRules(RulesOf(page, box, boxOf));
}
