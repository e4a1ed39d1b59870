#include "toolbar.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include <QPainter>

namespace {

constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 22;
constexpr int kIconSize = 16;
constexpr int kIconLeft = 3;
constexpr int kIconTop = 3;

const QColor kShadow(128, 128, 128);
const QColor kHighlight(255, 255, 255);

// 16 x 16 pixel pictures. '.' is the button face; every other letter is a
// colour of the palette below.
using Picture = std::array<const char*, kIconSize>;

QColor PaletteColour(char key)
{
    switch (key) {
    case 'K': return QColor(0, 0, 0);          // outline
    case 'N': return QColor(0, 0, 128);        // dark blue outline
    case 'B': return QColor(16, 88, 208);      // blue body
    case 'b': return QColor(96, 152, 240);     // lit edge of a blue body
    case 'W': return QColor(255, 255, 255);
    case 'S': return QColor(200, 200, 200);    // metal shutter
    case 'G': return QColor(128, 128, 128);    // drop shadow, dark metal
    case 'L': return QColor(64, 96, 192);      // ruled lines on a sheet
    case 'D': return QColor(40, 48, 96);       // disk body
    case 'd': return QColor(72, 84, 140);      // lit edge of the disk body
    }
    throw std::invalid_argument(std::string("no colour for ") + key);
}

// A floppy disk: label at the top, metal shutter with its slot below.
constexpr Picture kSave = {
    "................",
    ".KKKKKKKKKKKKKK.",
    ".KdWWWWWWWWWWDK.",
    ".KdWWWWWWWWWWDK.",
    ".KdWLLLLLLLLWDK.",
    ".KdWWWWWWWWWWDK.",
    ".KdWLLLLLLLLWDK.",
    ".KdWWWWWWWWWWDK.",
    ".KdDDDDDDDDDDDK.",
    ".KdDDDDDDDDDDDK.",
    ".KdDSSSSSSSSDDK.",
    ".KdDSSKKSSSSDDK.",
    ".KdDSSKKSSSSDDK.",
    ".KdDSSKKSSSSDDK.",
    "..KKKKKKKKKKKKK.",
    "................",
};

// Three sheets stacked, the front one ruled.
constexpr Picture kOptions = {
    "................",
    "......KKKKKKKKK.",
    "......KWWWWWWWKG",
    "....KKKKKKKKKWKG",
    "....KWWWWWWWKWKG",
    "..KKKKKKKKKWKWKG",
    "..KWWWWWWWKWKWKG",
    "..KWLLLLLWKWKWKG",
    "..KWWWWWWWKWKWKG",
    "..KWLLLLLWKWKKKG",
    "..KWWWWWWWKWKGGG",
    "..KWLLLLWWKKKG..",
    "..KWWWWWWWKGGG..",
    "..KWLLLLLWKG....",
    "..KKKKKKKKKG....",
    "...GGGGGGGGG....",
};

// Blue sheets with a white letter: C for the power calculation, P for the
// regulated one.
constexpr Picture kSheetC = {
    "................",
    "..NNNNNNNNNNNN..",
    "..NbbbbbbbbbbNG.",
    "..NbBBBBBBBBBNG.",
    "..NbBBBWWWWBBNG.",
    "..NbBBWWBBWWBNG.",
    "..NbBBWWBBBBBNG.",
    "..NbBBWWBBBBBNG.",
    "..NbBBWWBBBBBNG.",
    "..NbBBWWBBBBBNG.",
    "..NbBBWWBBWWBNG.",
    "..NbBBBWWWWBBNG.",
    "..NbBBBBBBBBBNG.",
    "..NbBBBBBBBBBNG.",
    "..NNNNNNNNNNNNG.",
    "...GGGGGGGGGGGG.",
};

constexpr Picture kSheetP = {
    "................",
    "..NNNNNNNNNNNN..",
    "..NbbbbbbbbbbNG.",
    "..NbBBBBBBBBBNG.",
    "..NbBBWWWWWBBNG.",
    "..NbBBWWBBWWBNG.",
    "..NbBBWWBBWWBNG.",
    "..NbBBWWBBWWBNG.",
    "..NbBBWWWWWBBNG.",
    "..NbBBWWBBBBBNG.",
    "..NbBBWWBBBBBNG.",
    "..NbBBWWBBBBBNG.",
    "..NbBBBBBBBBBNG.",
    "..NbBBBBBBBBBNG.",
    "..NNNNNNNNNNNNG.",
    "...GGGGGGGGGGGG.",
};

// A blue page with a turned-down corner and a question mark.
constexpr Picture kHelp = {
    "................",
    "..NNNNNNNNN.....",
    "..NbbbbbbbNN....",
    "..NbBBBBBBNWN...",
    "..NbBBWWWWNWWN..",
    "..NbBWWBBWNNNNG.",
    "..NbBBBBBWWBBNG.",
    "..NbBBBBWWBBBNG.",
    "..NbBBBWWBBBBNG.",
    "..NbBBBWWBBBBNG.",
    "..NbBBBBBBBBBNG.",
    "..NbBBBWWBBBBNG.",
    "..NbBBBWWBBBBNG.",
    "..NbBBBBBBBBBNG.",
    "..NNNNNNNNNNNNG.",
    "...GGGGGGGGGGGG.",
};

bool IsShadowPixel(char key) { return key == 'G'; }

void Paint(QImage& image, const Picture& picture, int left, int top)
{
    for (int y = 0; y < kIconSize; ++y) {
        if (std::strlen(picture[y]) != kIconSize)
            throw std::logic_error("toolbar picture row must be 16 pixels");
        for (int x = 0; x < kIconSize; ++x)
            if (picture[y][x] != '.')
                image.setPixelColor(left + x, top + y, PaletteColour(picture[y][x]));
    }
}

// The greyed look of a disabled button: the picture's dark parts become a
// grey shape with a white relief one pixel lower right, light parts and the
// drop shadow vanish into the face.
void PaintDisabled(QImage& image, const Picture& picture, int left, int top)
{
    const auto dark = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= kIconSize || y >= kIconSize)
            return false;
        const char key = picture[y][x];
        if (key == '.' || IsShadowPixel(key))
            return false;
        return PaletteColour(key).lightness() < 200;
    };
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x)
            if (!dark(x, y) && dark(x - 1, y - 1))
                image.setPixelColor(left + x, top + y, kHighlight);
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x)
            if (dark(x, y))
                image.setPixelColor(left + x, top + y, kShadow);
}

