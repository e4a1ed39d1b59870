/*
 * Turns short labels into pixels from a built-in glyph table. Walk does the parsing and spacing
 * for both public functions: it looks up each character, passes the glyph and its left edge to a
 * callback, and ends with an extra call that carries the total width. Width keeps just that last
 * position, while Draw paints the glyphs before it, so measured and drawn labels cannot drift
 * apart.
 */
#include "pixelfont.h"

#include <array>
#include <stdexcept>
#include <string>

namespace pixelfont {
namespace {

struct Glyph {
    char ch;
    bool subscript;
    // The rows of one glyph must be equally long, since its width is taken from the first. Rows in
    // use come first, because readers stop at the first nullptr.
    std::array<const char*, 7> rows;  // unused rows are nullptr
};

// 'X' marks a set pixel. Capitals have 7 rows; subscripts 5 (the 'o' 4).
constexpr Glyph kGlyphs[] = {
    {'U', false, {"X...X", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}},
    {'I', false, {"XXX", ".X.", ".X.", ".X.", ".X.", ".X.", "XXX"}},
    {'C', false, {".XXX.", "X...X", "X....", "X....", "X....", "X...X", ".XXX."}},
    {'L', false, {"X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"}},
    {'R', false, {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"}},
    {'E', false, {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"}},
    {'G', false, {".XXX.", "X...X", "X....", "X.XXX", "X...X", "X...X", ".XXXX"}},
    {'N', false, {"X...X", "XX..X", "XX..X", "X.X.X", "X..XX", "X..XX", "X...X"}},
    {'D', false, {"XXXX.", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXX."}},
    // Signs are 5 wide and centred on the capitals' middle row.
    {'+', false, {".....", "..X..", "..X..", "XXXXX", "..X..", "..X..", "....."}},
    {'-', false, {".....", ".....", ".....", "XXXXX", ".....", ".....", "....."}},
    {' ', false, {"..", "..", "..", "..", "..", "..", ".."}},
    {'1', true, {".X.", "XX.", ".X.", ".X.", "XXX", nullptr, nullptr}},
    {'2', true, {"XX.", "..X", ".X.", "X..", "XXX", nullptr, nullptr}},
    {'o', true, {".X.", "X.X", "X.X", ".X.", nullptr, nullptr, nullptr}},
};

const Glyph& Find(char ch, bool subscript)
{
    for (const Glyph& glyph : kGlyphs)
        if (glyph.ch == ch && glyph.subscript == subscript)
            return glyph;
    // Labels are limited to the table above. A lowercase letter other than a subscript 'o', for
    // example, ends up here.
    throw std::invalid_argument(std::string("no glyph for ") + ch);
}

int GlyphWidth(const Glyph& glyph) { return static_cast<int>(std::char_traits<char>::length(glyph.rows[0])); }

// Subscripts hang from this row, so their last row lies one below the baseline.
int TopRow(const Glyph& glyph)
{
    if (!glyph.subscript)
        return 0;
    // Counts the rows in use. Five rows give 7 + 1 - 5 = 3, so the glyph covers rows 3 to 7; the
    // four-row 'o' starts at 4 and also ends at 7.
    int rows = 0;
    while (rows < 7 && glyph.rows[rows])
        ++rows;
    return CapHeight + 1 - rows;
}

// For "U_2", U is visited at 0 and is 5 wide, the gap moves x to 6, the subscript 2 is 3 wide, and
// the closing call reports 9. Empty text reports 0.
template <typename Visit>
void Walk(std::string_view text, Visit visit)
{
    int x = 0;
    bool first = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool subscript = false;
        // A '_' at the very end has nothing to lower, so it is looked up as an ordinary character
        // and Find throws.
        if (text[i] == '_' && i + 1 < text.size()) {
            subscript = true;
            ++i;
        }
        const Glyph& glyph = Find(text[i], subscript);
        if (!first)
            ++x;
        visit(glyph, x);
        x += GlyphWidth(glyph);
        first = false;
    }
    // The closing call has a '\0' glyph without rows, so callbacks must test ch before they
    // measure it.
    visit(Glyph{'\0', false, {}}, x);
}

}  // namespace

int Width(std::string_view text)
{
    int width = 0;
    Walk(text, [&](const Glyph& glyph, int x) {
        if (glyph.ch == '\0')
            width = x;
    });
    return width;
}

void Draw(QImage& image, int x, int y, std::string_view text, QRgb colour)
{
    Walk(text, [&](const Glyph& glyph, int left) {
        if (glyph.ch == '\0')
            return;
        const int top = TopRow(glyph);
        for (int row = 0; row < 7 && glyph.rows[row]; ++row)
            for (int col = 0; glyph.rows[row][col]; ++col)
                if (glyph.rows[row][col] == 'X') {
                    const int px = x + left + col;
                    const int py = y + top + row;
                    // Labels may run over the edge; pixels outside the image are dropped one by
                    // one.
                    if (image.valid(px, py))
                        image.setPixel(px, py, colour);
                }
    });
}

}  // namespace pixelfont
