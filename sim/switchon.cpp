#include "sim/switchon.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <stdexcept>

#include "calc/numbertext.h"

namespace {

SwitchOnDefaults MakeDefaults()
{
    SwitchOnDefaults d;
    d.fuseSeries = {0.032, 0.04, 0.05, 0.063, 0.08, 0.1, 0.125, 0.16, 0.2, 0.25, 0.315, 0.4,
                    0.5,   0.63, 0.8,  1.0,   1.25, 1.6, 2.0,   2.5,  3.15, 4.0, 5.0,   6.3};
    // The 1 Ω part's residual resistance is its makers' fit k·I^−n at the
    // maximum current; the others' are their tables' own.
    d.thermistors = {{1, 9.0, 0.038},  {2.5, 5.0, 0.095}, {5, 4.0, 0.156},  {10, 3.0, 0.275}, {16, 2.0, 0.47},
                     {22, 1.0, 0.95},  {33, 1.0, 1.124},  {47, 1.0, 1.2},   {120, 0.8, 3.015}};
    return d;
}

bool SameRating(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b));
}

std::string Percent(double share)
{
    return DoubleToText(RoundedToDecimals(100.0 * share, 1)) + " %";
}

bool SteadyHolds(const FuseRules& rules, double rating, double steadyRms)
{
    return steadyRms <= rules.derating * rating;
}

// The first rating of the series that `meets`; none when none does.
template <typename Meets>
std::optional<double> FirstRating(const std::vector<double>& series, Meets meets)
{
    for (const double rating : series)
        if (meets(rating))
            return rating;
    return std::nullopt;
}

// The smallest rating the steady current alone allows.
std::optional<double> SteadyRating(const FuseRules& rules, double steadyRms)
{
    return FirstRating(rules.series, [&](double rating) { return SteadyHolds(rules, rating, steadyRms); });
}

}  // namespace

SwitchOnFigures WorstOf(const std::vector<SwitchOnFigures>& runs)
{
    SwitchOnFigures worst;
    for (const SwitchOnFigures& run : runs) {
        for (double SwitchOnFigures::*field :
             {&SwitchOnFigures::primaryPeak, &SwitchOnFigures::primaryI2tHalfPeriod, &SwitchOnFigures::primaryI2t,
              &SwitchOnFigures::secondaryPeak, &SwitchOnFigures::diodePeak, &SwitchOnFigures::diodeI2tHalfPeriod,
              &SwitchOnFigures::thermistorEnergy})
            worst.*field = std::max(worst.*field, run.*field);
    }
    return worst;
}

const SwitchOnDefaults& DefaultSwitchOnDefaults()
{
    static const SwitchOnDefaults defaults = MakeDefaults();
    return defaults;
}

Json ToJson(const SwitchOnDefaults& d)
{
    Json parts = Json::array();
    for (const ThermistorPart& p : d.thermistors)
        parts.push_back(Json{{"r25", p.r25}, {"maxCurrent", p.maxCurrent}, {"resistanceAtMax", p.resistanceAtMax}});
    return Json{
        {"fuseSeries",
         Json{{"ratings", d.fuseSeries},
              {"source", "IEC 60127-2: the rated currents of time-lag (T) 5 × 20 mm fuse-links; above 6.3 A a "
                         "larger fuse type is needed"}}},
        {"fuseDerating",
         Json{{"share", d.fuseDerating},
              {"source", "fuse makers' continuous-load derating at 25 °C: a fuse carries at most 75 % of its rated "
                         "current continuously"}}},
        {"fusePulseFactor",
         Json{{"share", d.fusePulseFactor},
              {"source", "fuse makers' pulse-cycle withstand guidance: a pulse repeated 10 000 times may reach 29 % "
                         "of the fuse's melting I²t (100 000 times 22 %, 1 000 times 38 %, 100 times 48 %, with "
                         "10 s between pulses); 10 000 switch-ons are a few a day for ten years"}}},
        {"fusePreArcing",
         Json{{"gateMultiple", d.fuseGateMultiple},
              {"gateTime", d.fuseGateTime},
              {"rule", "without a data sheet's value: (gateMultiple · In)² · gateTime = In² A²s"},
              {"source", "IEC 60127-2: a T fuse-link must not open within 10 ms at 10 × In, so its pre-arcing I²t "
                         "at 10 ms is at least In² A²s; a conservative bound, makers' fuses lie above it"}}},
        {"thermistors",
         Json{{"parts", parts},
              {"exponent", d.thermistorExponent},
              {"law", "R(I) = R(Imax) · (Imax / I)^n, at most R25"},
              {"source", "typical disc NTC inrush limiters' tables, one common part per R25 (1 Ω a Ø 20 mm disc, "
                         "2.5–16 Ω Ø 11 mm, 22–120 Ω Ø 9 mm; 47 Ω between its series' 33 Ω and 50 Ω parts): "
                         "the maximum steady current at 25 °C and the residual resistance at it; n the middle of "
                         "makers' fits R(I) = k · I^−n (1.27–1.44)"}}},
        {"diodeSurge",
         Json{{"rule", "the first half period's I²t at most the data sheet's I²t, else that of a half-sine of IFSM "
                       "filling the half period (IFSM² · 0.005 s at 50 Hz); the peak at most IFSM"}}},
    };
}

