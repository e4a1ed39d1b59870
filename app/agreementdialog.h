#pragma once
#include <functional>

#include <QWidget>

#include "ui/uicontext.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// frmOffRead: the end-user agreement shown on the first start. Accepting
// writes Protocol.dat and opens the main window; the exit button ends the
// program; the close box only closes the dialog.
class AgreementDialog : public QWidget {
    Q_OBJECT
public:
    AgreementDialog(UiContext& context, std::function<void()> openMainWindow, QWidget* parent = nullptr);

    void Option1_Click();
    void Option2_Click();
    void bftTG_Click();
    void Command2_Click();

    // The product's titles as the dialog shows them.
    static QString ChineseTitle();
    static QString EnglishTitle();
    static QString AgreementText();
    // Told when the acceptance could not be recorded.
    static UserMessage MarkerNotWrittenMessage();

private:
    void Form_Load();
    void PlaceOkButton(bool usable);

    UiContext& context_;
    std::function<void()> openMainWindow_;
    QPushButton* command1_ = nullptr;
    QPushButton* bftTG_ = nullptr;
    QPushButton* command2_ = nullptr;
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
};
