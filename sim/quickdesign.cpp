#include "sim/quickdesign.h"

#include "calc/diodeselection.h"
#include "calc/numbertext.h"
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
    in.leakageInductance = choices.leakageInductance.value_or(0.0);
    in.currentAtHighMains = choices.currentAtHighMains;
    in.regulator = choices.regulator;
    in.regulatorInputLimit = choices.regulatorInputLimit;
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

}  // namespace

QuickDesign DesignOfPage(const QuickInputs& inputs, const DiodeChoice& diode, EngineState& engine,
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
    if (quick.design)
        ApplyChoices(choices, *quick.design);
    return quick;
}
