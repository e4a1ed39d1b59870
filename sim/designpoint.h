#pragma once
#include <optional>
#include <string>
#include <vector>

#include "sim/simmodel.h"
#include "sim/waveformfigures.h"

enum class RunKind {
    Steady,    // a corner: steady state from a pre-charged start
    SwitchOn,  // empty capacitors, switched on at the mains peak
};

// One design point for one worker.
struct PointRequest {
    std::string corner;  // "low", "rated", "high", "switchOn"
    RunKind kind = RunKind::Steady;
    SimModel model;
    FigureContext context;
    bool waveforms = false;  // return the waveforms the window draws
    bool netlist = false;    // return the deck for plain ngspice
};

// Two mains periods of a corner, or the switch-on run.
struct Waveforms {
    std::vector<double> time, secondaryVoltage, capacitorVoltage, windingCurrent, diodeCurrent;
    std::vector<double> primaryCurrent;  // a switch-on run's, the primary's own; empty without a core
};

struct PointResult {
    std::string corner;
    bool completed = false;
    std::vector<std::string> messages;
    SimModel model;  // as run: the step, method, tolerance, cycles, window and retries that succeeded
    Figures figures;
    std::optional<double> inrushPeak;             // A, switch-on only
    std::optional<double> switchOnCapacitorPeak;  // V, switch-on only
    // A, switch-on only: the primary's peak over the run's last period, by
    // which the run judged that it had settled.
    std::optional<double> switchOnLastPeak;
    std::optional<Waveforms> waveforms;
    std::string netlist;
};

Json ToJson(const PointRequest& request);
PointRequest PointRequestFromJson(const Json& json);
Json ToJson(const PointResult& result);
PointResult PointResultFromJson(const Json& json);

// A failed result that carries only its reason.
PointResult FailedPoint(const PointRequest& request, std::string message);
