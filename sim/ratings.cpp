#include "sim/ratings.h"

#include <algorithm>

#include "sim/figuretable.h"

namespace {

double Highest(const std::vector<PointResult>& corners, std::optional<double> Figures::*field)
{
    double highest = 0.0;
    for (const PointResult& corner : corners)
        if (const auto& value = corner.figures.*field)
            highest = std::max(highest, *value);
    return highest;
}

// The fuse, the diodes' surge energy and the soft start's part from the
// switch-on runs and the high corner's primary current.
void AddSwitchOnRatings(const DesignSetup& setup, const PointResult& high, const std::vector<PointResult>& switchOns,
                        Ratings& r)
{
    const DesignInputs& in = setup.Inputs();
    const double n = high.model.emfRms / (in.ratedMains * high.model.mainsScale);
    // The fuse bears the everyday switch-ons again and again; a restart with
    // the thermistor still warm is rare, and the diodes' surge is once.
    std::vector<SwitchOnFigures> cold, all;
    std::optional<SwitchOnFigures> restart;
    for (const PointResult& run : switchOns) {
        all.push_back(SwitchOnFiguresOf(run, n));
        if (run.corner == RestartRunName)
            restart = all.back();
        else
            cold.push_back(all.back());
    }
    const SwitchOnFigures worst = WorstOf(cold);
    const double steady = *high.figures.primaryRms;
    const FuseRules rules = ResolveFuse(in.fuse, setup.Defaults().switchOn);
    r.fuse = ChooseFuse(steady, worst.primaryI2tHalfPeriod, rules);
    r.primaryFuse = r.fuse->rating;
    if (restart && r.fuse->rating) {
        r.restartI2t = restart->primaryI2tHalfPeriod;
        r.restartFuseI2t = PreArcingI2t(rules, *r.fuse->rating);
    }
    if (setup.CircuitTopology() != Topology::Direct) {
        const SwitchOnFigures once = WorstOf(all);
        r.diodeSurgeI2t = once.diodeI2tHalfPeriod;
        const double window = 0.5 / in.frequency;
        if (const DiodeFamilyConstants* family = DiodeFamilyOf(setup.Defaults(), in.diodeSeries))
            r.surge = JudgeSurge(once, SurgeLimitOf(family->surgeCurrent, in.diodeI2t, window), window);
    }
    if (const std::optional<Thermistor> part = setup.FixedThermistor()) {
        r.thermistorR25 = part->part.r25;
        r.thermistorRunning = RunningResistance(*part, steady);
        r.thermistorEnergy = worst.thermistorEnergy;
    }
}

}  // namespace

Ratings ComputeRatings(const DesignSetup& setup, const std::vector<PointResult>& corners,
                       const std::vector<PointResult>& switchOns, double noLoadPeak)
{
    std::optional<double> inrush, switchOnPeak;
    for (const PointResult& run : switchOns) {
        if (run.inrushPeak)
            inrush = std::max(inrush.value_or(0.0), *run.inrushPeak);
        if (run.switchOnCapacitorPeak)
            switchOnPeak = std::max(switchOnPeak.value_or(0.0), *run.switchOnCapacitorPeak);
    }
    const SimDefaults& d = setup.Defaults();
    Ratings r;
    const PointResult* high = nullptr;
    for (const PointResult& corner : corners)
        if (corner.corner == "high")
            high = &corner;
    if (setup.Filter() != FilterKind::None) {
        const double peak = std::max({Highest(corners, &Figures::capacitorPeak), noLoadPeak,
                                      switchOnPeak.value_or(0.0)});
        r.capacitorNoLoadPeak = noLoadPeak;
        r.capacitorVoltage = NextInSeries(d.capacitorVoltageSeries, d.capacitorVoltageMargin * peak);
        if (high && high->figures.capacitorRippleRms)
            r.capacitorRippleCurrent = *high->figures.capacitorRippleRms;
    }
    if (setup.CircuitTopology() != Topology::Direct) {
        r.diodeAverage = d.diodeAverageMargin * Highest(corners, &Figures::diodeAverage);
        r.diodeRepetitivePeak = d.diodeRepetitivePeakMargin * Highest(corners, &Figures::diodePeak);
        // A diode that passes the repetitive peak carries at least as much once.
        if (inrush)
            r.diodeSurge = std::max(d.diodeSurgeMargin * *inrush, *r.diodeRepetitivePeak);
        r.diodeReverseVoltage =
            NextInSeries(d.diodeReverseSeries, d.diodeReverseMargin * Highest(corners, &Figures::diodeReverse));
    }
    if (high)
        r.regulatorDissipation = RegulatorDissipation(setup, *high);
    if (high && high->figures.primaryRms && !switchOns.empty())
        AddSwitchOnRatings(setup, *high, switchOns, r);
    return r;
}

