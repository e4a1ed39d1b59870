#pragma once
#include <functional>
#include <string>
#include <vector>

// The periodic steady state by shooting: the state x at a period boundary
// with P(x) = x, where P runs one period from x. Newton's method, the first
// Jacobian from one perturbed period per state variable, later ones by
// Broyden's update, so that an iteration costs one period.
struct ShootingSettings {
    std::vector<double> start;         // the first guess
    std::vector<double> perturbation;  // the finite-difference step of each variable
    std::vector<double> tolerance;     // |P(x) − x| of each variable that counts as settled
    std::vector<double> maxStep;       // the largest move of each variable in one iteration
    // +1 or −1 for a variable like a filter capacitor's voltage on a positive
    // or a negative rail, 0 for others. Beyond the fixed point (in the
    // direction of the sign) the capacitor hardly moves in a period, the
    // diodes staying off; short of it, it moves fast. A step that turns the
    // residual P(x) − x, times the sign, from negative to positive has crossed
    // the fixed point from the flat side; where it made the residual worse,
    // it is kept all the same and the Jacobian taken afresh there, where
    // Newton's steps no longer overshoot.
    std::vector<double> chargeSign;
    int maxIterations = 8;
};

// Runs one period from the state; false with the reason when the simulator failed.
using PeriodMap = std::function<bool(const std::vector<double>& state, std::vector<double>& end, std::string& message)>;

struct ShootingOutcome {
    enum Status { Converged, NotConverged, RunFailed } status = NotConverged;
    std::vector<double> state;  // where it stands: the last state mapped when converged
    int iterations = 0;         // Newton steps taken
    int periods = 0;            // periods run, the perturbed ones included
    double worstShare = 0.0;    // the largest |P(x) − x| / tolerance at that state
    std::string message;        // the simulator's, when a run failed
};

// When it converges, the last period run was the one from the returned state.
ShootingOutcome Shoot(const ShootingSettings& settings, const PeriodMap& map);
