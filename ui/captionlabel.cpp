/*
 * Measures and paints a caption with blanks of a fixed width instead of the font's own. AdvanceOf
 * and paintEvent must count blanks and the optional gap alike, or the size hint and the drawn text
 * drift apart. Call SetGapAt before FitWidth, which resizes the label to a hint that includes the
 * gap.
 */
#include "ui/captionlabel.h"

#include <algorithm>

#include <QPainter>

namespace {
// Letters come closer by tenths of a pixel up to one pixel before the
// caption gets smaller, by quarter points down to the subscripts' size.
constexpr int SpacingSteps = 10;
constexpr qreal SpacingStep = 0.1;
constexpr int SizeSteps = 9;
constexpr qreal PointStep = 0.25;
}  // namespace

CaptionLabel::CaptionLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

qreal CaptionLabel::BlankWidth() const
{
    return QFontMetricsF(font()).horizontalAdvance(QChar(0x4E2D)) / 2;
}

int CaptionLabel::AdvanceOf(int length) const
{
    const QFontMetricsF metrics(font());
    const QString shown = text().left(length);
    qreal blanks = shown.count(QLatin1Char(' '));
    // The gap counts once the character after it is included: with a gap at 1, length 1 leaves it
    // out and length 2 adds it.
    if (gapAt_ >= 0 && length > gapAt_)
        blanks += 1;
    QString rest = shown;
    rest.remove(QLatin1Char(' '));
    return qCeil(metrics.horizontalAdvance(rest) + blanks * BlankWidth());
}

QSize CaptionLabel::sizeHint() const
{
    return QSize(AdvanceOf(text().size()) + 1, QFontMetrics(font()).height());
}

void CaptionLabel::SetGapAt(int position)
{
    gapAt_ = position;
    updateGeometry();
    update();
}

void CaptionLabel::FitWidth(int width)
{
    const QFont original = font();
    // Each step starts again from the original font, so reductions do not add up. Step 3 sets the
    // spacing to -0.3; step 13 keeps it at -1.0 and takes 0.75 points off. The loop ends after
    // step 19 at the latest.
    for (int step = 1; sizeHint().width() > width && step <= SpacingSteps + SizeSteps; ++step) {
        QFont fitted = original;
        fitted.setLetterSpacing(QFont::AbsoluteSpacing, -SpacingStep * std::min(step, SpacingSteps));
        if (step > SpacingSteps)
            fitted.setPointSizeF(original.pointSizeF() - PointStep * (step - SpacingSteps));
        setFont(fitted);
    }
    resize(sizeHint());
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
        if (start == gapAt_)
            x += BlankWidth();
        if (caption[start] == QLatin1Char(' ')) {
            x += BlankWidth();
            ++start;
            continue;
        }
        // A run of letters ends at a blank or at the gap.
        qsizetype end = caption.indexOf(QLatin1Char(' '), start);
        if (end < 0)
            end = caption.size();
        // Strictly greater than start, so the run that begins at the gap is not cut to nothing.
        // "UV" with a gap at 1 draws "U", adds a blank, then draws "V".
        if (gapAt_ > start && gapAt_ < end)
            end = gapAt_;
        const QString run = caption.mid(start, end - start);
        painter.drawText(QPointF(x, baseline), run);
        x += metrics.horizontalAdvance(run);
        start = end;
    }
}