SwitchOnFigures SwitchOnFiguresOf(const PointResult& run, double turnsRatio)
{
    const Figures& f = run.figures;
    SwitchOnFigures s;
    s.primaryPeak = f.inrushPrimaryPeak.value_or(0.0);
    s.primaryI2tHalfPeriod = f.inrushPrimaryI2tHalf.value_or(0.0);
    s.primaryI2t = f.inrushPrimaryI2t.value_or(0.0);
    s.secondaryPeak = run.inrushPeak.value_or(0.0);
    s.diodePeak = f.inrushDiodePeak.value_or(0.0);
    s.diodeI2tHalfPeriod = f.inrushDiodeI2tHalf.value_or(0.0);
    // The thermistor's share of the primary's I²t, at its own resistance.
    s.thermistorEnergy = run.model.thermistorResistance / (turnsRatio * turnsRatio) * s.primaryI2t;
    return s;
}

std::optional<double> RegulatorDissipation(const DesignSetup& setup, const PointResult& high)
{
    if (!setup.Regulated() || !high.figures.regulatorLoss)
        return std::nullopt;
    return setup.Defaults().regulatorDissipationMargin * *high.figures.regulatorLoss / high.model.Rails();
}

Json ToJson(const Ratings& ratings)
{
    Json json = Json::object();
    for (const RatingRow& row : RatingTable())
        if (const std::optional<double>& value = ratings.*row.field)
            json[std::string(row.key)] = *value;
    if (const std::optional<FuseChoice>& f = ratings.fuse) {
        static constexpr const char* shortfalls[] = {"none", "steadyBeyondSeries", "inrushBeyondSeries"};
        json["fuseChoice"] = Json{{"steadyRms", f->steadyRms},
                                  {"pulseI2t", f->pulseI2t},
                                  {"derating", f->derating},
                                  {"pulseFactor", f->pulseFactor},
                                  {"rating", f->rating ? Json(*f->rating) : Json(nullptr)},
                                  {"steadyRating", f->steadyRating ? Json(*f->steadyRating) : Json(nullptr)},
                                  {"inrushLimited", f->inrushLimited},
                                  {"preArcingI2t", f->preArcingI2t ? Json(*f->preArcingI2t) : Json(nullptr)},
                                  {"preArcingSource", f->preArcingFromDataSheet ? "dataSheet" : "standardBound"},
                                  {"shortfall", shortfalls[static_cast<int>(f->shortfall)]},
                                  {"neededRating", f->neededRating},
                                  {"reason", FuseWords(*f)}};
    }
    if (const std::optional<SurgeCheck>& c = ratings.surge)
        json["diodeSurgeCheck"] = Json{{"peak", c->peak},
                                       {"i2t", c->i2t},
                                       {"equivalentPeak", c->equivalentPeak},
                                       {"limitPeak", c->limit.peak},
                                       {"limitI2t", c->limit.i2t},
                                       {"limitI2tSource", c->limit.i2tFromPeak ? "halfSineOfIfsm" : "dataSheet"},
                                       {"peakMet", c->peakMet},
                                       {"energyMet", c->energyMet}};
    return json;
}
