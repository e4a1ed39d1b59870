#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "calc/circuitcatalogue.h"
#include "calc/enginestate.h"
#include "calc/usermessage.h"

inline constexpr std::string_view CustomDiodeSeries = "定制";
inline constexpr std::string_view Diode1N4000Series = "1N4000系列";
inline constexpr std::string_view Diode1N5400Series = "1N5400系列";

struct DiodeDropChoice {
    enum class Kind {
        KeepEntered,  // the drop typed on the page stays in use
        NewDrop,      // `drop` from the diode tables replaces it
        Stop,         // `message` ends the calculation
    };
    Kind kind = Kind::KeepEntered;
    float drop = 0.0f;  // V, one diode
    UserMessage message;
};

// The diode drop for an output current (A): by current when diodeSelectMode is
// not 0, else by diodeSeriesName. A fault of a table look-up appends its
// warning to messages and gives the drop 0.
DiodeDropChoice SelectDiodeDrop(float outputCurrent, Page page, std::int16_t diodeSelectMode,
                                std::string_view diodeSeriesName, EngineState& engine,
                                std::vector<UserMessage>& messages);

// The page's texts of the four stops, title "数据错误提示".
UserMessage CurrentBelow1mAMessage(Page page);
UserMessage CurrentBelowZeroMessage(Page page);
UserMessage CurrentAbove1AMessage();
UserMessage CurrentAbove3AMessage();
