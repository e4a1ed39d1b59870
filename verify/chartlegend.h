#pragma once
#include <vector>

#include <QBrush>
#include <QPen>
#include <QRect>
#include <QString>
#include <QWidget>

class QChartView;

// A chart's legend with every entry whole: entries flow into as many rows
// as the width needs, where Qt's one-row legend cuts names down to the same
// few characters. It stands on the chart's background in room the chart's
// bottom margin keeps free, as a child of the view, so a picture of the view
// shows it.
class ChartLegend : public QWidget {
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

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Place();

    QChartView* view_;
    int inset_;
    std::vector<Entry> entries_;
};
