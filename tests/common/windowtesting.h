#pragma once
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// Finds a control by its object name; fails the test when it is missing.
template <typename T>
T* Find(QObject* root, const QString& name)
{
    T* found = root->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << "no control named " << name.toStdString();
    return found;
}

inline std::string TextOf(QLabel* label)
{
    return label->text().toStdString();
}

inline std::string TextOf(QComboBox* box)
{
    return box->currentText().toStdString();
}

inline std::string TextOf(QLineEdit* box)
{
    return box->text().toStdString();
}

// Hands text to the focused box the way a Chinese input method in its
// full-width mode hands over a digit or a point: committed at once, with
// nothing composed first.
inline void CommitFromInputMethod(QWidget* focused, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(focused, &commit);
}

// Types the keys one at a time into the focused box, as a user does (a
// character beyond ASCII comes from the input method), and gives the text
// the box shows after each key, joined by '|'.
template <typename Box>
std::string TypeKeyByKey(Box* box, const QString& keys)
{
    std::string shown;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].unicode() < 0x80)
            QTest::keyClicks(box, keys.mid(i, 1));
        else
            CommitFromInputMethod(QApplication::focusWidget(), keys.mid(i, 1));
        if (i > 0)
            shown += '|';
        shown += TextOf(box);
    }
    return shown;
}

// Shows the window and waits until it is active, so focus events arrive.
inline void ShowActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Replaces the box's whole text as one change, the way pasting does.
inline void PasteInto(QComboBox* box, const QString& text)
{
    box->lineEdit()->selectAll();
    box->lineEdit()->insert(text);
}
