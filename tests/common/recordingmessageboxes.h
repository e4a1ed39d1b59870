#pragma once
#include <deque>
#include <functional>
#include <vector>

#include "ui/messageboxes.h"
#include "ui/programcontrol.h"
#include "ui/urlopener.h"

#include <QString>
#include <QStringList>

// Records every message instead of showing it; questions are answered from a
// script, and a question nobody expected fails the test.
class RecordingMessageBoxes : public MessageBoxes {
public:
    void Show(QWidget* parent, const UserMessage& message) override;
    bool Ask(QWidget* parent, const UserMessage& message) override;

    void ScriptAnswer(bool yes) { answers_.push_back(yes); }

    std::vector<UserMessage> shown;  // boxes with an OK button
    std::vector<UserMessage> asked;  // questions
    // Called while a box is "open", so a test can see what happens meanwhile.
    std::function<void(const UserMessage&)> onShow;

private:
    std::deque<bool> answers_;
};

class RecordingProgramControl : public ProgramControl {
public:
    void EndProgram() override { ++endCount; }
    bool Ended() const override { return endCount > 0; }
    int endCount = 0;
};

class RecordingUrlOpener : public UrlOpener {
public:
    void Open(const QString& target) override { opened << target; }
    QStringList opened;
};
