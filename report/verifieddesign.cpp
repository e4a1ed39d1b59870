#include "report/verifieddesign.h"

#include "calc/circuitcatalogue.h"
#include "calc/numbertext.h"

namespace {

std::optional<QuickFigure> QuickOf(const std::optional<ResultValue>& value)
{
    if (!value)
        return std::nullopt;
    return QuickFigure{DecimalValue(value->value), QString::fromStdString(value->text)};
}

}  // namespace

QuickFigures QuickFiguresOf(const RectifierResult& result)
{
    return {QuickOf(result.SecondaryVoltage), QuickOf(result.SecondaryCurrent), QuickOf(result.TransformerPower),
            QuickOf(result.RippleVoltage)};
}

QuickFigures QuickFiguresOf(const RegulatedResult& result)
{
    return {QuickOf(result.SecondaryVoltage), QuickOf(result.SecondaryCurrent), QuickOf(result.TransformerPower),
            QuickOf(result.RippleVoltage)};
}

const TransformerChoice* VerifiedDesign::Sized() const
{
    return result.sizing && !result.sizing->failed ? &result.transformer : nullptr;
}

VerifiedDesign VerifiedDesignOf(const DesignSetup& setup, const QuickRun& quick, VerificationResult result)
{
    VerifiedDesign design;
    const CircuitRecord& circuit = setup.Circuit();
    design.page = circuit.page;
    design.circuitIndex = circuit.number;
    design.circuitName = circuit.name;
    design.centreTap = circuit.CentreTap();
    design.quick = quick;
    design.usedDefaults = setup.UsedDefaults(result.transformer);
    design.assumptions = setup.Assumptions(result.transformer);
    for (const Corner corner : {Corner::Low, Corner::Rated, Corner::High})
        design.conditions[static_cast<std::size_t>(corner)] = setup.Conditions(corner);
    design.currentCorner = setup.CurrentCorner();
    design.regulatorInputLimit = setup.RegulatorInputLimit();
    design.thermal = setup.Thermal();
    design.diodeSeries = setup.Inputs().diodeSeries;
    design.verdict = VerdictOf(setup, result);
    design.result = std::move(result);
    return design;
}
