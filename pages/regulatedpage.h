#pragma once
#include <map>

#include <QFrame>

#include "settings/pageinputs.h"
#include "ui/uicontext.h"

class NumericInputBox;
class QComboBox;
class QLabel;

// The regulated supply page Frame5.
class RegulatedPage : public QFrame {
    Q_OBJECT
public:
    RegulatedPage(UiContext& context, QWidget* parent);

    void FillRegulatedPage();
    // Selects a circuit as a user's pick would, even at the same position.
    void SelectCircuit(int index);
    int CircuitIndex() const;  // the selector's position
    // The regulated supply calculation command.
    void Calculate();
    RegulatedPageInputTexts InputTexts() const;

    NumericInputBox* Box(int number) const;  // Combo9 .. Combo12, Combo14 .. Combo17

private:
    void BuildControls();
    void SetRules();
    void Combo8_Click();
    float ValueOf(int number) const;

    UiContext& context_;
    QComboBox* combo8_ = nullptr;
    std::map<int, NumericInputBox*> boxes_;
    QLabel* image2_ = nullptr;
    QLabel* label7_ = nullptr;
    QLabel* label8_ = nullptr;
    QLabel* label9_ = nullptr;
    QLabel* label11_ = nullptr;
    QLabel* label12_ = nullptr;
    QLabel* label13_ = nullptr;
};
