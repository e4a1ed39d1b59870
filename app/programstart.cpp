/*
 * Decides from the instance check and the agreement marker whether the program goes on, and with
 * which window. A missing marker leads to the agreement dialog, whose callback opens the main
 * window later; a valid one opens it at once.
 */
#include "app/programstart.h"

#include "app/agreementdialog.h"
#include "app/volmira.h"
#include "settings/agreementmarker.h"

ProgramStart::ProgramStart(UiContext& context, QString osName) : context_(context), osName_(std::move(osName)) {}

// Defined here because unique_ptr needs the complete window types to delete them.
ProgramStart::~ProgramStart() = default;

bool ProgramStart::Run(bool anotherInstanceRunning)
{
    if (anotherInstanceRunning) {
        context_.messages.Show(nullptr, {MessageIcon::Exclamation, "Volmira 提示", "程序已经运行。"});
        return false;
    }
    switch (ReadAgreementMarker(context_.state.ProgramFolder)) {
    case AgreementMarkerState::Missing:
        agreement_ = std::make_unique<AgreementDialog>(context_, [this] { OpenMainWindow(); });
        agreement_->show();
        return true;
    case AgreementMarkerState::Invalid:
        // The next start shows the agreement again.
        DeleteAgreementMarker(context_.state.ProgramFolder);
        return false;
    case AgreementMarkerState::Valid:
        OpenMainWindow();
        // Loading may itself have ended the program.
        return !context_.program.Ended();
    }
    return false;
}

void ProgramStart::OpenMainWindow()
{
    mainWindow_ = std::make_unique<Volmira>(context_);
    mainWindow_->Load(osName_);
}
