#include "sim/diodefit.h"

#include <cmath>
#include <stdexcept>

namespace {

const DiodeFamilyConstants& Family(std::string_view series)
{
    for (const DiodeFamilyConstants& family : DefaultSimDefaults().diodeFamilies)
        if (family.name == series)
            return family;
    throw std::invalid_argument("no diode family " + std::string(series));
}

}  // namespace

DiodeModel FitDiodeToTable(std::span<const DiodeTableEntry> table, const DiodeFamilyConstants& family, double tnom)
{
    // V = a·ln I + b + RS·I is linear in a, b and RS; a = N·Vt, b = −a·ln IS.
    double s[3][3] = {};
    double r[3] = {};
    for (const DiodeTableEntry& entry : table) {
        const double current = entry.Knot * 0.001;
        const double volts = entry.Millivolts * 0.001;
        const double x[3] = {std::log(current), 1.0, current};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                s[i][j] += x[i] * x[j];
            r[i] += x[i] * volts;
        }
    }
    // Gaussian elimination with partial pivoting on the 3 × 3 normal equations.
    for (int c = 0; c < 3; ++c) {
        int pivot = c;
        for (int i = c + 1; i < 3; ++i)
            if (std::fabs(s[i][c]) > std::fabs(s[pivot][c]))
                pivot = i;
        std::swap(s[c], s[pivot]);
        std::swap(r[c], r[pivot]);
        for (int i = c + 1; i < 3; ++i) {
            const double f = s[i][c] / s[c][c];
            for (int j = c; j < 3; ++j)
                s[i][j] -= f * s[c][j];
            r[i] -= f * r[c];
        }
    }
    double p[3];
    for (int i = 2; i >= 0; --i) {
        double sum = r[i];
        for (int j = i + 1; j < 3; ++j)
            sum -= s[i][j] * p[j];
        p[i] = sum / s[i][i];
    }
    DiodeModel diode;
    diode.N = p[0] / ThermalVoltageAt27C;
    diode.IS = std::exp(-p[1] / p[0]);
    diode.RS = p[2];
    diode.CJO = family.CJO;
    diode.BV = family.BV;
    diode.TNOM = tnom;
    return diode;
}

const DiodeModel& FamilyDiode(std::string_view series)
{
    const SimDefaults& defaults = DefaultSimDefaults();
    static const DiodeModel n4000 = FitDiodeToTable(DiodeTable1N4000(), Family("1N4000系列"), defaults.diodeTnom);
    static const DiodeModel n5400 = FitDiodeToTable(DiodeTable1N5400(), Family("1N5400系列"), defaults.diodeTnom);
    if (series == "1N5400系列")
        return n5400;
    if (series == "1N4000系列")
        return n4000;
    throw std::invalid_argument("no diode family " + std::string(series));
}

DiodeModel CustomDiode(double drop, double current)
{
    DiodeModel diode = FamilyDiode(current > 1.0 ? "1N5400系列" : "1N4000系列");
    const double nvt = diode.N * ThermalVoltageAt27C;
    diode.IS = current / (std::exp((drop - diode.RS * current) / nvt) - 1.0);
    return diode;
}

InputLimit CustomDiodeDrops(double current)
{
    const DiodeModel& family = FamilyDiode(current > 1.0 ? "1N5400系列" : "1N4000系列");
    auto drop = [&](double is) {
        DiodeModel end = family;
        end.IS = is;
        return ForwardVoltage(end, current);
    };
    // Rounded inwards, so the range told holds at both of its ends.
    return {std::ceil(drop(CustomDiodeLargestIsShare * current) * 1000.0) / 1000.0,
            std::floor(drop(SpiceSmallestIs) * 1000.0) / 1000.0};
}

double ForwardVoltage(const DiodeModel& diode, double current)
{
    return diode.N * ThermalVoltageAt27C * std::log(current / diode.IS + 1.0) + diode.RS * current;
}
