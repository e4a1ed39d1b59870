#pragma once
#include <cmath>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "report/reportcontent.h"
#include "sim/sweep.h"
#include "verify/curvesetup.h"

// The lowest and highest of the finite values taken.
struct ValueSpan {
    double low = INFINITY, high = -INFINITY;
    void Take(double value);
    bool Valid() const { return low <= high; }
};

// What a y axis of the curves spans: the values of the results it carries,
// the requirement levels it must show and the units it is titled with.
struct CurveAxisSpan {
    ValueSpan values;
    std::vector<double> levels;
    QStringList units;
};

// The data of the curve tab, apart from any widget: the points of one run in
// input order as far as they are done, and what the chart, the CSV and the
// report's curve page read from them.
class CurveModel {
public:
    // A new run: the setup it was started with, its prepared points, the page
    // it is of and the transformer held (none when still to be sized).
    void Start(const CurveSetup& setup, std::vector<PreparedPoint> prepared, bool regulated, bool centreTap,
               std::optional<GivenTransformer> transformer);
    void SetTransformer(double va, double secondaryVoltage);
    // Keeps a point that arrived; false when it counts as no progress (cancelled).
    bool Take(const SweepPointResult& point);

    const CurveSetup& Setup() const { return setup_; }
    const std::vector<PreparedPoint>& Prepared() const { return prepared_; }
    const std::vector<std::optional<SweepPointResult>>& Points() const { return points_; }
    const std::optional<GivenTransformer>& Transformer() const { return transformer_; }
    int Done() const { return done_; }
    // The points whose simulation or quick calculation gave no figures.
    int Gaps() const;

    // The results drawn, in the order chosen, each once.
    std::vector<QString> DrawnResults() const;
    // Whether a result drawn needs the points' switch-on runs.
    bool NeedsSwitchOn() const;
    // Whether a page offers the result: the power page has no regulator.
    static bool PageHas(const QString& key, bool regulated);
    QString LabelOf(const QString& key) const;
    QString QuickLabel(const QString& key) const;
    QString InputLabel() const;
    QString InputText(double x) const;

    bool Logarithmic() const;
    // Where an input value lies on the chart's x axis (log10 of it on a logarithmic one).
    double AxisX(double x) const;
    std::vector<double> AxisXs() const;
    // A result at each point at one corner, and the quick method's counterpart.
    std::vector<std::optional<double>> Values(const QString& key, const char* corner) const;
    std::vector<std::optional<double>> QuickValues(const QString& key) const;

    // The level a result must keep, where it has one.
    std::optional<double> RequirementLevel(const QString& key) const;
    // Where a corner's curve of the result crosses its requirement.
    std::vector<double> CrossingsOf(const QString& key, const char* corner = "rated") const;

    // The left axis carries the units of the first result drawn, the right one the others.
    bool OnLeft(const QString& key) const;
    CurveAxisSpan AxisSpan(bool left) const;

    // A point without figures and why, for the chart's marks of them.
    bool IsGap(std::size_t i) const;
    QString GapText(std::size_t i) const;
    // The point nearest to x as the axis measures distance, with its values.
    std::size_t Nearest(double x) const;
    QString PointText(std::size_t i) const;

    QString CsvText() const;
    // The curves as report plots, when there are any.
    std::vector<ReportPlot> ReportPlots() const;

private:
    ValueSpan SpanOf(const QString& key) const;
    // "result: why it has no value" for each result drawn that a finished point lacks for a reason.
    QStringList ReasonsAt(std::size_t i) const;
    ReportPlot ReportPlotOf(const QString& key) const;

    CurveSetup setup_;
    std::vector<PreparedPoint> prepared_;
    std::vector<std::optional<SweepPointResult>> points_;
    std::optional<GivenTransformer> transformer_;
    int done_ = 0;
    bool regulated_ = false;
    bool centreTap_ = false;
    std::optional<ThermalContext> thermal_;
    bool thermalDiodes_ = false;
};
