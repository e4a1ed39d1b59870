#include "diagrams.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "schematic.h"

// Every diagram reads left to right: transformer, rectifier, filter,
// (regulator,) output terminals. The coordinates below are shared so the
// fourteen pictures line up when the user switches between circuits.
namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 136;

// Transformer.
constexpr int kPrimaryTerminalX = 5;
constexpr int kPrimarySpine = 20;
constexpr int kCoreLeft = 27;
constexpr int kCoreRight = 29;
constexpr int kSecondarySpine = 36;
constexpr int kPrimaryTop = 44;
constexpr int kPrimaryTurns = 6;
constexpr int kPrimaryBottom = kPrimaryTop + kPrimaryTurns * Schematic::kWindingTurnHeight;

// Single secondary: its two ends. Centre-tapped: top, tap and bottom.
constexpr int kSecondaryTop = 44;
constexpr int kSecondaryBottom = 92;
constexpr int kTapTop = 28;
constexpr int kTap = 68;
constexpr int kTapBottom = 108;

// Rectifier.
constexpr int kDiodeFrom = 66;  // straight diodes sit on 66..82
constexpr int kDiodeTo = 82;
constexpr int kFullWaveJoin = 96;  // where the two diodes of a full-wave meet
constexpr int kBridgeX = 88;       // bridge centre
constexpr int kBridgeHalf = 18;    // centre to corner
constexpr int kBridgeFeed = 6;     // how far the AC leads stand off the corners

// Outputs.
constexpr int kOutputX = 216;
constexpr int kCurrentArrowX = 204;

enum class Polarity { Positive, Negative };

void Transformer(Schematic& s, bool centreTapped)
{
    const int top = centreTapped ? kTapTop : kSecondaryTop;
    const int bottom = centreTapped ? kTapBottom : kSecondaryBottom;
    const int turns = (bottom - top) / Schematic::kWindingTurnHeight;

    s.Winding(kPrimarySpine, kPrimaryTop, kPrimaryTurns, +1);
    s.Winding(kSecondarySpine, top, turns, -1);
    const int coreTop = std::min(kPrimaryTop, top) - 2;
    const int coreBottom = std::max(kPrimaryBottom, bottom) + 2;
    s.VLine(kCoreLeft, coreTop, coreBottom);
    s.VLine(kCoreRight, coreTop, coreBottom);

    // Primary leads and terminals with U1 between them.
    s.HLine(kPrimaryTerminalX + 3, kPrimarySpine, kPrimaryTop);
    s.HLine(kPrimaryTerminalX + 3, kPrimarySpine, kPrimaryBottom);
    s.Terminal(kPrimaryTerminalX, kPrimaryTop);
    s.Terminal(kPrimaryTerminalX, kPrimaryBottom);
    s.TextCentred(kPrimaryTerminalX + 1, (kPrimaryTop + kPrimaryBottom) / 2, "U_1");

    // U2 is the voltage of the whole secondary, or of its upper half when
    // the secondary is centre-tapped.
    const int u2Bottom = centreTapped ? kTap : bottom;
    s.TextLeft(kSecondarySpine + 4, (top + u2Bottom) / 2, "U_2");

    // I2 on the upper secondary lead, flowing towards the rectifier.
    s.Arrow(54, top, 1, 0);
    s.TextCentred(51, top - 9, "I_2");
}

// Output terminals at the right edge. `upper` and `lower` are the rail
// heights; `upperSign` is drawn beside the upper terminal ("" for none).
void Outputs(Schematic& s, int upper, int lower, const char* upperSign, const char* lowerLabel,
             Polarity current)
{
    s.Terminal(kOutputX, upper);
    s.Terminal(kOutputX, lower);
    if (*upperSign)
        s.TextLeft(kOutputX + 5, upper, upperSign);
    if (*lowerLabel)
        s.TextLeft(kOutputX + 5, lower, lowerLabel);
    s.TextCentred(kOutputX + 1, (upper + lower) / 2, "U_o");
    // Load current: out of a positive terminal, into a negative one.
    if (current == Polarity::Positive)
        s.Arrow(kCurrentArrowX, upper, 1, 0);
    else
        s.Arrow(kCurrentArrowX - 3, upper, -1, 0);
    s.TextCentred(kCurrentArrowX - 2, upper - 9, "I_o");
}

