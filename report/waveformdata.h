#pragma once
#include <vector>

#include <QPointF>
#include <QString>

#include "report/reportcontent.h"
#include "sim/designpoint.h"

// One signal over time, in full; charts and plots draw decimated copies.
struct WaveformSignal {
    QString name;
    bool current = false;  // amperes; otherwise volts
    std::vector<double> values;
};
struct WaveformData {
    std::vector<double> time;  // s
    std::vector<WaveformSignal> signalList;
};

// A simulated run's waveforms (empty without) under the names the window
// and the report show; without a capacitor the load's voltage is the output's;
// a switch-on run's primary current last.
WaveformData WaveformDataOf(const PointResult& run);

// At most two points (the lowest and the highest) per pixel column of the
// x range [x0, x1], in time order within each column; the points just
// outside the range are kept so the line reaches the frame.
std::vector<QPointF> DecimateMinMax(const std::vector<double>& x, const std::vector<double>& y, double x0, double x1,
                                    int columns);

// The waveforms as report plots, time in ms: one plot of the voltages and
// one of the currents, each decimated to the given columns.
std::vector<ReportPlot> WaveformPlots(const QString& title, const WaveformData& data, int columns);

// The full data as CSV: a header "t (s),<name> (V|A),…", then one row per
// time point, values in the C locale with full precision.
QString WaveformCsv(const WaveformData& data);
