#pragma once
#include <map>
#include <string>

#include <QDialog>

#include "options/optionshost.h"
#include "ui/uicontext.h"

class NumericInputBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The options dialog frmOptions: the start-up page, its circuit, element 0 of
// every list and the diode choice. Modeless and topmost; Apply writes the
// record and the main window's page boxes.
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    OptionsDialog(UiContext& context, OptionsHost& mainWindow);

    // The load sequence; run once before the dialog is first shown.
    void Form_Load();
    void cmdApply_Click();
    bool OptionsChanged() const { return optionsChanged_; }

    NumericInputBox* Box(int number) const;  // Combo3 .. Combo9, Combo11

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    void SetRules();
    void Combo1_Click();
    void Combo2_Click();
    void SetEnabled(std::initializer_list<QWidget*> widgets, bool enabled);
    float ValueOf(int number) const;

    UiContext& context_;
    OptionsHost& mainWindow_;
    bool optionsChanged_ = false;
    bool loaded_ = false;
    QPoint placedAt_;
    bool keepPlace_ = true;   // false once a window manager refused the place
    bool returning_ = false;  // a move back to the place is under way

    QComboBox* combo1_ = nullptr;
    QComboBox* combo2_ = nullptr;
    QComboBox* combo10_ = nullptr;
    std::map<int, NumericInputBox*> boxes_;
    std::map<int, QLabel*> captions_;  // Label1(n)
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
};
