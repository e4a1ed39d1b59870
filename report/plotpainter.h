#pragma once
#include <vector>

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "report/reportcontent.h"

class QPainter;

// Draws a plot with axes, grid, ticks and a legend into the rectangle, in
// the painter's units, as lines (vector output on a PDF page).
void DrawPlot(QPainter& painter, const QRectF& area, const ReportPlot& plot);

// Where entries of the given widths stand when they flow into rows of the
// available width, `spacing` apart, one row `rowStep` below the other: a
// legend laid out so, every entry whole. Positions from the first entry's.
std::vector<QPointF> FlowEntries(const std::vector<double>& widths, double available, double spacing,
                                 double rowStep);

// Requirement lines, in the window and in the report, have this colour and
// no curve has it; the report's text names it.
QColor RequirementColour();
QString RequirementColourName();
