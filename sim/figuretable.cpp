#include "sim/figuretable.h"

#include <algorithm>
#include <tuple>

namespace {

using Q = QuickCounterpart;
using O = OutputKind;

FigureRow Run(std::string_view key, std::optional<double> Figures::*field, int place, std::string_view caption,
              std::string_view unit)
{
    FigureRow row;
    row.key = key;
    row.field = field;
    row.readingPlace = place;
    row.caption = caption;
    row.unit = unit;
    return row;
}

// A switch-on run's figures: the table's switch-on section, and on a curve
// the worst of the runs.
void AddSwitchOnRows(std::vector<FigureRow>& rows)
{
    const std::size_t first = rows.size();
    rows.insert(rows.end(), {
        // The bound stands beside the peak it bounds.
        Run("inrushPrimaryPeak", &Figures::inrushPrimaryPeak, 36, "初级电流峰值 (A)", "A"),
        Run("inrushPrimaryI2tHalf", &Figures::inrushPrimaryI2tHalf, 38, "初级 I²t（首个半周期）(A²s)", "A²s"),
        Run("inrushPrimaryI2t", &Figures::inrushPrimaryI2t, 39, "初级 I²t（整个接通过程）(A²s)", "A²s"),
        Run("inrushPrimaryBound", &Figures::inrushPrimaryBound, 37, "初级峰值上限（仅计电阻）(A)", "A"),
        Run("inrushDiodePeak", &Figures::inrushDiodePeak, 41, "整流管峰值电流 (A)", "A"),
        Run("inrushDiodeI2tHalf", &Figures::inrushDiodeI2tHalf, 42, "整流管 I²t（首个半周期）(A²s)", "A²s"),
    });
    // The switch-on run's older figures, kept on the run.
    for (const auto& [key, field, place, caption, unit] :
         {std::tuple{"inrushPeak", &PointResult::inrushPeak, 40, "次级电流峰值 (A)", "A"},
          std::tuple{"switchOnCapacitorPeak", &PointResult::switchOnCapacitorPeak, 43, "电容峰值电压 (V)", "V"}}) {
        FigureRow kept = Run(key, nullptr, place, caption, unit);
        kept.runField = field;
        rows.push_back(kept);
    }
    for (std::size_t i = first; i < rows.size(); ++i)
        rows[i].switchOn = true;
    // The primary's peak and first half period's I²t, the first two above, are curve results too.
    rows[first].curveCaption = "接通冲击电流峰值（初级）(A)";
    rows[first + 1].curveCaption = "接通初级 I²t（第一个半周）(A²s)";
    rows[first].curve = rows[first + 1].curve = true;
}

std::vector<FigureRow> MakeTable()
{
    std::vector<FigureRow> rows = {
        Run("outputDc", &Figures::outputDc, 1, "输出直流电压 Uo (V)", "V"),
        Run("outputRms", &Figures::outputRms, 2, "输出电压有效值 (V)", "V"),
        Run("rippleP2P", &Figures::rippleP2P, 3, "纹波电压(峰-峰) Upp (V)", "V"),
        Run("capacitorMin", &Figures::capacitorMin, 4, "电容最低电压 (V)", "V"),
        Run("capacitorPeak", &Figures::capacitorPeak, 5, "电容峰值电压 (V)", "V"),
        Run("secondaryRms", &Figures::secondaryRms, 7, "次级电流 I2 (A)", "A"),
        Run("secondaryPeak", &Figures::secondaryPeak, 8, "次级电流峰值 (A)", "A"),
        Run("primaryRms", &Figures::primaryRms, 9, "初级电流 I1 (A)", "A"),
        Run("transformerVA", &Figures::transformerVA, 10, "变压器功率 P (VA)", "VA"),
        Run("terminalVA", &Figures::terminalVA, 11, "次级端电压×电流 (VA)", "VA"),
        Run("formFactor", &Figures::formFactor, 12, "波形系数 I2/Io", ""),
        Run("diodePeak", &Figures::diodePeak, 13, "整流管峰值电流 (A)", "A"),
        Run("diodeAverage", &Figures::diodeAverage, 14, "整流管平均电流 (A)", "A"),
        Run("diodeRms", &Figures::diodeRms, 15, "整流管电流有效值 (A)", "A"),
        Run("diodeReverse", &Figures::diodeReverse, 16, "整流管反向电压 (V)", "V"),
        Run("capacitorRippleRms", &Figures::capacitorRippleRms, 17, "电容纹波电流 (A)", "A"),
        Run("windingLoss", &Figures::windingLoss, 18, "绕组损耗 (W)", "W"),
        Run("diodeLoss", &Figures::diodeLoss, 19, "整流管损耗 (W)", "W"),
        Run("esrLoss", &Figures::esrLoss, 20, "电容 ESR 损耗 (W)", "W"),
        Run("regulatorLoss", &Figures::regulatorLoss, 21, "稳压器损耗 (W)", "W"),
        Run("headroom", &Figures::headroom, 6, "稳压余量 (V)", "V"),
        Run("inductorLoss", &Figures::inductorLoss, 22, "", "W"),
        Run("inputPower", &Figures::inputPower, 23, "", "W"),
        Run("loadPower", &Figures::loadPower, 24, "", "W"),
        Run("regulatorDissipation", &Figures::regulatorDissipation, 25, "每个稳压器耗散 (W)", "W"),
        Run("heatSinkRequired", &Figures::heatSinkRequired, 26, "所需散热器 θSA (K/W)", "K/W"),
        Run("regulatorJunction", &Figures::regulatorJunction, 27, "稳压器结温 (°C)", "°C"),
        Run("capacitorRippleEffective", &Figures::capacitorRippleEffective, 28, "电容等效纹波电流 (A)", "A"),
        Run("capacitorCoreTemperature", &Figures::capacitorCoreTemperature, 29, "电容芯温 (°C)", "°C"),
        Run("capacitorLife", &Figures::capacitorLife, 30, "电容寿命 (h)", "h"),
        Run("capacitorRatingNeeded", &Figures::capacitorRatingNeeded, 31, "目标寿命所需 I0 (A)", "A"),
        Run("diodeDissipation", &Figures::diodeDissipation, 32, "整流管耗散（每个封装）(W)", "W"),
        Run("diodeJunction", &Figures::diodeJunction, 33, "整流管结温 (°C)", "°C"),
        Run("copperLossRatio", &Figures::copperLossRatio, 34, "铜损 / 额定电流时铜损", ""),
        Run("primaryPeak", &Figures::primaryPeak, 35, "", "A"),
        Run("thermistorLoss", &Figures::thermistorLoss, 44, "软启动热敏电阻损耗 (W)", "W"),
    };
    AddSwitchOnRows(rows);
    auto row = [&rows](std::string_view key) -> FigureRow& {
        return *std::find_if(rows.begin(), rows.end(), [key](const FigureRow& r) { return r.key == key; });
    };
    // The filter feeds the regulator there, not the load.
    row("outputDc").regulatedCaption = "稳压器输入直流电压 (V)";
    row("rippleP2P").curveCaption = "纹波电压(峰-峰) (V)";
    for (const char* key : {"headroom", "regulatorLoss", "regulatorDissipation", "heatSinkRequired", "regulatorJunction"})
        row(key).power = false;
    for (const char* key : {"outputDc", "rippleP2P", "capacitorMin", "headroom"})
        row(key).output = O::Dc;
    row("outputRms").output = O::Ac;
    for (const char* key : {"regulatorDissipation", "heatSinkRequired", "regulatorJunction", "capacitorRippleEffective",
                            "capacitorCoreTemperature", "capacitorLife", "capacitorRatingNeeded", "diodeDissipation",
                            "diodeJunction"})
        row(key).output = O::Dc;
    for (const char* key : {"outputDc", "outputRms", "rippleP2P", "capacitorMin", "headroom", "secondaryRms", "transformerVA",
                            "regulatorDissipation", "heatSinkRequired", "regulatorJunction", "capacitorRippleEffective",
                            "capacitorCoreTemperature", "capacitorLife", "capacitorRatingNeeded", "diodeDissipation",
                            "diodeJunction", "copperLossRatio"})
        row(key).csv = true;
    for (const char* key : {"outputDc", "rippleP2P", "capacitorMin", "headroom", "secondaryRms", "transformerVA",
                            "diodePeak", "regulatorLoss", "heatSinkRequired", "regulatorJunction", "capacitorLife",
                            "capacitorRatingNeeded", "diodeJunction"})
        row(key).curve = true;
    row("rippleP2P").quick = Q::Ripple;
    row("secondaryRms").quick = Q::SecondaryCurrent;
    row("transformerVA").quick = Q::TransformerPower;

    // What a point chose, for the curves alone: the transformer simulated, as
    // a curve shows how the sizing chose, and the fuse the steady current and
    // the worst switch-on choose.
    auto chosen = [&rows](std::string_view key, std::string_view caption, std::string_view unit, int place) -> FigureRow& {
        FigureRow& added = rows.emplace_back(Run(key, nullptr, place, "", unit));
        added.curveCaption = caption;
        added.curve = true;
        return added;
    };
    FigureRow& va = chosen("transformerRatingVA", "所选变压器容量 (VA)", "VA", 100);
    va.transformerField = &TransformerChoice::va;
    va.quick = Q::TransformerPower;
    FigureRow& volts = chosen("transformerRatingVoltage", "所选变压器次级电压 (V)", "V", 101);
    volts.transformerField = &TransformerChoice::secondaryVoltage;
    volts.quick = Q::SecondaryVoltage;
    chosen("primaryFuse", "所选初级保险丝 T (A)", "A", 102).ratingField = &Ratings::primaryFuse;
    return rows;
}

const std::vector<FigureRow>& Table()
{
    static const std::vector<FigureRow> rows = MakeTable();
    return rows;
}

std::vector<const FigureRow*> InReadingOrder(bool (*wanted)(const FigureRow&, bool, bool), bool regulatedPage,
                                             bool acOutput)
{
    std::vector<const FigureRow*> rows;
    for (const FigureRow& row : Table())
        if (wanted(row, regulatedPage, acOutput))
            rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const FigureRow* a, const FigureRow* b) { return a->readingPlace < b->readingPlace; });
    return rows;
}

}  // namespace

