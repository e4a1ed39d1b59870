#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "calc/circuitcatalogue.h"
#include "calc/conductionsolver.h"
#include "calc/rectifiercalculation.h"
#include "calc/regulatedcalculation.h"

namespace {

// One power-page calculation per circuit: 50 Hz, Ud 0.8 V, 12 V, 1 A, 4700 µF.
void BM_RectifierPower(benchmark::State& state, int circuit)
{
    const RectifierInputs inputs{220, 50, 0.8f, 12, 1, 4700};
    const std::string name = RectifierCircuitNameOf(circuit);
    EngineState engine;
    for (auto _ : state) {
        RectifierOutcome outcome = CalculateRectifierPower(inputs, name, 0, "定制", engine);
        benchmark::DoNotOptimize(outcome);
    }
}

BENCHMARK_CAPTURE(BM_RectifierPower, 0_direct, 0);
BENCHMARK_CAPTURE(BM_RectifierPower, 1_half_wave, 1);
BENCHMARK_CAPTURE(BM_RectifierPower, 2_half_wave_capacitor, 2);
BENCHMARK_CAPTURE(BM_RectifierPower, 3_bridge, 3);
BENCHMARK_CAPTURE(BM_RectifierPower, 4_bridge_capacitor, 4);
BENCHMARK_CAPTURE(BM_RectifierPower, 5_bridge_lc, 5);
BENCHMARK_CAPTURE(BM_RectifierPower, 6_centre_tap, 6);
BENCHMARK_CAPTURE(BM_RectifierPower, 7_centre_tap_capacitor, 7);
BENCHMARK_CAPTURE(BM_RectifierPower, 8_centre_tap_lc, 8);

// One regulated-page calculation per circuit: 220/198 V, 50 Hz, 12 V, 1.5 A, 4700 µF.
void BM_RegulatedSupply(benchmark::State& state, int circuit)
{
    const RegulatedInputs inputs{220, 198, 50, 0.8f, 2, 12, 1.5f, 4700};
    const std::string name = RegulatorCircuitNameOf(circuit);
    EngineState engine;
    for (auto _ : state) {
        RegulatedOutcome outcome = CalculateRegulatedSupply(inputs, name, 0, "定制", engine);
        benchmark::DoNotOptimize(outcome);
    }
}

BENCHMARK_CAPTURE(BM_RegulatedSupply, 0_bridge_positive, 0);
BENCHMARK_CAPTURE(BM_RegulatedSupply, 1_bridge_negative, 1);
BENCHMARK_CAPTURE(BM_RegulatedSupply, 2_bridge_dual, 2);
BENCHMARK_CAPTURE(BM_RegulatedSupply, 3_centre_tap_positive, 3);
BENCHMARK_CAPTURE(BM_RegulatedSupply, 4_centre_tap_negative, 4);

// The solver's worst case: at 1 Hz the 20 ms window after a quarter period
// holds no conduction point, so all 2000 steps run.
void BM_SolverWorstCase(benchmark::State& state)
{
    EngineState engine;
    std::vector<UserMessage> messages;
    for (auto _ : state) {
        ConductionState& s = engine.Conduction;
        s.Frequency = 1;
        s.ReferencePeriod = 0.5f;
        s.TimeConstant = 0.4073f;
        benchmark::DoNotOptimize(FindConductionPoint(0.25f, engine, messages));
    }
    if (engine.Conduction.Deviation < 0.002f)
        state.SkipWithError("the search found a point");
}
BENCHMARK(BM_SolverWorstCase);

// The floor: the exponentials and cosines a search must evaluate, over the
// same arguments, with nothing else. glibc's exp and cos take longer on some
// arguments than on others, so each floor follows its search.
void BM_FloorExpCos(benchmark::State& state, int steps, double start, double timeConstant, double frequency)
{
    const double rate = 1.0 / timeConstant;
    const double omega = 6.28318530717959 * frequency;
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 1; i <= steps; ++i) {
            const double t = i * 0.00001 + start;
            sum += std::exp(-t * rate) + std::cos(t * omega);
        }
        benchmark::DoNotOptimize(sum);
    }
}
// The worst case above: 2000 steps from 0.25 s at 1 Hz, τ 0.4073 s.
BENCHMARK_CAPTURE(BM_FloorExpCos, 2000_worst_case, 2000, 0.25, 0.4073, 1.0);
// The bridge capacitor circuit: 231 steps from 6 ms at 50 Hz, τ 56.4 ms.
BENCHMARK_CAPTURE(BM_FloorExpCos, 231_bridge_capacitor, 231, 0.006, 0.0564, 50.0);

}  // namespace
