#include "sim/periodicsolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Matrix = std::vector<std::vector<double>>;

// Solves a·x = b by elimination with partial pivoting; false when a is singular.
bool Solve(Matrix a, std::vector<double> b, std::vector<double>& x)
{
    const std::size_t n = b.size();
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t row = col + 1; row < n; ++row)
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col]))
                pivot = row;
        if (!(std::fabs(a[pivot][col]) > 0.0) || !std::isfinite(a[pivot][col]))
            return false;
        std::swap(a[col], a[pivot]);
        std::swap(b[col], b[pivot]);
        for (std::size_t row = col + 1; row < n; ++row) {
            const double factor = a[row][col] / a[col][col];
            for (std::size_t k = col; k < n; ++k)
                a[row][k] -= factor * a[col][k];
            b[row] -= factor * b[col];
        }
    }
    x.assign(n, 0.0);
    for (std::size_t row = n; row-- > 0;) {
        double sum = b[row];
        for (std::size_t k = row + 1; k < n; ++k)
            sum -= a[row][k] * x[k];
        x[row] = sum / a[row][row];
    }
    return std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
}

class Shooter {
public:
    Shooter(const ShootingSettings& settings, const PeriodMap& map) : settings_(settings), map_(map) {}

    // The residual P(x) − x; false when the run failed.
    bool Residual(const std::vector<double>& x, std::vector<double>& r)
    {
        std::vector<double> end;
        ++outcome_.periods;
        if (!map_(x, end, outcome_.message) || end.size() != x.size()) {
            outcome_.status = ShootingOutcome::RunFailed;
            return false;
        }
        r.resize(x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            r[i] = end[i] - x[i];
        return true;
    }

    // The largest residual in units of its tolerance.
    double Share(const std::vector<double>& r) const
    {
        double worst = 0.0;
        for (std::size_t i = 0; i < r.size(); ++i)
            worst = std::max(worst, std::fabs(r[i]) / settings_.tolerance[i]);
        return std::isfinite(worst) ? worst : std::numeric_limits<double>::infinity();
    }

    ShootingOutcome Run()
    {
        const std::size_t n = settings_.start.size();
        std::vector<double> x = settings_.start, r;
        if (!Residual(x, r))
            return outcome_;
        outcome_.state = x;
        outcome_.worstShare = Share(r);
        if (outcome_.worstShare <= 1.0)
            return Done(ShootingOutcome::Converged);
        Matrix a;
        if (!Jacobian(x, r, a))
            return outcome_;
        while (outcome_.iterations < settings_.maxIterations) {
            std::vector<double> minusR(n), step;
            for (std::size_t i = 0; i < n; ++i)
                minusR[i] = -r[i];
            if (!Solve(a, minusR, step))
                return Done(ShootingOutcome::NotConverged);
            double shrink = 1.0;
            for (std::size_t i = 0; i < n; ++i)
                if (std::fabs(step[i]) > settings_.maxStep[i])
                    shrink = std::min(shrink, settings_.maxStep[i] / std::fabs(step[i]));
            std::vector<double> taken(n), next(n), rNext;
            for (std::size_t i = 0; i < n; ++i) {
                taken[i] = shrink * step[i];
                next[i] = x[i] + taken[i];
            }
            ++outcome_.iterations;
            if (!Residual(next, rNext))
                return outcome_;
            const double share = Share(rNext);
            bool crossed = false;
            for (std::size_t i = 0; i < n; ++i)
                crossed = crossed || (settings_.chargeSign[i] * r[i] < 0.0 && settings_.chargeSign[i] * rNext[i] > 0.0);
            // A step that makes it worse teaches the Jacobian but is not taken,
            // unless it overshot from the flat side: that one is taken, and
            // the Jacobian is formed afresh where it landed.
            const bool better = share < outcome_.worstShare, overshot = crossed && !better;
            if (!overshot)
                Update(a, taken, r, rNext);
            if (!better && !overshot)
                continue;
            x = next, r = rNext;
            outcome_.state = x;
            outcome_.worstShare = share;
            if (share <= 1.0)
                return Done(ShootingOutcome::Converged);
            if (overshot && !Jacobian(x, r, a))
                return outcome_;
        }
        return Done(ShootingOutcome::NotConverged);
    }

private:
    // d(P(x) − x)/dx at x, a column per perturbed period.
    bool Jacobian(const std::vector<double>& x, const std::vector<double>& r, Matrix& a)
    {
        const std::size_t n = x.size();
        a.assign(n, std::vector<double>(n, 0.0));
        for (std::size_t j = 0; j < n; ++j) {
            std::vector<double> xp = x, rp;
            xp[j] += settings_.perturbation[j];
            if (!Residual(xp, rp))
                return false;
            for (std::size_t i = 0; i < n; ++i)
                a[i][j] = (rp[i] - r[i]) / settings_.perturbation[j];
        }
        return true;
    }

    // Broyden's rank-one update, with each variable measured in its perturbation.
    void Update(Matrix& a, const std::vector<double>& s, const std::vector<double>& r, const std::vector<double>& rNext)
    {
        const std::size_t n = s.size();
        double norm = 0.0;
        std::vector<double> w(n);
        for (std::size_t j = 0; j < n; ++j) {
            w[j] = s[j] / (settings_.perturbation[j] * settings_.perturbation[j]);
            norm += w[j] * s[j];
        }
        if (!(norm > 0.0))
            return;
        for (std::size_t i = 0; i < n; ++i) {
            double predicted = 0.0;
            for (std::size_t j = 0; j < n; ++j)
                predicted += a[i][j] * s[j];
            const double miss = rNext[i] - r[i] - predicted;
            for (std::size_t j = 0; j < n; ++j)
                a[i][j] += miss * w[j] / norm;
        }
    }

    ShootingOutcome Done(ShootingOutcome::Status status)
    {
        outcome_.status = status;
        return outcome_;
    }

    const ShootingSettings& settings_;
    const PeriodMap& map_;
    ShootingOutcome outcome_;
};

}  // namespace

ShootingOutcome Shoot(const ShootingSettings& settings, const PeriodMap& map)
{
    return Shooter(settings, map).Run();
}
