/*
 * Draws circuit symbols on a white canvas by reducing them to single black or white pixels. Wires,
 * diodes and the other symbols are built from the line, arc and triangle helpers, which end in Set
 * and Unset, while text goes through pixelfont. Calls paint over each other in order, so an
 * operation that erases affects what was drawn before it and not what comes later. Image finally
 * converts the canvas to one bit per pixel.
 */
#include "schematic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "pixelfont.h"

namespace {
constexpr QRgb kInk = 0xff000000;
constexpr QRgb kPaper = 0xffffffff;

// Points of a half circle of radius r around (cx, cy) on one side, as a
// closed run of pixels from one end to the other.
template <typename Plot>
void HalfCircle(int r, Plot plot)
{
    // Fine angular steps and rounding give a gap-free, symmetric outline.
    constexpr double kPi = 3.14159265358979323846;
    // The arc is about 3.14 * r pixels long, so 64 * r steps visit each pixel many times. For r =
    // 3 the plotted pairs run from (0, -3) through (3, 0) to (0, 3): first the distance outwards,
    // then the position along the diameter.
    const int steps = 64 * r;
    for (int i = 0; i <= steps; ++i) {
        const double angle = kPi * i / steps;
        plot(static_cast<int>(std::lround(r * std::sin(angle))),
             static_cast<int>(std::lround(-r * std::cos(angle))));
    }
}
}  // namespace

// The canvas is 32-bit while drawing because setPixel then takes colours directly, which
// pixelfont::Draw relies on too.
Schematic::Schematic(int width, int height) : image_(width, height, QImage::Format_RGB32)
{
    image_.fill(kPaper);
}

void Schematic::Set(int x, int y)
{
    // Clipping here covers the symbols built on Set, so they may reach past the edge.
    if (image_.valid(x, y))
        image_.setPixel(x, y, kInk);
}

void Schematic::Unset(int x, int y)
{
    if (image_.valid(x, y))
        image_.setPixel(x, y, kPaper);
}

void Schematic::HLine(int x0, int x1, int y)
{
    // Both ends are included and may be given in either order.
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
        Set(x, y);
}

void Schematic::VLine(int x, int y0, int y1)
{
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        Set(x, y);
}

void Schematic::Line(QPoint a, QPoint b)
{
    const int dx = b.x() - a.x();
    const int dy = b.y() - a.y();
    if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy))
        throw std::invalid_argument("only straight and diagonal lines");
    // One pixel per step along the longer axis. From (70, 66) to (88, 48) that is 18 steps of (+1,
    // -1), giving 19 pixels. Equal points give one pixel.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const int sx = (dx > 0) - (dx < 0);
    const int sy = (dy > 0) - (dy < 0);
    for (int i = 0; i <= steps; ++i)
        Set(a.x() + sx * i, a.y() + sy * i);
}

void Schematic::Wire(std::initializer_list<QPoint> corners)
{
    const QPoint* previous = nullptr;
    for (const QPoint& corner : corners) {
        // The first corner has no leg yet, so a single corner draws nothing. Keeping a pointer is
        // valid because the list outlives the loop.
        if (previous) {
            if (previous->x() != corner.x() && previous->y() != corner.y())
                throw std::invalid_argument("wire legs must be horizontal or vertical");
            Line(*previous, corner);
        }
        previous = &corner;
    }
}

void Schematic::HopWire(int x0, int x1, int y, std::initializer_list<int> hopsAt)
{
    constexpr int r = 3;
    HLine(x0, x1, y);
    for (int hx : hopsAt) {
        // For a hop at 88 this clears 86 to 90 and leaves 85 and 91, where the feet of the arc
        // land.
        for (int x = hx - r + 1; x <= hx + r - 1; ++x)
            Unset(x, y);
        // The arc bulges upwards; the crossing wire passes its middle.
        HalfCircle(r, [&](int up, int along) { Set(hx + along, y - up); });
    }
}

void Schematic::Dot(int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            Set(x + dx, y + dy);
}

void Schematic::Terminal(int x, int y)
{
    // The whole 5 x 5 block is rewritten, blanks included, so a lead running into it is cut off.
    // Leads that stop 3 pixels from the centre just touch the ring.
    static const char* const kRing[] = {".XXX.", "X...X", "X...X", "X...X", ".XXX."};
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col) {
            if (kRing[row][col] == 'X')
                Set(x - 2 + col, y - 2 + row);
            else
                Unset(x - 2 + col, y - 2 + row);
        }
}

void Schematic::FillTriangle(QPoint a, QPoint b, QPoint c)
{
    // Twice the signed area of the triangle p, q, s; the sign tells on which side of the line p-q
    // the point s lies.
    const auto cross = [](QPoint p, QPoint q, QPoint s) {
        return (q.x() - p.x()) * (s.y() - p.y()) - (q.y() - p.y()) * (s.x() - p.x());
    };
    const int area = cross(a, b, c);
    const int minX = std::min({a.x(), b.x(), c.x()});
    const int maxX = std::max({a.x(), b.x(), c.x()});
    const int minY = std::min({a.y(), b.y(), c.y()});
    const int maxY = std::max({a.y(), b.y(), c.y()});
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            const QPoint p(x, y);
            const int w0 = cross(b, c, p);
            const int w1 = cross(c, a, p);
            const int w2 = cross(a, b, p);
            // A pixel is inside when it lies on the same side of all three edges as the triangle
            // itself, so the corners may come in either turning direction. Zero counts as inside,
            // which keeps the outline.
            const bool inside = area > 0 ? (w0 >= 0 && w1 >= 0 && w2 >= 0)
                                         : (w0 <= 0 && w1 <= 0 && w2 <= 0);
            if (inside)
                Set(x, y);
        }
}

