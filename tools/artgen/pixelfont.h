#pragma once
#include <string_view>

#include <QImage>

// A tiny hand-drawn bitmap font for the circuit diagrams: capitals are 5 x 7
// pixels, subscripts 3 x 5 and sit one pixel below the baseline, so labels
// such as U with subscript 2 stay crisp without anti-aliasing.
//
// Markup: '_' makes the next character a subscript ("U_2", "I_o").
namespace pixelfont {

// Width in pixels of a label, including the one-pixel gaps between glyphs.
int Width(std::string_view text);
// Height of a capital; subscripts reach one pixel further down.
constexpr int CapHeight = 7;

// Draws with its top-left corner at (x, y) in the given colour.
void Draw(QImage& image, int x, int y, std::string_view text, QRgb colour);

}  // namespace pixelfont
