/*
 * Turns fault codes and stop texts into warning and information boxes.
 */
#include "calc/calculationmessages.h"

UserMessage FaultMessage(std::string_view code)
{
    // Stays for codes that start with neither 10 nor 11, such as 1501 and 1502.
    std::string_view prefix = "参数错误。错误代码 ";
    if (code.starts_with("10"))
        prefix = "计算错误。错误代码 ";
    else if (code.starts_with("11"))
        prefix = "数据错误。错误代码 ";
    std::string text(prefix);
    text += code;
    return UserMessage{MessageIcon::Warning, "错误提示", std::move(text)};
}

UserMessage CapacitorTestMessage(std::string_view text)
{
    return UserMessage{MessageIcon::Information, "数据错误", std::string(text)};
}
