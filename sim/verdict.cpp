#include "sim/verdict.h"

#include <algorithm>
#include <span>

#include "calc/numbertext.h"
#include "sim/waveformfigures.h"

namespace {

constexpr Corner AllCorners[] = {Corner::Low, Corner::Rated, Corner::High};

const PointResult* CompletedRun(const std::vector<PointResult>& runs, Corner corner)
{
    for (const PointResult& run : runs)
        if (run.completed && run.corner == CornerName(corner))
            return &run;
    return nullptr;
}

std::string MainsWords(Corner corner)
{
    switch (corner) {
    case Corner::Low: return "最低电网";
    case Corner::Rated: return "额定电网";
    case Corner::High: return "最高电网";
    }
    return {};
}

// Judges the bound on one value, a corner's; the first corner outside it
// fails the check.
void JudgeValue(RequirementCheck& check, std::optional<double> value, std::optional<Corner> corner)
{
    if (!value)
        return;
    check.judged = true;
    const double margin = check.atLeast ? *value - check.level : check.level - *value;
    check.margin = std::min(check.margin.value_or(margin), margin);
    if (check.met && (check.atLeast ? *value < check.level : *value > check.level)) {
        check.met = false;
        check.failedAt = corner;
    }
}

// Judges one bound on a figure of each listed corner in turn.
template <typename Read>
void JudgeAt(RequirementCheck& check, const std::vector<PointResult>& runs, std::span<const Corner> corners,
             Read read)
{
    for (const Corner corner : corners) {
        const PointResult* run = CompletedRun(runs, corner);
        JudgeValue(check, run ? read(run->figures) : std::nullopt, corner);
    }
}

RequirementCheck Check(RequirementKind kind, std::string_view figure, int rail, double level, bool atLeast = true)
{
    RequirementCheck check;
    check.kind = kind;
    check.figure = figure;
    check.rail = rail;
    check.level = level;
    check.atLeast = atLeast;
    return check;
}

// What the parts must take against what the chosen ones do.
void JudgeRatings(Verdict& verdict, const Requirements& requirements, const Ratings& ratings)
{
    if (requirements.regulatorInputLimit) {
        RequirementCheck check =
            Check(RequirementKind::RegulatorInput, "capacitorNoLoadPeak", -1, *requirements.regulatorInputLimit, false);
        JudgeValue(check, ratings.capacitorNoLoadPeak, Corner::High);
        if (!check.met)
            check.reason = "最高电网空载时稳压器输入 " + ThreeSignificantText(check.level - *check.margin) +
                           " V，超过其输入电压上限 " + ThreeSignificantText(check.level) + " V";
        verdict.checks.push_back(std::move(check));
    }
    struct DiodeBound {
        RequirementKind kind;
        std::string_view figure;
        std::optional<double> limit, demand;
        const char* demandWords;
        const char* limitName;
    };
    const DiodeBound bounds[] = {
        {RequirementKind::DiodeAverage, "diodeAverage", requirements.diodeAverageLimit, ratings.diodeAverage,
         "整流管平均电流应不小于 ", "IF(AV)"},
        {RequirementKind::DiodeSurge, "diodeSurge", requirements.diodeSurgeLimit, ratings.diodeSurge,
         "接通时整流管浪涌电流 ", "IFSM"},
    };
    for (const DiodeBound& bound : bounds) {
        if (!bound.limit)
            continue;
        RequirementCheck check = Check(bound.kind, bound.figure, -1, *bound.limit, false);
        JudgeValue(check, bound.demand, std::nullopt);
        if (!check.met)
            check.reason = bound.demandWords + ThreeSignificantText(check.level - *check.margin) + " A，超过" +
                           std::string(requirements.diodeSeries) + "的 " + bound.limitName + " " +
                           ThreeSignificantText(check.level) + " A";
        verdict.checks.push_back(std::move(check));
    }
}

// Switch-on: a fuse of the series for it (a warning when none), a restart
// with the soft start still warm within the fuse once (a warning), and the
// diodes' first half period's I²t within their surge rating.
void JudgeSwitchOn(Verdict& verdict, const Requirements& requirements, const Ratings& ratings)
{
    if (const std::optional<FuseChoice>& fuse = ratings.fuse) {
        // How far the rating it needs lies below the series' largest.
        RequirementCheck check = Check(RequirementKind::PrimaryFuse, "primaryFuse", -1, fuse->rating.value_or(0.0), false);
        check.warning = true;
        check.judged = true;
        check.met = fuse->shortfall == FuseShortfall::None;
        if (!check.met) {
            check.margin = -fuse->neededRating;
            check.reason = FuseWords(*fuse);
        }
        verdict.checks.push_back(std::move(check));
    }
    if (ratings.restartI2t && ratings.restartFuseI2t) {
        RequirementCheck check = Check(RequirementKind::RestartFuse, "restartI2t", -1, *ratings.restartFuseI2t, false);
        check.warning = true;
        JudgeValue(check, ratings.restartI2t, std::nullopt);
        if (!check.met)
            check.reason = "短时断电后热敏电阻未冷却即重新接通：前半周期初级 I²t " + ThreeSignificantText(*ratings.restartI2t) +
                           " A²s 超过 T " + FuseRatingText(*ratings.fuse->rating) + " 保险丝的熔断前 I²t " +
                           ThreeSignificantText(check.level) + " A²s，保险丝可能熔断";
        verdict.checks.push_back(std::move(check));
    }
    if (const std::optional<SurgeCheck>& surge = ratings.surge; surge && !requirements.diodeSeries.empty()) {
        RequirementCheck check =
            Check(RequirementKind::DiodeSurgeEnergy, "diodeSurgeI2t", -1, surge->limit.i2t, false);
        JudgeValue(check, surge->i2t, std::nullopt);
        if (!check.met)
            check.reason = SurgeWords(*surge, requirements.diodeSeries);
        verdict.checks.push_back(std::move(check));
    }
}

// The heat-and-life limits at every corner. No heat sink at all would do is
// a failure; the chosen heat sink, the ripple and the diodes' junction are
// warnings unless the user made the junction a requirement; the life is
// judged only as a requirement.
// A heat-and-life check joins the verdict only where a run had its figure:
// runs without a thermal context judge none of them.
void Keep(Verdict& verdict, RequirementCheck check)
{
    if (check.judged)
        verdict.checks.push_back(std::move(check));
}

void JudgeHeat(Verdict& verdict, const Requirements& r, const std::vector<PointResult>& runs)
{
    if (r.regulated) {
        RequirementCheck check = Check(RequirementKind::RegulatorHeat, "heatSinkRequired", -1, r.heatSink.value_or(0.0));
        JudgeAt(check, runs, AllCorners, [](const Figures& f) { return f.heatSinkRequired; });
        // The worst corner asks for the θSA at most: below zero, no heat sink would do.
        const double worst = check.level + check.margin.value_or(0.0);
        const bool noneWould = worst < 0.0;
        check.warning = r.heatSink && !r.junctionRequired && !noneWould;
        if (!check.met)
            check.reason = !noneWould ? "所选散热器 θSA " + ThreeSignificantText(check.level) +
                                            " K/W 不够：需要不大于 " + ThreeSignificantText(worst) + " K/W"
                                      : "稳压器耗散太大，封装散热能力不足：即使理想散热器结温也超过 " +
                                            ThreeSignificantText(r.regulatorJunctionLimit) +
                                            " °C；减小压差、换变压器或加预稳压";
        Keep(verdict, std::move(check));
    }
    if (r.allowedRipple) {
        RequirementCheck check = Check(RequirementKind::CapacitorRipple, "capacitorRippleEffective", -1, *r.allowedRipple, false);
        check.warning = true;
        JudgeAt(check, runs, AllCorners, [](const Figures& f) { return f.capacitorRippleEffective; });
        if (!check.met)
            check.reason = "电容等效纹波电流 " + ThreeSignificantText(check.level - *check.margin) +
                           " A，超过该环境温度下的允许值 " + ThreeSignificantText(check.level) + " A";
        Keep(verdict, std::move(check));
    }
    if (r.lifeRequired) {
        RequirementCheck check = Check(RequirementKind::CapacitorLife, "capacitorLife", -1, r.targetLife);
        JudgeAt(check, runs, AllCorners, [](const Figures& f) { return f.capacitorLife; });
        if (!check.met)
            check.reason = "电容寿命 " + ThreeSignificantText(check.level + *check.margin) + " h，短于目标寿命 " +
                           ThreeSignificantText(check.level) + " h";
        Keep(verdict, std::move(check));
    }
    if (r.diodeTjMax > 0) {
        RequirementCheck check = Check(RequirementKind::DiodeJunction, "diodeJunction", -1, r.diodeTjMax, false);
        check.warning = !r.junctionRequired;
        JudgeAt(check, runs, AllCorners, [](const Figures& f) { return f.diodeJunction; });
        if (!check.met)
            check.reason = "整流管结温 " + ThreeSignificantText(check.level - *check.margin) + " °C，超过最高结温 " +
                           ThreeSignificantText(check.level) + " °C";
        Keep(verdict, std::move(check));
    }
}

}  // namespace

