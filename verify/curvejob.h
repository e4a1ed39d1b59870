#pragma once
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "sim/sweep.h"

// Runs the points of a design curve in worker processes, away from the
// window's thread; each point's signal arrives on the window's thread as it
// finishes.
class CurveJob : public QObject {
    Q_OBJECT
public:
    CurveJob(QString workerPath, QObject* parent);
    ~CurveJob() override;

    // With neither a held transformer nor resizing, one is sized first for
    // `sizingDesign`, the page's design as it stands.
    void Start(std::vector<PreparedPoint> points, SweepOptions options, std::optional<DesignInputs> sizingDesign);
    void Cancel();
    bool Running() const;
    // Worker processes at once; the core count unless set.
    void SetJobs(int jobs) { jobs_ = jobs; }

signals:
    void transformerChosen(double va, double secondaryVoltage);
    void pointDone(const SweepPointResult& point);
    void finished(bool cancelled);
    void failed(const QString& message);

private:
    struct Run;
    QString workerPath_;
    int jobs_ = 0;
    std::shared_ptr<Run> run_;
};
