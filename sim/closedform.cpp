#include "sim/closedform.h"

#include <cmath>
#include <numbers>

double ConductionHalfAngle(const ClosedFormCircuit& circuit)
{
    const double target = std::numbers::pi * circuit.seriesResistance / (circuit.pulses * circuit.load);
    if (target <= 0.0)
        return 0.0;
    // tan θ − θ rises from 0 at θ = 0 to infinity at π/2: bisection.
    double low = 0.0, high = std::numbers::pi / 2;
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (low + high);
        if (std::tan(mid) - mid < target)
            low = mid;
        else
            high = mid;
    }
    return 0.5 * (low + high);
}

ClosedFormResult ClosedFormFigures(const ClosedFormCircuit& circuit, double emfRms)
{
    ClosedFormResult r;
    const double theta = ConductionHalfAngle(circuit);
    const double peak = std::sqrt(2.0) * emfRms - circuit.diodesInPath * circuit.diodeDrop;
    const double rs = std::max(circuit.seriesResistance, 1e-9);
    r.halfAngle = theta;
    r.outputDc = peak * std::cos(theta);
    r.diodePeak = peak * (1.0 - std::cos(theta)) / rs;
    // i(φ) = Vp'(cos φ − cos θ)/Rs within ±θ of each peak the winding feeds.
    const double c = std::cos(theta), s = std::sin(theta);
    const double integral = theta * (1.0 + 2.0 * c * c) - 3.0 * s * c;
    r.windingRms = peak / rs * std::sqrt(circuit.pulsesPerWinding * integral / (2.0 * std::numbers::pi));
    return r;
}

double ClosedFormEmf(const ClosedFormCircuit& circuit, double outputDc)
{
    const double theta = ConductionHalfAngle(circuit);
    return (outputDc / std::cos(theta) + circuit.diodesInPath * circuit.diodeDrop) / std::sqrt(2.0);
}
