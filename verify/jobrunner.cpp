#include "verify/jobrunner.h"

#include <algorithm>
#include <thread>

#include "sim/simdefaults.h"
#include "sim/sizing.h"

std::unique_ptr<SweepRunner> JobRunner(const QString& workerPath, int jobs)
{
    WorkerOptions workers;
    workers.workerPath = workerPath.toStdString();
    workers.jobs = jobs > 0 ? jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::make_unique<SweepRunner>(workers);
}

SizedOnce SizeOnce(SweepRunner& runner, const std::optional<DesignInputs>& design, const std::atomic<bool>& cancelled)
{
    SizedOnce sized;
    if (!design) {
        sized.failure = QStringLiteral("页面的输入不能计算，无法选型。");
        return sized;
    }
    try {
        const DesignSetup setup(*design, DefaultSimDefaults());
        std::optional<SizingResult> sizing;  // none when cancelled before it began
        runner.Run(1, [&](std::size_t, PointRunner& pool) { sizing = SizeTransformer(setup, design->type, pool); });
        if (!sizing)
            sized.failure = QStringLiteral("仿真已取消。");
        else if (sizing->failed)
            sized.failure = QStringLiteral("选型失败：%1")
                                .arg(QString::fromStdString(
                                    sizing->failure.messages.empty() ? std::string() : sizing->failure.messages.back()));
        else
            sized.transformer = GivenTransformer{sizing->transformer.type, sizing->transformer.va,
                                                 sizing->transformer.secondaryVoltage,
                                                 sizing->transformer.regulationPercent, std::nullopt};
    } catch (const std::exception& error) {
        sized.failure = QStringLiteral("选型失败：%1").arg(QString::fromUtf8(error.what()));
    }
    if (cancelled)
        sized = {std::nullopt, QStringLiteral("仿真已取消。")};
    return sized;
}

WorkerJob::WorkerJob(QString workerPath, QObject* parent) : QObject(parent), workerPath_(std::move(workerPath)) {}

WorkerJob::~WorkerJob()
{
    Cancel();
    if (run_ && run_->thread.joinable())
        run_->thread.join();
}

bool WorkerJob::Running() const
{
    return run_ && run_->running.load();
}

void WorkerJob::Cancel()
{
    if (!Running())
        return;
    run_->cancelled = true;
    run_->runner->Cancel();
}

std::shared_ptr<BackgroundRun> WorkerJob::BeginRun()
{
    if (Running())
        return nullptr;
    if (run_ && run_->thread.joinable())
        run_->thread.join();
    auto run = std::make_shared<BackgroundRun>();
    run->runner = JobRunner(workerPath_, jobs_);
    if (const std::string missing = run->runner->Unavailable(); !missing.empty()) {
        emit failed(QString::fromStdString(missing));
        return nullptr;
    }
    run_ = run;
    run->running = true;
    return run;
}
