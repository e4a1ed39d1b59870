#include "verify/curvejob.h"

#include <atomic>
#include <optional>
#include <thread>

#include <QPointer>

#include "verify/jobrunner.h"

CurveJob::CurveJob(QString workerPath, QObject* parent) : WorkerJob(std::move(workerPath), parent) {}

void CurveJob::Start(std::vector<PreparedPoint> points, SweepOptions options, std::optional<DesignInputs> sizingDesign)
{
    const std::shared_ptr<BackgroundRun> run = BeginRun();
    if (!run)
        return;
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
