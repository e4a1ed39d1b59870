#pragma once
#include <functional>

#include "calc/inputrules.h"

class NumericInputBox;

// Gives every box of a window's table its rules. boxOf finds a box of the
// same window by its control number; the cross checks read the other box
// through it when the check runs.
void SetRulesFromTable(InputPage page, const std::function<NumericInputBox*(int box)>& boxOf);
