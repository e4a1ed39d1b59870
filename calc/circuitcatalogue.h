#pragma once
#include <string>
#include <string_view>

inline constexpr int RectifierCircuitCount = 9;
inline constexpr int RegulatorCircuitCount = 5;

// Index to exact name text; an index outside the catalogue gives "".
std::string RectifierCircuitNameOf(int index);
std::string RegulatorCircuitNameOf(int index);
// Exact name text to index; any other text gives 0.
int RectifierCircuitIndexOf(std::string_view name);
int RegulatorCircuitIndexOf(std::string_view name);
// Bitmap resource numbers of the diagrams.
inline constexpr int RectifierDiagramOf(int index) { return 101 + index; }
inline constexpr int RegulatorDiagramOf(int index) { return 201 + index; }
// Whether the secondary is centre-tapped: its voltage is per half, shown "2×".
inline constexpr bool RectifierCircuitIsCentreTapped(int index) { return index >= 6 && index <= 8; }
inline constexpr bool RegulatorCircuitIsCentreTapped(int index) { return index >= 2 && index <= 4; }
inline constexpr bool CircuitIsCentreTapped(bool regulatedPage, int index)
{
    return regulatedPage ? RegulatorCircuitIsCentreTapped(index) : RectifierCircuitIsCentreTapped(index);
}
