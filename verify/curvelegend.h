#pragma once
#include <vector>

#include <QBrush>
#include <QPen>
#include <QRect>
#include <QString>
#include <QWidget>

// The legend of the design curves with every entry whole: entries flow into
// as many rows as the width needs, where a one-row legend would cut names
// down to the same few characters.
class CurveLegend : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString text;
        QPen pen;                  // a line, or
        QBrush brush = Qt::NoBrush;  // a band, drawn as a filled box
    };

    explicit CurveLegend(QWidget* parent);

    void SetEntries(std::vector<Entry> entries);
    const std::vector<Entry>& Entries() const { return entries_; }
    // Where each entry stands at the given width: swatch and text.
    std::vector<QRect> EntryRects(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Entry> entries_;
};