std::string_view RequirementKindName(RequirementKind kind)
{
    switch (kind) {
    case RequirementKind::Output: return "output";
    case RequirementKind::Headroom: return "headroom";
    case RequirementKind::RailHeadroom: return "railHeadroom";
    case RequirementKind::SecondaryCurrent: return "secondaryCurrent";
    case RequirementKind::SecondaryCurrentHigh: return "secondaryCurrentHigh";
    case RequirementKind::RegulatorInput: return "regulatorInput";
    case RequirementKind::CoreMagnetisation: return "coreMagnetisation";
    case RequirementKind::DiodeAverage: return "diodeAverage";
    case RequirementKind::DiodeSurge: return "diodeSurge";
    case RequirementKind::DiodeSurgeEnergy: return "diodeSurgeEnergy";
    case RequirementKind::PrimaryFuse: return "primaryFuse";
    case RequirementKind::RestartFuse: return "restartFuse";
    case RequirementKind::RegulatorHeat: return "regulatorHeat";
    case RequirementKind::CapacitorRipple: return "capacitorRipple";
    case RequirementKind::CapacitorLife: return "capacitorLife";
    case RequirementKind::DiodeJunction: return "diodeJunction";
    }
    return {};
}

std::optional<double> Requirements::LevelOf(std::string_view figure) const
{
    if (regulated && figure == "headroom")
        return 0.0;
    if (outputVoltage && figure == outputFigure)
        return outputVoltage;
    if (ratedCurrent > 0 && figure == "secondaryRms")
        return ratedCurrent;
    if (regulated && figure == "heatSinkRequired")
        return heatSink.value_or(0.0);
    if (regulated && figure == "regulatorJunction")
        return regulatorJunctionLimit;
    if (allowedRipple && figure == "capacitorRippleEffective")
        return allowedRipple;
    if (targetLife > 0 && figure == "capacitorLife")
        return targetLife;
    if (diodeTjMax > 0 && figure == "diodeJunction")
        return diodeTjMax;
    return std::nullopt;
}

