#include "report/reportwriter.h"

#include <algorithm>

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "report/plotpainter.h"
#include "report/reportfonts.h"
#include "report/wholefile.h"

namespace {

// At 72 dots per inch one device unit is one point, for shapes and fonts alike.
constexpr int Resolution = 72;
constexpr double Margin = 48;
constexpr double PlotHeight = 215;

class PageFlow {
public:
    PageFlow(QPdfWriter& writer, QPainter& painter) : writer_(writer), painter_(painter)
    {
        const QRectF page = writer.pageLayout().fullRectPoints();
        width_ = page.width();
        height_ = page.height();
        y_ = Margin;
    }

    double Left() const { return Margin; }
    double Width() const { return width_ - 2 * Margin; }
    double Y() const { return y_; }
    void Advance(double by) { y_ += by; }

    // Starts a new page unless this one is still empty.
    void NewPage() { Reserve(height_); }

    // Starts a new page unless the next `needed` points still fit.
    bool Reserve(double needed)
    {
        if (y_ + needed <= height_ - Margin || y_ == Margin)
            return false;
        writer_.newPage();
        y_ = Margin;
        return true;
    }

    void Text(const QString& text, double size, bool bold, const QColor& colour, double spaceAfter)
    {
        if (text.isEmpty())
            return;
        QFont font = BaseFont();
        font.setPointSizeF(size);
        font.setBold(bold);
        painter_.setFont(font);
        const QRectF bounds = painter_.boundingRect(QRectF(Left(), 0, Width(), 1e6), Qt::TextWordWrap, text);
        Reserve(bounds.height());
        painter_.setPen(colour);
        painter_.drawText(QRectF(Left(), y_, Width(), bounds.height()), Qt::TextWordWrap, text);
        y_ += bounds.height() + spaceAfter;
    }

