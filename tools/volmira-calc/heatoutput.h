#pragma once
#include "outputbuffer.h"
#include "sim/thermal.h"

// The table's section "heat and life": the worst corner's regulator heat
// sink, capacitor life, diode junction and transformer copper loss, a line
// or a few for each part the design has, warnings on their own lines.
void WriteHeatAndLife(OutputBuffer& out, const HeatAndLife& heat);
