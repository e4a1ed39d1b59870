#include "ui/pagewidgets.h"

#include <algorithm>

#include <QComboBox>
#include <QProxyStyle>
#include <QStyleOptionComplex>

#include "ui/captionlabel.h"
#include "ui/twips.h"

QFont PageFont()
{
    return QFont(QStringLiteral("宋体"), 9);
}

namespace {

// A 13-pixel arrow button and the edit field 2 pixels inside the frame.
class CompactComboBoxStyle : public QProxyStyle {
public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        const QRect base = QProxyStyle::subControlRect(control, option, part, widget);
        if (control != CC_ComboBox)
            return base;
        constexpr int ArrowWidth = 13;
        constexpr int Padding = 2;
        const QRect whole = option->rect;
        if (part == SC_ComboBoxArrow)
            return visualRect(option->direction, whole,
                              QRect(whole.right() - ArrowWidth + 1, whole.top(), ArrowWidth, whole.height()));
        if (part == SC_ComboBoxEditField) {
            const QRect field(whole.left() + Padding, base.top(), whole.width() - ArrowWidth - 2 * Padding,
                              base.height());
            return visualRect(option->direction, whole, field);
        }
        return base;
    }
};

}  // namespace

void UseCompactComboBoxes(QWidget* container)
{
    // One style for every box; a widget's style is not owned by it.
    static QStyle* const style = new CompactComboBoxStyle;
    for (QComboBox* box : container->findChildren<QComboBox*>())
        box->setStyle(style);
}

QFont TitleFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.5);
    font.setBold(true);
    return font;
}

QFont SubscriptFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(6.75);
    return font;
}

namespace {
// The layout was drawn for a 12-pixel Song face whose lines are as high as
// its glyphs; the faces here have taller lines, so a caption is centred on
// the line it was drawn for.
constexpr int DesignLineHeight = 12;
}  // namespace

CaptionLabel* MakeCaption(QWidget* parent, int member, const QString& text, int left, int top)
{
    auto* label = new CaptionLabel(text, parent);
    label->setObjectName(QStringLiteral("Label1(%1)").arg(member));
    label->setContentsMargins(0, 0, 0, 0);
    label->adjustSize();
    label->move(Px(left), Px(top) - std::max(0, label->height() - DesignLineHeight) / 2);
    return label;
}

void FitCaptionBefore(CaptionLabel* caption, int boxLeft)
{
    // As far from the box as the other captions of a row end at least.
    constexpr int ClearPixels = 4;
    caption->FitWidth(Px(boxLeft) - ClearPixels - caption->x());
}

QLabel* MakeSubscript(QWidget* parent, int member, const QString& text, CaptionLabel* caption, const QString& after,
                      int top)
{
    // Placed right after the letter it belongs to, wherever the face puts it.
    const int letterEnd = caption->text().indexOf(after) + after.size();
    const int x = caption->x() + caption->AdvanceOf(letterEnd);
    QLabel* label = MakeCaption(parent, member, text, 0, top);
    label->setFont(SubscriptFont());
    label->adjustSize();
    label->move(x, Px(top) - std::max(0, label->height() - 9) / 2);
    return label;
}

QLabel* MakeResultLabel(QWidget* parent, const QString& name, int left, int top)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(TwipsRect(left, top, 975, 255));
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setFrameShape(QFrame::Box);
    label->setLineWidth(1);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
    return label;
}

QFrame* MakeFrame(QWidget* parent, const QString& name, int left, int top, int width, int height)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(TwipsRect(left, top, width, height));
    return frame;
}

QFrame* MakeRule(QWidget* parent, const QString& name, int left, int top, int width)
{
    auto* rule = new QFrame(parent);
    rule->setObjectName(name);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(Px(left), Px(top), Px(width), 2);
    return rule;
}
