#pragma once
#include "calc/usermessage.h"

class QWidget;

// Every message of the program goes through this; tests put a recording fake
// in its place.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A modal box with an OK button only.
    virtual void Show(QWidget* parent, const UserMessage& message) = 0;
    // A modal Yes/No question; true for Yes.
    virtual bool Ask(QWidget* parent, const UserMessage& message) = 0;
};

class QtMessageBoxes : public MessageBoxes {
public:
    void Show(QWidget* parent, const UserMessage& message) override;
    bool Ask(QWidget* parent, const UserMessage& message) override;
};
