#include <gtest/gtest.h>

#include <set>
#include <string>

#include "calc/inputrules.h"

namespace {

// The judging of single rows at the edges of their limits, each row taken
// from the window's own table.
TEST(InputRules, RowsJudgeTheirBoundaries)
{
    struct Row {
        const char* name;
        InputPage page;
        int box;
        std::size_t row;  // position among the box's rows
        float v;
        float other;
        bool rejected;
    };
    const Row rows[] = {
        // Regulated Combo9 against Combo10 = 198: accepted up to 198 / 0.75.
        {"rated 264 over lowest 198", InputPage::Regulated, 9, 2, 264.0f, 198.0f, false},
        {"rated 265 over lowest 198", InputPage::Regulated, 9, 2, 265.0f, 198.0f, true},
        {"rated 198 not below lowest 198", InputPage::Regulated, 9, 1, 198.0f, 198.0f, false},
        {"rated 197 below lowest 198", InputPage::Regulated, 9, 1, 197.0f, 198.0f, true},
        // Regulated Combo10 against Combo9 = 220: accepted from 0.75 × 220.
        {"lowest 165 under rated 220", InputPage::Regulated, 10, 1, 165.0f, 220.0f, false},
        {"lowest 164 under rated 220", InputPage::Regulated, 10, 1, 164.0f, 220.0f, true},
        {"options lowest 164 under rated 220", InputPage::Options, 8, 1, 164.0f, 220.0f, true},
        {"options rated 265 over lowest 198", InputPage::Options, 9, 2, 265.0f, 198.0f, true},
        // 0.75 × 16777215 = 12582911.25 holds as 12582911 in single precision.
        {"rated product rounded first", InputPage::Regulated, 9, 2, 16777215.0f, 12582911.0f, false},
        {"lowest product rounded first", InputPage::Regulated, 10, 1, 12582911.0f, 16777215.0f, false},
        // Below 1.
        {"power rated 0.99", InputPage::Power, 2, 0, 0.99f, 0.0f, true},
        {"power rated 1", InputPage::Power, 2, 0, 1.0f, 0.0f, false},
        {"power output 0.99", InputPage::Power, 5, 0, 0.99f, 0.0f, true},
        {"options output 1", InputPage::Options, 5, 0, 1.0f, 0.0f, false},
        // At most 0.
        {"options frequency 0", InputPage::Options, 3, 0, 0.0f, 0.0f, true},
        {"options frequency 0.01", InputPage::Options, 3, 0, 0.01f, 0.0f, false},
        {"options capacitance 0", InputPage::Options, 7, 0, 0.0f, 0.0f, true},
        // Below 0 and equal to 0.
        {"power capacitance 0", InputPage::Power, 7, 0, 0.0f, 0.0f, false},
        {"power frequency 0 not below 0", InputPage::Power, 3, 0, 0.0f, 0.0f, false},
        {"power frequency equal to 0", InputPage::Power, 3, 1, 0.0f, 0.0f, true},
        {"regulated frequency 50", InputPage::Regulated, 11, 1, 50.0f, 0.0f, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::span<const InputRule> box = RulesOfBox(r.page, r.box);
        ASSERT_LT(r.row, box.size());
        EXPECT_EQ(RuleRejects(box[r.row], r.v, r.other), r.rejected);
    }
}

// The windows rely on the shape of the tables: every row belongs to a box of
// the table, a box's rows stand together, a cross check names a box of the
// same window, and every message has a title and a text.
TEST(InputRules, TablesAreWellFormed)
{
    for (const InputPage page : {InputPage::Power, InputPage::Regulated, InputPage::Options}) {
        SCOPED_TRACE(static_cast<int>(page));
        const InputRuleTable& table = InputRulesOf(page);
        std::set<int> finished;
        int current = 0;
        for (const InputRule& row : table.rows) {
            EXPECT_NE(InputBoxOf(page, row.box), nullptr) << row.box;
            if (row.box != current) {
                EXPECT_TRUE(finished.insert(row.box).second) << "rows of Combo" << row.box << " apart";
                current = row.box;
            }
            const bool cross = row.test == RuleTest::BelowOther || row.test == RuleTest::ThreeQuartersAboveOther ||
                               row.test == RuleTest::BelowThreeQuartersOfOther;
            if (cross)
                EXPECT_NE(InputBoxOf(page, row.otherBox), nullptr) << row.box;
            else
                EXPECT_EQ(row.otherBox, 0) << row.box;
            const UserMessage message = MessageOf(row);
            EXPECT_EQ(message.icon, MessageIcon::Information);
            EXPECT_FALSE(message.title.empty());
            EXPECT_EQ(message.text, row.text);
        }
    }
    EXPECT_EQ(InputBoxOf(InputPage::Power, 8), nullptr);
    EXPECT_TRUE(RulesOfBox(InputPage::Options, 11).empty());
    EXPECT_EQ(RulesOfBox(InputPage::Regulated, 9).size(), 3u);
}

}  // namespace
