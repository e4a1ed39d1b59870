#include "sim/quickdesign.h"

#include <cmath>

#include "calc/diodeselection.h"
#include "calc/numbertext.h"
#include "sim/diodefit.h"
#include "sim/simdefaults.h"

namespace {

// The family whose table gave the quick method's drop; empty for an entered one.
std::string DiodeSeriesUsed(const DiodeChoice& diode, const std::optional<float>& newDrop, float current)
{
    if (!newDrop)
        return {};
    if (diode.selectMode != 0)
        return std::string(current > 1.0f ? Diode1N5400Series : Diode1N4000Series);
    return diode.seriesName;
}

void ApplyChoices(const SimulationChoices& choices, DesignInputs& in)
{
    const SimDefaults& d = DefaultSimDefaults();
    in.type = choices.type;
    in.mainsTolerancePercent = choices.mainsTolerancePercent.value_or(d.mainsTolerancePercent);
    in.copperRise = choices.copperRise.value_or(d.copperRise);
    in.esr = choices.esr;
    in.inductorResistance = choices.inductorResistance;
    in.leakageInductance = choices.leakageInductance;
    in.currentAtHighMains = choices.currentAtHighMains;
    in.regulator = choices.regulator;
    in.regulatorInputLimit = choices.regulatorInputLimit;
    in.thermal = choices.thermal;
    in.switchOn = choices.switchOn;
    in.fuse = choices.fuse;
    in.thermistor = choices.thermistor;
    in.diodeI2t = choices.diodeI2t;
}

// The inputs both pages have. Each float goes on as its shortest text reads
// (0.7, not 0.699999988), the number the page shows.
template <typename Inputs, typename Outcome>
DesignInputs CommonDesignInputs(Page page, int circuit, const Inputs& inputs, const DiodeChoice& diode,
                                const Outcome& outcome)
{
    DesignInputs in;
    in.page = page;
    in.circuit = circuit;
    in.ratedMains = DecimalValue(inputs.RatedInputVoltage);
    in.frequency = DecimalValue(inputs.SupplyFrequency);
    in.diodeDrop = DecimalValue(outcome.newDiodeDrop.value_or(inputs.DiodeDrop));
    in.diodeSeries = DiodeSeriesUsed(diode, outcome.newDiodeDrop, inputs.OutputCurrent);
    in.outputVoltage = DecimalValue(inputs.OutputVoltage);
    in.outputCurrent = DecimalValue(inputs.OutputCurrent);
    in.capacitanceMicrofarad = DecimalValue(inputs.Capacitance);
    return in;
}

DesignInputs PowerDesignInputs(int circuit, const RectifierInputs& inputs, const DiodeChoice& diode,
                               const RectifierOutcome& outcome, const RectifierResult& r)
{
    DesignInputs in = CommonDesignInputs(Page::Power, circuit, inputs, diode, outcome);
    in.quickSecondaryVoltage = r.SecondaryVoltage ? DecimalValue(r.SecondaryVoltage->value) : 0.0;
    in.quickTransformerPower = r.TransformerPower ? DecimalValue(r.TransformerPower->value) : 0.0;
    // The LC filter the quick method designs: three times the critical
    // inductance, with the capacitance it gives for that.
    if (r.CriticalInductance) {
        in.inductanceMillihenry = 3.0 * DecimalValue(r.CriticalInductance->value);
        in.capacitanceMicrofarad = r.CapacitanceAt3Lc ? DecimalValue(r.CapacitanceAt3Lc->value) : 0.0;
    }
    return in;
}

DesignInputs RegulatedDesignInputs(int circuit, const RegulatedInputs& inputs, const DiodeChoice& diode,
                                   const RegulatedOutcome& outcome, const RegulatedResult& r)
{
    DesignInputs in = CommonDesignInputs(Page::Regulated, circuit, inputs, diode, outcome);
    in.lowestMains = DecimalValue(inputs.LowestInputVoltage);
    in.regulatorDropout = DecimalValue(inputs.RegulatorDropout);
    in.quickSecondaryVoltage = DecimalValue(r.SecondaryVoltage.value);
    in.quickTransformerPower = DecimalValue(r.TransformerPower.value);
    return in;
}

// The next `count` values of the E6 series above `value`.
std::vector<double> NextE6(double value, int count)
{
    static constexpr double Series[] = {1.0, 1.5, 2.2, 3.3, 4.7, 6.8};
    std::vector<double> next;
    double decade = std::pow(10.0, std::floor(std::log10(value)));
    for (int guard = 0; static_cast<int>(next.size()) < count && guard < 40; ++guard) {
        for (const double step : Series) {
            const double candidate = RoundedToDecimals(step * decade, 6);
            if (candidate > value * (1.0 + 1e-9) && static_cast<int>(next.size()) < count)
                next.push_back(candidate);
        }
        decade *= 10.0;
    }
    return next;
}

// The quick method takes any drop; the simulation's diode is fitted to an
// entered one and would be silently clamped outside its range.
std::string DropRefusal(const DesignInputs& in)
{
    if (!in.diodeSeries.empty() || !(in.outputCurrent > 0.0))
        return {};
    const InputLimit drops = CustomDiodeDrops(in.outputCurrent);
    if (in.diodeDrop >= drops.low && in.diodeDrop <= drops.high)
        return {};
    auto text = [](double value) { return NumberToText(static_cast<float>(value)); };
    return "整流管压降 " + text(in.diodeDrop) + " V 无法仿真：输出电流 " + text(in.outputCurrent) +
           " A 下，二极管模型只能拟合 " + text(drops.low) + " V 到 " + text(drops.high) + " V 之间的压降。";
}

// A fixed soft start without its R25 has no part to run with.
std::string ThermistorRefusal(const DesignInputs& in)
{
    if (in.thermistor.mode == SoftStart::Fixed && !in.thermistor.r25)
        return "软启动选了“指定 NTC”，但没有填入它的 R25 (Ω)。";
    return {};
}

QuickDesign QuickDesignOf(const QuickInputs& inputs, const DiodeChoice& diode, EngineState& engine,
                          const SimulationChoices& choices)
{
    const std::string name(CircuitOf(inputs.page, inputs.circuit).name);
    QuickDesign quick;
    if (inputs.page == Page::Regulated) {
        RegulatedOutcome outcome =
            CalculateRegulatedSupply(inputs.regulated, name, diode.selectMode, diode.seriesName, engine);
        if (outcome.result)
            quick.design = RegulatedDesignInputs(inputs.circuit, inputs.regulated, diode, outcome, *outcome.result);
        quick.outcome = std::move(outcome);
    } else {
        RectifierOutcome outcome =
            CalculateRectifierPower(inputs.power, name, diode.selectMode, diode.seriesName, engine);
        if (outcome.result)
            quick.design = PowerDesignInputs(inputs.circuit, inputs.power, diode, outcome, *outcome.result);
        quick.outcome = std::move(outcome);
    }
    if (quick.design) {
        ApplyChoices(choices, *quick.design);
        quick.refusal = DropRefusal(*quick.design);
        if (quick.refusal.empty())
            quick.refusal = ThermistorRefusal(*quick.design);
        if (!quick.refusal.empty())
            quick.design.reset();
    }
    return quick;
}

// The design with each of the next two E6 capacitances, each calculated from
// the state the page's own calculation started from.
std::vector<DesignInputs> LargerCapacitors(const QuickInputs& inputs, const DiodeChoice& diode,
                                           const EngineState& start, const SimulationChoices& choices)
{
    const float capacitance = inputs.page == Page::Regulated ? inputs.regulated.Capacitance : inputs.power.Capacitance;
    std::vector<DesignInputs> larger;
    if (CircuitOf(inputs.page, inputs.circuit).filter != CircuitFilter::Capacitor || !(capacitance > 0))
        return larger;
    for (const double microfarad : NextE6(DecimalValue(capacitance), 2)) {
        QuickInputs other = inputs;
        (other.page == Page::Regulated ? other.regulated.Capacitance : other.power.Capacitance) =
            static_cast<float>(microfarad);
        EngineState engine = start;
        if (std::optional<DesignInputs> design = QuickDesignOf(other, diode, engine, choices).design)
            larger.push_back(std::move(*design));
    }
    return larger;
}

}  // namespace

QuickDesign DesignOfPage(const QuickInputs& inputs, const DiodeChoice& diode, EngineState& engine,
                         const SimulationChoices& choices)
{
    const EngineState start = engine;
    QuickDesign quick = QuickDesignOf(inputs, diode, engine, choices);
    if (quick.design)
        quick.design->largerCapacitors = LargerCapacitors(inputs, diode, start, choices);
    return quick;
}
