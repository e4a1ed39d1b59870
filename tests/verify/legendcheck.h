#pragma once
#include <set>
#include <vector>

#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <gtest/gtest.h>

#include "verify/chartlegend.h"

// Every entry of the chart's legend whole and once, inside the legend,
// which lies inside the chart, below its plot and clear of the axes' texts.
inline void ExpectWholeLegend(const QChartView& view)
{
    const ChartLegend* legend = nullptr;
    for (QGraphicsItem* item : view.scene()->items())
        if (auto* found = dynamic_cast<ChartLegend*>(item))
            legend = found;
    ASSERT_NE(legend, nullptr) << view.objectName().toStdString();
    ASSERT_FALSE(legend->Entries().empty());
    const QFontMetrics metrics(legend->Font());
    const QRectF area = legend->boundingRect();
    std::set<QString> texts;
    const std::vector<QRect> rects = legend->EntryRects(static_cast<int>(area.width()));
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const QString& text = legend->Entries()[i].text;
        EXPECT_TRUE(texts.insert(text).second) << "twice: " << text.toStdString();
        EXPECT_TRUE(area.contains(rects[i])) << text.toStdString();
        EXPECT_GE(rects[i].width(), metrics.horizontalAdvance(text)) << text.toStdString();
    }
    const QRectF placed = legend->sceneBoundingRect();
    EXPECT_TRUE(QRectF(view.rect()).contains(placed)) << view.objectName().toStdString();
    EXPECT_GE(placed.top(), view.chart()->plotArea().bottom()) << view.objectName().toStdString();
    for (QGraphicsItem* item : view.scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible() &&
                                                                  !text->toPlainText().isEmpty())
            EXPECT_FALSE(text->sceneBoundingRect().intersects(placed))
                << view.objectName().toStdString() << " covers " << text->toPlainText().toStdString();
}