enum class Look { Normal, Pressed, Over, Disabled };

QImage Button(const QColor& face, const Picture& picture, Look look)
{
    QImage image(kButtonWidth, kButtonHeight, QImage::Format_RGB888);
    image.fill(face);
    QPainter painter(&image);
    const int right = kButtonWidth - 1;
    const int bottom = kButtonHeight - 1;
    if (look == Look::Pressed || look == Look::Over) {
        const QColor& topLeft = look == Look::Pressed ? kShadow : kHighlight;
        const QColor& bottomRight = look == Look::Pressed ? kHighlight : kShadow;
        painter.setPen(topLeft);
        painter.drawLine(0, 0, right - 1, 0);
        painter.drawLine(0, 0, 0, bottom - 1);
        painter.setPen(bottomRight);
        painter.drawLine(0, bottom, right, bottom);
        painter.drawLine(right, 0, right, bottom);
    }
    painter.end();
    // A pressed button's picture moves one pixel down and right, as if it
    // were pushed into the strip.
    const int shift = look == Look::Pressed ? 1 : 0;
    if (look == Look::Disabled)
        PaintDisabled(image, picture, kIconLeft, kIconTop);
    else
        Paint(image, picture, kIconLeft + shift, kIconTop + shift);
    return image;
}

QImage Separator(const QColor& dark)
{
    QImage image(2, 19, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        image.setPixelColor(0, y, dark);
        image.setPixelColor(1, y, kHighlight);
    }
    return image;
}

}  // namespace

std::map<int, QImage> ToolbarBitmaps()
{
    struct Row {
        int base;
        QColor face;
    };
    const Row rows[] = {
        {300, QColor(192, 192, 192)},
        {400, QColor(236, 233, 216)},
        {500, QColor(208, 207, 192)},
        {600, QColor(214, 211, 206)},
    };
    struct Tool {
        int first;  // number of the normal image within the row
        const Picture* picture;
        bool canBeDisabled;
    };
    const Tool tools[] = {
        {1, &kSave, false},
        {4, &kOptions, false},
        {7, &kSheetC, true},
        {11, &kSheetP, true},
        {15, &kHelp, false},
    };

    std::map<int, QImage> bitmaps;
    for (const Row& row : rows)
        for (const Tool& tool : tools) {
            const int n = row.base + tool.first;
            bitmaps[n] = Button(row.face, *tool.picture, Look::Normal);
            bitmaps[n + 1] = Button(row.face, *tool.picture, Look::Pressed);
            bitmaps[n + 2] = Button(row.face, *tool.picture, Look::Over);
            if (tool.canBeDisabled)
                bitmaps[n + 3] = Button(row.face, *tool.picture, Look::Disabled);
        }
    bitmaps[701] = Separator(QColor(128, 128, 128));
    bitmaps[702] = Separator(QColor(132, 130, 132));
    bitmaps[703] = Separator(QColor(208, 208, 191));
    return bitmaps;
}
