#pragma once
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where labels of the given sizes go: each as near as it can be to just
// above its anchor, wholly inside `area` and clear of the others (labels
// that cannot all fit there keep to the area and may touch).
std::vector<QRectF> PlaceLabels(const QRectF& area, const std::vector<QPointF>& anchors,
                                const std::vector<QSizeF>& sizes);
