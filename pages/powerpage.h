#pragma once
#include <QFrame>

#include "settings/pageinputs.h"
#include "ui/uicontext.h"

class NumericInputBox;
class QComboBox;
class QLabel;

// The rectifier power page Frame3: its inputs, the circuit diagram and the
// result labels.
class PowerPage : public QFrame {
    Q_OBJECT
public:
    PowerPage(UiContext& context, QWidget* parent);

    // Fills the selector and the boxes from the settings record; once per run.
    void FillPowerPage();
    // Selects a circuit as a user's pick would, running the circuit choice
    // even when the position does not change.
    void SelectCircuit(int index);
    int CircuitIndex() const;  // the selector's position
    // The rectifier power calculation command.
    void Calculate();
    // What save current input copies into the record.
    PowerPageInputTexts InputTexts() const;

    NumericInputBox* Box(int number) const;  // Combo2 .. Combo7

private:
    void BuildControls();
    void SetRules();
    void Combo1_Click();
    void EnableCapacitorFilterInputs();
    void EnableInductorFilterInputs();
    void EnableResistiveLoadInputs();
    void EnableDirectLoadInputs();
    void SetFilterInputs(bool frequency, bool diodeDrop, bool capacitance, bool frame4Visible,
                         bool frame4Enabled, bool frame9Visible);
    void MarkChanged();

    UiContext& context_;
    QComboBox* combo1_ = nullptr;
    NumericInputBox* boxes_[6] = {};  // Combo2 .. Combo7
    QLabel* image1_ = nullptr;
    QFrame* frame4_ = nullptr;
    QFrame* frame9_ = nullptr;
    QLabel* frequencyCaption_ = nullptr;
    QLabel* diodeCaption_ = nullptr;
    QLabel* capacitanceCaption_ = nullptr;
    QLabel* rippleCaption_ = nullptr;
    QLabel* ratioCaption_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* label4_ = nullptr;
    QLabel* label5_ = nullptr;
    QLabel* label6_ = nullptr;
    QLabel* label14_ = nullptr;
    QLabel* label16_ = nullptr;
};
