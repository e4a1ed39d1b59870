/*
 * Draws the program's icon, hand cursor and logos in code and returns each as a new image on a
 * transparent ground. The painted pictures share one vector mark, which scales with the rectangle
 * it is given, and the logos set text beside a symbol at fixed pixel positions. The cursor instead
 * comes from a character grid, which also yields its hot spot. Nothing is kept between calls
 * beyond constants, so the functions can run in any order, but those that draw text need a
 * QGuiApplication, because Qt's fonts depend on it.
 */
#include "artwork.h"

#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// House colours: the About box's blue and green, and a deep blue for text.
const QColor kBlue(100, 149, 237);
const QColor kDeepBlue(24, 56, 128);
const QColor kGreen(143, 188, 143);
const QColor kDeepGreen(40, 100, 56);
const QColor kAmber(255, 196, 64);

QImage Transparent(int width, int height)
{
    // A new QImage of a given size holds uninitialised pixels, so the fill must come before any
    // drawing.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// The product mark: a rounded tile with an alternating wave above the sign
// for direct current (a solid line over a dashed one): mains in, DC out,
// which is what the program is about.
void DrawMark(QPainter& painter, const QRectF& tile)
{
    // The save and the restore at the end keep the pen and brush set here from leaking into the
    // caller's later drawing.
    painter.save();
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0.0, kBlue);
    fill.setColorAt(1.0, kDeepBlue);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const double radius = tile.width() * 0.2;
    painter.drawRoundedRect(tile, radius, radius);

    const double left = tile.left() + tile.width() * 0.16;
    const double right = tile.right() - tile.width() * 0.16;
    // The floor of 1.6 pixels takes over for tiles narrower than about 21 pixels: a 15-pixel tile
    // would otherwise get a stroke of 1.125.
    const double stroke = std::max(1.6, tile.width() * 0.075);

    // One period of a sine wave.
    constexpr double kPi = 3.14159265358979323846;
    const double axis = tile.top() + tile.height() * 0.36;
    const double amplitude = tile.height() * 0.14;
    QPainterPath wave;
    wave.moveTo(left, axis);
    for (int i = 1; i <= 96; ++i) {
        const double t = static_cast<double>(i) / 96;
        // Image y grows downwards, so subtracting the sine makes the first half of the wave rise.
        // The loop starts at 1 because moveTo has already placed the point for t = 0.
        wave.lineTo(left + (right - left) * t, axis - amplitude * std::sin(2 * kPi * t));
    }
    QPen wavePen(Qt::white, stroke);
    wavePen.setCapStyle(Qt::RoundCap);
    wavePen.setJoinStyle(Qt::RoundJoin);
    // Without this the gradient brush would also fill the area between the wave and its chord.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(wavePen);
    painter.drawPath(wave);

    // The DC sign: a solid line and three dashes under it.
    QPen dcPen(kAmber, stroke);
    // Flat caps keep the dashes apart. On a 30-pixel tile the gap is 2.45 and the stroke 2.25, so
    // caps reaching half a stroke past each end would all but close it.
    dcPen.setCapStyle(Qt::FlatCap);
    painter.setPen(dcPen);
    const double solid = tile.top() + tile.height() * 0.66;
    const double dashed = tile.top() + tile.height() * 0.8;
    painter.drawLine(QPointF(left, solid), QPointF(right, solid));
    const double gap = (right - left) * 0.12;
    // Three dashes and two gaps span exactly left to right, so the dashed line ends flush with the
    // solid one: for a span of 20.4, 3 * 5.168 + 2 * 2.448.
    const double dash = (right - left - 2 * gap) / 3;
    for (int i = 0; i < 3; ++i) {
        const double x = left + i * (dash + gap);
        painter.drawLine(QPointF(x, dashed), QPointF(x + dash, dashed));
    }
    painter.restore();
}

// The largest pixel size, at most `largest`, at which the text fits the width.
QFont Fitted(QFont font, const QString& text, int width, int largest)
{
    // Tries each size downwards and stops at the first that fits. If none does, the font comes
    // back at 7 pixels and the text is wider than asked; with `largest` at 6 or less the font is
    // returned as passed in.
    for (int size = largest; size > 6; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            break;
    }
    return font;
}

QFont Font(const char* family, int pixelSize, int weight)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

}  // namespace

