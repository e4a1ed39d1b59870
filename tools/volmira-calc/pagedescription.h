#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calculationoutcome.h"
#include "calc/circuitcatalogue.h"
#include "calc/enginestate.h"
#include "calc/inputrules.h"
#include "calc/rectifiercalculation.h"
#include "calc/regulatedcalculation.h"
#include "settings/settingsrecord.h"

// The results of both pages, in the order their labels are filled; this is
// also the order of the JSON keys and the CSV columns.
enum class ResultField {
    SecondaryVoltage,
    SecondaryCurrent,
    TransformerPower,
    RippleVoltage,
    TimeConstantRatio,
    CriticalInductance,
    CapacitanceAt3Lc,
    RippleAtLowC,
    RippleAtHighC,
};
inline constexpr std::size_t ResultFieldCount = 9;
std::string_view ResultFieldName(ResultField field);

inline constexpr std::size_t MaxPageInputs = 8;
// The numeric inputs of a page by slot (see PageInput).
using InputValues = std::array<float, MaxPageInputs>;

// One numeric input box of a page.
struct PageInput {
    std::string_view option;   // "--frequency"
    std::string_view field;    // "SupplyFrequency", the field of RectifierInputs / RegulatedInputs
    std::string_view caption;  // the caption beside the box
    std::string_view unit;     // "Hz"
    ValueList SettingsRecord::*list;
    int box;  // control number of the page's box, as the rule tables name it
};

// One calculation as the CLI sees it: the engine's outcome of either page.
struct PageOutcome {
    CalculationEnd end = CalculationEnd::Completed;
    std::vector<UserMessage> messages;
    std::optional<float> newDiodeDrop;
    std::array<std::optional<ResultValue>, ResultFieldCount> results;
};

using PageCalculation = void (*)(const InputValues& values, std::string_view circuitName,
                                 std::int16_t diodeSelectMode, std::string_view diodeSeriesName,
                                 EngineState& engine, PageOutcome& outcome);

struct PageDescription {
    Page page;               // its name is PageName(page)
    std::string_view title;  // the page's title label
    int circuitCount;
    std::string (*circuitNameOf)(int index);
    int (*circuitIndexOf)(std::string_view name);
    std::string SettingsRecord::*circuitSetting;
    std::span<const PageInput> inputs;
    std::size_t diodeDropInput;
    InputPage rules;  // the value checks of the page's boxes
    // Caption of each result label; empty for results the page has not.
    std::array<std::string_view, ResultFieldCount> resultCaptions;
    bool (*produces)(int circuit, ResultField field);
    PageCalculation calculate;
};

const PageDescription& PowerPageDescription();
const PageDescription& RegulatedPageDescription();
const PageDescription& PageDescriptionOf(Page page);

// Slots of the inputs of each page, in the order of the page's input record.
enum PowerInput : std::size_t {
    PowerRatedVoltage,
    PowerFrequency,
    PowerDiodeDrop,
    PowerOutputVoltage,
    PowerOutputCurrent,
    PowerCapacitance,
};
enum RegulatedInput : std::size_t {
    RegulatedRatedVoltage,
    RegulatedLowestVoltage,
    RegulatedFrequency,
    RegulatedDiodeDrop,
    RegulatedRegulatorDrop,
    RegulatedOutputVoltage,
    RegulatedOutputCurrent,
    RegulatedCapacitance,
};

// The core's input records of a page's input slots.
// A page's outcome from the engine's own, for a caller that needs both.
void TakeOutcome(RectifierOutcome result, PageOutcome& outcome);
void TakeOutcome(RegulatedOutcome result, PageOutcome& outcome);

RectifierInputs PowerInputsOf(const InputValues& values);
RegulatedInputs RegulatedInputsOf(const InputValues& values);

// The first row of the page's rule table that refuses a value, testing only
// the boxes marked in `checked` (cross checks read the other box whether it
// is marked or not); nullptr when every value passes.
const InputRule* FirstRefusal(const PageDescription& page, const InputValues& values,
                              const std::array<bool, MaxPageInputs>& checked);
