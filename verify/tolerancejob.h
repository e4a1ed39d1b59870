#pragma once
#include <memory>
#include <optional>

#include <QString>

#include "sim/tolerance.h"
#include "sim/verification.h"
#include "verify/jobrunner.h"

// A finished tolerance analysis with the requirements its samples were
// judged against, for the histogram's requirement lines.
struct ToleranceOutcome {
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

signals:
    void progress(int done, int total);
    void finished(std::shared_ptr<const ToleranceOutcome> outcome, bool cancelled);
};
