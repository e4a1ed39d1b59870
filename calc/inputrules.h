#pragma once
#include <functional>
#include <span>
#include <string_view>

#include "calc/usermessage.h"

// The value checks of the numeric input boxes, as data. The power page, the
// regulated page and the options dialog differ only in their tables; the
// windows and volmira-calc read the same rows.

// The windows whose boxes have a table.
enum class InputPage { Power, Regulated, Options };

// When a row rejects the value v of its box.
enum class RuleTest {
    Below,                      // v < limit
    AtMost,                     // v <= limit
    EqualTo,                    // v = limit
    BelowOther,                 // v < the other box
    ThreeQuartersAboveOther,    // 0.75 × v > the other box
    BelowThreeQuartersOfOther,  // v < 0.75 × the other box
};

// One row: tested in table order, the first row of a box that rejects its
// value shows the message and gives the box textAfter.
struct InputRule {
    int box;  // control number: 2 for Combo2
    RuleTest test;
    float limit;   // for the tests against a limit
    int otherBox;  // for the cross checks; 0 otherwise
    std::string_view title;
    std::string_view text;
    std::string_view textAfter;
};

// What a box does besides its rows.
struct InputBox {
    int box;
    std::string_view replacement;  // put in place of a non-numeric text
    bool tidied;                   // a passed value loses its outer blanks and gains a leading zero
};

struct InputRuleTable {
    std::span<const InputBox> boxes;  // in the order of the window's inputs
    std::span<const InputRule> rows;  // box by box, in the same order
};

const InputRuleTable& InputRulesOf(InputPage page);

// The rows of one box, in the order they are tested; empty for a box
// without rows or outside the table.
std::span<const InputRule> RulesOfBox(InputPage page, int box);
// The box entry, or nullptr for a box outside the table.
const InputBox* InputBoxOf(InputPage page, int box);

// Whether the row rejects v; other is the other box's value and is read
// only by the cross checks. The 0.75 products are rounded to single
// precision before they are compared.
bool RuleRejects(const InputRule& rule, float v, float other);

// The first row of the page's table, in table order, that rejects the value
// of a box `checked` names; valueOf gives any box's value (the cross checks
// read the other box). nullptr when no row rejects.
const InputRule* FirstRefusal(InputPage page, const std::function<float(int box)>& valueOf,
                              const std::function<bool(int box)>& checked);

// The message box of a row: information icon, the row's title and text.
UserMessage MessageOf(const InputRule& rule);
