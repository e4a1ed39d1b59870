#pragma once
#include <QColor>
#include <QRectF>
#include <QString>

#include "report/reportcontent.h"

class QPainter;

// Draws a plot with axes, grid, ticks and a legend into the rectangle, in
// the painter's units, as lines (vector output on a PDF page).
void DrawPlot(QPainter& painter, const QRectF& area, const ReportPlot& plot);

// Requirement lines, in the window and in the report, have this colour and
// no curve has it; the report's text names it.
QColor RequirementColour();
QString RequirementColourName();
