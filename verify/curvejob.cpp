#include "verify/curvejob.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include <QPointer>

#include "sim/simdefaults.h"
#include "sim/sizing.h"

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
    WorkerOptions workers;
    workers.workerPath = workerPath_.toStdString();
    workers.jobs = jobs_ > 0 ? jobs_ : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    auto run = std::make_shared<Run>();
    run->runner = std::make_unique<SweepRunner>(workers);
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
            QString failure;
            if (!sizingDesign) {
                failure = QStringLiteral("页面的输入不能计算，无法选型。");
            } else {
                try {
                    const DesignSetup setup(*sizingDesign, DefaultSimDefaults());
                    std::optional<SizingResult> sizing;  // none when cancelled before it began
                    run->runner->Run(1, [&](std::size_t, PointRunner& pool) {
                        sizing = SizeTransformer(setup, sizingDesign->type, pool);
                    });
                    if (!sizing)
                        failure = QStringLiteral("仿真已取消。");
                    else if (sizing->failed)
                        failure = QStringLiteral("选型失败：%1")
                                      .arg(QString::fromStdString(sizing->failure.messages.empty()
                                                                      ? std::string()
                                                                      : sizing->failure.messages.back()));
                    else
                        options.transformer = GivenTransformer{sizing->transformer.type, sizing->transformer.va,
                                                               sizing->transformer.secondaryVoltage,
                                                               sizing->transformer.regulationPercent, std::nullopt};
                } catch (const std::exception& error) {
                    failure = QStringLiteral("选型失败：%1").arg(QString::fromUtf8(error.what()));
                }
            }
            if (run->cancelled)
                failure = QStringLiteral("仿真已取消。");
            if (!failure.isEmpty()) {
                run->running = false;
                post([self, failure] {
                    if (self)
                        emit self->failed(failure);
                });
                return;
            }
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
