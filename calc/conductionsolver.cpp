#include "calc/conductionsolver.h"

#include <cfloat>
#include <cmath>

#include "calc/calculationmessages.h"
#include "calc/singleprecision.h"

namespace {

enum class SearchEnd { Found, NotFound, Faulted };

// One search; every value the state holds is rounded to float as it is formed.
// The step's values live in locals and reach the state when the search ends
// (found, not found or faulted), so the state reads exactly as if each step
// had written it. Nothing here allocates.
template <bool SignedSource>
SearchEnd Search(ConductionState& s, float start, double referenceFactor)
{
    constexpr double twoPi = 6.28318530717959;
    constexpr float tolerance = 0.002f;
    const double startInstant = start;
    const float timeConstant = s.TimeConstant;
    const double frequency = s.Frequency;

    // Adding at most 20 ms cannot carry a finite float start to infinity, and
    // a zero time constant divides by zero in the first step: both faults are
    // known before the first exponential.
    if (!IsFiniteSingle(start) || timeConstant == 0.0f || std::isnan(timeConstant)) {
        s.Instant = RoundToSingle(ConductionSearchStep + startInstant);
        return SearchEnd::Faulted;
    }

    // -Instant / TimeConstant rounded to float equals Instant times this
    // reciprocal rounded to float: a quotient of two floats is never a rounding
    // midpoint of float and lies at least 2^-50 of its value away from one,
    // more than the 2^-52 by which the double product can miss the quotient.
    // The multiplication keeps the division out of every step.
    const double negativeReciprocal = -1.0 / static_cast<double>(timeConstant);

    float instant = s.Instant;
    float decay = s.DecayLevel;
    float sine = s.SineLevel;
    float deviation = s.Deviation;
    SearchEnd end = SearchEnd::NotFound;
    // The difference of two floats, formed in double and rounded to float,
    // equals the float subtraction itself (double has more than twice float's
    // precision), so it runs in float.
    for (int i = 1; i <= ConductionSearchSteps; ++i) {
        instant = RoundToSingle(i * ConductionSearchStep + startInstant);
        const float exponent = RoundToSingle(instant * negativeReciprocal);
        const float level = RoundToSingle(std::exp(static_cast<double>(exponent)));
        const float phase = RoundToSingle(frequency * twoPi * instant);
        const double cosine = std::cos(static_cast<double>(phase));
        const float source = RoundToSingle(SignedSource ? cosine : std::fabs(cosine));
        const float difference = std::fabs(level - source);
        // One test per step for the rare outcomes, a success or a fault. An
        // overflowing level or phase shows in the difference (infinite, or NaN
        // from the cosine of an infinite phase); only an exponent that
        // overflows downwards leaves a finite level, 0, behind.
        if (!(difference >= tolerance && difference <= FLT_MAX) || exponent < -FLT_MAX) {
            if (!IsFiniteSingle(exponent) || !IsFiniteSingle(level)) {
                end = SearchEnd::Faulted;  // the step got as far as its instant
                break;
            }
            decay = level;
            if (!IsFiniteSingle(phase)) {
                end = SearchEnd::Faulted;
                break;
            }
            sine = source;
            deviation = difference;
            const float conduction = RoundToSingle(s.ReferencePeriod * referenceFactor - instant);
            if (!IsFiniteSingle(conduction)) {
                end = SearchEnd::Faulted;
            } else {
                s.ConductionTime = conduction;
                end = SearchEnd::Found;
            }
            break;
        }
        decay = level;
        sine = source;
        deviation = difference;
    }
    s.Instant = instant;
    s.DecayLevel = decay;
    s.SineLevel = sine;
    s.Deviation = deviation;
    return end;
}

float Finish(SearchEnd end, std::string_view faultCode, EngineState& engine, std::vector<UserMessage>& messages)
{
    if (end == SearchEnd::Faulted) {
        engine.LastErrorCode = faultCode;
        messages.push_back(FaultMessage(faultCode));
        return 0.0f;
    }
    return engine.Conduction.Instant;
}

}  // namespace

float FindConductionPoint(float start, EngineState& engine, std::vector<UserMessage>& messages)
{
    const SearchEnd end = Search<false>(engine.Conduction, start, 1.0);
    return Finish(end, RegulatedSearchFaultCode, engine, messages);
}

float FindRectifierConductionPoint(float start, int circuit, EngineState& engine, std::vector<UserMessage>& messages)
{
    SearchEnd end = SearchEnd::NotFound;
    switch (circuit) {
    case 2:  // half-wave: one pulse per period
        end = Search<true>(engine.Conduction, start, 1.0);
        break;
    case 4:  // bridge and centre-tapped full-wave: two pulses per period
    case 7:
        end = Search<false>(engine.Conduction, start, 0.5);
        break;
    default:
        break;
    }
    return Finish(end, RectifierSearchFaultCode, engine, messages);
}
