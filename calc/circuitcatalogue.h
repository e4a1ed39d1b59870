#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The two calculation pages.
enum class Page { Power, Regulated };
// The page as the command line and the documents name it: "power", "regulated".
std::string_view PageName(Page page);
// The page of such a name; none for any other text.
std::optional<Page> PageNamed(std::string_view name);

// How a circuit turns the secondary into its output.
enum class CircuitTopology {
    None,               // no rectifier: an AC output
    HalfWave,           // one diode
    Bridge,             // four diodes on one winding
    CentreTap,          // two diodes on a centre-tapped winding
    BridgeOnCentreTap,  // a bridge on a centre-tapped winding, both rails
};
enum class CircuitFilter { None, Capacitor, Lc };
enum class CircuitPolarity { Positive, Negative, Both };

// One circuit of a page's list, everything that tells it from the others.
struct CircuitRecord {
    int number;             // position in the page's list: selectors, settings, formulas
    std::string_view name;  // as the settings store it
    Page page;
    CircuitTopology topology;
    CircuitFilter filter;
    CircuitPolarity polarity;

    // The secondary is centre-tapped: its voltage is per half, shown "2×".
    constexpr bool CentreTap() const
    {
        return topology == CircuitTopology::CentreTap || topology == CircuitTopology::BridgeOnCentreTap;
    }
    // Which results the circuit has: an AC output has no DC, ripple or
    // capacitor figures; a resistor load has no capacitor.
    constexpr bool DcOutput() const { return topology != CircuitTopology::None; }
    constexpr bool HasCapacitor() const { return filter != CircuitFilter::None; }
};

inline constexpr int RectifierCircuitCount = 9;
inline constexpr int RegulatorCircuitCount = 5;

// A page's circuits in list order.
std::span<const CircuitRecord> CircuitsOf(Page page);
// The record of a circuit number; throws std::invalid_argument for a number
// outside the page's list.
const CircuitRecord& CircuitOf(Page page, int number);
// The record of an exact name text; nullptr for any other text.
const CircuitRecord* CircuitNamed(Page page, std::string_view name);

// Index to exact name text; an index outside the catalogue gives "".
std::string RectifierCircuitNameOf(int index);
std::string RegulatorCircuitNameOf(int index);
// Exact name text to index; any other text gives 0.
int RectifierCircuitIndexOf(std::string_view name);
int RegulatorCircuitIndexOf(std::string_view name);
// Bitmap resource numbers of the diagrams.
inline constexpr int RectifierDiagramOf(int index) { return 101 + index; }
inline constexpr int RegulatorDiagramOf(int index) { return 201 + index; }
