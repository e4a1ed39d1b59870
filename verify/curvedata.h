#pragma once
#include <optional>
#include <vector>

#include <QString>

#include "sim/sweep.h"

// Where a curve crosses a level, found between the two points that straddle
// it by straight-line interpolation, in log x on a logarithmic axis (where
// the drawn line is straight); points without a value break the curve.
std::vector<double> Crossings(const std::vector<double>& x, const std::vector<std::optional<double>>& y, double level,
                              bool logarithmic = false);

// A swept value as its decimal text: 0.1, 0.15, not the 0.100000001 of a float.
QString SweptValueText(double x);

// A result of a finished point at one of its corners ("low", "rated",
// "high"); none when the point or that corner has no such figure.
// A switch-on figure is the worst of the point's switch-on runs, a rating the
// point's own; both are read as "rated" alone.
std::optional<double> PointValue(const SweepPointResult& point, const QString& key, const char* corner);
// Why a finished point has no value of a result although its runs completed; empty otherwise.
QString MissingReason(const SweepPointResult& point, const QString& key);

// The quick method's counterpart of a result, where it has one.
std::optional<double> QuickValue(const QuickNumbers& quick, const QString& key);
bool HasQuickCounterpart(const QString& key);
