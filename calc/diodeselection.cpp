/*
 * Decides whether a calculation keeps the entered diode drop, takes a new one from the diode
 * tables or ends with a message. The current is compared with a family's limits before its table
 * is read, so a value beyond them gives a text instead of a drop. Stop and NewDrop build the
 * answer, and a default DiodeDropChoice means that the entered drop stays.
 */
#include "calc/diodeselection.h"

#include <string>

#include "calc/singleprecision.h"
#include "calc/vmdiode.h"

namespace {

UserMessage DataMessage(std::string text)
{
    return UserMessage{MessageIcon::Information, "数据错误提示", std::move(text)};
}

DiodeDropChoice Stop(UserMessage message)
{
    DiodeDropChoice choice;
    choice.kind = DiodeDropChoice::Kind::Stop;
    choice.message = std::move(message);
    return choice;
}

DiodeDropChoice NewDrop(float drop)
{
    DiodeDropChoice choice;
    choice.kind = DiodeDropChoice::Kind::NewDrop;
    choice.drop = drop;
    return choice;
}

// The tables are indexed in milliamperes; the product is a stored float.
float Milliamperes(float amperes) { return RoundToSingle(static_cast<double>(amperes) * 1000.0); }

}  // namespace

UserMessage CurrentBelow1mAMessage(Page page)
{
    return DataMessage(page == Page::Power ? "电流应不小于1mA，请修改输出电流。"
                                                      : "电流应不小于1mA，请重新输入二极管压降。");
}

UserMessage CurrentBelowZeroMessage(Page page)
{
    return DataMessage(page == Page::Power ? "电流不能小于零，请修改输出电流。"
                                                      : "电流不能小于零，请重新输入二极管压降。");
}

UserMessage CurrentAbove1AMessage()
{
    return DataMessage("    电流超过1A，请在选项卡中将整流管\r\n\r\n选择为“1N5400系列”后计算。");
}

UserMessage CurrentAbove3AMessage()
{
    return DataMessage("    电流超过3A，请在选项卡中将整流管\r\n\r\n选择为“定制”，并给出压降。");
}

DiodeDropChoice SelectDiodeDrop(float outputCurrent, Page page, std::int16_t diodeSelectMode,
                                std::string_view diodeSeriesName, EngineState& engine,
                                std::vector<UserMessage>& messages)
{
    constexpr float oneMilliampere = 0.001f;
    const float io = outputCurrent;

    // Any value but 0 leaves diodeSeriesName unread. 0.5 A reads the 1N4000 table at 500 mA and 2
    // A the 1N5400 table at 2000 mA; exactly 1 A still belongs to the small family.
    if (diodeSelectMode != 0) {
        // Automatic: the small family up to 1 A, the large one up to 3 A.
        if (io < oneMilliampere)
            return Stop(CurrentBelow1mAMessage(page));
        if (io > 3.0f)
            return Stop(CurrentAbove3AMessage());
        if (io > 1.0f)
            return NewDrop(ForwardDrop1N5400(Milliamperes(io), engine, messages));
        return NewDrop(ForwardDrop1N4000(Milliamperes(io), engine, messages));
    }

    // Tested ahead of the series, so -0.5 A with the 1N4000 series gives the below-zero text here
    // but the below-1 mA text on the Power page.
    if (page == Page::Regulated && io < 0.0f)
        return Stop(CurrentBelowZeroMessage(page));
    // No table is read for this series, so 0 A passes and the 1 mA limit does not apply.
    if (diodeSeriesName == CustomDiodeSeries) {
        if (io < 0.0f)
            return Stop(CurrentBelowZeroMessage(page));
        return {};
    }
    if (diodeSeriesName == Diode1N4000Series) {
        if (io < oneMilliampere)
            return Stop(CurrentBelow1mAMessage(page));
        if (io > 1.0f)
            return Stop(CurrentAbove1AMessage());
        return NewDrop(ForwardDrop1N4000(Milliamperes(io), engine, messages));
    }
    if (diodeSeriesName == Diode1N5400Series) {
        if (io < oneMilliampere)
            return Stop(CurrentBelow1mAMessage(page));
        if (io > 3.0f)
            return Stop(CurrentAbove3AMessage());
        return NewDrop(ForwardDrop1N5400(Milliamperes(io), engine, messages));
    }
    return {};
}
