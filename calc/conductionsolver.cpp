#include "calc/conductionsolver.h"

#include <cmath>

#include "calc/calculationmessages.h"
#include "calc/singleprecision.h"

namespace {

enum class SearchEnd { Found, NotFound, Faulted };

inline bool IsFinite(float value) { return std::isfinite(value); }

// One search; every value the state holds is rounded to float as it is stored.
// Nothing here allocates, and a fault leaves what the interrupted step wrote.
SearchEnd Search(ConductionState& s, float start, bool signedSource, double referenceFactor)
{
    constexpr double twoPi = 6.28318530717959;
    constexpr float tolerance = 0.002f;
    const double startInstant = start;
    for (int i = 1; i <= ConductionSearchSteps; ++i) {
        const float instant = RoundToSingle(i * ConductionSearchStep + startInstant);
        if (!IsFinite(instant))
            return SearchEnd::Faulted;
        s.Instant = instant;

        if (s.TimeConstant == 0.0f || std::isnan(s.TimeConstant))
            return SearchEnd::Faulted;
        const float exponent = RoundToSingle(-static_cast<double>(instant) / s.TimeConstant);
        if (!IsFinite(exponent))
            return SearchEnd::Faulted;
        const float decay = RoundToSingle(std::exp(static_cast<double>(exponent)));
        if (!IsFinite(decay))
            return SearchEnd::Faulted;
        s.DecayLevel = decay;

        const float phase = RoundToSingle(static_cast<double>(s.Frequency) * twoPi * instant);
        if (!IsFinite(phase))
            return SearchEnd::Faulted;
        const double cosine = std::cos(static_cast<double>(phase));
        const float sine = RoundToSingle(signedSource ? cosine : std::fabs(cosine));
        s.SineLevel = sine;

        const float difference = RoundToSingle(static_cast<double>(decay) - sine);
        s.Deviation = std::fabs(difference);

        if (tolerance > s.Deviation) {
            const float conduction = RoundToSingle(s.ReferencePeriod * referenceFactor - instant);
            if (!IsFinite(conduction))
                return SearchEnd::Faulted;
            s.ConductionTime = conduction;
            return SearchEnd::Found;
        }
    }
    return SearchEnd::NotFound;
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
    const SearchEnd end = Search(engine.Conduction, start, false, 1.0);
    return Finish(end, RegulatedSearchFaultCode, engine, messages);
}

float FindRectifierConductionPoint(float start, int circuit, EngineState& engine, std::vector<UserMessage>& messages)
{
    SearchEnd end = SearchEnd::NotFound;
    switch (circuit) {
    case 2:  // half-wave: one pulse per period
        end = Search(engine.Conduction, start, true, 1.0);
        break;
    case 4:  // bridge and centre-tapped full-wave: two pulses per period
    case 7:
        end = Search(engine.Conduction, start, false, 0.5);
        break;
    default:
        break;
    }
    return Finish(end, RectifierSearchFaultCode, engine, messages);
}
