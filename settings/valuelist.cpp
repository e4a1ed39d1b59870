#include "settings/valuelist.h"

std::vector<float> ValueList::PagePresets() const
{
    std::vector<float> presets;
    for (std::size_t i = 1; i < values_.size(); ++i) {
        const float value = values_[i];
        // Written as "not at least zero" so that NaN ends the list as well.
        if (!(value >= 0.0f))
            break;
        presets.push_back(value);
    }
    return presets;
}
