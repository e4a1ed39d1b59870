#pragma once
#include <QRectF>

#include "report/reportcontent.h"

class QPainter;

// Draws a plot with axes, grid, ticks and a legend into the rectangle, in
// the painter's units, as lines (vector output on a PDF page).
void DrawPlot(QPainter& painter, const QRectF& area, const ReportPlot& plot);

// Tick positions at 1, 2 or 5 times a power of ten that cover [low, high]
// with about the wanted number of intervals.
std::vector<double> NiceTicks(double low, double high, int wanted);
