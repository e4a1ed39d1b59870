#include "ui/messageboxes.h"

#include <QMessageBox>
#include <QString>

namespace {

QMessageBox::Icon IconOf(MessageIcon icon)
{
    // Exclamation and warning share Qt's warning sign; a question keeps the
    // icon it was given rather than Qt's question mark.
    return icon == MessageIcon::Information ? QMessageBox::Information : QMessageBox::Warning;
}

int Run(QWidget* parent, const UserMessage& message, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(IconOf(message.icon), QString::fromStdString(message.title),
                    QString::fromStdString(message.text), buttons, parent);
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
