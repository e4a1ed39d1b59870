#include "verify/labelplacement.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Gap = 2;  // between a label and its anchor, and between two labels

QRectF Clamped(QRectF rect, const QRectF& area)
{
    rect.moveLeft(std::clamp(rect.left(), area.left(), std::max(area.left(), area.right() - rect.width())));
    rect.moveTop(std::clamp(rect.top(), area.top(), std::max(area.top(), area.bottom() - rect.height())));
    return rect;
}

}  // namespace

std::vector<QRectF> PlaceLabels(const QRectF& area, const std::vector<QPointF>& anchors,
                                const std::vector<QSizeF>& sizes)
{
    std::vector<QRectF> placed;
    for (std::size_t i = 0; i < anchors.size() && i < sizes.size(); ++i) {
        const QSizeF size = sizes[i];
        const QRectF wanted = Clamped(QRectF(QPointF(anchors[i].x() - size.width() / 2,
                                                     anchors[i].y() - Gap - size.height()),
                                             size),
                                      area);
        auto free = [&](const QRectF& rect) {
            const QRectF spaced = rect.adjusted(-Gap, -Gap, Gap, Gap);
            return std::none_of(placed.begin(), placed.end(), [&](const QRectF& other) { return spaced.intersects(other); });
        };
        // The wanted place, or the nearest free one on a grid of half label
        // steps over the whole area.
        QRectF best = wanted;
        if (!free(wanted)) {
            double bestDistance = INFINITY;
            const double stepX = std::max(1.0, size.width() / 4), stepY = std::max(1.0, size.height() / 2);
            for (double top = area.top(); top <= area.bottom(); top += stepY) {
                for (double left = area.left(); left <= area.right(); left += stepX) {
                    const QRectF candidate = Clamped(QRectF(QPointF(left, top), size), area);
                    const QPointF offset = candidate.center() - wanted.center();
                    const double distance = std::hypot(offset.x(), offset.y());
                    if (distance < bestDistance && free(candidate)) {
                        bestDistance = distance;
                        best = candidate;
                    }
                }
            }
        }
        placed.push_back(best);
    }
    return placed;
}
