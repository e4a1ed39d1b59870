#pragma once
#include <span>
#include <string_view>

#include "calc/vmdiode.h"
#include "sim/inputlimits.h"
#include "sim/simdefaults.h"
#include "sim/simmodel.h"

inline constexpr double ThermalVoltageAt27C = 0.025864186;  // kT/q at 300.15 K

// IS, N and RS of the SPICE diode whose forward voltage fits the table best
// (least squares over every entry, at the knot currents); CJO, BV and TNOM
// are the family's fixed values.
DiodeModel FitDiodeToTable(std::span<const DiodeTableEntry> table, const DiodeFamilyConstants& family,
                           double tnom);

// The diode of a family name of the settings ("1N4000系列", "1N5400系列"),
// fitted once.
const DiodeModel& FamilyDiode(std::string_view series);

// An entered drop: N and RS of the 1N4000 fit (of the 1N5400 fit above 1 A),
// IS such that the forward voltage at `current` equals `drop`.
DiodeModel CustomDiode(double drop, double current);

// ngspice raises a smaller IS to this without a word.
inline constexpr double SpiceSmallestIs = 1e-28;  // A

// The largest IS of an entered drop's diode, as a share of the current: its
// reverse current IS is then at most 1 % of the load. Nearer to RS·I the
// diode stops rectifying (0.044 V at 1 A gives IS = 55 A and 1 mV out), at
// or below RS·I IS would be infinite or negative.
inline constexpr double CustomDiodeLargestIsShare = 0.01;

// The entered drops at `current` (A, above 0) whose CustomDiode is a sane
// diode, in whole millivolts, both ends included: IS from
// CustomDiodeLargestIsShare × current down to SpiceSmallestIs.
InputLimit CustomDiodeDrops(double current);

// The forward voltage of the model at a current (A).
double ForwardVoltage(const DiodeModel& diode, double current);
