#include "ui/messageboxes.h"

#include <QMessageBox>
#include <QPointer>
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
class FrontMessageBox : public QMessageBox {
public:
    FrontMessageBox(QWidget* over, const UserMessage& message, StandardButtons buttons)
        : QMessageBox(IconOf(message.icon), QString::fromStdString(message.title),
                      QString::fromStdString(message.text), buttons, nullptr),
          over_(over != nullptr ? over->window() : nullptr)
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
        if (over_ != nullptr)
            move(over_->frameGeometry().center() - rect().center());
        raise();
        activateWindow();
    }

private:
    QPointer<QWidget> over_;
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
