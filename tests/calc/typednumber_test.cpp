#include <gtest/gtest.h>

#include <string>

#include "calc/typednumber.h"

namespace {

TEST(TypedNumber, IsUnfinishedNumber)
{
    struct Row {
        const char* text;
        bool unfinished;
    };
    const Row rows[] = {
        {"-", true},   {"+", true},    {".", true},     {"-.", true},   {"+.", true},  {"  - ", true},
        {" -. ", true}, {"", false},   {"   ", false},  {"- .", false}, {".-", false}, {"--", false},
        {"-5", false}, {".5", false},  {"-.5", false},  {"5.", false},  {"e", false},  {"-e", false},
        {"..", false}, {"x", false},   {"\t-", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IsUnfinishedNumber(r.text), r.unfinished) << '"' << r.text << '"';
}

TEST(TypedNumber, WithAsciiNumberForms)
{
    struct Row {
        const char* typed;
        const char* ascii;
    };
    const Row rows[] = {
        {"１２．５", "12.5"},
        {"－０．１", "-0.1"},
        {"＋３", "+3"},
        {"\u3000５０\u3000", " 50 "},  // ideographic blanks
        {"１2．5", "12.5"},            // mixed with ASCII
        {"０１２３４５６７８９", "0123456789"},
        {"１ｅ５", "1ｅ5"},            // the full-width e is no digit, point, sign or blank
        {"５Ａ", "5Ａ"},
        {"。５", "。5"},                // the ideographic full stop is no decimal point
        {"整流", "整流"},
        {"μF", "μF"},
        {"12.5", "12.5"},
        {"", ""},
        {"\xEF\xBC", "\xEF\xBC"},  // a cut sequence stays as it is
    };
    for (const Row& r : rows)
        EXPECT_EQ(WithAsciiNumberForms(r.typed), r.ascii) << '"' << r.typed << '"';
}

}  // namespace
