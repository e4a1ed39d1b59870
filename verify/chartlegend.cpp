/*
 * Draws a chart's legend along the bottom of the view and keeps room for it in the chart's bottom
 * margin. SetEntries and each resize of the view run Place, which works out the height the entries
 * need at the current width, sets the margin and moves the item. Height and painting both rest on
 * EntryRects, so the reserved room matches what is drawn.
 */
#include "verify/chartlegend.h"

#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QLegend>
#include <QPainter>

#include "report/plotpainter.h"

namespace {

constexpr int Margin = 4;
constexpr int Swatch = 22;
constexpr int SwatchGap = 4;
constexpr int Spacing = 14;

}  // namespace

ChartLegend::ChartLegend(QChartView* view, int inset) : view_(view), inset_(inset), font_(view->font())
{
    setObjectName(QStringLiteral("lgdChart"));
    view->chart()->legend()->hide();
    font_.setPointSizeF(font_.pointSizeF() * 0.9);
    // The chart owns the legend from here on and deletes it along with itself.
    setParentItem(view->chart());
    setZValue(5);
    view->installEventFilter(this);
}

void ChartLegend::SetEntries(std::vector<Entry> entries)
{
    entries_ = std::move(entries);
    Place();
    update();
}

void ChartLegend::Place()
{
    const int width = view_->width() - 2 * inset_;
    const int height = HeightForWidth(width);
    view_->chart()->setMargins(QMargins(inset_, inset_, inset_, inset_ + height));
    // Must come before size_ changes: the scene still needs the old boundingRect to clear the area
    // the legend leaves.
    prepareGeometryChange();
    size_ = QSizeF(width, height);
    setPos(inset_, view_->height() - inset_ - height);
}

bool ChartLegend::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::Resize)
        Place();
    return QGraphicsObject::eventFilter(watched, event);
}

std::vector<QRect> ChartLegend::EntryRects(int width) const
{
    const QFontMetrics metrics(font_);
    std::vector<double> widths;
    // A text 50 pixels wide gives 22 + 4 + 50 + 1 = 77; paint takes swatch and gap off again,
    // which leaves the text one spare pixel.
    for (const Entry& entry : entries_)
        widths.push_back(Swatch + SwatchGap + metrics.horizontalAdvance(entry.text) + 1);
    const std::vector<QPointF> at = FlowEntries(widths, width - 2 * Margin, Spacing, metrics.height() + 2);
    std::vector<QRect> rects;
    for (std::size_t i = 0; i < at.size(); ++i)
        rects.emplace_back(Margin + static_cast<int>(at[i].x()), Margin + static_cast<int>(at[i].y()),
                           static_cast<int>(widths[i]), metrics.height());
    return rects;
}

int ChartLegend::HeightForWidth(int width) const
{
    const std::vector<QRect> rects = EntryRects(width);
    // The last entry is taken to stand in the lowest row. QRect's bottom() is the last pixel
    // inside, hence the + 1: one row 12 high at top 4 gives 15 + 1 + 4 = 20.
    return rects.empty() ? 0 : rects.back().bottom() + 1 + Margin;
}

QRectF ChartLegend::boundingRect() const
{
    return QRectF(QPointF(0, 0), size_);
}

void ChartLegend::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(font_);
    const std::vector<QRect> rects = EntryRects(static_cast<int>(size_.width()));
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Entry& entry = entries_[i];
        const QRect& at = rects[i];
        const QRect swatch(at.left(), at.top(), Swatch, at.height());
        if (entry.brush.style() != Qt::NoBrush) {
            painter->fillRect(swatch.adjusted(0, 3, 0, -3), entry.brush);
        } else {
            painter->setPen(entry.pen);
            painter->drawLine(swatch.left(), swatch.center().y(), swatch.right(), swatch.center().y());
        }
        painter->setPen(view_->palette().color(QPalette::Text));
        painter->drawText(QRect(swatch.right() + 1 + SwatchGap, at.top(), at.width() - Swatch - SwatchGap, at.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, entry.text);
    }
}
