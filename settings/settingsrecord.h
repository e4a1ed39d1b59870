#pragma once
#include <cstdint>
#include <string>

#include "calc/circuitcatalogue.h"
#include "settings/valuelist.h"

// All persistent data of the program; one instance per run.
// Texts are UTF-8, except the reserved texts, which keep the file's raw bytes
// so that they are written back exactly as read.
struct SettingsRecord {
    ValueList FrequencyList{51};
    ValueList DiodeDropList{51};
    ValueList RegulatorDropList{51};
    ValueList RatedVoltageList{51};
    ValueList MinRatedVoltageList{51};
    ValueList CapacitanceList{101};
    ValueList OutputVoltageList{101};
    ValueList OutputCurrentList{101};
    std::int16_t ApplicationType = -1;  // -1 power page, 0 regulated page
    std::int16_t DiodeSelectMode = -1;  // -1 automatic, 0 by series
    std::string ReservedText1;          // raw bytes
    std::string ReservedText2;          // raw bytes
    std::string DiodeSeriesName;
    std::string RectifierCircuitName;
    std::string RegulatorCircuitName;
    std::string ReservedText3;          // raw bytes

    bool operator==(const SettingsRecord&) const = default;
};

// The page the stored ApplicationType names, and back: -1 the power page,
// 0 the regulated page (any other stored value reads as the power page).
inline Page PageOfApplicationType(std::int16_t applicationType)
{
    return applicationType == 0 ? Page::Regulated : Page::Power;
}
inline std::int16_t ApplicationTypeOf(Page page)
{
    return page == Page::Regulated ? 0 : -1;
}
