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

}  // namespace

Ratings ComputeRatings(const DesignSetup& setup, const std::vector<PointResult>& corners, const PointResult* switchOn,
                       double noLoadPeak)
{
    const SimDefaults& d = setup.Defaults();
    Ratings r;
    const PointResult* high = nullptr;
    for (const PointResult& corner : corners)
        if (corner.corner == "high")
            high = &corner;
    if (setup.Filter() != FilterKind::None) {
        const double switchOnPeak = switchOn ? switchOn->switchOnCapacitorPeak.value_or(0.0) : 0.0;
        const double peak = std::max({Highest(corners, &Figures::capacitorPeak), noLoadPeak, switchOnPeak});
        r.capacitorNoLoadPeak = noLoadPeak;
        r.capacitorVoltage = NextInSeries(d.capacitorVoltageSeries, d.capacitorVoltageMargin * peak);
        if (high && high->figures.capacitorRippleRms)
            r.capacitorRippleCurrent = *high->figures.capacitorRippleRms;
    }
    if (setup.CircuitTopology() != Topology::Direct) {
        r.diodeAverage = d.diodeAverageMargin * Highest(corners, &Figures::diodeAverage);
        r.diodeRepetitivePeak = d.diodeRepetitivePeakMargin * Highest(corners, &Figures::diodePeak);
        // A diode that passes the repetitive peak carries at least as much once.
        if (switchOn && switchOn->inrushPeak)
            r.diodeSurge = std::max(d.diodeSurgeMargin * *switchOn->inrushPeak, *r.diodeRepetitivePeak);
        r.diodeReverseVoltage =
            NextInSeries(d.diodeReverseSeries, d.diodeReverseMargin * Highest(corners, &Figures::diodeReverse));
    }
    if (high)
        r.regulatorDissipation = RegulatorDissipation(setup, *high);
    return r;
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
    return json;
}