QImage ProgramIcon(int size)
{
    QImage image = Transparent(size, size);
    // Declared after the image so that it is destroyed first; a painter must not outlive the
    // device it paints on.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel of margin at 32 pixels, the same share at every size.
    const double margin = size / 32.0;
    DrawMark(painter, QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
    return image;
}

std::vector<int> DesktopIconSizes()
{
    return {16, 22, 24, 32, 48, 64, 128, 256};
}

// A pointing hand, index finger up, drawn pixel by pixel so the cursor is
// crisp: 'K' outline, 'W' fill, '.' transparent.
namespace {
// Shared by the drawing and the hot spot, so changing it moves both together.
constexpr QPoint kHandOffset(1, 1);
// The array size must match the number of rows: a missing row would be a null pointer, which
// strlen in HandCursor cannot take. Offset included, the grid has to stay within the 32 by 32
// image.
constexpr std::array<const char*, 22> kHand = {
    ".....KK...........",
    "....KWWK..........",
    "....KWWK..........",
    "....KWWK..........",
    "....KWWK..........",
    "....KWWKKK........",
    "....KWWKWWKKK.....",
    "....KWWKWWKWWKK...",
    "....KWWKWWKWWKWK..",
    ".KK.KWWKWWKWWKWWK.",
    "KWWKKWWWWWWWWWWWK.",
    "KWWWKWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWK.",
    "..KWWWWWWWWWWWWWK.",
    "..KWWWWWWWWWWWWWK.",
    "...KWWWWWWWWWWWWK.",
    "...KWWWWWWWWWWWK..",
    "....KWWWWWWWWWWK..",
    "....KWWWWWWWWWK...",
    ".....KWWWWWWWWK...",
    ".....KWWWWWWWWK...",
    ".....KKKKKKKKKK...",
};
}  // namespace

QImage HandCursor()
{
    QImage image = Transparent(32, 32);
    for (std::size_t y = 0; y < kHand.size(); ++y)
        for (std::size_t x = 0; x < std::strlen(kHand[y]); ++x) {
            const char key = kHand[y][x];
            if (key == '.')
                continue;
            // Any character other than '.' and 'K' comes out white, not just 'W'.
            image.setPixelColor(kHandOffset.x() + static_cast<int>(x),
                                kHandOffset.y() + static_cast<int>(y),
                                key == 'K' ? QColor(0, 0, 0) : QColor(255, 255, 255));
        }
    return image;
}

QPoint HandCursorHotSpot()
{
    // The first outline pixel of the fingertip in the top row.
    const char* top = kHand[0];
    // The top row must contain a 'K', or strchr returns null. Here it is found at index 5, which
    // with the offset gives a hot spot of (6, 1).
    const int x = static_cast<int>(std::strchr(top, 'K') - top);
    return kHandOffset + QPoint(x, 0);
}

QImage ProductLogo()
{
    QImage image = Transparent(130, 52);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawMark(painter, QRectF(2, 4, 44, 44));
    painter.setPen(kDeepBlue);
    const QString name = QStringLiteral("Volmira");
    // Fitting to 77 pixels from x = 50 ends the name by 127, where the green rule below also ends.
    painter.setFont(Fitted(Font("DejaVu Sans", 19, QFont::Bold), name, 77, 19));
    painter.drawText(QRect(50, 4, 80, 26), Qt::AlignLeft | Qt::AlignBottom, name);
    painter.setPen(kDeepGreen);
    painter.setFont(Font("Noto Sans CJK SC", 11, QFont::Normal));
    // This line is not fitted: seven full-width characters at 11 pixels take 77 of the 79
    // available, so a longer text needs a smaller font.
    painter.drawText(QRect(51, 30, 79, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("电源变压器计算"));
    // A thin green rule ties the two lines together.
    painter.setPen(QPen(kGreen, 1.5));
    painter.drawLine(QPointF(51, 30), QPointF(127, 30));
    return image;
}

QImage AboutTitle()
{
    QImage image = Transparent(194, 40);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawMark(painter, QRectF(1, 2, 36, 36));
    painter.setPen(kDeepBlue);
    const QString name = QStringLiteral("Volmira");
    // Only the name is shrunk to fit, here to 2 pixels less than its box; the line below keeps its
    // fixed size.
    painter.setFont(Fitted(Font("DejaVu Sans", 24, QFont::Bold), name, 150, 24));
    painter.drawText(QRect(42, 0, 152, 28), Qt::AlignLeft | Qt::AlignVCenter, name);
    painter.setPen(kDeepGreen);
    painter.setFont(Font("Noto Sans CJK SC", 10, QFont::Normal));
    painter.drawText(QRect(43, 27, 151, 13), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("线性电源变压器设计计算"));
    return image;
}

QImage MakerLogo()
{
    QImage image = Transparent(128, 50);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Three rising bars in a ring: the maker's mark.
    const QRectF ring(3, 5, 40, 40);
    painter.setPen(QPen(kBlue, 4));
    painter.setBrush(Qt::NoBrush);
    // The 4-pixel pen is centred on the path, so insetting by 2 puts the ring's outer edge on the
    // rectangle.
    painter.drawEllipse(ring.adjusted(2, 2, -2, -2));
    painter.setPen(Qt::NoPen);
    const QColor bars[] = {kGreen, kDeepGreen, kDeepBlue};
    for (int i = 0; i < 3; ++i) {
        const double height = 9 + 6 * i;
        painter.setBrush(bars[i]);
        // Subtracting the height from 34 stands all bars on one baseline: heights 9, 15 and 21
        // give tops at 25, 19 and 13. They run from x = 13 to 33, centred on the ring's middle at
        // 23.
        painter.drawRoundedRect(QRectF(13 + 7.5 * i, 34 - height, 5, height), 1.5, 1.5);
    }

    // Text is drawn with the pen, which was switched off for the bars, so it has to be set again
    // here.
    painter.setPen(kDeepBlue);
    const QString name = QStringLiteral("Qorvanta");
    painter.setFont(Fitted(Font("DejaVu Sans", 16, QFont::Bold), name, 79, 16));
    painter.drawText(QRect(47, 6, 81, 24), Qt::AlignLeft | Qt::AlignVCenter, name);
    painter.setPen(kDeepGreen);
    painter.setFont(Font("DejaVu Sans", 8, QFont::Normal));
    painter.drawText(QRect(48, 29, 80, 14), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("ELECTRONICS"));
    return image;
}
