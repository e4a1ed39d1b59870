#include "report/waveformdata.h"

#include <algorithm>
#include <cmath>

#include <QLocale>

WaveformData WaveformDataOf(const PointResult& run)
{
    WaveformData data;
    if (!run.waveforms)
        return data;
    const Waveforms& waveforms = *run.waveforms;
    data.time = waveforms.time;
    data.signalList = {{QStringLiteral("次级端电压"), false, waveforms.secondaryVoltage},
                       {run.model.HasCapacitor() ? QStringLiteral("电容电压") : QStringLiteral("输出电压"), false,
                        waveforms.capacitorVoltage},
                       {QStringLiteral("绕组电流"), true, waveforms.windingCurrent},
                       {QStringLiteral("二极管电流"), true, waveforms.diodeCurrent},
                       {QStringLiteral("初级电流"), true, waveforms.primaryCurrent}};
    // Circuits without a capacitor or a diode have no such signal, steady
    // runs no primary current of their own.
    std::erase_if(data.signalList, [](const WaveformSignal& signal) { return signal.values.empty(); });
    return data;
}

std::vector<QPointF> DecimateMinMax(const std::vector<double>& x, const std::vector<double>& y, double x0, double x1,
                                    int columns)
{
    std::vector<QPointF> out;
    const std::size_t count = std::min(x.size(), y.size());
    if (count == 0 || columns < 1 || !(x1 > x0))
        return out;
    const auto first = std::lower_bound(x.begin(), x.begin() + count, x0) - x.begin();
    const auto last = std::upper_bound(x.begin(), x.begin() + count, x1) - x.begin();
    std::size_t begin = first > 0 ? first - 1 : 0;
    std::size_t end = std::min<std::size_t>(last + 1, count);
    if (end - begin <= static_cast<std::size_t>(2 * columns)) {
        for (std::size_t i = begin; i < end; ++i)
            out.emplace_back(x[i], y[i]);
        return out;
    }
    const double width = (x1 - x0) / columns;
    std::size_t i = begin;
    if (x[i] < x0)
        out.emplace_back(x[i], y[i]), ++i;
    while (i < end && x[i] <= x1) {
        const long column = static_cast<long>(std::floor((x[i] - x0) / width));
        std::size_t low = i, high = i;
        std::size_t j = i;
        for (; j < end && x[j] <= x1 && static_cast<long>(std::floor((x[j] - x0) / width)) == column; ++j) {
            if (y[j] < y[low])
                low = j;
            if (y[j] > y[high])
                high = j;
        }
        out.emplace_back(x[std::min(low, high)], y[std::min(low, high)]);
        if (low != high)
            out.emplace_back(x[std::max(low, high)], y[std::max(low, high)]);
        i = j;
    }
    if (i < end)
        out.emplace_back(x[i], y[i]);
    return out;
}

std::vector<ReportPlot> WaveformPlots(const QString& title, const WaveformData& data, int columns)
{
    std::vector<ReportPlot> plots;
    if (data.time.size() < 2)
        return plots;
    const double t0 = data.time.front(), t1 = data.time.back();
    for (const bool current : {false, true}) {
        ReportPlot plot;
        plot.title = QStringLiteral("%1 — %2").arg(title, current ? QStringLiteral("电流") : QStringLiteral("电压"));
        plot.xLabel = QStringLiteral("t (ms)");
        plot.yLabel = current ? QStringLiteral("A") : QStringLiteral("V");
        for (const WaveformSignal& signal : data.signalList) {
            if (signal.current != current)
                continue;
            ReportSeries series;
            series.name = signal.name;
            for (const QPointF& point : DecimateMinMax(data.time, signal.values, t0, t1, columns)) {
                series.x.push_back(point.x() * 1000);
                series.y.push_back(point.y());
            }
            plot.series.push_back(std::move(series));
        }
        if (!plot.series.empty())
            plots.push_back(std::move(plot));
    }
    return plots;
}

QString WaveformCsv(const WaveformData& data)
{
    QString csv = QStringLiteral("t (s)");
    for (const WaveformSignal& signal : data.signalList)
        csv += QStringLiteral(",%1 (%2)").arg(signal.name, signal.current ? QStringLiteral("A") : QStringLiteral("V"));
    csv += QLatin1Char('\n');
    for (std::size_t i = 0; i < data.time.size(); ++i) {
        csv += QString::number(data.time[i], 'g', QLocale::FloatingPointShortest);
        for (const WaveformSignal& signal : data.signalList) {
            csv += QLatin1Char(',');
            if (i < signal.values.size())
                csv += QString::number(signal.values[i], 'g', QLocale::FloatingPointShortest);
        }
        csv += QLatin1Char('\n');
    }
    return csv;
}
