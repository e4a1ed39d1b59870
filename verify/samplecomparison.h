#pragma once
#include <vector>

#include <QString>

#include "sim/tolerance.h"

// One line of a sample run again beside the sample as the analysis ran it:
// a figure of one of its runs, or the verdict on one requirement.
struct ComparedLine {
    QString run;   // "自身电网", "额定电网", or "判定（裕量）" for a requirement
    QString item;  // the figure's caption or the requirement's name
    QString recorded, again;
    bool same = true;  // to the last bit; a figure only one of them has differs
    // The run again less the recorded, where both have a number that differs.
    QString difference;
};

// Each run's figures of the window's table that either side has, then each
// requirement either side judged: met or not, and its margin.
std::vector<ComparedLine> CompareSample(const ToleranceSample& recorded, const ToleranceSample& again,
                                        bool regulatedPage);
