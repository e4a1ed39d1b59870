#pragma once
#include <cstdint>
#include <memory>

#include <QSettings>

#include "tests/common/mainwindowfixture.h"
#include "verify/verifywindow.h"

// A verification window of the test's own over the main window, with the
// window's remembered set-up cleared first; closed before the main window.
class OwnVerifyWindowFixture : public MainWindowFixture {
protected:
    static QString WorkerPath() { return QStringLiteral(VOLMIRA_BUILD_DIR "/volmira-sim"); }

    // The main window on a page (0 the regulated one), then the verification window.
    void OpenOn(std::int16_t applicationType)
    {
        QSettings(QStringLiteral("Volmira"), QStringLiteral("verify")).clear();
        test.state.Settings.ApplicationType = applicationType;
        Open();
        OpenOwnVerify();
    }
    void OpenOwnVerify()
    {
        verify = std::make_unique<VerifyWindow>(test.context, *window->Power(), *window->Regulated(), WorkerPath());
        ShowActive(verify.get());
    }

    void TearDown() override
    {
        if (verify)
            verify->close();
        verify.reset();
        MainWindowFixture::TearDown();
    }

    template <typename T>
    T* Control(const char* name)
    {
        return Find<T>(verify.get(), QString::fromLatin1(name));
    }

    std::unique_ptr<VerifyWindow> verify;
};