// --- the primary fuse --------------------------------------------------------

FuseRules ResolveFuse(const FuseInputs& in, const SwitchOnDefaults& d)
{
    FuseRules r;
    r.series = d.fuseSeries;
    r.derating = in.derating.value_or(d.fuseDerating);
    r.pulseFactor = in.pulseFactor.value_or(d.fusePulseFactor);
    r.gateI2tPerAmpereSquared = d.fuseGateMultiple * d.fuseGateMultiple * d.fuseGateTime;
    r.preArcing = in.preArcing;
    return r;
}

double PreArcingI2t(const FuseRules& rules, double rating, bool* fromDataSheet)
{
    for (const FuseI2t& row : rules.preArcing) {
        if (SameRating(row.rating, rating)) {
            if (fromDataSheet)
                *fromDataSheet = true;
            return row.i2t;
        }
    }
    if (fromDataSheet)
        *fromDataSheet = false;
    return rules.gateI2tPerAmpereSquared * rating * rating;
}

bool PulseWithstood(const FuseRules& rules, double rating, double i2t)
{
    return i2t <= rules.pulseFactor * PreArcingI2t(rules, rating);
}

FuseChoice ChooseFuse(double steadyRms, double pulseI2t, const FuseRules& rules)
{
    FuseChoice c;
    c.steadyRms = steadyRms;
    c.pulseI2t = pulseI2t;
    c.derating = rules.derating;
    c.pulseFactor = rules.pulseFactor;
    c.steadyRating = SteadyRating(rules, steadyRms);
    c.rating = FirstRating(rules.series, [&](double rating) {
        return SteadyHolds(rules, rating, steadyRms) && PulseWithstood(rules, rating, pulseI2t);
    });
    if (c.rating) {
        c.inrushLimited = *c.rating != *c.steadyRating;
        c.preArcingI2t = PreArcingI2t(rules, *c.rating, &c.preArcingFromDataSheet);
        return c;
    }
    c.shortfall = c.steadyRating ? FuseShortfall::InrushBeyondSeries : FuseShortfall::SteadyBeyondSeries;
    if (c.steadyRating && !rules.series.empty())
        c.preArcingI2t = PreArcingI2t(rules, rules.series.back(), &c.preArcingFromDataSheet);
    c.neededRating = std::max(steadyRms / rules.derating,
                              std::sqrt(pulseI2t / (rules.pulseFactor * rules.gateI2tPerAmpereSquared)));
    return c;
}

std::string FuseRatingText(double rating)
{
    if (rating < 1.0)
        return DoubleToText(std::round(rating * 1000.0)) + " mA";
    return DoubleToText(rating) + " A";
}

