#pragma once
#include <vector>

#include <QBrush>
#include <QFont>
#include <QGraphicsObject>
#include <QPen>
#include <QRect>
#include <QString>

class QChartView;

// A chart's legend with every entry whole: entries flow into as many rows
// as the width needs, where Qt's one-row legend cuts names down to the same
// few characters. It is an item of the chart, in room the chart's bottom
// margin keeps free, so whatever draws the chart (the window, a picture of
// it, its scene rendered into a file) draws the legend too.
class ChartLegend : public QGraphicsObject {
    Q_OBJECT
public:
    struct Entry {
        QString text;
        QPen pen;                    // a line, or
        QBrush brush = Qt::NoBrush;  // a band, drawn as a filled box
    };

    // Hides the chart's own legend; `inset` is the chart's margin elsewhere.
    ChartLegend(QChartView* view, int inset);

    void SetEntries(std::vector<Entry> entries);
    const std::vector<Entry>& Entries() const { return entries_; }
    // Where each entry stands at the given width: swatch and text.
    std::vector<QRect> EntryRects(int width) const;
    int HeightForWidth(int width) const;
    const QFont& Font() const { return font_; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    QChartView* view_;
    int inset_;
    QFont font_;
    QSizeF size_;
    std::vector<Entry> entries_;
};
