#include "tests/common/recordingmessageboxes.h"

#include <gtest/gtest.h>

void RecordingMessageBoxes::Show(QWidget*, const UserMessage& message)
{
    shown.push_back(message);
    if (onShow)
        onShow(message);
}

bool RecordingMessageBoxes::Ask(QWidget*, const UserMessage& message)
{
    asked.push_back(message);
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << message.title << " / " << message.text;
        return false;
    }
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}
