#include "calc/circuitcatalogue.h"

#include <array>

namespace {

// List position is the index everywhere: selectors, settings, formulas.
constexpr std::array<std::string_view, RectifierCircuitCount> RectifierNames = {
    "无整流_电阻",       "半波整流_电阻",     "半波整流_电容滤波",
    "桥式整流_电阻",     "桥式整流_电容滤波", "桥式整流_电感滤波",
    "全波整流_电阻",     "全波整流_电容滤波", "全波整流_电感滤波",
};

constexpr std::array<std::string_view, RegulatorCircuitCount> RegulatorNames = {
    "桥式整流电容滤波稳压(+)", "桥式整流电容滤波稳压(-)", "桥式整流电容滤波稳压(±)",
    "全波整流电容滤波稳压(+)", "全波整流电容滤波稳压(-)",
};

template <std::size_t N>
std::string NameOf(const std::array<std::string_view, N>& names, int index)
{
    if (index < 0 || index >= static_cast<int>(N))
        return {};
    return std::string(names[static_cast<std::size_t>(index)]);
}

template <std::size_t N>
int IndexOf(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return 0;
}

}  // namespace

std::string RectifierCircuitNameOf(int index) { return NameOf(RectifierNames, index); }
std::string RegulatorCircuitNameOf(int index) { return NameOf(RegulatorNames, index); }
int RectifierCircuitIndexOf(std::string_view name) { return IndexOf(RectifierNames, name); }
int RegulatorCircuitIndexOf(std::string_view name) { return IndexOf(RegulatorNames, name); }
