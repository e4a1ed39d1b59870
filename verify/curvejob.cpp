#include "verify/curvejob.h"

#include <atomic>
#include <optional>
#include <thread>

#include <QPointer>

#include "verify/jobrunner.h"

struct CurveJob::Run {
    std::unique_ptr<SweepRunner> runner;  // the sizing first, if any, then the points
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> cancelled{false};
};

CurveJob::CurveJob(QString workerPath, QObject* parent) : QObject(parent), workerPath_(std::move(workerPath)) {}

CurveJob::~CurveJob()
{
    Cancel();
    if (run_ && run_->thread.joinable())
        run_->thread.join();
}

bool CurveJob::Running() const
{
    return run_ && run_->running.load();
}

void CurveJob::Cancel()
{
    if (!Running())
        return;
    run_->cancelled = true;
    run_->runner->Cancel();
}

void CurveJob::Start(std::vector<PreparedPoint> points, SweepOptions options, std::optional<DesignInputs> sizingDesign)
{
    if (Running())
        return;
    if (run_ && run_->thread.joinable())
        run_->thread.join();
    auto run = std::make_shared<Run>();
    run->runner = JobRunner(workerPath_, jobs_);
    if (const std::string missing = run->runner->Unavailable(); !missing.empty()) {
        emit failed(QString::fromStdString(missing));
        return;
    }
    run_ = run;
    run->running = true;
    const QPointer<CurveJob> self(this);
    run->thread = std::thread([run, self, points = std::move(points), options, sizingDesign]() mutable {
        auto post = [self](auto call) { QMetaObject::invokeMethod(self.data(), call, Qt::QueuedConnection); };
        if (!options.transformer && !options.resize) {
            SizedOnce sized = SizeOnce(*run->runner, sizingDesign, run->cancelled);
            if (!sized.transformer) {
                run->running = false;
                post([self, failure = sized.failure] {
                    if (self)
                        emit self->failed(failure);
                });
                return;
            }
            options.transformer = sized.transformer;
            const GivenTransformer chosen = *options.transformer;
            post([self, chosen] {
                if (self)
                    emit self->transformerChosen(chosen.va, chosen.secondaryVoltage);
            });
        }
        RunSweep(*run->runner, points, options, [&](const SweepPointResult& point) {
            post([self, point] {
                if (self)
                    emit self->pointDone(point);
            });
        });
        run->running = false;
        const bool cancelled = run->cancelled.load();
        post([self, cancelled] {
            if (self)
                emit self->finished(cancelled);
        });
    });
}
