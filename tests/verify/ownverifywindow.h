#pragma once
#include <cstdint>
#include <memory>

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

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

    // Clicks the button and answers the save dialog it opens as a user types
    // the file's path into it; true once the file is there.
    bool SaveWith(const char* button, const QString& path)
    {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            ASSERT_TRUE(edit && buttons);
            if (edit->text() != path) {
                edit->selectAll();
                QTest::keyClicks(edit, path);
            } else {
                // The completer's list may hold Return; the button does not.
                QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
            }
        });
        poll.start(50);
        QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
        return QTest::qWaitFor([&] { return QFile::exists(path); }, 120000);
    }

    std::unique_ptr<VerifyWindow> verify;
};
