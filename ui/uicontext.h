#pragma once
#include "settings/applicationstate.h"
#include "ui/messageboxes.h"
#include "ui/programcontrol.h"
#include "ui/urlopener.h"

// What every window is given: the one process-wide state and the replaceable
// services through which it talks to the user and the platform.
struct UiContext {
    ApplicationState& state;
    MessageBoxes& messages;
    ProgramControl& program;
    UrlOpener& urls;
};
