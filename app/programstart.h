#pragma once
#include <memory>

#include <QString>

#include "ui/uicontext.h"

class AgreementDialog;
class Volmira;

// The entry procedure: one instance, the agreement marker, then the first
// window.
class ProgramStart {
public:
    ProgramStart(UiContext& context, QString osName);
    ~ProgramStart();

    // True when a window is open and the program goes on running.
    bool Run(bool anotherInstanceRunning);

    Volmira* MainWindow() const { return mainWindow_.get(); }
    AgreementDialog* Agreement() const { return agreement_.get(); }

private:
    void OpenMainWindow();

    UiContext& context_;
    QString osName_;
    std::unique_ptr<Volmira> mainWindow_;
    std::unique_ptr<AgreementDialog> agreement_;
};