    void Table(const ReportTable& table)
    {
        if (table.rows.empty())
            return;
        QFont font = BaseFont();
        font.setPointSizeF(8);
        painter_.setFont(font);
        const QFontMetricsF metrics(font, painter_.device());
        const double rowHeight = metrics.height() * 1.45;
        const std::size_t columns = std::max<std::size_t>(table.header.size(), 1);
        auto isHeading = [&table](std::size_t row) {
            return std::find(table.headings.begin(), table.headings.end(), row) != table.headings.end();
        };
        // The label column takes what its longest label needs, at most half;
        // a section's heading wraps as the header does.
        double labelWidth = metrics.horizontalAdvance(table.header.empty() ? QString() : table.header[0]);
        for (std::size_t i = 0; i < table.rows.size(); ++i)
            if (!table.rows[i].empty() && !isHeading(i))
                labelWidth = std::max(labelWidth, metrics.horizontalAdvance(table.rows[i][0]));
        labelWidth = std::min(labelWidth + 10, Width() / 2);
        const double valueWidth = columns > 1 ? (Width() - labelWidth) / (columns - 1) : 0;
        auto cellRect = [&](std::size_t column) {
            const double x = column == 0 ? Left() : Left() + labelWidth + (column - 1) * valueWidth;
            return QRectF(x + 3, y_, (column == 0 ? labelWidth : valueWidth) - 6, rowHeight);
        };
        QFont headerFont = font;
        headerFont.setBold(true);
        // Headings wrap within their column (a corner's says its mains and
        // capacitance); the cells below keep to one line.
        auto headingHeight = [&](const std::vector<QString>& cells) {
            double height = rowHeight;
            for (std::size_t column = 0; column < cells.size() && column < columns; ++column)
                height = std::max(height, QFontMetricsF(headerFont, painter_.device())
                                                  .boundingRect(cellRect(column), Qt::TextWordWrap, cells[column])
                                                  .height() +
                                              rowHeight - metrics.height());
            return height;
        };
        const double headerHeight = headingHeight(table.header);
        auto drawRow = [&](const std::vector<QString>& cells, bool header, bool flagged) {
            const double height = header ? headingHeight(cells) : rowHeight;
            if (header) {
                painter_.fillRect(QRectF(Left(), y_, Width(), height), QColor(0xe6, 0xec, 0xf6));
            }
            painter_.setFont(header ? headerFont : font);
            painter_.setPen(flagged ? QColor(0xc0, 0x00, 0x00) : QColor(Qt::black));
            for (std::size_t column = 0; column < cells.size() && column < columns; ++column) {
                const Qt::Alignment align =
                    (column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
                QRectF rect = cellRect(column);
                rect.setHeight(height);
                if (header)
                    painter_.drawText(rect, align | Qt::TextWordWrap, cells[column]);
                else
                    painter_.drawText(rect, align, metrics.elidedText(cells[column], Qt::ElideRight, rect.width()));
            }
            QPen rule(QColor(0xb0, 0xb0, 0xb0));
            rule.setWidthF(0.4);
            painter_.setPen(rule);
            painter_.drawLine(QPointF(Left(), y_ + height), QPointF(Left() + Width(), y_ + height));
            y_ += height;
        };
        Reserve(headerHeight + rowHeight * std::min<std::size_t>(table.rows.size(), 3));
        if (!table.header.empty())
            drawRow(table.header, true, false);
        for (std::size_t i = 0; i < table.rows.size(); ++i) {
            // A section's heading keeps the first of its rows on its page.
            const bool heading = isHeading(i);
            if (Reserve(heading ? headingHeight(table.rows[i]) + rowHeight : rowHeight) && !table.header.empty())
                drawRow(table.header, true, false);
            drawRow(table.rows[i], heading, i < table.flagged.size() && table.flagged[i]);
        }
        y_ += rowHeight * 0.6;
    }

    void Plot(const ReportPlot& plot)
    {
        Reserve(PlotHeight);
        DrawPlot(painter_, QRectF(Left(), y_, Width(), PlotHeight), plot);
        y_ += PlotHeight + 8;
    }

    static QFont BaseFont()
    {
        QFont font;
        font.setFamilies(ReportFontFamilies());
        // No ligatures: the PDF's text would read the ligature's own code
        // point (ﬁ U+FB01), not the letters drawn.
        font.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
        return font;
    }

private:
    QPdfWriter& writer_;
    QPainter& painter_;
    double width_ = 0;
    double height_ = 0;
    double y_ = 0;
};

}  // namespace

bool WriteReportPdf(const ReportContent& content, const QString& path, QString& error)
{
    // Refused before the pages are laid out, which takes a while.
    error = NonFileTargetReason(path);
    if (!error.isEmpty())
        return false;
    // QPdfWriter reports no failure of its own: it writes to memory, and the
    // file gets the whole document or nothing.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(Resolution);
        writer.setTitle(content.title);
        writer.setCreator(QStringLiteral("Volmira"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            error = QStringLiteral("PDF 页面无法开始");
            return false;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        PageFlow flow(writer, painter);
        flow.Text(content.title, 16, true, Qt::black, 2);
        flow.Text(content.subtitle, 8.5, false, QColor(0x50, 0x50, 0x50), 10);
        for (const ReportSection& section : content.sections) {
            if (section.newPage)
                flow.NewPage();
            flow.Reserve(60);
            flow.Text(section.heading, 11.5, true, QColor(0x1c, 0x3c, 0x78), 4);
            for (std::size_t i = 0; i < section.paragraphs.size(); ++i) {
                const bool flagged = i < section.flaggedParagraphs.size() && section.flaggedParagraphs[i];
                flow.Text(section.paragraphs[i], 9, false, flagged ? QColor(0xc0, 0x00, 0x00) : QColor(Qt::black), 4);
            }
            flow.Table(section.table);
            for (const ReportPlot& plot : section.plots)
                flow.Plot(plot);
            flow.Advance(6);
        }
        painter.end();
    }
    return SaveWholeFile(path, bytes, error);
}
