/*
 * Describes the two calculation pages as tables of data and function pointers, so that callers can
 * handle either page through one PageDescription. Input values travel in an array indexed by slot;
 * a page's calculate function turns the slots into the engine's input record, runs the engine and
 * moves its outcome into a PageOutcome through TakeOutcome. Results are indexed by ResultField
 * there, as are the names and captions. The order of the table rows therefore has to agree with
 * the enums in the header.
 */
#include "pagedescription.h"

#include <utility>

#include "calc/circuitcatalogue.h"
#include "calc/rectifiercalculation.h"
#include "calc/regulatedcalculation.h"

namespace {

// Indexed by ResultField, so a new or moved enumerator needs the same change here and in the
// captions of both pages.
constexpr std::string_view ResultNames[ResultFieldCount] = {
    "SecondaryVoltage",   "SecondaryCurrent", "TransformerPower", "RippleVoltage", "TimeConstantRatio",
    "CriticalInductance", "CapacitanceAt3Lc", "RippleAtLowC",     "RippleAtHighC",
};

// A row's index is its slot in InputValues and must match PowerInput; a swapped pair would send
// values to the wrong engine field. Six rows leave slots 6 and 7 unused on this page.
constexpr PageInput PowerInputs[] = {
    {"--rated-voltage", "RatedInputVoltage", "额定输入电压 U1 (V)", "V", &SettingsRecord::RatedVoltageList, 2},
    {"--frequency", "SupplyFrequency", "频率(Hz)", "Hz", &SettingsRecord::FrequencyList, 3},
    {"--diode-drop", "DiodeDrop", "整流管压降(V)", "V", &SettingsRecord::DiodeDropList, 4},
    {"--output-voltage", "OutputVoltage", "直流输出电压 Uo(V)", "V", &SettingsRecord::OutputVoltageList, 5},
    {"--output-current", "OutputCurrent", "直流输出电流 Io(A)", "A", &SettingsRecord::OutputCurrentList, 6},
    {"--capacitance", "Capacitance", "滤波电容 C(μF)", "μF", &SettingsRecord::CapacitanceList, 7},
};

// Rows follow RegulatedInput and fill all eight slots, so another input needs a larger
// MaxPageInputs. The box numbers skip 13, so a slot cannot be computed from a box by subtraction.
constexpr PageInput RegulatedInputList[] = {
    {"--rated-voltage", "RatedInputVoltage", "额定输入电压U1 (V)", "V", &SettingsRecord::RatedVoltageList, 9},
    {"--lowest-voltage", "LowestInputVoltage", "额定输入电压U1 (V) 最低", "V", &SettingsRecord::MinRatedVoltageList, 10},
    {"--frequency", "SupplyFrequency", "频率(Hz)", "Hz", &SettingsRecord::FrequencyList, 11},
    {"--diode-drop", "DiodeDrop", "整流管压降(V)", "V", &SettingsRecord::DiodeDropList, 12},
    {"--regulator-drop", "RegulatorDropout", "稳压器最小压降Ui-Uo(V)", "V", &SettingsRecord::RegulatorDropList, 14},
    {"--output-voltage", "OutputVoltage", "输出电压 Uo(V)", "V", &SettingsRecord::OutputVoltageList, 15},
    {"--output-current", "OutputCurrent", "输出电流 Io(A)", "A", &SettingsRecord::OutputCurrentList, 16},
    {"--capacitance", "Capacitance", "滤波电容C(μF)", "μF", &SettingsRecord::CapacitanceList, 17},
};

// For results the engine may leave out: an absent one keeps the slot empty, as TakeCommon left it.
void Take(PageOutcome& outcome, ResultField field, std::optional<ResultValue>& result)
{
    auto& slot = outcome.results[static_cast<std::size_t>(field)];
    if (result)
        slot = std::move(*result);
}

void Take(PageOutcome& outcome, ResultField field, ResultValue& result)
{
    outcome.results[static_cast<std::size_t>(field)] = std::move(result);
}

// Must run before the results are taken. It empties every slot, so a PageOutcome reused for
// several runs does not show the results of an earlier run when the next one yields none.
template <typename Outcome>
void TakeCommon(PageOutcome& outcome, Outcome& engineOutcome)
{
    outcome.end = engineOutcome.end;
    outcome.messages = std::move(engineOutcome.messages);
    outcome.newDiodeDrop = engineOutcome.newDiodeDrop;
    for (auto& result : outcome.results)
        result.reset();
}

}  // namespace