// A four-diode bridge drawn as a diamond: AC in at the left and right
// corners, DC out at the top and bottom. For Positive the top corner is the
// positive one (both cathodes meet there). The secondary's lower lead runs
// under the bridge to the right corner and hops over the lead that leaves
// the bottom corner.
struct BridgeCorners {
    QPoint top;
    QPoint bottom;
};

BridgeCorners Bridge(Schematic& s, int cy, int upperLead, int lowerLead, Polarity polarity)
{
    const QPoint left(kBridgeX - kBridgeHalf, cy);
    const QPoint right(kBridgeX + kBridgeHalf, cy);
    const QPoint top(kBridgeX, cy - kBridgeHalf);
    const QPoint bottom(kBridgeX, cy + kBridgeHalf);
    if (polarity == Polarity::Positive) {
        s.Diode(left, top);
        s.Diode(right, top);
        s.Diode(bottom, left);
        s.Diode(bottom, right);
    } else {
        s.Diode(top, left);
        s.Diode(top, right);
        s.Diode(left, bottom);
        s.Diode(right, bottom);
    }
    for (QPoint corner : {left, right, top, bottom})
        s.Dot(corner.x(), corner.y());

    const int leftFeed = left.x() - kBridgeFeed;
    const int rightFeed = right.x() + kBridgeFeed;
    s.Wire({{kSecondarySpine, upperLead}, {leftFeed, upperLead}, {leftFeed, cy}, left});
    s.HopWire(kSecondarySpine, rightFeed, lowerLead, {kBridgeX});
    s.Wire({{rightFeed, lowerLead}, {rightFeed, cy}, right});
    return {top, bottom};
}

// Two diodes, one at each end of the centre-tapped secondary, joined to the
// upper output lead; the tap becomes the lower output lead and hops over
// the lower diode's return.
void FullWave(Schematic& s, Polarity polarity, int tapLeadEnd)
{
    for (int y : {kTapTop, kTapBottom}) {
        s.HLine(kSecondarySpine, kDiodeFrom, y);
        if (polarity == Polarity::Positive)
            s.Diode({kDiodeFrom, y}, {kDiodeTo, y});
        else
            s.Diode({kDiodeTo, y}, {kDiodeFrom, y});
    }
    s.HLine(kDiodeTo, kFullWaveJoin, kTapTop);
    s.Wire({{kDiodeTo, kTapBottom}, {kFullWaveJoin, kTapBottom}, {kFullWaveJoin, kTapTop}});
    s.Dot(kFullWaveJoin, kTapTop);
    s.HopWire(kSecondarySpine, tapLeadEnd, kTap, {kFullWaveJoin});
}

// A capacitor across two rails with junction dots, labelled on the chosen
// side ("" for no label).
void ShuntCapacitor(Schematic& s, int x, int upper, int lower, int halfWidth, const char* label,
                    bool labelLeft = false)
{
    s.Capacitor(x, upper, lower, halfWidth);
    s.Dot(x, upper);
    s.Dot(x, lower);
    if (*label) {
        const int middle = (upper + lower) / 2;
        if (labelLeft)
            s.TextLeft(x - halfWidth - 8, middle, label);
        else
            s.TextLeft(x + halfWidth + 4, middle, label);
    }
}

void SeriesInductor(Schematic& s, int x0, int y)
{
    constexpr int turns = 4;
    s.Inductor(x0, y, turns);
    s.TextCentred(x0 + turns * Schematic::kInductorTurnWidth / 2 + 1, y - 9, "L");
}

// A regulator block on a rail entering at its left edge, with its ground
// pin taken to groundY (above or below).
constexpr int kRegulatorLeft = 168;
constexpr int kRegulatorWidth = 26;
constexpr int kRegulatorHalfHeight = 9;
void Regulator(Schematic& s, int rail, int groundY)
{
    const int x0 = kRegulatorLeft;
    const int x1 = kRegulatorLeft + kRegulatorWidth;
    s.Rectangle(x0, rail - kRegulatorHalfHeight, x1, rail + kRegulatorHalfHeight);
    s.TextCentred((x0 + x1) / 2 + 1, rail, "REG");
    const int pinX = (x0 + x1) / 2;
    const int pinFrom = groundY > rail ? rail + kRegulatorHalfHeight : rail - kRegulatorHalfHeight;
    s.VLine(pinX, pinFrom, groundY);
    s.Dot(pinX, groundY);
}

