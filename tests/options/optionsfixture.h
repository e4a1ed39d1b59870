#pragma once
#include "app/volmira.h"
#include "options/optionsdialog.h"
#include "tests/common/mainwindowfixture.h"

// The main window with the options dialog opened by Ctrl+O; a changed
// dialog is left without saving.
class OptionsDialogFixture : public MainWindowFixture {
protected:
    void TearDown() override
    {
        if (window && window->Options() && window->Options()->OptionsChanged())
            test.messages.ScriptAnswer(false);
        MainWindowFixture::TearDown();
    }

    void OpenDialog()
    {
        Open();
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        dialog = window->Options();
        ASSERT_NE(dialog, nullptr);
        ShowActive(dialog);
    }

    OptionsDialog* dialog = nullptr;
};
