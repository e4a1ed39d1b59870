#include "sim/tolerancecsv.h"

#include "sim/csvtext.h"

namespace {

std::string Optional(const std::optional<double>& value)
{
    return value ? CsvNumber(*value) : std::string();
}

}  // namespace

std::string YieldName(const RequirementYield& y)
{
    return std::string(RequirementKindName(y.kind)) + (y.rail >= 0 ? "." + std::to_string(y.rail) : "");
}

std::string YieldCsv(const ToleranceResult& result)
{
    std::string text = "requirement,severity,judged,met,fraction,low95,high95,worstSample,worstMargin\n";
    for (const RequirementYield& y : result.yields) {
        text += YieldName(y) + "," + (y.warning ? "warning" : "requirement") + "," + std::to_string(y.judged) + "," +
                std::to_string(y.met) + ",";
        if (y.judged > 0)
            text += CsvNumber(static_cast<double>(y.met) / static_cast<double>(y.judged));
        text += "," + CsvNumber(y.interval.low) + "," + CsvNumber(y.interval.high) + ",";
        if (y.worst)
            text += std::to_string(result.samples[*y.worst].index);
        text += "," + Optional(y.worstMargin) + "\n";
    }
    return text;
}

std::string SamplesCsv(const ToleranceResult& result)
{
    const bool diodes = result.plan[Variation::Diode].on;
    std::string text = "sample";
    for (const Variation v : Variations)
        if (result.plan[v].on)
            text += "," + std::string(ParameterName(v));
    for (std::size_t d = 0; diodes && d < result.plan.diodes; ++d)
        text += ",diode" + std::to_string(d + 1);
    text += ",status,reason";
    for (const std::string_view figure : ToleranceFigures)
        text += "," + std::string(figure);
    for (const RequirementYield& y : result.yields)
        text += "," + YieldName(y) + ".met," + YieldName(y) + ".margin";
    text += "\n";
    for (const ToleranceSample& s : result.samples) {
        text += std::to_string(s.index);
        for (const Variation v : Variations)
            if (result.plan[v].on)
                text += "," + CsvNumber(s.drawn[static_cast<std::size_t>(v)]);
        for (std::size_t d = 0; diodes && d < result.plan.diodes; ++d)
            text += "," + (d < s.drawn.diodes.size() ? CsvNumber(s.drawn.diodes[d]) : std::string());
        text += std::string(s.failed ? ",failed," : ",completed,") + CsvField(s.reason);
        for (const std::string_view figure : ToleranceFigures)
            text += "," + Optional(SampleFigure(s, figure));
        for (const RequirementYield& y : result.yields) {
            const RequirementCheck* check = nullptr;
            for (const RequirementCheck& c : s.verdict.checks)
                if (c.judged && c.kind == y.kind && c.rail == y.rail)
                    check = &c;
            text += check ? std::string(check->met ? ",1," : ",0,") + Optional(check->margin) : std::string(",,");
        }
        text += "\n";
    }
    return text;
}
