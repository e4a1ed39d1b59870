#include "heatoutput.h"

#include <cstdio>
#include <string>

namespace {

// One line of the section: the part's name in the first one's column only.
class HeatLines {
public:
    explicit HeatLines(OutputBuffer& out) : out_(out) {}

    void Part(const char* name) { part_ = name; }
    template <class... Args>
    void Line(const char* format, Args... args)
    {
        char text[512];
        std::snprintf(text, sizeof text, format, args...);
        char head[32];
        std::snprintf(head, sizeof head, "  %-13s", part_);
        part_ = "";
        out_.Append(head);
        out_.Append(text);
        out_.Append("\n");
    }

private:
    OutputBuffer& out_;
    const char* part_ = "";
};

// " at high": where the figure was worst, when known.
std::string At(const std::string& corner)
{
    return corner.empty() ? std::string() : " at " + corner;
}

void WriteRegulator(HeatLines& lines, const RegulatorHeat& r)
{
    lines.Part("regulator");
    lines.Line("%.3g W per regulator%s", r.dissipation, At(r.corner).c_str());
    if (r.tooLarge)
        lines.Line("too much for the package: even an ideal heat sink (θSA 0) leaves the junction above %.4g °C; "
                   "fewer volts of headroom, another transformer or a pre-regulator",
                   r.tjMax - r.margin);
    else if (r.noHeatSinkNeeded)
        lines.Line("no heat sink needed: junction %.4g °C in free air (θJA %.3g K/W)", r.junctionFreeAir, r.thetaJA);
    else
        lines.Line("heat sink θSA at most %.3g K/W (θJC %.3g, θCS %.3g K/W, junction at most %.4g °C)",
                   r.requiredHeatSink, r.thetaJC, r.thetaCS, r.tjMax - r.margin);
    if (r.junctionWithHeatSink) {
        if (r.heatSink)
            lines.Line("junction %.4g °C with the chosen heat sink of %.3g K/W", *r.junctionWithHeatSink, *r.heatSink);
        else
            lines.Line("junction %.4g °C with a heat sink of the required %.3g K/W", *r.junctionWithHeatSink,
                       r.requiredHeatSink);
    }
}

void WriteCapacitor(HeatLines& lines, const CapacitorHeat& c)
{
    lines.Part("capacitor");
    lines.Line("ripple %.3g A rms, %.3g A weighted by frequency%s", c.rippleRms, c.rippleEffective,
               At(c.corner).c_str());
    if (c.rippleRating && c.coreTemperature && c.lifeHours)
        lines.Line("core %.4g °C, life %.0f h (%.1f years) with I0 %.3g A (%.0f h at %.4g °C)", *c.coreTemperature,
                   *c.lifeHours, *c.lifeHours / HoursPerYear, *c.rippleRating, c.ratedLife, c.ratedTemperature);
    else if (!c.rippleRating && c.smallestRating)
        lines.Line("no I0 given: at least %.3g A for the target life of %.0f h", *c.smallestRating, c.targetLife);
    else if (!c.rippleRating)
        lines.Line("no I0 given, and none reaches the target life of %.0f h at this ambient", c.targetLife);
    if (c.overRipple) {
        if (c.allowedRipple)
            lines.Line("warning: the weighted ripple %.3g A exceeds the %.3g A allowed at this ambient (I0 × its "
                       "temperature multiplier)",
                       c.rippleEffective, *c.allowedRipple);
        else
            lines.Line("warning: the weighted ripple %.3g A exceeds what I0 allows at this ambient",
                       c.rippleEffective);
    }
}

void WriteDiodes(HeatLines& lines, const DiodeHeat& d)
{
    lines.Part("diodes");
    lines.Line("average %.3g A, rms %.3g A, %.3g W in one package%s", d.average, d.rms, d.dissipation,
               At(d.corner).c_str());
    lines.Line("junction %.4g °C (θJA %.3g K/W, at most %.4g °C)", d.junction, d.thetaJA, d.tjMax);
    if (d.overMax)
        lines.Line("warning: the junction %.4g °C exceeds the maximum %.4g °C", d.junction, d.tjMax);
}

}  // namespace

void WriteHeatAndLife(OutputBuffer& out, const HeatAndLife& heat)
{
    out.Append("heat and life\n");
    HeatLines lines(out);
    lines.Part("ambient");
    lines.Line("%.4g °C", heat.ambient);
    if (heat.regulator)
        WriteRegulator(lines, *heat.regulator);
    if (heat.capacitor)
        WriteCapacitor(lines, *heat.capacitor);
    if (heat.diodes)
        WriteDiodes(lines, *heat.diodes);
    if (const std::optional<TransformerHeat>& t = heat.transformer) {
        lines.Part("transformer");
        lines.Line("copper loss %.3g W%s, %.3g %% of the %.3g W at its rated current", t->copperLoss,
                   At(t->corner).c_str(), 100.0 * t->lossRatio, t->ratedLoss);
    }
}
