#include "ui/messageboxes.h"

#include <algorithm>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>
#include <QString>

namespace {

QMessageBox::Icon IconOf(MessageIcon icon)
{
    // Exclamation and warning share Qt's warning sign; a question keeps the
    // icon it was given rather than Qt's question mark.
    return icon == MessageIcon::Information ? QMessageBox::Information : QMessageBox::Warning;
}

// The About box and the options dialog stay above ordinary windows, and the
// window manager keeps such parentless tool windows above every window of the
// program, including a box that belongs to one of them. A box hidden under
// them leaves the program looking hung. So the box has no owner of its own:
// it stays on top itself, opens over the window it speaks for, comes to the
// front and takes the keyboard. exec() keeps it modal for the whole program.
//
// Qt takes Escape and the close box on a Yes/No box for No. On the close
// prompt No quits without saving, so a reflex Escape would lose the input: a
// question is answered with its buttons only. A box with OK alone keeps
// Escape and the close box as OK.
class FrontMessageBox : public QMessageBox {
public:
    FrontMessageBox(QWidget* over, const UserMessage& message, StandardButtons buttons)
        : QMessageBox(IconOf(message.icon), QString::fromStdString(message.title),
                      QString::fromStdString(message.text), buttons, nullptr),
          over_(over != nullptr ? over->window() : nullptr),
          buttonsOnly_(buttons != QMessageBox::Ok)
    {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (over_ != nullptr)
            setWindowIcon(over_->windowIcon());
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // The base class gives the box its final size here.
        QMessageBox::showEvent(event);
        if (over_ != nullptr) {
            // Centred over that window, but never off its screen.
            QRect placed = rect();
            placed.moveCenter(over_->frameGeometry().center());
            if (const QScreen* screen = over_->screen()) {
                const QRect free = screen->availableGeometry();
                const int right = std::max(free.left(), free.right() - placed.width());
                const int bottom = std::max(free.top(), free.bottom() - placed.height());
                placed.moveLeft(std::clamp(placed.left(), free.left(), right));
                placed.moveTop(std::clamp(placed.top(), free.top(), bottom));
            }
            move(placed.topLeft());
        }
        raise();
        activateWindow();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (buttonsOnly_ && event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        // The window manager's close box and Alt+F4 arrive here; a button's
        // answer closes the box without passing here.
        if (buttonsOnly_) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    QPointer<QWidget> over_;
    bool buttonsOnly_;
};

int Run(QWidget* parent, const UserMessage& message, QMessageBox::StandardButtons buttons)
{
    FrontMessageBox box(parent, message, buttons);
    return box.exec();
}

}  // namespace

void QtMessageBoxes::Show(QWidget* parent, const UserMessage& message)
{
    Run(parent, message, QMessageBox::Ok);
}

bool QtMessageBoxes::Ask(QWidget* parent, const UserMessage& message)
{
    return Run(parent, message, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
