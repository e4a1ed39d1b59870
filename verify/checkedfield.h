#pragma once
#include <optional>

#include <QLineEdit>

#include "verify/verifysetup.h"

class MessageBoxes;

// A number field that checks its value when it is left: a value outside its
// limits (or no number) shows one message and gets the previous value back.
class CheckedField : public QLineEdit {
    Q_OBJECT
public:
    CheckedField(const char* objectName, MessageBoxes& messages, QWidget* parent);

    // Sets the value shown and kept as the one to restore.
    void SetValue(std::optional<double> value);
    // The last accepted value; none for an empty field.
    std::optional<double> Value() const { return accepted_; }
    // Checks the text as leaving would; false when it was refused.
    bool Check();

signals:
    void accepted();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    MessageBoxes& messages_;
    const FieldLimits& limits_;
    std::optional<double> accepted_;
};
