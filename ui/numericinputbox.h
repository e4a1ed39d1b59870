#pragma once
#include <functional>
#include <string>
#include <vector>

#include <QComboBox>

#include "calc/usermessage.h"

class MessageBoxes;

// One rule of a numeric box's value check: when rejects(v) holds, the message
// is shown and the box gets textAfter.
struct ValueRejection {
    std::function<bool(float value)> rejects;
    UserMessage message;
    std::string textAfter;
};

// What a numeric box does with its text; the boxes of the two pages and the
// options dialog differ only in these rows.
struct NumericBoxRules {
    std::string replacement;  // put in place of a non-numeric text
    std::vector<ValueRejection> rejections;  // tested in order
    bool tidied = true;  // a passed value loses its outer blanks and gains a leading zero
};

// An editable drop-down of presets whose text is checked when it changes
// (Change), when an entry is picked (Click) and when the focus moves to
// another control (LostFocus).
class NumericInputBox : public QComboBox {
    Q_OBJECT
public:
    // onChange runs first on every Change and Click (it marks the inputs as
    // changed); messages are shown over the box's window.
    NumericInputBox(const QString& objectName, MessageBoxes& messages, std::function<void()> onChange,
                    QWidget* parent);

    void SetRules(NumericBoxRules rules) { rules_ = std::move(rules); }
    void AddPresets(const std::vector<float>& values);

    std::string Text() const;
    // A different text is a change and runs the Change handler before this
    // returns; the same text is no change.
    void SetText(const std::string& text);

    void RunValueCheck();
    // True while the text is only the start of a number ("-", ".", "-.").
    bool HoldsUnfinishedNumber() const;
    // For a box read while it holds the start of a number: the replacement,
    // then the value check, as if a text that is no number had been left.
    void FinishNumber();

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnChange();
    void OnLostFocus();
    void OnClick();
    bool YieldsToWindowShortcut(QKeyEvent* key) const;

    MessageBoxes& messages_;
    std::function<void()> onChange_;
    NumericBoxRules rules_;
};

// Every box under root that still holds the start of a number gets its
// replacement and its value check; run by a command before it reads boxes.
void FinishUnfinishedNumbers(QWidget* root);
