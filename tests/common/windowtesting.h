#pragma once
#include <string>

#include <QApplication>
#include <QComboBox>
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
