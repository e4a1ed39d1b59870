#pragma once
#include <memory>
#include <optional>

#include <QString>

#include "sim/sweep.h"
#include "verify/jobrunner.h"

// Runs the points of a design curve in worker processes, away from the
// window's thread; each point's signal arrives on the window's thread as it
// finishes.
class CurveJob : public WorkerJob {
    Q_OBJECT
public:
    CurveJob(QString workerPath, QObject* parent);

    // With neither a held transformer nor resizing, one is sized first for
    // `sizingDesign`, the page's design as it stands.
    void Start(std::vector<PreparedPoint> points, SweepOptions options, std::optional<DesignInputs> sizingDesign);

signals:
    void transformerChosen(double va, double secondaryVoltage);
    void pointDone(const SweepPointResult& point);
    void finished(bool cancelled);
};
