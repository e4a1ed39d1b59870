#pragma once
#include <memory>
#include <optional>

#include <QString>

#include "sim/tolerance.h"
#include "sim/verification.h"
#include "verify/jobrunner.h"

// A finished tolerance analysis with the design it ran and the requirements
// its samples were judged against, for the histogram's requirement lines.
struct ToleranceOutcome {
    DesignInputs design;
    ToleranceResult result;
    Requirements requirements;
    bool regulated = false;
};

// Runs a tolerance analysis of the page's design in worker processes, away
// from the window's thread; progress and the outcome arrive on the window's
// thread.
class ToleranceJob : public WorkerJob {
    Q_OBJECT
public:
    ToleranceJob(QString workerPath, QObject* parent);

    // With no held transformer, one is sized first for the design.
    void Start(DesignInputs design, std::optional<GivenTransformer> held, TolerancePlan plan);
    // The sample at `place` among the outcome's samples, run again alone with
    // every parameter as drawn, as `verify --sample` runs its file.
    void RunSampleAgain(std::shared_ptr<const ToleranceOutcome> outcome, std::size_t place);

signals:
    void progress(int done, int total);
    void finished(std::shared_ptr<const ToleranceOutcome> outcome, bool cancelled);
    // `again` holds the one sample; none when cancelled before it ran.
    void sampleRunAgain(std::size_t place, std::shared_ptr<const ToleranceResult> again, bool cancelled);
};