void Schematic::Diode(QPoint anode, QPoint cathode)
{
    // Line rejects other angles before anything is drawn, so the steps below are one of eight
    // directions.
    Line(anode, cathode);
    const int dx = (cathode.x() > anode.x()) - (cathode.x() < anode.x());
    const int dy = (cathode.y() > anode.y()) - (cathode.y() < anode.y());
    const QPoint along(dx, dy);
    const QPoint across(-dy, dx);
    const QPoint middle((anode.x() + cathode.x()) / 2, (anode.y() + cathode.y()) / 2);
    // A diagonal step is 1.4 pixels long, so diagonal symbols use fewer steps
    // to come out the same size as straight ones.
    const bool diagonal = dx != 0 && dy != 0;
    const int back = 3;
    const int ahead = diagonal ? 2 : 3;
    const int half = diagonal ? 3 : 4;
    // For a diode from (66, 44) to (82, 44) the middle is 74, the triangle runs from x = 71 to 77,
    // and the bar fills x = 77 and 78 from y = 40 to 48.
    const QPoint base = middle - back * along;
    const QPoint tip = middle + ahead * along;
    FillTriangle(base + half * across, base - half * across, tip);
    // The bar is two pixels thick: beside a diagonal one-pixel line its
    // staircase would look dotted.
    Line(tip + half * across, tip - half * across);
    // Moving a diagonal bar by a diagonal step would leave an empty diagonal between the two
    // strokes; a sideways step makes them touch.
    const QPoint thicken = diagonal ? QPoint(dx, 0) : along;
    Line(tip + thicken + half * across, tip + thicken - half * across);
}

void Schematic::Capacitor(int x, int yTop, int yBottom, int halfWidth)
{
    // From 44 to 92 the middle is 68: the plates fill rows 65-66 and 69-70, with 67-68 empty
    // between them. yTop must be the smaller value, since VLine swaps its ends and reversed leads
    // would cross the gap.
    const int middle = (yTop + yBottom) / 2;
    VLine(x, yTop, middle - 3);
    VLine(x, middle + 2, yBottom);
    for (int t = 0; t < 2; ++t) {
        HLine(x - halfWidth, x + halfWidth, middle - 2 - t);
        HLine(x - halfWidth, x + halfWidth, middle + 1 + t);
    }
}

void Schematic::Inductor(int x0, int y, int turns)
{
    constexpr int r = kInductorTurnWidth / 2;
    for (int turn = 0; turn < turns; ++turn) {
        // With an even turn width, neighbouring arcs share a foot and the coil ends at x0 + turns
        // * kInductorTurnWidth. A lead underneath is not erased; callers clear that stretch first.
        const int cx = x0 + r + turn * kInductorTurnWidth;
        HalfCircle(r, [&](int up, int along) { Set(cx + along, y - up); });
    }
}

void Schematic::Winding(int x, int y0, int turns, int bulge)
{
    constexpr int r = kWindingTurnHeight / 2;
    for (int turn = 0; turn < turns; ++turn) {
        const int cy = y0 + r + turn * kWindingTurnHeight;
        // bulge is +1 for turns that swell to the right of x and -1 for the left.
        HalfCircle(r, [&](int out, int along) { Set(x + bulge * out, cy + along); });
    }
}

void Schematic::Arrow(int x, int y, int dx, int dy)
{
    // Rows of the head, from the tip backwards: half-widths 0, 1, 1, 2.
    static const int kHalf[] = {0, 1, 1, 2};
    for (int step = 0; step < 4; ++step)
        for (int w = -kHalf[step]; w <= kHalf[step]; ++w)
            Set(x - dx * step + dy * w, y - dy * step + dx * w);
}

void Schematic::Rectangle(int x0, int y0, int x1, int y1)
{
    // Just the outline is drawn, so a wire crossing the box would stay visible inside.
    HLine(x0, x1, y0);
    HLine(x0, x1, y1);
    VLine(x0, y0, y1);
    VLine(x1, y0, y1);
}

void Schematic::Text(int x, int y, std::string_view text)
{
    pixelfont::Draw(image_, x, y, text, kInk);
}

void Schematic::TextCentred(int cx, int cy, std::string_view text)
{
    // "U_1" is 9 wide, so it starts at cx - 4, and its capital covers cy - 3 to cy + 3. Subscripts
    // are ignored for the vertical centring.
    Text(cx - pixelfont::Width(text) / 2, cy - pixelfont::CapHeight / 2, text);
}

void Schematic::TextLeft(int x, int cy, std::string_view text)
{
    Text(x, cy - pixelfont::CapHeight / 2, text);
}

QImage Schematic::Image() const
{
    QImage mono(image_.size(), QImage::Format_Mono);
    mono.setColorTable({kPaper, kInk});
    for (int y = 0; y < image_.height(); ++y)
        for (int x = 0; x < image_.width(); ++x)
            mono.setPixel(x, y, image_.pixel(x, y) == kInk ? 1 : 0);
    return mono;
}
