#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "calc/diodeselection.h"
#include "calc/numbertext.h"

namespace {

using Kind = DiodeDropChoice::Kind;
constexpr std::int16_t Automatic = -1;
constexpr std::int16_t BySeries = 0;
constexpr auto Power = Page::Power;
constexpr auto Regulated = Page::Regulated;

const char* const Below1mAPower = "电流应不小于1mA，请修改输出电流。";
const char* const Below1mARegulated = "电流应不小于1mA，请重新输入二极管压降。";
const char* const BelowZeroPower = "电流不能小于零，请修改输出电流。";
const char* const BelowZeroRegulated = "电流不能小于零，请重新输入二极管压降。";
const char* const Above1A = "    电流超过1A，请在选项卡中将整流管\r\n\r\n选择为“1N5400系列”后计算。";
const char* const Above3A = "    电流超过3A，请在选项卡中将整流管\r\n\r\n选择为“定制”，并给出压降。";

struct Row {
    const char* name;
    Page page;
    std::int16_t mode;
    const char* series;
    float current;
    Kind kind;
    const char* result;  // NumberToText of the new drop, or the stop's text
};

TEST(SelectDiodeDrop, ChoicesAndStops)
{
    const float justAbove1 = std::nextafter(1.0f, 2.0f);
    const float justAbove3 = std::nextafter(3.0f, 4.0f);
    const float justBelow1mA = std::nextafter(0.001f, 0.0f);
    const Row rows[] = {
        // Automatic: the same on both pages; the comparisons are strict.
        {"auto 1 mA accepted", Power, Automatic, "定制", 0.001f, Kind::NewDrop, "0.59795"},
        {"auto below 1 mA", Power, Automatic, "定制", justBelow1mA, Kind::Stop, Below1mAPower},
        {"auto below 1 mA, regulated", Regulated, Automatic, "定制", 0.0005f, Kind::Stop, Below1mARegulated},
        {"auto negative, regulated", Regulated, Automatic, "定制", -1.0f, Kind::Stop, Below1mARegulated},
        {"auto 0.5 A", Power, Automatic, "定制", 0.5f, Kind::NewDrop, "0.87186"},
        {"auto 1 A from 1N4000", Power, Automatic, "1N5400系列", 1.0f, Kind::NewDrop, "0.92161"},
        {"auto above 1 A from 1N5400", Power, Automatic, "1N4000系列", justAbove1, Kind::NewDrop, "0.84384"},
        {"auto 1.5 A", Regulated, Automatic, "定制", 1.5f, Kind::NewDrop, "0.86949"},
        {"auto 3 A from 1N5400", Power, Automatic, "定制", 3.0f, Kind::NewDrop, "0.91857"},
        {"auto above 3 A", Power, Automatic, "定制", justAbove3, Kind::Stop, Above3A},
        {"auto 3.5 A, regulated", Regulated, Automatic, "定制", 3.5f, Kind::Stop, Above3A},
        // By series.
        {"custom keeps the drop", Power, BySeries, "定制", 0.0005f, Kind::KeepEntered, ""},
        {"custom keeps it above 3 A", Power, BySeries, "定制", 5.0f, Kind::KeepEntered, ""},
        {"custom negative", Power, BySeries, "定制", -0.1f, Kind::Stop, BelowZeroPower},
        {"custom negative, regulated", Regulated, BySeries, "定制", -0.1f, Kind::Stop, BelowZeroRegulated},
        {"1N4000 1 mA", Power, BySeries, "1N4000系列", 0.001f, Kind::NewDrop, "0.59795"},
        {"1N4000 below 1 mA", Power, BySeries, "1N4000系列", justBelow1mA, Kind::Stop, Below1mAPower},
        {"1N4000 negative", Power, BySeries, "1N4000系列", -1.0f, Kind::Stop, Below1mAPower},
        {"1N4000 negative, regulated", Regulated, BySeries, "1N4000系列", -1.0f, Kind::Stop, BelowZeroRegulated},
        {"1N4000 1 A", Power, BySeries, "1N4000系列", 1.0f, Kind::NewDrop, "0.92161"},
        {"1N4000 above 1 A", Power, BySeries, "1N4000系列", justAbove1, Kind::Stop, Above1A},
        {"1N4000 1.2 A, regulated", Regulated, BySeries, "1N4000系列", 1.2f, Kind::Stop, Above1A},
        {"1N5400 below 1 mA", Power, BySeries, "1N5400系列", 0.0005f, Kind::Stop, Below1mAPower},
        {"1N5400 below 1 mA, regulated", Regulated, BySeries, "1N5400系列", 0.0005f, Kind::Stop, Below1mARegulated},
        {"1N5400 1 mA", Regulated, BySeries, "1N5400系列", 0.001f, Kind::NewDrop, "0.46771"},
        {"1N5400 3 A", Power, BySeries, "1N5400系列", 3.0f, Kind::NewDrop, "0.91857"},
        {"1N5400 above 3 A", Power, BySeries, "1N5400系列", justAbove3, Kind::Stop, Above3A},
        {"unknown series keeps the drop", Power, BySeries, "1N4000", -1.0f, Kind::KeepEntered, ""},
        {"unknown series, regulated negative", Regulated, BySeries, "", -1.0f, Kind::Stop, BelowZeroRegulated},
        {"unknown series, regulated", Regulated, BySeries, "", 9.0f, Kind::KeepEntered, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EngineState engine;
        std::vector<UserMessage> messages;
        const DiodeDropChoice choice = SelectDiodeDrop(r.current, r.page, r.mode, r.series, engine, messages);
        ASSERT_EQ(choice.kind, r.kind);
        if (r.kind == Kind::NewDrop) {
            EXPECT_EQ(NumberToText(choice.drop), r.result);
        }
        if (r.kind == Kind::Stop) {
            EXPECT_EQ(choice.message, (UserMessage{MessageIcon::Information, "数据错误提示", r.result}));
        }
        EXPECT_TRUE(messages.empty());
    }
}

TEST(SelectDiodeDrop, TableFaultGivesZeroDropAfterItsWarning)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Fault {
        std::int16_t mode;
        const char* series;
        const char* code;
    };
    for (const Fault& f : {Fault{Automatic, "定制", "1101"}, Fault{BySeries, "1N4000系列", "1101"},
                           Fault{BySeries, "1N5400系列", "1102"}}) {
        SCOPED_TRACE(f.series);
        EngineState engine;
        std::vector<UserMessage> messages;
        const DiodeDropChoice choice = SelectDiodeDrop(nan, Power, f.mode, f.series, engine, messages);
        EXPECT_EQ(choice.kind, Kind::NewDrop);
        EXPECT_EQ(choice.drop, 0.0f);
        EXPECT_EQ(engine.LastErrorCode, f.code);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, std::string("数据错误。错误代码 ") + f.code);
    }
}

}  // namespace
