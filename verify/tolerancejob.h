#pragma once
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "sim/tolerance.h"
#include "sim/verification.h"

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
class ToleranceJob : public QObject {
    Q_OBJECT
public:
    ToleranceJob(QString workerPath, QObject* parent);
    ~ToleranceJob() override;

    // With no held transformer, one is sized first for the design.
    void Start(DesignInputs design, std::optional<GivenTransformer> held, ToleranceSpec spec);
    void Cancel();
    bool Running() const;
    void SetJobs(int jobs) { jobs_ = jobs; }

signals:
    void progress(int done, int total);
    void finished(std::shared_ptr<const ToleranceOutcome> outcome, bool cancelled);
    void failed(const QString& message);

private:
    struct Run;
    QString workerPath_;
    int jobs_ = 0;
    std::shared_ptr<Run> run_;
};
