// The program finds its pictures by resource path only, so a picture missing
// from resources.qrc, or drawn at the wrong size or colour depth, would only
// show up as an empty or misplaced control. These tests load every picture
// the way the program does.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include "ui/resourcebitmap.h"

// The resources live in a static library; registering them here keeps the
// test independent of whether anything else pulled them in.
static void RegisterResources() { Q_INIT_RESOURCE(resources); }

namespace {

QImage Bitmap(int number) { return ResourceBitmap(number).toImage(); }

// Bit depth and colour type from the PNG header (IHDR follows the 8-byte
// signature and the chunk's length and type).
struct PngHeader {
    int bitDepth = -1;
    int colourType = -1;
};

PngHeader ReadPngHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(26);
    if (head.size() < 26 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return {};
    return {static_cast<unsigned char>(head[24]), static_cast<unsigned char>(head[25])};
}

class Bitmaps : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterResources(); }
};

TEST_F(Bitmaps, CircuitDiagramsAreBlackOnWhiteAtTheirSize)
{
    for (int number : {101, 102, 103, 104, 105, 106, 107, 108, 109, 201, 202, 203, 204, 205}) {
        SCOPED_TRACE(number);
        const QImage image = Bitmap(number);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(240, 136));
        int black = 0;
        bool onlyBlackAndWhite = true;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y) & 0xffffff;
                black += pixel == 0;
                onlyBlackAndWhite &= pixel == 0 || pixel == 0xffffff;
            }
        EXPECT_TRUE(onlyBlackAndWhite);
        // Something is drawn, and it is line art rather than a filled area.
        EXPECT_GT(black, 500);
        EXPECT_LT(black, image.width() * image.height() / 5);
        EXPECT_EQ(image.pixel(0, 0) & 0xffffff, 0xffffffu) << "white background";
    }
}

// One row of the toolbar: its bitmaps are the row base plus 1 to 17.
struct ToolbarRow {
    int base;
    QColor face;
};

const ToolbarRow kRows[] = {
    {300, QColor(192, 192, 192)},
    {400, QColor(236, 233, 216)},
    {500, QColor(208, 207, 192)},
    {600, QColor(214, 211, 206)},
};

enum class Look { Normal, Pressed, Over, Disabled };

// Offset within a row and the image it must be.
const std::pair<int, Look> kButtonImages[] = {
    {1, Look::Normal},   {2, Look::Pressed},  {3, Look::Over},     {4, Look::Normal},
    {5, Look::Pressed},  {6, Look::Over},     {7, Look::Normal},   {8, Look::Pressed},
    {9, Look::Over},     {10, Look::Disabled}, {11, Look::Normal}, {12, Look::Pressed},
    {13, Look::Over},    {14, Look::Disabled}, {15, Look::Normal}, {16, Look::Pressed},
    {17, Look::Over},
};

const QColor kDark(128, 128, 128);
const QColor kWhite(255, 255, 255);

TEST_F(Bitmaps, ToolbarButtonsAre24BitWithTheRowFaceAndTheirBorder)
{
    for (const ToolbarRow& row : kRows)
        for (const auto& [offset, look] : kButtonImages) {
            const int number = row.base + offset;
            SCOPED_TRACE(number);
            const PngHeader header = ReadPngHeader(QStringLiteral(":/bitmaps/%1.png").arg(number));
            EXPECT_EQ(header.bitDepth, 8);
            EXPECT_EQ(header.colourType, 2) << "RGB without alpha";

            const QImage image = Bitmap(number);
            ASSERT_EQ(image.size(), QSize(23, 22));
            const QColor topLeft = image.pixelColor(0, 0);
            const QColor bottomRight = image.pixelColor(22, 21);
            switch (look) {
            case Look::Normal:
            case Look::Disabled:
                EXPECT_EQ(topLeft, row.face);
                EXPECT_EQ(bottomRight, row.face);
                break;
            case Look::Pressed:  // sunken
                EXPECT_EQ(topLeft, kDark);
                EXPECT_EQ(bottomRight, kWhite);
                break;
            case Look::Over:  // raised
                EXPECT_EQ(topLeft, kWhite);
                EXPECT_EQ(bottomRight, kDark);
                break;
            }
            // The picture itself sits inside the border, on the face colour.
            EXPECT_EQ(image.pixelColor(1, 1), row.face);
            if (look == Look::Disabled) {
                bool grey = true;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        const QColor c = image.pixelColor(x, y);
                        grey &= c == row.face || (c.red() == c.green() && c.green() == c.blue());
                    }
                EXPECT_TRUE(grey) << "a disabled image has no colour";
            }
        }
}

TEST_F(Bitmaps, ToolbarRowsDifferOnlyInFaceColour)
{
    const ToolbarRow& first = kRows[0];
    for (const ToolbarRow& row : kRows) {
        for (int offset = 1; offset <= 17; ++offset) {
            SCOPED_TRACE(row.base + offset);
            const QImage reference = Bitmap(first.base + offset);
            const QImage image = Bitmap(row.base + offset);
            ASSERT_EQ(image.size(), reference.size());
            int mismatches = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor expected =
                        reference.pixelColor(x, y) == first.face ? row.face : reference.pixelColor(x, y);
                    mismatches += image.pixelColor(x, y) != expected;
                }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST_F(Bitmaps, SeparatorsAreADarkAndAWhiteColumn)
{
    const std::pair<int, QColor> separators[] = {
        {701, QColor(128, 128, 128)},
        {702, QColor(132, 130, 132)},
        {703, QColor(208, 208, 191)},
    };
    for (const auto& [number, dark] : separators) {
        SCOPED_TRACE(number);
        EXPECT_EQ(ReadPngHeader(QStringLiteral(":/bitmaps/%1.png").arg(number)).colourType, 2);
        const QImage image = Bitmap(number);
        ASSERT_EQ(image.size(), QSize(2, 19));
        for (int y = 0; y < 19; ++y) {
            EXPECT_EQ(image.pixelColor(0, y), dark) << "row " << y;
            EXPECT_EQ(image.pixelColor(1, y), kWhite) << "row " << y;
        }
    }
}

TEST_F(Bitmaps, ArtworkHasTheSizeOfItsPlace)
{
    struct Art {
        const char* path;
        QSize size;
    };
    const Art art[] = {
        {":/art/icon.png", {32, 32}},
        {":/art/hand.png", {32, 32}},
        {":/art/logo.png", {130, 52}},          // agreement dialog Image1, 1950 x 780 twips
        {":/art/about-title.png", {194, 40}},   // About box Image2, 2910 x 600 twips
        {":/art/maker-logo.png", {128, 50}},    // About box Image1, 1920 x 750 twips
    };
    for (const Art& item : art) {
        SCOPED_TRACE(item.path);
        const QImage image(QString::fromLatin1(item.path));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), item.size);
    }
}

TEST_F(Bitmaps, HandCursorIsTransparentAroundAFingertipAtItsHotSpot)
{
    const QImage hand(QStringLiteral(":/art/hand.png"));
    ASSERT_TRUE(hand.hasAlphaChannel());
    EXPECT_EQ(qAlpha(hand.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(hand.pixel(31, 31)), 0);
    // The hot spot (6, 1) is the topmost pixel of the finger: drawn itself,
    // with nothing drawn above it.
    EXPECT_EQ(qAlpha(hand.pixel(6, 1)), 255);
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(qAlpha(hand.pixel(x, 0)), 0) << "x " << x;
}

}  // namespace
