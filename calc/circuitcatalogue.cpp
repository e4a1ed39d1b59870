/*
 * Keeps the circuits of both pages in two constant tables and finds them by page and number or
 * name. Circuit lookups go through CircuitsOf, which picks the page's table; the page-specific
 * functions at the end only fix the page. Misses differ: CircuitOf throws, CircuitNamed returns
 * null, and the name and index functions fall back to an empty string or 0. The tables last for
 * the whole run, so returned spans, references and pointers stay valid.
 */
#include "calc/circuitcatalogue.h"

#include <array>
#include <stdexcept>

namespace {

using T = CircuitTopology;
using F = CircuitFilter;
using P = CircuitPolarity;

constexpr std::array<CircuitRecord, RectifierCircuitCount> Rectifiers = {{
    {0, "无整流_电阻", Page::Power, T::None, F::None, P::Positive},
    {1, "半波整流_电阻", Page::Power, T::HalfWave, F::None, P::Positive},
    {2, "半波整流_电容滤波", Page::Power, T::HalfWave, F::Capacitor, P::Positive},
    {3, "桥式整流_电阻", Page::Power, T::Bridge, F::None, P::Positive},
    {4, "桥式整流_电容滤波", Page::Power, T::Bridge, F::Capacitor, P::Positive},
    {5, "桥式整流_电感滤波", Page::Power, T::Bridge, F::Lc, P::Positive},
    {6, "全波整流_电阻", Page::Power, T::CentreTap, F::None, P::Positive},
    {7, "全波整流_电容滤波", Page::Power, T::CentreTap, F::Capacitor, P::Positive},
    {8, "全波整流_电感滤波", Page::Power, T::CentreTap, F::Lc, P::Positive},
}};

constexpr std::array<CircuitRecord, RegulatorCircuitCount> Regulators = {{
    {0, "桥式整流电容滤波稳压(+)", Page::Regulated, T::Bridge, F::Capacitor, P::Positive},
    {1, "桥式整流电容滤波稳压(-)", Page::Regulated, T::Bridge, F::Capacitor, P::Negative},
    {2, "桥式整流电容滤波稳压(±)", Page::Regulated, T::BridgeOnCentreTap, F::Capacitor, P::Both},
    {3, "全波整流电容滤波稳压(+)", Page::Regulated, T::CentreTap, F::Capacitor, P::Positive},
    {4, "全波整流电容滤波稳压(-)", Page::Regulated, T::CentreTap, F::Capacitor, P::Negative},
}};

// The number is the list position everywhere.
template <std::size_t N>
constexpr bool NumberedInOrder(const std::array<CircuitRecord, N>& circuits)
{
    for (std::size_t i = 0; i < N; ++i)
        if (circuits[i].number != static_cast<int>(i))
            return false;
    return true;
}
// Stops the build when a row is out of place, because NameOf and CircuitOf use the number as an
// array index. A row left out at the end would be zero-filled, and its number 0 fails here too.
static_assert(NumberedInOrder(Rectifiers) && NumberedInOrder(Regulators));

std::string NameOf(Page page, int index)
{
    const std::span<const CircuitRecord> circuits = CircuitsOf(page);
    if (index < 0 || index >= static_cast<int>(circuits.size()))
        return {};
    return std::string(circuits[static_cast<std::size_t>(index)].name);
}

int IndexOf(Page page, std::string_view name)
{
    const CircuitRecord* circuit = CircuitNamed(page, name);
    // An unknown name gives the same 0 as the first circuit; only CircuitNamed tells the two
    // apart.
    return circuit ? circuit->number : 0;
}

}  // namespace

std::string_view PageName(Page page)
{
    return page == Page::Regulated ? "regulated" : "power";
}

std::optional<Page> PageNamed(std::string_view name)
{
    // Matching against PageName keeps one spelling for both directions. A page not listed here is
    // never found by name.
    for (const Page page : {Page::Power, Page::Regulated})
        if (name == PageName(page))
            return page;
    return std::nullopt;
}

std::span<const CircuitRecord> CircuitsOf(Page page)
{
    if (page == Page::Regulated)
        return Regulators;
    return Rectifiers;
}

const CircuitRecord& CircuitOf(Page page, int number)
{
    const std::span<const CircuitRecord> circuits = CircuitsOf(page);
    // Tested before the cast, since -1 would turn into a huge index. On the regulated page 4
    // passes and 5 throws.
    if (number < 0 || number >= static_cast<int>(circuits.size()))
        throw std::invalid_argument("no such circuit");
    return circuits[static_cast<std::size_t>(number)];
}

const CircuitRecord* CircuitNamed(Page page, std::string_view name)
{
    for (const CircuitRecord& circuit : CircuitsOf(page))
        if (circuit.name == name)
            return &circuit;
    return nullptr;
}

std::string RectifierCircuitNameOf(int index) { return NameOf(Page::Power, index); }
std::string RegulatorCircuitNameOf(int index) { return NameOf(Page::Regulated, index); }
int RectifierCircuitIndexOf(std::string_view name) { return IndexOf(Page::Power, name); }
int RegulatorCircuitIndexOf(std::string_view name) { return IndexOf(Page::Regulated, name); }
