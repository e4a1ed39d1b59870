#pragma once
#include <cstdint>

class PowerPage;
class RegulatedPage;

// What the options dialog needs of the main window: its page switch and the
// two pages whose boxes Apply fills.
class OptionsHost {
public:
    virtual ~OptionsHost() = default;
    // Makes the page of the given ApplicationType the active one.
    virtual void ShowCalculationPage(std::int16_t applicationType) = 0;
    // Moves only the page frames (the dialog's type choice).
    virtual void ShowPageFrames(std::int16_t applicationType) = 0;
    virtual PowerPage* Power() const = 0;
    virtual RegulatedPage* Regulated() const = 0;
};