std::optional<double> FigureRow::Value(const Figures& figures, const TransformerChoice* transformer) const
{
    if (field)
        return figures.*field;
    if (transformer && transformerField)
        return transformer->*transformerField;
    return std::nullopt;
}

std::span<const FigureRow> FigureTable()
{
    return Table();
}

const FigureRow* FigureRowOf(std::string_view key)
{
    for (const FigureRow& row : Table())
        if (row.key == key)
            return &row;
    return nullptr;
}

std::vector<const FigureRow*> TableFigures()
{
    return InReadingOrder([](const FigureRow& row, bool, bool) { return !row.caption.empty() && !row.switchOn; }, false,
                          false);
}

std::vector<const FigureRow*> SwitchOnTableFigures()
{
    return InReadingOrder([](const FigureRow& row, bool, bool) { return row.switchOn; }, false, false);
}

std::vector<const FigureRow*> CsvFigures(bool regulatedPage, bool acOutput)
{
    return InReadingOrder(
        [](const FigureRow& row, bool regulated, bool ac) {
            return row.csv && row.OnPage(regulated) &&
                   (row.output == OutputKind::Any || (row.output == OutputKind::Ac) == ac);
        },
        regulatedPage, acOutput);
}

std::vector<const FigureRow*> CurveFigures(bool regulatedPage)
{
    return InReadingOrder([](const FigureRow& row, bool regulated, bool) { return row.curve && row.OnPage(regulated); },
                          regulatedPage, false);
}

