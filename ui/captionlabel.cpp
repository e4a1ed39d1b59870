#include "ui/captionlabel.h"

#include <QPainter>

CaptionLabel::CaptionLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

qreal CaptionLabel::BlankWidth() const
{
    return QFontMetricsF(font()).horizontalAdvance(QChar(0x4E2D)) / 2;
}

int CaptionLabel::AdvanceOf(int length) const
{
    const QFontMetricsF metrics(font());
    const QString shown = text().left(length);
    const qreal blanks = shown.count(QLatin1Char(' '));
    QString rest = shown;
    rest.remove(QLatin1Char(' '));
    return qCeil(metrics.horizontalAdvance(rest) + blanks * BlankWidth());
}

QSize CaptionLabel::sizeHint() const
{
    return QSize(AdvanceOf(text().size()) + 1, QFontMetrics(font()).height());
}

void CaptionLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QFontMetricsF metrics(font());
    const qreal baseline = metrics.ascent();
    qreal x = 0;
    const QString caption = text();
    qsizetype start = 0;
    while (start < caption.size()) {
        if (caption[start] == QLatin1Char(' ')) {
            x += BlankWidth();
            ++start;
            continue;
        }
        qsizetype end = caption.indexOf(QLatin1Char(' '), start);
        if (end < 0)
            end = caption.size();
        const QString run = caption.mid(start, end - start);
        painter.drawText(QPointF(x, baseline), run);
        x += metrics.horizontalAdvance(run);
        start = end;
    }
}
