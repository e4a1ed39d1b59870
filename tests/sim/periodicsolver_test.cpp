// Shooting on maps whose fixed point is known: how it converges, how it
// crosses from the flat side of a rectifier-like map, and how it gives up.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sim/periodicsolver.h"

namespace {

// One period of a capacitor fed through a diode near its peak: charged
// strongly below vPeak, discharged slowly by its load resistor (RC of 10⁵
// periods).
double CapacitorPeriod(double v)
{
    const double vPeak = 16.0;
    const double charge = v < vPeak ? 0.2 * std::pow(vPeak - v, 1.5) : 0.0;
    return v + charge - 1e-5 * v;
}

double CapacitorFixedPoint()
{
    double low = 15.0, high = 16.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (low + high);
        (CapacitorPeriod(mid) > mid ? low : high) = mid;
    }
    return low;
}

struct MapCase {
    const char* name;
    PeriodMap map;
    ShootingSettings settings;
    std::vector<double> fixedPoint;
    bool crossesFromAbove = false;  // starts on the flat side of a capacitor
};

TEST(Shooting, FindsTheFixedPointWithinItsTolerance)
{
    const double vFixed = CapacitorFixedPoint();
    const std::vector<MapCase> cases = {
        {"linear two-variable map",
         [](const std::vector<double>& x, std::vector<double>& end, std::string&) {
             end = {0.9 * x[0] + 0.05 * x[1] + 1.0, -0.2 * x[0] + 0.5 * x[1] + 2.0};
             return true;
         },
         {{0.0, 0.0}, {1e-3, 1e-3}, {1e-9, 1e-9}, {100.0, 100.0}, {0.0, 0.0}, 8},
         {}},
        {"capacitor from below its fixed point",
         [](const std::vector<double>& x, std::vector<double>& end, std::string&) {
             end = {CapacitorPeriod(x[0])};
             return true;
         },
         {{15.0}, {1e-4}, {1e-9}, {1.6}, {1.0}, 20},
         {vFixed}},
        {"capacitor from above its peak",
         [](const std::vector<double>& x, std::vector<double>& end, std::string&) {
             end = {CapacitorPeriod(x[0])};
             return true;
         },
         {{16.3}, {1e-4}, {1e-9}, {1.6}, {1.0}, 20},
         {vFixed},
         true},
        {"capacitor of a negative rail from beyond its peak",
         [](const std::vector<double>& x, std::vector<double>& end, std::string&) {
             end = {-CapacitorPeriod(-x[0])};
             return true;
         },
         {{-16.3}, {1e-4}, {1e-9}, {1.6}, {-1.0}, 20},
         {-vFixed},
         true},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> fixedPoint = c.fixedPoint;
        if (fixedPoint.empty()) {
            // (I − M) x = b for the linear map.
            const double a = 1.0 - 0.9, b = -0.05, d = 0.2, e = 1.0 - 0.5;
            const double det = a * e - b * d;
            fixedPoint = {(1.0 * e - b * 2.0) / det, (a * 2.0 - d * 1.0) / det};
        }
        std::vector<double> last;
        const PeriodMap recording = [&](const std::vector<double>& x, std::vector<double>& end, std::string& why) {
            last = x;
            return c.map(x, end, why);
        };
        const ShootingOutcome out = Shoot(c.settings, recording);
        ASSERT_EQ(out.status, ShootingOutcome::Converged);
        EXPECT_LE(out.worstShare, 1.0);
        EXPECT_EQ(last, out.state);  // the last period run is the one the figures come from
        std::vector<double> end;
        std::string why;
        c.map(out.state, end, why);
        for (std::size_t i = 0; i < end.size(); ++i) {
            EXPECT_LE(std::fabs(end[i] - out.state[i]), c.settings.tolerance[i]);
            EXPECT_NEAR(out.state[i], fixedPoint[i], 1e-6);
        }
        EXPECT_GE(out.iterations, 1);
        // One period a Newton step, the first Jacobian's, and a fresh one after the crossing.
        const int n = static_cast<int>(c.settings.start.size());
        EXPECT_EQ(out.periods, 1 + n + out.iterations + (c.crossesFromAbove ? n : 0));
    }
}

TEST(Shooting, GivesUpOnAMapWithoutAFixedPointAndOnAFailedRun)
{
    const ShootingSettings settings{{1.0}, {1e-3}, {1e-6}, {10.0}, {0.0}, 5};
    const ShootingOutcome drifting = Shoot(settings, [](const std::vector<double>& x, std::vector<double>& end,
                                                        std::string&) {
        end = {x[0] + 1.0};
        return true;
    });
    EXPECT_EQ(drifting.status, ShootingOutcome::NotConverged);
    EXPECT_EQ(drifting.state, settings.start);

    int runs = 0;
    const ShootingOutcome failed = Shoot(settings, [&](const std::vector<double>& x, std::vector<double>& end,
                                                       std::string& why) {
        if (++runs == 3) {
            why = "timestep too small";
            return false;
        }
        end = {0.5 * x[0] + 0.1};
        return true;
    });
    EXPECT_EQ(failed.status, ShootingOutcome::RunFailed);
    EXPECT_EQ(failed.message, "timestep too small");
    EXPECT_EQ(failed.periods, 3);
}

}  // namespace
