#include "ui/numericinputbox.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWheelEvent>

#include "calc/numbertext.h"
#include "calc/typednumber.h"
#include "ui/messageboxes.h"

NumericInputBox::NumericInputBox(const QString& objectName, MessageBoxes& messages,
                                 std::function<void()> onChange, QWidget* parent)
    : QComboBox(parent), messages_(messages), onChange_(std::move(onChange))
{
    setObjectName(objectName);
    setEditable(true);
    // Typing 1 into a box whose presets hold 110 must leave 1, and Return
    // never adds the typed text to the presets.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->installEventFilter(this);
    // Qt moves to a preset equal to the text, and reports that as a pick,
    // whenever editing finishes (any focus loss, the list opening): no user
    // picked anything then, so that must not run the Click steps.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    connect(this, &QComboBox::editTextChanged, this, &NumericInputBox::OnChange);
    connect(this, &QComboBox::activated, this, &NumericInputBox::OnClick);
}

void NumericInputBox::AddPresets(const std::vector<float>& values)
{
    const QString current = currentText();
    for (float value : values)
        addItem(QString::fromStdString(NumberToText(value)));
    // Adding entries must not replace what the box shows.
    if (currentText() != current)
        setEditText(current);
}

std::string NumericInputBox::Text() const
{
    return currentText().toStdString();
}

void NumericInputBox::SetText(const std::string& text)
{
    const QString wanted = QString::fromStdString(text);
    if (currentText() != wanted)
        setEditText(wanted);
}

void NumericInputBox::OnChange()
{
    // "１２．５" from a Chinese input method is shown and read as "12.5"; the
    // change that rewrite makes is the one the page hears of.
    const std::string ascii = WithAsciiNumberForms(Text());
    if (ascii != Text()) {
        const int cursor = lineEdit()->cursorPosition();  // each form is one character, as is its ASCII
        SetText(ascii);
        lineEdit()->setCursorPosition(cursor);
        return;
    }
    if (onChange_)
        onChange_();
    // "-" or "." typed as the first key of "-50" or ".5" waits for the digits.
    if (IsUnfinishedNumber(Text()))
        return;
    if (!IsNumericText(Text())) {
        SetText(rules_.replacement);
        return;
    }
    // The arrow keys step through the presets from the one shown.
    const int shown = findText(currentText());
    if (shown >= 0 && shown != currentIndex()) {
        const QSignalBlocker blocker(this);
        setCurrentIndex(shown);
    }
}

void NumericInputBox::OnClick()
{
    if (onChange_)
        onChange_();
    RunValueCheck();
}

void NumericInputBox::RunValueCheck()
{
    const std::string text = Text();
    const float value = TextToNumber(rules_.tidied ? TrimBlanks(text) : text);
    for (const ValueRejection& rejection : rules_.rejections) {
        if (rejection.rejects(value)) {
            messages_.Show(window(), rejection.message);
            SetText(rejection.textAfter);
            return;
        }
    }
    if (rules_.tidied)
        SetText(WithLeadingZero(TrimBlanks(Text())));
}

bool NumericInputBox::HoldsUnfinishedNumber() const
{
    return IsUnfinishedNumber(Text());
}

void NumericInputBox::FinishNumber()
{
    if (HoldsUnfinishedNumber())
        OnLostFocus();
}

void NumericInputBox::OnLostFocus()
{
    // A start of a number that never got its digits is no number.
    if (HoldsUnfinishedNumber())
        SetText(rules_.replacement);
    RunValueCheck();
}

void FinishUnfinishedNumbers(QWidget* root)
{
    for (NumericInputBox* box : root->findChildren<NumericInputBox*>())
        box->FinishNumber();
}

void NumericInputBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // The list opening and the window losing activation (a message box
    // opening) are no moves to another control.
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::OtherFocusReason:
    case Qt::ShortcutFocusReason:
        OnLostFocus();
        break;
    default:
        break;
    }
}

void NumericInputBox::wheelEvent(QWheelEvent* event)
{
    // Turning the wheel over a closed box is no pick.
    event->ignore();
}

bool NumericInputBox::YieldsToWindowShortcut(QKeyEvent* key) const
{
    // The window's menu keys (Ctrl+X exits) win over the box's own editing
    // keys. Plain typing is no menu key, so it is let through at once.
    const bool functionKey = key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35;
    if (!functionKey && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* action : window()->findChildren<QAction*>())
        if (action->isEnabled() && action->shortcut() == pressed)
            return true;
    return false;
}

void NumericInputBox::keyPressEvent(QKeyEvent* event)
{
    // Return belongs to the box: it must not reach the window, whose own
    // Enter runs the calculation.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool NumericInputBox::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && YieldsToWindowShortcut(static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    return QComboBox::event(event);
}

bool NumericInputBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::ShortcutOverride &&
        YieldsToWindowShortcut(static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
