#pragma once
#include <cstdlib>
#include <memory>

#include "app/volmira.h"
#include "settings/settingsfile.h"
#include "tests/common/testcontext.h"
#include "tests/common/windowtesting.h"
#include "ui/numericinputbox.h"

// The main window on the default settings (with a few of them changed first),
// shown and active so that focus moves between the boxes.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override { test.InstallDefaultSettings(); }
    void TearDown() override
    {
        if (window) {
            test.state.DataUnsaved = 0;
            window->close();
        }
    }

    void Open()
    {
        ASSERT_TRUE(WriteSettingsFile(test.state.ProgramFolder, test.state.Settings).ok());
        window = std::make_unique<Volmira>(test.context);
        ASSERT_TRUE(window->Load(QStringLiteral("[Unknown]")));
        ShowActive(window.get());
    }

    NumericInputBox* Box(int number)
    {
        return Find<NumericInputBox>(window.get(), QStringLiteral("Combo%1").arg(number));
    }
    QLabel* Label(const QString& name) { return Find<QLabel>(window.get(), name); }
    QComboBox* Selector(const char* name) { return Find<QComboBox>(window.get(), QString::fromLatin1(name)); }

    // Types a whole text into a box as one change, then leaves it with Tab.
    void EnterAndLeave(int number, const QString& text, int neighbour)
    {
        NumericInputBox* box = Box(number);
        box->setFocus(Qt::TabFocusReason);
        PasteInto(box, text);
        Box(neighbour)->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    // Exactly one information box with that text and title, or none when
    // the text is empty.
    void ExpectMessage(const char* text, const char* title)
    {
        if (*text) {
            ASSERT_EQ(test.messages.shown.size(), 1u) << "exactly one message";
            EXPECT_EQ(test.messages.shown[0].text, text);
            EXPECT_EQ(test.messages.shown[0].title, title);
            EXPECT_EQ(test.messages.shown[0].icon, MessageIcon::Information);
        } else {
            EXPECT_TRUE(test.messages.shown.empty());
        }
    }

    // Picks an entry of a list-only selector as a user does, with the arrow
    // keys on the focused box.
    void PickEntry(QComboBox* selector, int index)
    {
        ASSERT_NE(selector->currentIndex(), index) << "picking the shown entry changes nothing";
        selector->setFocus(Qt::TabFocusReason);
        while (selector->currentIndex() != index)
            QTest::keyClick(selector, selector->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }

    TestContext test;
    std::unique_ptr<Volmira> window;
};