Requirements RequirementsOf(const DesignSetup& setup, const TransformerChoice& transformer)
{
    Requirements r;
    r.regulated = setup.Regulated();
    if (!r.regulated)
        r.outputVoltage = setup.Inputs().outputVoltage;
    r.outputFigure = setup.CircuitTopology() == Topology::Direct ? "outputRms" : "outputDc";
    r.ratedCurrent = RatedWindingCurrent(transformer.va, transformer.secondaryVoltage, setup.Halves());
    r.regulatorInputLimit = setup.RegulatorInputLimit();
    r.ungappedHalfWave = setup.CircuitTopology() == Topology::HalfWave && transformer.type == TransformerType::Toroidal;
    if (const DiodeFamilyConstants* family = DiodeFamilyOf(setup.Defaults(), setup.Inputs().diodeSeries);
        family && setup.CircuitTopology() != Topology::Direct) {
        r.diodeSeries = family->name;
        r.diodeAverageLimit = family->averageCurrent;
        r.diodeSurgeLimit = family->surgeCurrent;
    }
    SetHeatLimits(r, setup.Thermal(), setup.CircuitTopology() != Topology::Direct);
    return r;
}

void SetHeatLimits(Requirements& r, const ThermalContext& thermal, bool diodes)
{
    r.heatSink = thermal.heatSink;
    r.allowedRipple = AllowedRipple(thermal);
    r.targetLife = thermal.targetLife;
    r.lifeRequired = thermal.lifeRequired;
    r.diodeTjMax = diodes ? thermal.diodeTjMax : 0.0;
    r.regulatorJunctionLimit = thermal.tjMax - thermal.margin;
    r.junctionRequired = thermal.junctionRequired;
}

bool Verdict::Met() const
{
    return std::all_of(checks.begin(), checks.end(), [](const RequirementCheck& c) { return !c.judged || c.met || c.warning; });
}

const RequirementCheck* Verdict::Of(RequirementKind kind) const
{
    for (const RequirementCheck& check : checks)
        if (check.kind == kind && check.judged)
            return &check;
    return nullptr;
}

const RequirementCheck* Verdict::FailureOf(std::string_view figure, int rail) const
{
    for (const RequirementCheck& check : checks)
        if (check.figure == figure && check.rail == rail && check.judged && !check.met && !check.warning)
            return &check;
    return nullptr;
}

Json ToJson(const Verdict& verdict)
{
    Json checks = Json::array();
    for (const RequirementCheck& check : verdict.checks) {
        if (!check.judged)
            continue;
        Json json{{"kind", RequirementKindName(check.kind)},
                  {"figure", check.figure},
                  {"level", check.level},
                  {"bound", check.atLeast ? "atLeast" : "atMost"},
                  {"severity", check.warning ? "warning" : "requirement"},
                  {"met", check.met},
                  {"failedAt", check.failedAt ? Json(CornerName(*check.failedAt)) : Json(nullptr)},
                  {"margin", check.margin ? Json(*check.margin) : Json(nullptr)},
                  {"reason", check.reason}};
        if (check.rail >= 0)
            json["rail"] = check.rail;
        checks.push_back(std::move(json));
    }
    return checks;
}