// Takes the engine's outcome by value, so that its messages and results can be moved out. Without
// a result the end, the messages and the new diode drop are still passed on, and every result slot
// stays empty.
void TakeOutcome(RectifierOutcome result, PageOutcome& outcome)
{
    TakeCommon(outcome, result);
    if (!result.result)
        return;
    RectifierResult& r = *result.result;
    Take(outcome, ResultField::SecondaryVoltage, r.SecondaryVoltage);
    Take(outcome, ResultField::SecondaryCurrent, r.SecondaryCurrent);
    Take(outcome, ResultField::TransformerPower, r.TransformerPower);
    Take(outcome, ResultField::RippleVoltage, r.RippleVoltage);
    Take(outcome, ResultField::TimeConstantRatio, r.TimeConstantRatio);
    Take(outcome, ResultField::CriticalInductance, r.CriticalInductance);
    Take(outcome, ResultField::CapacitanceAt3Lc, r.CapacitanceAt3Lc);
}

void TakeOutcome(RegulatedOutcome result, PageOutcome& outcome)
{
    TakeCommon(outcome, result);
    if (!result.result)
        return;
    RegulatedResult& r = *result.result;
    Take(outcome, ResultField::SecondaryVoltage, r.SecondaryVoltage);
    Take(outcome, ResultField::SecondaryCurrent, r.SecondaryCurrent);
    Take(outcome, ResultField::TransformerPower, r.TransformerPower);
    Take(outcome, ResultField::RippleVoltage, r.RippleVoltage);
    Take(outcome, ResultField::RippleAtLowC, r.RippleAtLowC);
    Take(outcome, ResultField::RippleAtHighC, r.RippleAtHighC);
}

namespace {

void CalculatePower(const InputValues& v, std::string_view circuitName, std::int16_t diodeSelectMode,
                    std::string_view diodeSeriesName, EngineState& engine, PageOutcome& outcome)
{
    TakeOutcome(CalculateRectifierPower(PowerInputsOf(v), circuitName, diodeSelectMode, diodeSeriesName, engine),
                outcome);
}

void CalculateRegulated(const InputValues& v, std::string_view circuitName, std::int16_t diodeSelectMode,
                        std::string_view diodeSeriesName, EngineState& engine, PageOutcome& outcome)
{
    TakeOutcome(CalculateRegulatedSupply(RegulatedInputsOf(v), circuitName, diodeSelectMode, diodeSeriesName, engine),
                outcome);
}

// Capacitor filters add the ripple and the time-constant ratio, LC filters
// the critical inductance and its capacitance.
bool PowerProduces(int circuit, ResultField field)
{
    // A circuit with neither a capacitor nor an LC filter produces just the first three results.
    const CircuitFilter filter = CircuitOf(Page::Power, circuit).filter;
    const bool capacitor = filter == CircuitFilter::Capacitor;
    const bool inductor = filter == CircuitFilter::Lc;
    switch (field) {
    case ResultField::SecondaryVoltage:
    case ResultField::SecondaryCurrent:
    case ResultField::TransformerPower: return true;
    case ResultField::RippleVoltage:
    case ResultField::TimeConstantRatio: return capacitor;
    case ResultField::CriticalInductance:
    case ResultField::CapacitanceAt3Lc: return inductor;
    default: return false;
    }
}

// The answer is the same for every circuit; the unnamed parameter is there to fit the `produces`
// pointer.
bool RegulatedProduces(int, ResultField field)
{
    switch (field) {
    case ResultField::TimeConstantRatio:
    case ResultField::CriticalInductance:
    case ResultField::CapacitanceAt3Lc: return false;
    default: return true;
    }
}

// The initialisers are positional and follow the member order of PageDescription. PowerDiodeDrop
// is 2, the index of the --diode-drop row in PowerInputs.
const PageDescription PowerPage{
    Page::Power,
    "整流变压器功率计算",
    RectifierCircuitCount,
    RectifierCircuitNameOf,
    RectifierCircuitIndexOf,
    &SettingsRecord::RectifierCircuitName,
    PowerInputs,
    PowerDiodeDrop,
    InputPage::Power,
    {"额定输出电压 U2 (V)", "额定输出电流 I2 (A)", "所需变压器功率 (VA)", "纹波电压(峰-峰)Upp(V)", "时间常数比",
     "临界电感 Lc(mH)", "3倍临界电感时电容 C(μF)", "", ""},
    PowerProduces,
    CalculatePower,
};

// The ripple at the nominal capacitance uses the shared RippleVoltage slot, fourth in the
// captions, while its two tolerance variants take the last two.
const PageDescription RegulatedPage{
    Page::Regulated,
    "整流变压器功率和稳压电路参数计算",
    RegulatorCircuitCount,
    RegulatorCircuitNameOf,
    RegulatorCircuitIndexOf,
    &SettingsRecord::RegulatorCircuitName,
    RegulatedInputList,
    RegulatedDiodeDrop,
    InputPage::Regulated,
    {"额定输出电压 U2 (V)", "额定输出电流 I2 (A)", "所需变压器功率 (VA)", "C±0% 纹波电压(峰-峰)Upp(V)", "", "", "",
     "C-20% 纹波电压(峰-峰)Upp(V)", "C+80% 纹波电压(峰-峰)Upp(V)"},
    RegulatedProduces,
    CalculateRegulated,
};

}  // namespace