// Filter capacitor C and the small capacitor beside it, then the regulator.
constexpr int kReservoirX = 132;
constexpr int kSmallCapX = 154;
void RegulatedStage(Schematic& s, int rail, int ground)
{
    ShuntCapacitor(s, kReservoirX, std::min(rail, ground), std::max(rail, ground), 6, "C", true);
    ShuntCapacitor(s, kSmallCapX, std::min(rail, ground), std::max(rail, ground), 4, "");
    Regulator(s, rail, ground);
}

// --- the fourteen circuits -------------------------------------------------

QImage Diagram101()
{
    Schematic s(kWidth, kHeight);
    Transformer(s, false);
    s.HLine(kSecondarySpine, kOutputX - 3, kSecondaryTop);
    s.HLine(kSecondarySpine, kOutputX - 3, kSecondaryBottom);
    Outputs(s, kSecondaryTop, kSecondaryBottom, "+", "", Polarity::Positive);
    return s.Image();
}

QImage HalfWave(bool capacitor)
{
    Schematic s(kWidth, kHeight);
    Transformer(s, false);
    s.HLine(kSecondarySpine, kDiodeFrom, kSecondaryTop);
    s.Diode({kDiodeFrom, kSecondaryTop}, {kDiodeTo, kSecondaryTop});
    s.HLine(kDiodeTo, kOutputX - 3, kSecondaryTop);
    s.HLine(kSecondarySpine, kOutputX - 3, kSecondaryBottom);
    if (capacitor)
        ShuntCapacitor(s, 150, kSecondaryTop, kSecondaryBottom, 6, "C");
    Outputs(s, kSecondaryTop, kSecondaryBottom, "+", "", Polarity::Positive);
    return s.Image();
}

enum class Filter { None, Capacitor, Inductor };

// A little above the middle, so the lower lead's hop stays clear of the
// bridge's bottom corner.
constexpr int kSingleBridgeY = 66;
constexpr int kBridgeUpperRail = 24;
constexpr int kBridgeLowerRail = 112;

QImage BridgeRectifier(Filter filter)
{
    Schematic s(kWidth, kHeight);
    Transformer(s, false);
    const BridgeCorners dc = Bridge(s, kSingleBridgeY, kSecondaryTop, kSecondaryBottom, Polarity::Positive);
    s.Wire({dc.top, {kBridgeX, kBridgeUpperRail}, {kOutputX - 3, kBridgeUpperRail}});
    s.Wire({dc.bottom, {kBridgeX, kBridgeLowerRail}, {kOutputX - 3, kBridgeLowerRail}});
    if (filter == Filter::Capacitor)
        ShuntCapacitor(s, 150, kBridgeUpperRail, kBridgeLowerRail, 6, "C");
    if (filter == Filter::Inductor) {
        // The inductor replaces a stretch of the upper lead.
        for (int x = 120; x < 120 + 4 * Schematic::kInductorTurnWidth; ++x)
            s.Unset(x, kBridgeUpperRail);
        s.Set(120, kBridgeUpperRail);
        SeriesInductor(s, 120, kBridgeUpperRail);
        ShuntCapacitor(s, 170, kBridgeUpperRail, kBridgeLowerRail, 6, "C");
    }
    Outputs(s, kBridgeUpperRail, kBridgeLowerRail, "+", "", Polarity::Positive);
    return s.Image();
}

QImage FullWaveRectifier(Filter filter)
{
    Schematic s(kWidth, kHeight);
    Transformer(s, true);
    FullWave(s, Polarity::Positive, kOutputX - 3);
    s.HLine(kFullWaveJoin, kOutputX - 3, kTapTop);
    if (filter == Filter::Capacitor)
        ShuntCapacitor(s, 150, kTapTop, kTap, 6, "C");
    if (filter == Filter::Inductor) {
        for (int x = 120; x < 120 + 4 * Schematic::kInductorTurnWidth; ++x)
            s.Unset(x, kTapTop);
        s.Set(120, kTapTop);
        SeriesInductor(s, 120, kTapTop);
        ShuntCapacitor(s, 170, kTapTop, kTap, 6, "C");
    }
    Outputs(s, kTapTop, kTap, "+", "", Polarity::Positive);
    return s.Image();
}

