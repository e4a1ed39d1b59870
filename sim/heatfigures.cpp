#include "sim/heatfigures.h"

#include <algorithm>

namespace {

// The regulator's junction with what would be fitted: the chosen heat sink;
// none where free air will do; else one of the required θSA, which holds the
// junction at its limit less the margin; ideal (θSA 0) when none would do.
double RegulatorJunction(const ThermalContext& c, double dissipation, double required)
{
    if (c.heatSink)
        return JunctionTemperature(c.ambient, dissipation, c.thetaJC + c.thetaCS + *c.heatSink);
    if (FreeAirSuffices(c, dissipation))
        return JunctionTemperature(c.ambient, dissipation, c.thetaJA);
    if (required >= 0)
        return c.tjMax - c.margin;
    return JunctionTemperature(c.ambient, dissipation, c.thetaJC + c.thetaCS);
}

void AddRegulatorFigures(const ThermalContext& c, const HeatSources& s, Figures& f)
{
    if (!c.regulator || !s.regulatorOutput || s.regulators.empty())
        return;
    double worst = 0.0;
    for (const HeatSources::Regulator& r : s.regulators)
        worst = std::max(worst, (r.inputDc - *s.regulatorOutput) * r.current + c.quiescentCurrent * r.inputDc);
    f.regulatorDissipation = worst;
    // Nothing to sink: no θSA to ask for (and no infinity in the figures).
    if (worst <= 0.0)
        return;
    const double required = RequiredHeatSink(c.tjMax, c.margin, c.ambient, worst, c.thetaJC, c.thetaCS);
    f.heatSinkRequired = required;
    f.regulatorJunction = RegulatorJunction(c, worst, required);
}

void AddCapacitorFigures(const ThermalContext& c, const HeatSources& s, Figures& f)
{
    if (!s.capacitorRippleRms)
        return;
    const double effective = EffectiveRipple(s.capacitorHarmonics, s.frequency, *s.capacitorRippleRms, c.rippleMultipliers);
    f.capacitorRippleEffective = effective;
    f.capacitorRatingNeeded = SmallestRippleRating(effective, c.ambient, c.capacitorRise, c.capacitorRatedTemperature,
                                                   c.capacitorRatedLife, c.targetLife);
    if (c.capacitorRippleRating) {
        const double core = CapacitorCoreTemperature(c.ambient, c.capacitorRise, effective, *c.capacitorRippleRating);
        f.capacitorCoreTemperature = core;
        f.capacitorLife = CapacitorLife(c.capacitorRatedLife, c.capacitorRatedTemperature, c.capacitorRise, core);
    }
}

}  // namespace

void AddHeatFigures(const ThermalContext& context, const HeatSources& sources, Figures& figures)
{
    AddRegulatorFigures(context, sources, figures);
    AddCapacitorFigures(context, sources, figures);
    if (sources.diodes) {
        // A block's four diodes heat one package; discrete ones each their own.
        const double loss =
            context.diodeMounting == DiodeMounting::Block ? sources.allDiodesLoss : sources.worstDiodeLoss;
        figures.diodeDissipation = loss;
        figures.diodeJunction = JunctionTemperature(context.ambient, loss, context.diodeThetaJA);
    }
    if (sources.ratedWindingCurrent > 0 && sources.windings > 0)
        figures.copperLossRatio = sources.windingRmsSquares /
                                  (sources.windings * sources.ratedWindingCurrent * sources.ratedWindingCurrent);
}

namespace {

// The completed run with the largest value of a figure; null for none.
const PointResult* WorstRun(const std::vector<PointResult>& runs, std::optional<double> Figures::*field)
{
    const PointResult* worst = nullptr;
    for (const PointResult& run : runs)
        if (run.completed && run.figures.*field && (!worst || *(run.figures.*field) > *(worst->figures.*field)))
            worst = &run;
    return worst;
}

RegulatorHeat RegulatorSummary(const ThermalContext& c, const PointResult& run)
{
    const Figures& f = run.figures;
    RegulatorHeat r;
    r.corner = run.corner;
    r.dissipation = *f.regulatorDissipation;
    r.thetaJC = c.thetaJC, r.thetaCS = c.thetaCS, r.thetaJA = c.thetaJA, r.tjMax = c.tjMax, r.margin = c.margin;
    r.requiredHeatSink = f.heatSinkRequired.value_or(0.0);
    r.junctionFreeAir = JunctionTemperature(c.ambient, r.dissipation, c.thetaJA);
    r.noHeatSinkNeeded = FreeAirSuffices(c, r.dissipation);
    r.tooLarge = !r.noHeatSinkNeeded && r.requiredHeatSink < 0;
    r.heatSink = c.heatSink;
    r.junctionWithHeatSink = f.regulatorJunction;
    r.heatSinkTooSmall = c.heatSink && f.regulatorJunction && *f.regulatorJunction > c.tjMax - c.margin;
    return r;
}

CapacitorHeat CapacitorSummary(const ThermalContext& c, const PointResult& run)
{
    const Figures& f = run.figures;
    CapacitorHeat h;
    h.corner = run.corner;
    h.rippleRms = f.capacitorRippleRms.value_or(0.0);
    h.rippleEffective = *f.capacitorRippleEffective;
    h.ratedTemperature = c.capacitorRatedTemperature, h.ratedLife = c.capacitorRatedLife;
    h.rise = c.capacitorRise, h.targetLife = c.targetLife;
    h.rippleRating = c.capacitorRippleRating;
    h.coreTemperature = f.capacitorCoreTemperature;
    h.lifeHours = f.capacitorLife;
    h.smallestRating = f.capacitorRatingNeeded;
    h.allowedRipple = AllowedRipple(c);
    h.overRipple = h.allowedRipple && h.rippleEffective > *h.allowedRipple;
    h.belowTarget = h.lifeHours && *h.lifeHours < c.targetLife;
    return h;
}

}  // namespace

std::optional<HeatAndLife> HeatAndLifeOf(const ThermalContext& context, const std::vector<PointResult>& runs)
{
    HeatAndLife heat;
    heat.ambient = context.ambient;
    bool any = false;
    if (const PointResult* run = WorstRun(runs, &Figures::regulatorDissipation)) {
        heat.regulator = RegulatorSummary(context, *run);
        any = true;
    }
    if (const PointResult* run = WorstRun(runs, &Figures::capacitorRippleEffective)) {
        heat.capacitor = CapacitorSummary(context, *run);
        any = true;
    }
    if (const PointResult* run = WorstRun(runs, &Figures::diodeJunction)) {
        DiodeHeat d;
        d.corner = run->corner;
        d.average = run->figures.diodeAverage.value_or(0.0);
        d.rms = run->figures.diodeRms.value_or(0.0);
        d.dissipation = run->figures.diodeDissipation.value_or(0.0);
        d.thetaJA = context.diodeThetaJA, d.tjMax = context.diodeTjMax;
        d.junction = *run->figures.diodeJunction;
        d.overMax = d.junction > d.tjMax;
        heat.diodes = d;
        any = true;
    }
    if (const PointResult* run = WorstRun(runs, &Figures::copperLossRatio)) {
        TransformerHeat t;
        t.corner = run->corner;
        t.copperLoss = run->figures.windingLoss.value_or(0.0);
        t.lossRatio = *run->figures.copperLossRatio;
        t.ratedLoss = t.lossRatio > 0 ? t.copperLoss / t.lossRatio : 0.0;
        heat.transformer = t;
        any = true;
    }
    return any ? std::optional(heat) : std::nullopt;
}
