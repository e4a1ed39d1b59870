#pragma once
#include <cfloat>
#include <cmath>
#include <limits>

// Every stored quantity of the engine is a float; expressions run in double and
// are narrowed where a value is stored. The helpers here turn the arithmetic faults (division by zero,
// overflow, square root of a negative number, NaN) into a flag instead of a
// trap, so a calculation can stop cleanly and report its error code.

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "narrowing must follow IEC 60559");

// Round to the nearest float as storing does. A value beyond FLT_MAX lies
// between FLT_MAX and infinity, two adjacent floats, so the conversion is
// defined; under IEC 60559 it overflows to infinity, and a NaN stays a NaN.
// Callers test for both.
inline float RoundToSingle(double value) { return static_cast<float>(value); }

// Finite and within the float range: one comparison, false for NaN as well.
inline bool IsFiniteSingle(float value) { return std::fabs(value) <= FLT_MAX; }

// Tracks whether any operation of one calculation has faulted. After a fault
// the operations go on with harmless values; the caller tests Faulted() before
// it does anything the user can see.
class FaultTracker {
public:
    // The value stored in single precision; a NaN or an overflow is a fault.
    float Store(double value)
    {
        const float stored = RoundToSingle(value);
        if (!IsFiniteSingle(stored)) {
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
        if (!IsFiniteSingle(value)) {
            faulted = true;
            return 0.0f;
        }
        return value;
    }

    bool Faulted() const { return faulted; }

private:
    bool faulted = false;
};
