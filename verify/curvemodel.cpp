#include "verify/curvemodel.h"

#include <algorithm>

#include <QLocale>

#include "report/verifytable.h"
#include "sim/figuretable.h"
#include "sim/verdict.h"
#include "sim/workerpool.h"
#include "verify/curvedata.h"

namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

bool Finite(const std::optional<double>& value)
{
    return value && std::isfinite(*value);
}

}  // namespace

void ValueSpan::Take(double value)
{
    if (std::isfinite(value)) {
        low = std::min(low, value);
        high = std::max(high, value);
    }
}

void CurveModel::Start(const CurveSetup& setup, std::vector<PreparedPoint> prepared, bool regulated, bool centreTap,
                       std::optional<GivenTransformer> transformer)
{
    setup_ = setup;
    prepared_ = std::move(prepared);
    points_.assign(prepared_.size(), std::nullopt);
    done_ = 0;
    regulated_ = regulated;
    centreTap_ = centreTap;
    transformer_ = std::move(transformer);
    // The heat-and-life limits the sweep starts from; an ambient or an I0
    // swept moves the capacitor's allowed ripple, so that line is left out.
    thermal_.reset();
    for (const PreparedPoint& point : prepared_)
        if (point.design && !thermal_) {
            const DesignSetup design(*point.design, DefaultSimDefaults());
            thermal_ = design.Thermal();
            thermalDiodes_ = design.CircuitTopology() != Topology::Direct;
        }
}

void CurveModel::SetTransformer(double va, double secondaryVoltage)
{
    transformer_ = GivenTransformer{};
    transformer_->va = va;
    transformer_->secondaryVoltage = secondaryVoltage;
}

bool CurveModel::Take(const SweepPointResult& point)
{
    if (point.index < points_.size())
        points_[point.index] = point;
    if (point.failure == CancelledMessage)
        return false;
    ++done_;
    return true;
}

int CurveModel::Gaps() const
{
    int gaps = 0;
    for (std::size_t i = 0; i < points_.size(); ++i)
        gaps += points_[i] && IsGap(i) ? 1 : 0;
    return gaps;
}

bool CurveModel::NeedsSwitchOn() const
{
    const std::vector<QString> keys = DrawnResults();
    return std::any_of(keys.begin(), keys.end(), [](const QString& key) {
        const FigureRow* row = FigureRowOf(key.toStdString());
        return row && row->NeedsSwitchOn();
    });
}

QStringList CurveModel::ReasonsAt(std::size_t i) const
{
    QStringList reasons;
    if (points_[i])
        for (const QString& key : DrawnResults())
            if (const QString reason = MissingReason(*points_[i], key); !reason.isEmpty())
                reasons << QStringLiteral("%1：%2").arg(LabelOf(key), reason);
    return reasons;
}

