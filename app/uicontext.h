#pragma once
#include "app/messageboxes.h"
#include "app/programcontrol.h"
#include "app/urlopener.h"
#include "settings/applicationstate.h"

// What every window is given: the one process-wide state and the replaceable
// services through which it talks to the user and the platform.
struct UiContext {
    ApplicationState& state;
    MessageBoxes& messages;
    ProgramControl& program;
    UrlOpener& urls;
};
