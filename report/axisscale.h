#pragma once
#include <utility>
#include <vector>

#include <QString>

// Where an axis is marked and over which range it is drawn. The window's
// charts and the report's plots both take their axes from here, so a range
// reads the same on screen and on paper.
struct AxisScale {
    double low = 0, high = 1;   // the range drawn
    std::vector<double> ticks;  // ascending, inside [low, high]
    bool logarithmic = false;
    double step = 0;            // the interval of a linear axis
};

enum class AxisFit {
    Data,        // drawn over the values themselves (a swept input: 180–250 V stays 180–250 V)
    WholeSteps,  // widened to the ticks around the values, so a curve never touches the frame
};

// Round ticks for values from `low` to `high`: multiples of 1, 2 or 5 times a
// power of ten on a linear axis, the values 1, 2 and 5 of each decade on a
// logarithmic one (only the decades where those would crowd). There are
// always at least three: a range too narrow for them is widened to the next
// round values. A logarithmic axis needs values above zero, or it is linear.
AxisScale ScaleAxis(double low, double high, bool logarithmic, AxisFit fit, int wanted = 5);

// Linear axes side by side that share their zero, as volts and amperes of
// one chart do: each spans its values and zero in round steps, all with the
// same number of steps below and above zero, so their ticks and zeros line
// up; the steps are chosen to leave the least of each axis empty (no axis
// runs far past zero where it has no values).
std::vector<AxisScale> ScaleOnSharedZero(const std::vector<std::pair<double, double>>& spans);

// Widens the range by a step where `value` lies on its edge or outside, so
// a line at that value (a requirement of 0 V) is seen inside the frame.
void KeepInside(AxisScale& scale, double value);

// Where `value` lies along the axis, 0 at its low end and 1 at its high end.
double AxisFraction(const AxisScale& scale, double value);

// Digits after the point that a tick at `value` needs to read as the round
// value it is, and the tick's text with them.
int TickDecimals(const AxisScale& scale, double value);
QString TickText(const AxisScale& scale, double value);

// Tick positions at 1, 2 or 5 times a power of ten that cover [low, high]
// with about the wanted number of intervals.
std::vector<double> NiceTicks(double low, double high, int wanted);
