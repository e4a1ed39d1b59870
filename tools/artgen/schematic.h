#pragma once
#include <initializer_list>
#include <string_view>

#include <QImage>
#include <QPoint>

// A one-bit drawing surface for circuit diagrams. Every primitive sets whole
// pixels (no anti-aliasing), so the diagrams stay sharp at 240 x 136 and can
// be stored as black-and-white bitmaps.
class Schematic {
public:
    Schematic(int width, int height);

    void Set(int x, int y);
    void Unset(int x, int y);

    // Horizontal and vertical runs; the ends are inclusive and may be given
    // in either order.
    void HLine(int x0, int x1, int y);
    void VLine(int x, int y0, int y1);
    // A wire through the given corners, each leg horizontal or vertical.
    void Wire(std::initializer_list<QPoint> corners);
    // A horizontal wire that jumps over crossing vertical wires with a
    // small arc, so an unconnected crossing cannot be read as a junction.
    void HopWire(int x0, int x1, int y, std::initializer_list<int> hopsAt);

    void Dot(int x, int y);       // a junction of three or more wires
    void Terminal(int x, int y);  // an open output or input terminal

    // A diode between two points on a horizontal, vertical or 45-degree
    // line: the wire runs through and the symbol sits at the midpoint,
    // pointing from anode to cathode.
    void Diode(QPoint anode, QPoint cathode);
    // A capacitor on a vertical wire from yTop to yBottom with its plates at
    // the middle; halfWidth sets the plate size (smaller for a small one).
    void Capacitor(int x, int yTop, int yBottom, int halfWidth);
    // An inductor of `turns` humps on a horizontal wire starting at x0.
    void Inductor(int x0, int y, int turns);
    static constexpr int kInductorTurnWidth = 6;
    // A vertical winding of `turns` half-circles starting at y0, bulging to
    // the right (+1) or left (-1) of the line x.
    void Winding(int x, int y0, int turns, int bulge);
    static constexpr int kWindingTurnHeight = 8;

    // A small filled arrowhead whose tip is at (x, y); dx, dy give its
    // direction (one of them zero).
    void Arrow(int x, int y, int dx, int dy);
    void Rectangle(int x0, int y0, int x1, int y1);

    void Text(int x, int y, std::string_view text);
    // Text centred on (cx, cy); a subscript does not shift the centre.
    void TextCentred(int cx, int cy, std::string_view text);
    // Text whose vertical centre is cy and whose left edge is x.
    void TextLeft(int x, int cy, std::string_view text);

    QImage Image() const;  // one bit per pixel, white and black

private:
    void FillTriangle(QPoint a, QPoint b, QPoint c);
    void Line(QPoint a, QPoint b);  // horizontal, vertical or diagonal

    QImage image_;
};
