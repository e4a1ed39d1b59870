/*
 * Lays numbered images out in a grid of equal cells, in ascending key order. A first pass over the
 * map finds the largest enlarged image, which sets the cell size; a second draws caption, backing
 * and picture from the top left of each cell. Drawing the captions needs a running
 * QGuiApplication.
 */
#include "contactsheet.h"

#include <algorithm>

#include <QPainter>

QImage Enlarged(const QImage& image, int scale)
{
    // The 32-bit format keeps transparency, and the fast transformation repeats whole pixels
    // instead of blending them.
    return image.convertToFormat(QImage::Format_ARGB32)
        .scaled(image.width() * scale, image.height() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage ContactSheet(const std::map<int, QImage>& images, int columns, int scale, const QColor& background)
{
    int cellWidth = 0;
    int cellHeight = 0;
    for (const auto& [number, image] : images) {
        cellWidth = std::max(cellWidth, image.width() * scale);
        cellHeight = std::max(cellHeight, image.height() * scale);
    }
    constexpr int margin = 8;
    constexpr int caption = 14;
    const int count = static_cast<int>(images.size());
    // Rounds up so that a partly filled last row still gets space: 14 images in 2 columns give (14
    // + 1) / 2 = 7 rows. columns must be at least 1.
    const int rows = (count + columns - 1) / columns;
    QImage sheet((cellWidth + margin) * columns + margin, (cellHeight + margin + caption) * rows + margin,
                 QImage::Format_ARGB32);
    sheet.fill(background);
    QPainter painter(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    painter.setFont(font);
    int index = 0;
    for (const auto& [number, image] : images) {
        const int x = margin + (index % columns) * (cellWidth + margin);
        const int y = margin + (index / columns) * (cellHeight + margin + caption);
        painter.setPen(Qt::black);
        painter.drawText(x, y + 11, QString::number(number));
        // Magenta shows through transparent parts, so they are easy to see.
        painter.fillRect(x, y + caption, image.width() * scale, image.height() * scale, QColor(255, 0, 255));
        painter.drawImage(x, y + caption, Enlarged(image, scale));
        ++index;
    }
    return sheet;
}