Verdict Judge(const Requirements& requirements, const std::vector<PointResult>& runs, const Ratings* ratings)
{
    Verdict verdict;
    const Corner rated[] = {Corner::Rated};
    if (requirements.outputVoltage) {
        RequirementCheck check = Check(RequirementKind::Output, requirements.outputFigure, -1, *requirements.outputVoltage);
        JudgeAt(check, runs, rated, [&](const Figures& f) { return FigureNamed(f, check.figure); });
        if (!check.met)
            check.reason = "额定电网时输出电压低于 Uo = " + ThreeSignificantText(check.level) + " V";
        verdict.checks.push_back(std::move(check));
    }
    if (requirements.regulated) {
        RequirementCheck check = Check(RequirementKind::Headroom, "headroom", -1, 0.0);
        JudgeAt(check, runs, AllCorners, [](const Figures& f) { return f.headroom; });
        if (!check.met)
            check.reason = "稳压余量低于零：稳压器在" + MainsWords(*check.failedAt) + "时失去调整";
        verdict.checks.push_back(std::move(check));
    }
    std::size_t rails = 0;
    for (const PointResult& run : runs)
        if (run.completed)
            rails = std::max(rails, run.figures.rails.size());
    for (std::size_t r = 0; rails > 1 && r < rails; ++r) {
        RequirementCheck check = Check(RequirementKind::RailHeadroom, "headroom", static_cast<int>(r), 0.0);
        JudgeAt(check, runs, AllCorners, [r](const Figures& f) {
            return r < f.rails.size() ? f.rails[r].headroom : std::nullopt;
        });
        if (!check.met)
            check.reason = std::string("稳压余量低于零：") + (r == 0 ? "+" : "−") + " 轨的稳压器失去调整";
        verdict.checks.push_back(std::move(check));
    }
    // Rated at rated mains, as a nameplate counts it; high mains asks more.
    for (const Corner corner : {Corner::Rated, Corner::High}) {
        if (requirements.ratedCurrent <= 0)
            break;
        RequirementCheck check =
            Check(corner == Corner::Rated ? RequirementKind::SecondaryCurrent : RequirementKind::SecondaryCurrentHigh,
                  "secondaryRms", -1, requirements.ratedCurrent, false);
        const Corner at[] = {corner};
        JudgeAt(check, runs, at, [](const Figures& f) { return f.secondaryRms; });
        if (!check.met)
            check.reason = MainsWords(corner) + "时次级电流超过变压器额定电流 " + ThreeSignificantText(check.level) + " A";
        verdict.checks.push_back(std::move(check));
    }
    if (requirements.ungappedHalfWave) {
        // One diode in the winding's path: its mean is the winding's DC.
        RequirementCheck check = Check(RequirementKind::CoreMagnetisation, "diodeAverage", -1, 0.0, false);
        check.warning = true;
        JudgeAt(check, runs, rated, [](const Figures& f) { return f.diodeAverage; });
        if (!check.met)
            check.reason = "半波电路的绕组直流 " + ThreeSignificantText(-*check.margin) +
                           " A 使无气隙的环形铁心单向磁化；建议改用 EI 铁心或全波电路";
        verdict.checks.push_back(std::move(check));
    }
    if (ratings) {
        JudgeRatings(verdict, requirements, *ratings);
        JudgeSwitchOn(verdict, requirements, *ratings);
    }
    JudgeHeat(verdict, requirements, runs);
    return verdict;
}

Verdict JudgeSample(const Requirements& requirements, const PointResult& own, const PointResult& rated,
                    const Ratings* ratings)
{
    auto as = [](PointResult run, Corner corner) {
        run.corner = CornerName(corner);
        return run;
    };
    // The own mains stands for the low and the high corner alike, so that
    // each check Judge makes at either is made at it.
    Verdict verdict = Judge(requirements, {as(own, Corner::Low), as(own, Corner::High)}, ratings);
    const Verdict atRated = Judge(requirements, {as(rated, Corner::Rated)});
    const auto ratedMains = [](RequirementKind kind) {
        return kind == RequirementKind::Output || kind == RequirementKind::SecondaryCurrent ||
               kind == RequirementKind::CoreMagnetisation;
    };
    std::erase_if(verdict.checks, [&](const RequirementCheck& c) { return ratedMains(c.kind); });
    for (const RequirementCheck& check : atRated.checks)
        if (ratedMains(check.kind))
            verdict.checks.push_back(check);
    std::stable_sort(verdict.checks.begin(), verdict.checks.end(),
                     [](const RequirementCheck& a, const RequirementCheck& b) { return a.kind < b.kind; });
    return verdict;
}
