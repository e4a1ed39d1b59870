#pragma once
#include <string>

#include "settings/settingsrecord.h"

// The texts of the power page's input boxes and its circuit selector position.
struct PowerPageInputTexts {
    int circuitIndex;  // position in Combo1
    std::string ratedVoltage, frequency, diodeDrop, outputVoltage, outputCurrent, capacitance;
};

// The texts of the regulated page's input boxes and its circuit selector position.
struct RegulatedPageInputTexts {
    int circuitIndex;  // position in Combo8
    std::string ratedVoltage, lowestVoltage, frequency, diodeDrop, regulatorDrop, outputVoltage,
        outputCurrent, capacitance;
};

// Save current input without the file check and the write: element 0 of each
// page list and the page's circuit name. Fields of the other page and all
// presets stay as they are. A position that names no circuit stores the first.
void CopyPowerPageInputs(const PowerPageInputTexts& texts, SettingsRecord& record);
void CopyRegulatedPageInputs(const RegulatedPageInputTexts& texts, SettingsRecord& record);
