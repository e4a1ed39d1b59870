#include "verify/checkedfield.h"

#include <QFocusEvent>

#include "calc/numbertext.h"
#include "calc/typednumber.h"
#include "ui/messageboxes.h"

CheckedField::CheckedField(const char* objectName, MessageBoxes& messages, QWidget* parent)
    : QLineEdit(parent), messages_(messages), limits_(LimitsOf(objectName))
{
    setObjectName(QString::fromLatin1(objectName));
    if (limits_.mayBeEmpty)
        setPlaceholderText(QStringLiteral("自动"));
}

void CheckedField::SetValue(std::optional<double> value)
{
    accepted_ = value;
    setText(value ? QString::fromStdString(DoubleToText(*value)) : QString());
}

bool CheckedField::Check()
{
    // Digits typed through a Chinese input method count as the ASCII ones.
    const std::string text = TrimBlanks(WithAsciiNumberForms(this->text().toStdString()));
    if (text.empty() && limits_.mayBeEmpty) {
        const bool changed = accepted_.has_value();
        accepted_.reset();
        if (changed)
            emit accepted();
        return true;
    }
    // Kept in double as typed: none of these values is stored in a page.
    const double value = TextToDouble(text);
    if (!IsNumericText(text) || value < limits_.low || value > limits_.high) {
        messages_.Show(window(), {MessageIcon::Information, "Volmira 提示", limits_.message});
        SetValue(accepted_);
        return false;
    }
    if (!accepted_ || *accepted_ != value) {
        accepted_ = value;
        emit accepted();
    }
    setText(QString::fromStdString(DoubleToText(value)));
    return true;
}

void CheckedField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A popup or a message box taking the activation is no leaving.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        Check();
}
