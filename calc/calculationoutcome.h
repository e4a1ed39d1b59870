#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/usermessage.h"

// A shown result: the single-precision value and exactly what its label shows.
struct ResultValue {
    float value = 0.0f;
    std::string text;
};

// A result shown with its pattern, after an optional prefix ("2×").
ResultValue ShownResult(float value, std::string_view pattern, std::string_view prefix = {});

enum class CalculationEnd {
    Completed,  // results delivered
    Stopped,    // a refused value or a diode-drop message
    Faulted,    // arithmetic fault "1501" / "1502"
};

// Everything one run of a calculation command leaves for the window, in the
// order the user sees it.
template <typename Result>
struct CalculationOutcome {
    CalculationEnd end = CalculationEnd::Completed;
    // Every message box, in order (solver or diode faults, a stop, a fault).
    std::vector<UserMessage> messages;
    // The diode drop chosen from the tables, written into the page's box with
    // "#0.0##" after the first messagesBeforeDrop messages were shown.
    std::optional<float> newDiodeDrop;
    std::size_t messagesBeforeDrop = 0;
    // Present exactly when end == Completed.
    std::optional<Result> result;
};
