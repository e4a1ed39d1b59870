#pragma once
#include <atomic>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <thread>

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

// One run of a tab's job: its runner and the thread that drives it.
struct BackgroundRun {
    std::unique_ptr<SweepRunner> runner;
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> cancelled{false};
};

// What the tabs' jobs share: the runner of each run, its cancel, and the
// thread joined before the next run and when the job goes.
class WorkerJob : public QObject {
    Q_OBJECT
public:
    WorkerJob(QString workerPath, QObject* parent);
    ~WorkerJob() override;

    void Cancel();
    bool Running() const;
    // Worker processes at once; the core count unless set.
    void SetJobs(int jobs) { jobs_ = jobs; }

signals:
    void failed(const QString& message);

protected:
    // A new run, marked running, with the last one's thread joined; null,
    // with the reason told by `failed`, when no worker can start.
    std::shared_ptr<BackgroundRun> BeginRun();

    // From a run's thread: `call(job)` on the job's thread, unless the job
    // has gone by then.
    template <typename Job, typename Call>
    static void Post(const QPointer<Job>& job, Call call)
    {
        QMetaObject::invokeMethod(
            job.data(),
            [job, call = std::move(call)] {
                if (job)
                    call(*job);
            },
            Qt::QueuedConnection);
    }
    // From a run's thread: the run ends, `failed` telling why.
    template <typename Job>
    static void Fail(BackgroundRun& run, const QPointer<Job>& job, const QString& failure)
    {
        run.running = false;
        Post(job, [failure](Job& j) { emit j.failed(failure); });
    }

private:
    QString workerPath_;
    int jobs_ = 0;
    std::shared_ptr<BackgroundRun> run_;
};
