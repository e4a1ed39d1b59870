#pragma once
#include <cstdint>
#include <string>

#include "calc/enginestate.h"
#include "settings/settingsrecord.h"

// The process-wide state: created once in main() (tests make their own) and
// passed by reference to every window that uses it.
struct ApplicationState {
    std::string ProgramFolder;
    SettingsRecord Settings;
    EngineState Engine;
    std::int16_t DataUnsaved = 0;  // -1 when a page input changed since load or save
};
