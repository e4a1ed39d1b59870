#pragma once
#include "calc/calculationoutcome.h"
#include "calc/numbertext.h"
#include "ui/messageboxes.h"
#include "ui/numericinputbox.h"

// What a calculation command shows: its messages in order, the chosen diode
// drop written into the page's box at its place among them, then the results.
template <typename Result, typename WriteResults>
void ShowOutcome(const CalculationOutcome<Result>& outcome, MessageBoxes& messages, QWidget* parent,
                 NumericInputBox* diodeDropBox, WriteResults writeResults)
{
    for (std::size_t i = 0; i <= outcome.messages.size(); ++i) {
        if (i == outcome.messagesBeforeDrop && outcome.newDiodeDrop)
            diodeDropBox->SetText(FormatNumber(*outcome.newDiodeDrop, "#0.0##"));
        if (i < outcome.messages.size())
            messages.Show(parent, outcome.messages[i]);
    }
    if (outcome.result)
        writeResults(*outcome.result);
}