QImage RegulatedBridge(Polarity polarity)
{
    Schematic s(kWidth, kHeight);
    Transformer(s, false);
    const BridgeCorners dc = Bridge(s, kSingleBridgeY, kSecondaryTop, kSecondaryBottom, polarity);
    s.Wire({dc.top, {kBridgeX, kBridgeUpperRail}, {kRegulatorLeft, kBridgeUpperRail}});
    s.HLine(kRegulatorLeft + kRegulatorWidth, kOutputX - 3, kBridgeUpperRail);
    s.Wire({dc.bottom, {kBridgeX, kBridgeLowerRail}, {kOutputX - 3, kBridgeLowerRail}});
    RegulatedStage(s, kBridgeUpperRail, kBridgeLowerRail);
    Outputs(s, kBridgeUpperRail, kBridgeLowerRail, polarity == Polarity::Positive ? "+" : "-",
            "GND", polarity);
    return s.Image();
}

// Dual supply: the bridge on the centre-tapped secondary gives both rails,
// the tap is the common ground in the middle.
QImage Diagram203()
{
    constexpr int upper = 13;
    constexpr int lower = 122;
    constexpr int bridgeY = 40;
    Schematic s(kWidth, kHeight);
    Transformer(s, true);

    const BridgeCorners dc = Bridge(s, bridgeY, kTapTop, kTapBottom, Polarity::Positive);
    s.Wire({dc.top, {kBridgeX, upper}, {kRegulatorLeft, upper}});
    s.HLine(kRegulatorLeft + kRegulatorWidth, kOutputX - 3, upper);
    // The negative lead crosses the ground lead and the secondary's lower
    // lead on its way down; both hop over it.
    s.Wire({dc.bottom, {kBridgeX, lower}, {kRegulatorLeft, lower}});
    s.HLine(kRegulatorLeft + kRegulatorWidth, kOutputX - 3, lower);
    s.HopWire(kSecondarySpine, kOutputX - 3, kTap, {kBridgeX, kBridgeX + kBridgeHalf + kBridgeFeed});

    RegulatedStage(s, upper, kTap);
    RegulatedStage(s, lower, kTap);

    s.Terminal(kOutputX, upper);
    s.Terminal(kOutputX, kTap);
    s.Terminal(kOutputX, lower);
    s.TextLeft(kOutputX + 5, upper, "+");
    s.TextLeft(kOutputX + 5, kTap, "GND");
    s.TextLeft(kOutputX + 5, lower, "-");
    s.TextCentred(kOutputX + 1, (upper + kTap) / 2, "U_o");
    s.TextCentred(kOutputX + 1, (kTap + lower) / 2, "U_o");
    s.Arrow(kCurrentArrowX, upper, 1, 0);
    s.TextCentred(kCurrentArrowX - 2, upper - 9, "I_o");
    s.Arrow(kCurrentArrowX - 3, lower, -1, 0);
    s.TextCentred(kCurrentArrowX - 2, lower + 8, "I_o");
    return s.Image();
}

QImage RegulatedFullWave(Polarity polarity)
{
    Schematic s(kWidth, kHeight);
    Transformer(s, true);
    FullWave(s, polarity, kOutputX - 3);
    s.HLine(kFullWaveJoin, kRegulatorLeft, kTapTop);
    s.HLine(kRegulatorLeft + kRegulatorWidth, kOutputX - 3, kTapTop);
    RegulatedStage(s, kTapTop, kTap);
    Outputs(s, kTapTop, kTap, polarity == Polarity::Positive ? "+" : "-", "GND", polarity);
    return s.Image();
}

}  // namespace

std::vector<int> DiagramNumbers()
{
    return {101, 102, 103, 104, 105, 106, 107, 108, 109, 201, 202, 203, 204, 205};
}

QImage CircuitDiagram(int number)
{
    switch (number) {
    case 101: return Diagram101();
    case 102: return HalfWave(false);
    case 103: return HalfWave(true);
    case 104: return BridgeRectifier(Filter::None);
    case 105: return BridgeRectifier(Filter::Capacitor);
    case 106: return BridgeRectifier(Filter::Inductor);
    case 107: return FullWaveRectifier(Filter::None);
    case 108: return FullWaveRectifier(Filter::Capacitor);
    case 109: return FullWaveRectifier(Filter::Inductor);
    case 201: return RegulatedBridge(Polarity::Positive);
    case 202: return RegulatedBridge(Polarity::Negative);
    case 203: return Diagram203();
    case 204: return RegulatedFullWave(Polarity::Positive);
    case 205: return RegulatedFullWave(Polarity::Negative);
    }
    throw std::invalid_argument("no diagram " + std::to_string(number));
}