RectifierInputs PowerInputsOf(const InputValues& v)
{
    // Filled by position, so this order must stay that of the record's fields; all of them are
    // floats here, and the compiler would not notice a swap.
    return RectifierInputs{v[PowerRatedVoltage],  v[PowerFrequency],     v[PowerDiodeDrop],
                           v[PowerOutputVoltage], v[PowerOutputCurrent], v[PowerCapacitance]};
}

RegulatedInputs RegulatedInputsOf(const InputValues& v)
{
    return RegulatedInputs{v[RegulatedRatedVoltage],  v[RegulatedLowestVoltage], v[RegulatedFrequency],
                           v[RegulatedDiodeDrop],     v[RegulatedRegulatorDrop], v[RegulatedOutputVoltage],
                           v[RegulatedOutputCurrent], v[RegulatedCapacitance]};
}

std::string_view ResultFieldName(ResultField field)
{
    return ResultNames[static_cast<std::size_t>(field)];
}

const PageDescription& PowerPageDescription()
{
    return PowerPage;
}

const PageDescription& RegulatedPageDescription()
{
    return RegulatedPage;
}

const PageDescription& PageDescriptionOf(Page page)
{
    // Any value other than Regulated gets the power page.
    return page == Page::Regulated ? RegulatedPage : PowerPage;
}

namespace {

// The slot of the page's input that shows the box; npos for a box the page lacks.
std::size_t SlotOfBox(const PageDescription& page, int box)
{
    for (std::size_t i = 0; i < page.inputs.size(); ++i)
        if (page.inputs[i].box == box)
            return i;
    return std::string_view::npos;
}

}  // namespace

// The rule tables name boxes by control number while values and marks are kept by slot, so two
// lambdas translate for the overload that walks the rules. For box 7 of the power page they read
// slot 5. A box the page lacks reads as 0 and counts as unmarked, which keeps npos from being used
// as an index.
const InputRule* FirstRefusal(const PageDescription& page, const InputValues& values,
                              const std::array<bool, MaxPageInputs>& checked)
{
    return FirstRefusal(
        page.rules,
        [&](int box) {
            const std::size_t slot = SlotOfBox(page, box);
            return slot < page.inputs.size() ? values[slot] : 0.0f;
        },
        [&](int box) {
            const std::size_t slot = SlotOfBox(page, box);
            return slot < page.inputs.size() && checked[slot];
        });
}
