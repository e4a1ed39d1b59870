/*
 * Lays out a small frameless window from fixed positions in twips: coloured shapes first, then
 * pictures, plain labels and four link labels. Mouse input takes two paths. Events on the link
 * labels are caught by eventFilter, which underlines the link under the pointer and opens it on a
 * left click. Events on the background reach the window's own handlers, which share drag_,
 * pressGlobal_ and windowAtPress_ to tell a drag from a double-click that closes the window.
 */
#include "app/aboutbox.h"

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QWindow>

#include "app/ownercontact.h"
#include "ui/twips.h"
#include "ui/windowplacement.h"

namespace {

const QColor Blue(100, 149, 237);
const QColor Green(143, 188, 143);
const QColor Grey(128, 128, 128);

// Works on a copy of the palette, so nothing changes until setPalette hands it back; the widget's
// other colour roles stay as they were.
void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// Shapes and lines are drawing only: the mouse goes through them to the
// background, so the window can be dragged by them too.
QWidget* AddFilledArea(QWidget* parent, const char* name, const QRect& area, const QColor& colour)
{
    auto* shape = new QWidget(parent);
    shape->setObjectName(QString::fromLatin1(name));
    shape->setGeometry(area);
    // A child widget does not paint its own background by default; without this the area would
    // stay invisible.
    shape->setAutoFillBackground(true);
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, colour);
    shape->setPalette(palette);
    shape->setAttribute(Qt::WA_TransparentForMouseEvents);
    return shape;
}

// A horizontal or vertical line in twips, drawn `width` pixels wide about
// its centre line.
QRect LineArea(int x1, int y1, int x2, int y2, int width)
{
    // The centre line counts within the width: 3 pixels give half = 1, one pixel on either side,
    // and 30 give 15 before the centre and 14 after it. The + 1 in the length takes in both end
    // pixels. A line whose y values differ is drawn as vertical at x1, so x2 then has no effect.
    const int half = width / 2;
    if (y1 == y2)
        return QRect(Px(x1), Px(y1) - half, Px(x2) - Px(x1) + 1, width);
    return QRect(Px(x1) - half, Px(y1), width, Px(y2) - Px(y1) + 1);
}

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, int left, int top,
                 const QColor& colour = Blue)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);  // the owner's texts are shown as written
    SetTextColour(label, colour);
    label->move(Px(left), Px(top));
    // Sizes the label once, for the text and font it has now; a later change of either needs a new
    // size.
    label->adjustSize();
    return label;
}

QLabel* AddPicture(QWidget* parent, const char* name, const QRect& area, const QString& resource)
{
    auto* picture = new QLabel(parent);
    picture->setObjectName(QString::fromLatin1(name));
    picture->setGeometry(area);
    picture->setScaledContents(true);
    // Scaled to the given area whatever the picture's own size. If the resource cannot be loaded,
    // the pixmap is null and the label stays empty.
    picture->setPixmap(QPixmap(resource));
    return picture;
}

QCursor HandCursor()
{
    const QPixmap hand(QStringLiteral(":/art/hand.png"));
    if (hand.isNull())
        return QCursor(Qt::PointingHandCursor);
    // The fingertip.
    return QCursor(hand, 6, 1);
}

}  // namespace

// Keeps a reference to the context, which must outlive the window. The child widgets belong to the
// window through their parent, so the raw pointers kept here are never deleted by hand.
AboutBox::AboutBox(UiContext& context, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), context_(context)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于 Volmira"));
    setWindowIcon(QIcon(QStringLiteral(":/art/icon.png")));
    // Set before the labels are made, because AddLabel measures the text in the font inherited
    // from the window.
    setFont(QFont(QStringLiteral("宋体"), 9));
    setFixedSize(Px(5415), Px(3165));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // Moving over the background clears the underlines.
    setMouseTracking(true);

    // Drawing first, so that the labels lie on top of it.
    AddFilledArea(this, "Line1(0)", LineArea(0, 0, 5400, 0, 3), Grey);
    AddFilledArea(this, "Line1(2)", LineArea(0, 3150, 5400, 3150, 3), Grey);
    AddFilledArea(this, "Line1(7)", LineArea(0, 0, 0, 3150, 3), Grey);
    AddFilledArea(this, "Line1(8)", LineArea(5400, 0, 5400, 3150, 3), Grey);
    // A band 30 pixels high that carries the white notice text. It starts left of the window,
    // where it is clipped, and is painted over the side lines because it is made after them.
    AddFilledArea(this, "Line1(4)", LineArea(-150, 2910, 5400, 2910, 30), Blue);
    AddFilledArea(this, "Shape1(0)", TwipsRect(30, 1230, 150, 1470), Green);
    AddFilledArea(this, "Shape1(1)", TwipsRect(3435, 840, 1800, 135), Green);

    AddPicture(this, "Image2", TwipsRect(240, 360, 2910, 600), QStringLiteral(":/art/about-title.png"));
    AddPicture(this, "Image1", TwipsRect(3375, 120, 1920, 750), QStringLiteral(":/art/maker-logo.png"));

    AddLabel(this, "lblTitle(12)", QStringLiteral("版本"), 360, 1080);
    AddLabel(this, "lblTitle(0)", Version(), 800, 1080)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddLabel(this, "lblTitle(3)", QStringLiteral("地址"), 360, 1900);
    AddLabel(this, "lblTitle(6)", QString::fromUtf8(OwnerContact::StreetAddress), 825, 1900);
    AddLabel(this, "lblTitle(5)", QStringLiteral("电话"), 360, 2140);
    AddLabel(this, "lblTitle(8)", QString::fromUtf8(OwnerContact::Telephone), 840, 2145);
    AddLabel(this, "lblTitle(7)", QStringLiteral("网址"), 360, 2380)->setFont(QFont(QStringLiteral("News Gothic MT"), 9));
    AddLabel(this, "lblTitle(4)", QStringLiteral("信箱"), 3000, 1900);
    AddLabel(this, "lblTitle(10)", QString::fromUtf8(OwnerContact::NoticeLine), 700, 2835, Qt::white);

    lblhttp_ = AddLink("Lblhttp", OwnerContact::WebAddress, 840, 2370);
    QLabel* lblEmail = AddLink("LblEmail", OwnerContact::FirstMail, 3480, 1890);
    QLabel* lblfEmail = AddLink("LblfEmail", OwnerContact::SecondMail, 3480, 2130);
    lblfEmail->resize(Px(1695), Px(255));
    QLabel* lblSEmail = AddLink("LblSEmail", OwnerContact::ThirdMail, 3480, 2370);
    // eventFilter and UnderlineOnly know the links by this list. The filters are already installed
    // by now, but until the list is filled eventFilter passes events on untouched.
    links_ = {lblhttp_, lblEmail, lblfEmail, lblSEmail};

    const QCursor hand = HandCursor();
    lblhttp_->setCursor(hand);
    lblEmail->setCursor(hand);
    // This link shows the arrow, yet a click on it still opens the mail program, since eventFilter
    // does not look at the cursor.
    lblfEmail->setCursor(Qt::ArrowCursor);
    lblSEmail->setCursor(hand);

    Form_Load();
}

