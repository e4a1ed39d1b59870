#pragma once
#include <atomic>
#include <memory>
#include <optional>

#include <QString>

#include "sim/sweep.h"

// The runner of a tab's job: `jobs` worker processes at once, the core
// count when 0.
std::unique_ptr<SweepRunner> JobRunner(const QString& workerPath, int jobs);

// Sizes a transformer once for `design`, the page's design as it stands, on
// the runner; the failure in the window's words when there is none (no
// design, a failed sizing or a cancel).
struct SizedOnce {
    std::optional<GivenTransformer> transformer;
    QString failure;
};
SizedOnce SizeOnce(SweepRunner& runner, const std::optional<DesignInputs>& design, const std::atomic<bool>& cancelled);