std::string FuseWords(const FuseChoice& c)
{
    const std::string steady = "最高电网时初级电流 " + ThreeSignificantText(c.steadyRms) + " A";
    const std::string pulse = "接通时前半周期初级 I²t " + ThreeSignificantText(c.pulseI2t) + " A²s";
    switch (c.shortfall) {
    case FuseShortfall::None: {
        std::string words = "选用 T " + FuseRatingText(*c.rating) + " 保险丝：" + steady + "，不超过额定电流的 " +
                            Percent(c.derating) + "；" + pulse + "，不超过其熔断前 I²t " +
                            ThreeSignificantText(*c.preArcingI2t) + " A²s" +
                            (c.preArcingFromDataSheet ? "（数据手册值）" : "（标准下限）") + "的 " +
                            Percent(c.pulseFactor);
        if (c.inrushLimited)
            words += "；由接通电流决定，稳态电流只需 T " + FuseRatingText(*c.steadyRating);
        return words;
    }
    case FuseShortfall::SteadyBeyondSeries: {
        // The steady current's own need first; the switch-on may ask still more.
        const double steadyNeed = c.steadyRms / c.derating;
        std::string words = steady + "，需要额定电流不小于 " + ThreeSignificantText(steadyNeed) + " A 的保险丝";
        if (c.neededRating > steadyNeed * 1.0005)
            words += "（" + pulse + "，要求不小于 " + ThreeSignificantText(c.neededRating) + " A）";
        return words + "，超出 5×20 mm 延时保险丝系列（最大 6.3 A）：需要更大型号的保险丝";
    }
    case FuseShortfall::InrushBeyondSeries:
        return pulse + "，5×20 mm 延时保险丝系列中没有一个能反复承受：应加软启动 NTC 热敏电阻；或用额定电流不小于 " +
               ThreeSignificantText(c.neededRating) + " A 的保险丝，它是稳态所需 T " +
               FuseRatingText(*c.steadyRating) + " 的 " + ThreeSignificantText(c.neededRating / *c.steadyRating) +
               " 倍，只能防短路，不能防变压器过载" +
               (c.preArcingFromDataSheet ? "" : "（熔断前 I²t 按标准下限估算，输入保险丝数据手册的值可能允许更小的保险丝）");
    }
    return {};
}

// --- the soft-start thermistor -------------------------------------------------

std::string_view SoftStartName(SoftStart mode)
{
    switch (mode) {
    case SoftStart::None: return "none";
    case SoftStart::Fixed: return "fixed";
    case SoftStart::Choose: return "choose";
    }
    return {};
}

std::optional<SoftStart> SoftStartNamed(std::string_view name)
{
    for (const SoftStart mode : {SoftStart::None, SoftStart::Fixed, SoftStart::Choose})
        if (SoftStartName(mode) == name)
            return mode;
    return std::nullopt;
}

Thermistor ResolveThermistor(const ThermistorInputs& in, const SwitchOnDefaults& d, double r25)
{
    if (d.thermistors.empty())
        throw std::invalid_argument("the switch-on defaults have no thermistor parts");
    const auto nearest = std::min_element(d.thermistors.begin(), d.thermistors.end(),
                                          [r25](const ThermistorPart& a, const ThermistorPart& b) {
                                              return std::abs(std::log(a.r25 / r25)) < std::abs(std::log(b.r25 / r25));
                                          });
    Thermistor t;
    t.part.r25 = r25;
    t.part.maxCurrent = in.maxCurrent.value_or(nearest->maxCurrent);
    t.part.resistanceAtMax = in.resistanceAtMax.value_or(nearest->resistanceAtMax * r25 / nearest->r25);
    t.exponent = in.exponent.value_or(d.thermistorExponent);
    t.runningResistance = in.runningResistance;
    return t;
}

bool Carries(const ThermistorPart& part, double current)
{
    return current <= part.maxCurrent;
}

double RunningResistance(const Thermistor& t, double current)
{
    if (t.runningResistance)
        return *t.runningResistance;
    if (current <= 0.0)
        return t.part.r25;
    const double law = t.part.resistanceAtMax * std::pow(t.part.maxCurrent / current, t.exponent);
    return std::min(t.part.r25, law);
}

// --- surge -----------------------------------------------------------------

double HalfSineI2t(double peak, double duration)
{
    return peak * peak * duration / 2.0;
}

SurgeLimit SurgeLimitOf(double ifsm, std::optional<double> i2t, double window)
{
    return SurgeLimit{ifsm, i2t.value_or(HalfSineI2t(ifsm, window)), !i2t.has_value()};
}

SurgeCheck JudgeSurge(const SwitchOnFigures& worst, const SurgeLimit& limit, double window)
{
    SurgeCheck c;
    c.peak = worst.diodePeak;
    c.i2t = worst.diodeI2tHalfPeriod;
    c.equivalentPeak = std::sqrt(2.0 * c.i2t / window);
    c.limit = limit;
    c.peakMet = c.peak <= limit.peak;
    c.energyMet = c.i2t <= limit.i2t;
    return c;
}

std::string SurgeWords(const SurgeCheck& c, std::string_view series)
{
    std::string words;
    if (!c.peakMet)
        words = "接通时整流管峰值电流 " + ThreeSignificantText(c.peak) + " A，超过" + std::string(series) +
                "的 IFSM " + ThreeSignificantText(c.limit.peak) + " A";
    if (!c.energyMet)
        words += (words.empty() ? "" : "；") + std::string("接通时整流管前半周期 I²t ") +
                 ThreeSignificantText(c.i2t) + " A²s（相当于峰值 " + ThreeSignificantText(c.equivalentPeak) +
                 " A 的半正弦波），超过" + std::string(series) + "的 I²t " + ThreeSignificantText(c.limit.i2t) +
                 " A²s" + (c.limit.i2tFromPeak ? "（由 IFSM 折算）" : "");
    return words;
}

