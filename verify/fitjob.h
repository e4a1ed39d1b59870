#pragma once
#include <memory>
#include <optional>

#include <QString>

#include "sim/inrushfit.h"
#include "sim/verification.h"
#include "verify/jobrunner.h"

// A finished fit of the air reactance with the transformer it ran on.
struct FitOutcome {
    GivenTransformer transformer;
    InrushFit fit;
};

// Fits the air reactance of the page's design to a measured inrush in
// worker processes, away from the window's thread; the runs done so far and
// the outcome arrive on the window's thread.
class FitJob : public WorkerJob {
    Q_OBJECT
public:
    FitJob(QString workerPath, QObject* parent);

    // With no held transformer, one is sized first for the design.
    void Start(DesignInputs design, std::optional<GivenTransformer> held, MeasuredInrush measured);

signals:
    void progress(int runs);
    void finished(std::shared_ptr<const FitOutcome> outcome, bool cancelled);
};