std::span<const RailFigureRow> RailFigureTable()
{
    static const RailFigureRow rows[] = {
        {"outputDc", &RailFigures::outputDc},
        {"rippleP2P", &RailFigures::rippleP2P},
        {"capacitorMin", &RailFigures::capacitorMin},
        {"capacitorPeak", &RailFigures::capacitorPeak, false},
        {"headroom", nullptr},
    };
    return rows;
}

std::span<const RatingRow> RatingTable()
{
    static const RatingRow rows[] = {
        {"capacitorVoltage", &Ratings::capacitorVoltage, "滤波电容耐压 ≥ %1 V"},
        {"capacitorRippleCurrent", &Ratings::capacitorRippleCurrent, "滤波电容纹波电流 ≥ %1 A"},
        {"diodeAverage", &Ratings::diodeAverage, "整流管平均电流 ≥ %1 A"},
        {"diodeRepetitivePeak", &Ratings::diodeRepetitivePeak, "整流管重复峰值电流 ≥ %1 A"},
        {"diodeSurge", &Ratings::diodeSurge, "整流管浪涌电流 ≥ %1 A"},
        {"diodeReverseVoltage", &Ratings::diodeReverseVoltage, "整流管反向耐压 ≥ %1 V"},
        {"regulatorDissipation", &Ratings::regulatorDissipation, "稳压器耗散功率 %1 W（最高电网）"},
        {"capacitorNoLoadPeak", &Ratings::capacitorNoLoadPeak, ""},
        {"primaryFuse", &Ratings::primaryFuse, "初级保险丝 T %1 A（5 × 20 mm，慢熔）"},
        {"diodeSurgeI2t", &Ratings::diodeSurgeI2t, "整流管浪涌 I²t ≥ %1 A²s（第一个半周）"},
        {"thermistorR25", &Ratings::thermistorR25, "软启动热敏电阻 R25 = %1 Ω"},
        {"thermistorRunning", &Ratings::thermistorRunning, "热敏电阻工作电阻 %1 Ω（最高电网）"},
        {"thermistorEnergy", &Ratings::thermistorEnergy, "热敏电阻接通时吸收能量 %1 J"},
    };
    return rows;
}