QLabel* AboutBox::AddLink(const char* name, const char* text, int left, int top)
{
    QLabel* link = AddLabel(this, name, QString::fromUtf8(text), left, top);
    // Without tracking, moves would arrive only while a button is held, and hovering would not
    // underline the link.
    link->setMouseTracking(true);
    link->installEventFilter(this);
    return link;
}

void AboutBox::Form_Load()
{
    PlaceOnScreen(this);
}

void AboutBox::UnderlineOnly(const QLabel* link)
{
    for (QLabel* label : links_) {
        QFont font = label->font();
        // Skips labels that are already right, so a stream of mouse moves does not set the same
        // font again and again. With nullptr the comparison is false for all labels, which removes
        // the underline.
        if (font.underline() == (label == link))
            continue;
        font.setUnderline(label == link);
        label->setFont(font);
    }
}

// Changing a link label's text also changes what it opens; a mail label must hold the bare
// address, as the scheme is added here.
void AboutBox::OpenLink(const QLabel* link)
{
    // The target is what the label shows.
    if (link == lblhttp_)
        context_.urls.Open(link->text());
    else
        context_.urls.Open(QStringLiteral("mailto:") + link->text());
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event)
{
    auto* link = qobject_cast<QLabel*>(watched);
    // The null test must come first: links_ holds null pointers until the constructor fills it,
    // and a failed cast would match one of them.
    if (link == nullptr || std::find(links_.begin(), links_.end(), link) == links_.end())
        return QWidget::eventFilter(watched, event);

    // A link label keeps its mouse to itself: no drag, no close, and its own
    // moves must not reach the background, which would clear the underline.
    switch (event->type()) {
    case QEvent::MouseMove:
        UnderlineOnly(link);
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Qt sends the release to the label that took the press, even after the pointer has left
        // it. The rectangle test lets the user cancel a click by moving off the link before
        // letting go.
        if (mouse->button() == Qt::LeftButton && link->rect().contains(mouse->position().toPoint()))
            OpenLink(link);
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void AboutBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A press alone moves nothing; mouseMoveEvent decides whether it becomes a drag.
    drag_ = Drag::Pressed;
    pressGlobal_ = event->globalPosition().toPoint();
    windowAtPress_ = pos();
}

void AboutBox::mouseMoveEvent(QMouseEvent* event)
{
    // Ends a drag whose release never arrived here, so the window does not stick to the pointer.
    if (!(event->buttons() & Qt::LeftButton))
        drag_ = Drag::None;
    if (drag_ == Drag::None) {
        UnderlineOnly(nullptr);
        return;
    }
    const QPoint moved = event->globalPosition().toPoint() - pressGlobal_;
    // With a start distance of 10, a move by (4, 5) counts as 9 and waits, while (4, 6) counts as
    // 10 and starts the drag.
    if (drag_ == Drag::Pressed) {
        // Waiting for real movement keeps a double-click a double-click.
        if (moved.manhattanLength() < QApplication::startDragDistance())
            return;
        // The window system moves the window as if its title bar had been
        // grabbed; where it cannot (offscreen, some platforms), follow the
        // pointer here.
        if (windowHandle() != nullptr && windowHandle()->startSystemMove()) {
            // The system does the rest of the move, so further events here must not move the
            // window as well.
            drag_ = Drag::None;
            return;
        }
        drag_ = Drag::Manual;
    }
    // Measured from the press in global coordinates, as local ones shift with the window. Pressed
    // at (500, 400) with the window at (300, 200), a pointer at (520, 410) puts the window at
    // (320, 210).
    move(windowAtPress_ + moved);
}

void AboutBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        drag_ = Drag::None;
}

void AboutBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The button is still down at this point; clearing the state keeps a last small move from
    // dragging the closing window.
    drag_ = Drag::None;
    close();
}