// --- the bound and "choose" ------------------------------------------------------

double PrimaryPeakBound(double highestMains, double primaryResistance, double mainsResistance,
                        double thermistorResistance)
{
    const double resistance = primaryResistance + mainsResistance + thermistorResistance;
    if (resistance <= 0.0)
        return std::numeric_limits<double>::infinity();
    return std::sqrt(2.0) * highestMains / resistance;
}

SoftStartChoice ChooseThermistor(const std::function<SwitchOnFigures(double r25)>& run, double steadyRms,
                                 const FuseRules& fuse, const std::optional<SurgeLimit>& surge, double window,
                                 const SwitchOnDefaults& defaults)
{
    SoftStartChoice choice;
    choice.steadyRms = steadyRms;
    choice.fuseRating = SteadyRating(fuse, steadyRms);
    std::vector<ThermistorPart> parts;
    std::copy_if(defaults.thermistors.begin(), defaults.thermistors.end(), std::back_inserter(parts),
                 [steadyRms](const ThermistorPart& part) { return Carries(part, steadyRms); });
    if (!choice.fuseRating || parts.empty()) {
        choice.shortfall = !choice.fuseRating ? SoftStartShortfall::NoFuse : SoftStartShortfall::SteadyCurrent;
        return choice;
    }
    struct Tried {
        SwitchOnFigures figures;
        bool fuseMet;
        std::optional<SurgeCheck> surge;
        bool Met() const { return fuseMet && (!surge || surge->Met()); }
    };
    std::map<std::size_t, Tried> tried;
    const auto at = [&](std::size_t i) -> const Tried& {
        auto found = tried.find(i);
        if (found == tried.end()) {
            Tried t;
            t.figures = run(parts[i].r25);
            t.fuseMet = PulseWithstood(fuse, *choice.fuseRating, t.figures.primaryI2tHalfPeriod);
            if (surge)
                t.surge = JudgeSurge(t.figures, *surge, window);
            found = tried.emplace(i, t).first;
        }
        return found->second;
    };
    // A larger R25 only lowers the switch-on's peaks and I²t, so halving the
    // parts finds the smallest that does in a few runs; the largest first
    // tells whether any does.
    std::size_t last = parts.size() - 1;
    if (at(last).Met()) {
        std::size_t low = 0;
        while (low < last) {
            const std::size_t middle = low + (last - low) / 2;
            if (at(middle).Met())
                last = middle;
            else
                low = middle + 1;
        }
        choice.r25 = parts[last].r25;
    } else {
        choice.shortfall = SoftStartShortfall::SwitchOn;
    }
    const Tried& shown = at(last);
    choice.part = parts[last];
    choice.figures = shown.figures;
    choice.fuseMet = shown.fuseMet;
    choice.surge = shown.surge;
    return choice;
}

std::string SoftStartWords(const SoftStartChoice& c)
{
    const std::string steady = "最高电网时初级电流 " + ThreeSignificantText(c.steadyRms) + " A";
    const std::string part = "R25 = " + DoubleToText(c.part.r25) + " Ω";
    switch (c.shortfall) {
    case SoftStartShortfall::None:
        return "选用 " + part + " 的 NTC 热敏电阻（最大电流 " + DoubleToText(c.part.maxCurrent) +
               " A）：接通时它吸收 " + ThreeSignificantText(c.figures.thermistorEnergy) +
               " J，请核对其能量额定值；保险丝 T " + FuseRatingText(*c.fuseRating);
    case SoftStartShortfall::NoFuse:
        return steady + "，已超出 5×20 mm 延时保险丝系列，软启动无济于事";
    case SoftStartShortfall::SteadyCurrent:
        return steady + "，超过所有标准 NTC 热敏电阻的最大电流：需要更大的热敏电阻，请输入其数据";
    case SoftStartShortfall::SwitchOn: {
        std::string exceeded = c.fuseMet ? "" : " T " + FuseRatingText(*c.fuseRating) + " 保险丝";
        if (c.surge && !c.surge->Met())
            exceeded += (exceeded.empty() ? "" : "和") + std::string("整流管的浪涌额定值");
        return "即使用 " + part + " 的 NTC 热敏电阻，接通时仍超出" + exceeded;
    }
    }
    return {};
}
