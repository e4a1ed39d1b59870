#pragma once
#include <string>
#include <string_view>

#include "calc/usermessage.h"

// Error codes the engine stores in EngineState::LastErrorCode.
inline constexpr std::string_view RegulatedSearchFaultCode = "1001";
inline constexpr std::string_view RectifierSearchFaultCode = "1002";
inline constexpr std::string_view Diode1N4000FaultCode = "1101";
inline constexpr std::string_view Diode1N5400FaultCode = "1102";
inline constexpr std::string_view RegulatedCalculationFaultCode = "1501";
inline constexpr std::string_view RectifierCalculationFaultCode = "1502";

// The warning shown for a caught fault: "计算错误。错误代码 1001" and so on.
// The prefix follows from the code's family.
UserMessage FaultMessage(std::string_view code);

// The stops of the capacitor-filter tests, title "数据错误".
inline constexpr std::string_view ZeroCapacitanceText = "电容滤波电路中电容不能为零！";
inline constexpr std::string_view CapacitanceTooSmallText = "滤波电容太小！";
UserMessage CapacitorTestMessage(std::string_view text);
