#include "lists/valuelisteditor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QCloseEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>

#include "calc/numbertext.h"
#include "calc/typednumber.h"
#include "ui/settingsfileui.h"
#include "ui/twips.h"
#include "ui/windowplacement.h"

namespace {

// Five columns of 975 twips, 150 twips apart and from both window edges.
constexpr int ColumnLeft[5] = {150, 1275, 2400, 3525, 4650};
constexpr int UpperRowTop = 840;
constexpr int LowerRowTop = 1320;
constexpr int ButtonWidth = 975;
constexpr int ButtonHeight = 315;
constexpr int BoxHeight = 270;

// Title block: the product name at the left, the heading centred in the
// room to its right.
constexpr int TitleLeft = 150;
constexpr int TitleTop = 150;
constexpr int TitleHeight = 480;
constexpr int TitleGap = 150;
constexpr int ShadowRight = 30;
constexpr int ProductShadowDown = 15;
constexpr int HeadingShadowDown = 20;

// The value of a new entry, and of entry 1 of an empty list.
constexpr float NewEntryValue = 10.0f;
constexpr float EndMark = -1.0f;

QString ToQ(const std::string& text) { return QString::fromStdString(text); }

// One text of the title block: a white copy shifted right and down, and the
// black label over it, so that the white reads as a shadow and erases none
// of the black strokes.
void AddShadowedText(QWidget* window, const char* name, const QString& text, const QFont& font,
                     const QRect& rect, Qt::Alignment alignment, int downTwips)
{
    const struct {
        QString name;
        QColor colour;
        QPoint shift;
    } copies[] = {
        {QString::fromUtf8(name) + QStringLiteral("Light"), Qt::white, QPoint(Px(ShadowRight), Px(downTwips))},
        {QString::fromUtf8(name) + QStringLiteral("Dark"), Qt::black, QPoint(0, 0)},
    };
    for (const auto& copy : copies) {
        auto* label = new QLabel(text, window);
        label->setObjectName(copy.name);
        label->setFont(font);
        label->setAlignment(alignment);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, copy.colour);
        label->setPalette(palette);
        label->setGeometry(rect.translated(copy.shift));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

}  // namespace

ValueListEditor::ValueListEditor(const ValueListEditorEntry& entry, UiContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      entry_(entry),
      context_(context)
{
    setObjectName(QString::fromUtf8(entry.windowName));
    setWindowTitle(QString::fromUtf8(entry.caption));
    setFixedSize(Px(WidthTwips), Px(HeightTwips));
    BuildTitleBlock();

    // Created in reading order, which is also the Tab order.
    Command4 = MakeButton("Command4", "首记录", ColumnLeft[0], UpperRowTop);
    Command5 = MakeButton("Command5", "上一条", ColumnLeft[1], UpperRowTop);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(TwipsRect(ColumnLeft[2], UpperRowTop, ButtonWidth, BoxHeight));
    Text1->setAlignment(Qt::AlignCenter);
    Command6 = MakeButton("Command6", "下一条", ColumnLeft[3], UpperRowTop);
    Command7 = MakeButton("Command7", "末记录", ColumnLeft[4], UpperRowTop);
    Command1 = MakeButton("Command1", "添加", ColumnLeft[0], LowerRowTop);
    Command2 = MakeButton("Command2", "删除", ColumnLeft[1], LowerRowTop);
    Command3 = MakeButton("Command3", "保存", ColumnLeft[2], LowerRowTop);
    Command8 = MakeButton("Command8", "关闭", ColumnLeft[4], LowerRowTop);

    connect(Command1, &QPushButton::clicked, this, &ValueListEditor::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &ValueListEditor::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &ValueListEditor::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &ValueListEditor::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &ValueListEditor::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &ValueListEditor::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &ValueListEditor::Command7_Click);
    connect(Command8, &QPushButton::clicked, this, &ValueListEditor::Command8_Click);

    // Command8 is the cancel button: Esc anywhere in the window presses it.
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(cancel, &QShortcut::activated, Command8, &QPushButton::click);

    // textChanged comes for typing and for setText alike, and not when the
    // text stays the same: exactly the box's change event.
    connect(Text1, &QLineEdit::textChanged, this, &ValueListEditor::Text1_Change);
    Text1->installEventFilter(this);
    Text1->setFocus();
}

ValueListEditor::~ValueListEditor()
{
    // The box loses its focus while it is destroyed; that is no leave.
    Text1->removeEventFilter(this);
}

void ValueListEditor::BuildTitleBlock()
{
    const QString product = QStringLiteral("Volmira");
    QFont productFont(QStringLiteral("Arial"));
    productFont.setPointSizeF(14.25);
    QFont headingFont(QStringLiteral("宋体"));
    headingFont.setPointSizeF(10.5);
    headingFont.setBold(true);

    const int productWidth = QFontMetrics(productFont).horizontalAdvance(product) + 2;
    const QRect productRect(Px(TitleLeft), Px(TitleTop), productWidth, Px(TitleHeight));
    const int headingLeft = productRect.right() + 1 + Px(TitleGap);
    const QRect headingRect(headingLeft, Px(TitleTop), width() - Px(TitleLeft) - headingLeft,
                            Px(TitleHeight));
    AddShadowedText(this, "Title", product, productFont, productRect, Qt::AlignLeft | Qt::AlignVCenter,
                    ProductShadowDown);
    AddShadowedText(this, "Heading", QString::fromUtf8(entry_.heading), headingFont, headingRect,
                    Qt::AlignCenter, HeadingShadowDown);
}

QPushButton* ValueListEditor::MakeButton(const char* name, const char* caption, int leftTwips,
                                         int topTwips)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(TwipsRect(leftTwips, topTwips, ButtonWidth, ButtonHeight));
    button->setAutoDefault(false);
    return button;
}

ValueList& ValueListEditor::List()
{
    return context_.state.Settings.*entry_.list;
}

void ValueListEditor::Form_Load()
{
    PlaceOnScreen(this);

    ValueList& list = List();
    count_ = 1;
    position_ = 1;
    // The editor reads a list up to its first element that is not greater
    // than zero; an empty list gets one entry so that there is always one.
    if (!(list[1] > 0.0f))
        AppendEntry(1);
    for (int i = 2; i <= entry_.capacity; ++i) {
        if (!(list[i] > 0.0f))
            break;
        ++count_;
    }
    ShowEntry();
}

void ValueListEditor::AppendEntry(int element)
{
    ValueList& list = List();
    list[element] = NewEntryValue;
    // The pages read presets up to the first negative element: a 0 left
    // behind the new entry (a fresh file holds nothing else there) would
    // reach them as presets, up to the end of the list.
    const std::size_t next = static_cast<std::size_t>(element) + 1;
    if (next < list.Size() && !(list[next] > 0.0f) && !(list[next] < 0.0f))
        list[next] = EndMark;
}

void ValueListEditor::ShowEntry()
{
    SetBoxText(ToQ(NumberToText(List()[position_])));
}

void ValueListEditor::SetBoxText(const QString& text)
{
    if (Text1->text() != text)
        Text1->setText(text);  // runs Text1_Change before it returns
}

void ValueListEditor::Command1_Click()
{
    if (count_ >= entry_.capacity)
        return;
    ++count_;
    position_ = count_;
    AppendEntry(count_);
    ShowEntry();
    // Typing then replaces the new value.
    Text1->setFocus(Qt::OtherFocusReason);
    Text1->selectAll();
}

void ValueListEditor::Command2_Click()
{
    // The list keeps at least one entry; the last one cannot be deleted.
    if (count_ <= 1)
        return;
    ValueList& list = List();
    for (int k = position_; k < count_; ++k)
        list[k] = list[k + 1];
    list[count_] = EndMark;
    --count_;
    // The entry before the deleted one becomes current, the first one when
    // the first was deleted.
    position_ = std::max(1, position_ - 1);
    ShowEntry();
}

void ValueListEditor::Command3_Click()
{
    SaveSettingsWithMessages(context_, this);
}

void ValueListEditor::Command4_Click()
{
    position_ = 1;
    ShowEntry();
}

void ValueListEditor::Command5_Click()
{
    if (position_ < 2)
        return;
    --position_;
    ShowEntry();
}

void ValueListEditor::Command6_Click()
{
    if (position_ >= count_)
        return;
    ++position_;
    ShowEntry();
}

void ValueListEditor::Command7_Click()
{
    position_ = count_;
    ShowEntry();
}

void ValueListEditor::Command8_Click()
{
    close();
}

void ValueListEditor::Text1_Change()
{
    const std::string text = Text1->text().toStdString();
    // "１２．５" from a Chinese input method is shown and read as "12.5".
    const std::string ascii = WithAsciiNumberForms(text);
    if (ascii != text) {
        const int cursor = Text1->cursorPosition();  // each form is one character, as is its ASCII
        SetBoxText(ToQ(ascii));
        Text1->setCursorPosition(cursor);
        return;
    }
    // A "-" or "." typed first waits for its digits; nothing is stored yet.
    if (IsUnfinishedNumber(text))
        return;
    // A number beyond single precision counts as no number.
    const bool numeric = IsNumericText(text) && std::isfinite(TextToNumber(text));
    if (!numeric) {
        SetBoxText(QString::fromUtf8(entry_.defaultText));
    } else {
        const float value = TextToNumber(text);
        if (value > 0.0f)
            List()[position_] = value;
        else
            SetBoxText(QStringLiteral("-1"));  // the entry keeps its value until the box is left
    }
    // The steps above may have replaced the text; look at what is there now.
    const std::string trimmed = TrimBlanks(Text1->text().toStdString());
    if (!trimmed.empty() && trimmed.front() == '.')
        SetBoxText(ToQ(WithLeadingZero(trimmed)));
}

void ValueListEditor::Text1_LostFocus()
{
    // A start of a number that never got its digits is no number.
    if (IsUnfinishedNumber(Text1->text().toStdString()))
        SetBoxText(QString::fromUtf8(entry_.defaultText));
    // A box showing "-1" stores the end mark here, so later readings of the
    // list stop before this entry.
    List()[position_] = TextToNumber(Text1->text().toStdString());
}

bool ValueListEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text1 && event->type() == QEvent::FocusOut) {
        // Only a move to another control is a leave; the window losing
        // activation (another window, a message box) or a popup is not.
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason:
            Text1_LostFocus();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ValueListEditor::closeEvent(QCloseEvent* event)
{
    open_ = false;
    event->accept();
}
