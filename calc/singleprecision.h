#pragma once
#include <cfloat>
#include <cmath>

// Every stored quantity of the engine is a float; expressions run in double and
// are narrowed where a value is stored. The helpers here make that narrowing
// defined for every double and turn the arithmetic faults (division by zero,
// overflow, square root of a negative number, NaN) into a flag instead of a
// trap, so a calculation can stop cleanly and report its error code.

// Round to the nearest float as the hardware does when storing, also for values
// beyond the float range (they become infinities instead of undefined behaviour).
inline float RoundToSingle(double value)
{
    if (std::fabs(value) <= static_cast<double>(FLT_MAX) || std::isnan(value))
        return static_cast<float>(value);
    // Halfway between FLT_MAX and 2^128 and above rounds to infinity.
    constexpr double overflowLimit = 0x1.ffffffp127;
    const float big = std::fabs(value) >= overflowLimit ? HUGE_VALF : FLT_MAX;
    return value < 0.0 ? -big : big;
}

// Tracks whether any operation of one calculation has faulted. After a fault
// the operations go on with harmless values; the caller tests Faulted() before
// it does anything the user can see.
class FaultTracker {
public:
    // The value stored in single precision; a NaN or an overflow is a fault.
    float Store(double value)
    {
        const float stored = RoundToSingle(value);
        if (!std::isfinite(stored)) {
            faulted = true;
            return 0.0f;
        }
        return stored;
    }

    double Divide(double dividend, double divisor)
    {
        if (divisor == 0.0 || std::isnan(divisor)) {
            faulted = true;
            return 0.0;
        }
        return dividend / divisor;
    }

    double SquareRoot(double value)
    {
        if (!(value >= 0.0)) {
            faulted = true;
            return 0.0;
        }
        return std::sqrt(value);
    }

    // A value read from elsewhere that must be a finite float.
    float Check(float value)
    {
        if (!std::isfinite(value)) {
            faulted = true;
            return 0.0f;
        }
        return value;
    }

    bool Faulted() const { return faulted; }

private:
    bool faulted = false;
};