std::vector<QString> CurveModel::DrawnResults() const
{
    std::vector<QString> keys;
    auto take = [&](const QString& key) {
        if (!key.isEmpty() && CurveResultOf(key) && PageHas(key, regulated_) &&
            std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    };
    for (const QString& key : setup_.results)
        take(key);
    // Sized afresh at every point, the transformer itself is what the curve shows.
    if (setup_.resize) {
        take(QStringLiteral("transformerRatingVA"));
        take(QStringLiteral("transformerRatingVoltage"));
    }
    return keys;
}

bool CurveModel::PageHas(const QString& key, bool regulated)
{
    const FigureRow* row = FigureRowOf(key.toStdString());
    return row && row->OnPage(regulated);
}

QString CurveModel::LabelOf(const QString& key) const
{
    return CurveResultOf(key)->Label(regulated_);
}

QString CurveModel::QuickLabel(const QString& key) const
{
    // The quick method chooses no transformer: it gives what one must supply.
    if (key == QLatin1String("transformerRatingVA"))
        return QStringLiteral("所需变压器功率 (VA)（快速估算）");
    if (key == QLatin1String("transformerRatingVoltage"))
        return QStringLiteral("次级电压 U2 (V)（快速估算）");
    return QStringLiteral("%1（快速估算）").arg(LabelOf(key));
}

QString CurveModel::InputLabel() const
{
    const CurveInput& input = CurveInputOf(setup_.input);
    return QStringLiteral("%1 (%2)").arg(U(input.label), U(input.unit));
}

QString CurveModel::InputText(double x) const
{
    const CurveInput& input = CurveInputOf(setup_.input);
    return QStringLiteral("%1 = %2 %3").arg(U(input.label), ThreeSignificant(x), U(input.unit));
}

bool CurveModel::Logarithmic() const
{
    if (setup_.spacing == SweepSpacing::Linear || prepared_.empty())
        return false;
    return std::all_of(prepared_.begin(), prepared_.end(), [](const PreparedPoint& point) { return point.x > 0; });
}

double CurveModel::AxisX(double x) const
{
    return Logarithmic() ? std::log10(x) : x;
}

std::vector<double> CurveModel::AxisXs() const
{
    std::vector<double> xs;
    for (const PreparedPoint& point : prepared_)
        xs.push_back(AxisX(point.x));
    return xs;
}

std::vector<std::optional<double>> CurveModel::Values(const QString& key, const char* corner) const
{
    std::vector<std::optional<double>> values;
    for (const auto& point : points_)
        values.push_back(point ? PointValue(*point, key, corner) : std::nullopt);
    return values;
}

std::vector<std::optional<double>> CurveModel::QuickValues(const QString& key) const
{
    std::vector<std::optional<double>> values;
    for (const PreparedPoint& point : prepared_)
        values.push_back(point.quick ? QuickValue(*point.quick, key) : std::nullopt);
    return values;
}

std::optional<double> CurveModel::RequirementLevel(const QString& key) const
{
    // Levels that stay put along the curve: Uo is left out, as a swept
    // output voltage moves it; a transformer held through the sweep has a
    // rated current.
    Requirements requirements;
    requirements.regulated = regulated_;
    if (transformer_ && !setup_.resize)
        requirements.ratedCurrent =
            RatedWindingCurrent(transformer_->va, transformer_->secondaryVoltage, centreTap_ ? 2 : 1);
    if (thermal_) {
        SetHeatLimits(requirements, *thermal_, thermalDiodes_);
        requirements.allowedRipple.reset();
    }
    return requirements.LevelOf(key.toStdString());
}

std::vector<double> CurveModel::CrossingsOf(const QString& key, const char* corner) const
{
    const std::optional<double> level = RequirementLevel(key);
    if (!level)
        return {};
    std::vector<double> x;
    for (const PreparedPoint& point : prepared_)
        x.push_back(point.x);
    return Crossings(x, Values(key, corner), *level, Logarithmic());
}

bool CurveModel::OnLeft(const QString& key) const
{
    const std::vector<QString> keys = DrawnResults();
    return !keys.empty() && U(CurveResultOf(key)->unit) == U(CurveResultOf(keys.front())->unit);
}

ValueSpan CurveModel::SpanOf(const QString& key) const
{
    ValueSpan span;
    if (setup_.allCorners) {
        const auto low = Values(key, "low"), high = Values(key, "high");
        for (std::size_t i = 0; i < low.size(); ++i)
            if (Finite(low[i]) && high[i]) {
                span.Take(*low[i]);
                span.Take(*high[i]);
            }
    }
    for (const std::optional<double>& value : Values(key, "rated"))
        if (value)
            span.Take(*value);
    if (HasQuickCounterpart(key))
        for (const std::optional<double>& value : QuickValues(key))
            if (value)
                span.Take(*value);
    return span;
}

CurveAxisSpan CurveModel::AxisSpan(bool left) const
{
    CurveAxisSpan axis;
    for (const QString& key : DrawnResults()) {
        if (OnLeft(key) != left)
            continue;
        const ValueSpan span = SpanOf(key);
        axis.values.Take(span.low);
        axis.values.Take(span.high);
        const QString unit = U(CurveResultOf(key)->unit);
        if (!axis.units.contains(unit))
            axis.units << unit;
        // A requirement is drawn where its result is: a curve with no figure shows none.
        const auto rated = Values(key, "rated");
        const std::optional<double> level =
            std::any_of(rated.begin(), rated.end(), Finite) ? RequirementLevel(key) : std::nullopt;
        if (level) {
            axis.values.Take(*level);
            axis.levels.push_back(*level);
        }
    }
    return axis;
}

bool CurveModel::IsGap(std::size_t i) const
{
    return (points_[i] && !points_[i]->failure.empty()) || !prepared_[i].design || !ReasonsAt(i).isEmpty();
}

QString CurveModel::GapText(std::size_t i) const
{
    QString reason;
    if (!prepared_[i].design)
        reason = QStringLiteral("快速估算不能计算：%1").arg(QString::fromStdString(prepared_[i].refusal));
    else if (points_[i] && !points_[i]->failure.empty())
        reason = QStringLiteral("仿真没有结果：%1").arg(QString::fromStdString(points_[i]->failure));
    else
        reason = ReasonsAt(i).join(QLatin1Char('\n'));
    return InputText(prepared_[i].x) + QLatin1Char('\n') + reason.trimmed();
}

std::size_t CurveModel::Nearest(double x) const
{
    const bool logarithmic = Logarithmic() && x > 0;
    std::size_t nearest = 0;
    double best = INFINITY;
    for (std::size_t i = 0; i < prepared_.size(); ++i) {
        const double distance = logarithmic && prepared_[i].x > 0 ? std::abs(std::log(prepared_[i].x / x))
                                                                  : std::abs(prepared_[i].x - x);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

QString CurveModel::PointText(std::size_t i) const
{
    QStringList parts;
    const PreparedPoint& prepared = prepared_[i];
    const std::optional<SweepPointResult>& point = points_[i];
    for (const QString& key : DrawnResults()) {
        const std::optional<double> value = point ? PointValue(*point, key, "rated") : std::nullopt;
        QString part = QStringLiteral("%1 %2").arg(LabelOf(key), value ? ThreeSignificant(value) : QStringLiteral("—"));
        if (prepared.quick && HasQuickCounterpart(key))
            if (const std::optional<double> quick = QuickValue(*prepared.quick, key))
                part += QStringLiteral("（快速 %1）").arg(ThreeSignificant(quick));
        parts << part;
    }
    QString text = InputText(prepared.x) + QStringLiteral("：") + parts.join(QStringLiteral("；"));
    if (!prepared.design)
        text += QStringLiteral("　快速估算不能计算：") + QString::fromStdString(prepared.refusal).trimmed();
    else if (point && !point->failure.empty())
        text += QStringLiteral("　没有仿真结果：") + QString::fromStdString(point->failure).trimmed();
    for (const QString& reason : ReasonsAt(i))
        text += QStringLiteral("　") + reason;
    return text;
}

QString CurveModel::CsvText() const
{
    QStringList header{InputLabel()};
    const std::vector<QString> keys = DrawnResults();
    for (const QString& key : keys) {
        const QString label = LabelOf(key);
        header << label + QStringLiteral(" 最低电网") << label + QStringLiteral(" 额定")
               << label + QStringLiteral(" 最高电网") << label + QStringLiteral(" 快速估算");
    }
    header << QStringLiteral("说明");
    QString text = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    auto number = [](std::optional<double> value) {
        return value ? QString::number(*value, 'g', QLocale::FloatingPointShortest) : QString();
    };
    for (std::size_t i = 0; i < prepared_.size(); ++i) {
        QStringList row{SweptValueText(prepared_[i].x)};
        for (const QString& key : keys) {
            for (const char* corner : {"low", "rated", "high"})
                row << (points_[i] ? number(PointValue(*points_[i], key, corner)) : QString());
            row << (prepared_[i].quick ? number(QuickValue(*prepared_[i].quick, key)) : QString());
        }
        QString note = !prepared_[i].design ? QString::fromStdString(prepared_[i].refusal)
                       : points_[i]         ? QString::fromStdString(points_[i]->failure)
                                            : QStringLiteral("未算");
        QStringList notes = ReasonsAt(i);
        if (!note.isEmpty())
            notes.prepend(note);
        note = notes.join(QStringLiteral("；"));
        note.replace(QLatin1Char(','), QStringLiteral("，"));
        row << note.trimmed();
        text += row.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text;
}

ReportPlot CurveModel::ReportPlotOf(const QString& key) const
{
    ReportPlot plot;
    plot.title = QStringLiteral("设计曲线：%1").arg(LabelOf(key));
    plot.xLabel = InputLabel();
    plot.yLabel = U(CurveResultOf(key)->unit);
    plot.logarithmicX = Logarithmic();
    auto series = [&](const QString& name, const std::vector<std::optional<double>>& values, bool requirement) {
        ReportSeries s;
        s.name = name;
        s.requirement = requirement;
        for (std::size_t i = 0; i < prepared_.size(); ++i) {
            s.x.push_back(prepared_[i].x);
            s.y.push_back(values[i] ? *values[i] : NAN);
        }
        if (std::any_of(values.begin(), values.end(), [](const auto& value) { return value.has_value(); }))
            plot.series.push_back(std::move(s));
    };
    const char* corners[] = {"rated", "low", "high"};
    const char* names[] = {"额定", "最低电网", "最高电网"};
    for (int c = 0; c < (setup_.allCorners ? 3 : 1); ++c)
        series(U(names[c]), Values(key, corners[c]), false);
    if (HasQuickCounterpart(key))
        series(QuickLabel(key), QuickValues(key), false);
    const std::optional<double> level = plot.series.empty() ? std::nullopt : RequirementLevel(key);
    if (level) {
        series(QStringLiteral("要求"), std::vector<std::optional<double>>(prepared_.size(), level), true);
        for (const double x : CrossingsOf(key))
            plot.title += QStringLiteral("；越过要求于 %1").arg(InputText(x));
        if (setup_.allCorners)
            for (const double x : CrossingsOf(key, "low"))
                plot.title += QStringLiteral("；最低电网越过要求于 %1").arg(InputText(x));
    }
    return plot;
}

std::vector<ReportPlot> CurveModel::ReportPlots() const
{
    std::vector<ReportPlot> plots;
    if (done_ == 0)
        return plots;
    for (const QString& key : DrawnResults()) {
        ReportPlot plot = ReportPlotOf(key);
        if (!plot.series.empty())
            plots.push_back(std::move(plot));
    }
    return plots;
}
