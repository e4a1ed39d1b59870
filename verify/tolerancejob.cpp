#include "verify/tolerancejob.h"

#include <atomic>
#include <thread>

#include "sim/simdefaults.h"
#include "verify/jobrunner.h"

ToleranceJob::ToleranceJob(QString workerPath, QObject* parent) : WorkerJob(std::move(workerPath), parent) {}

void ToleranceJob::Start(DesignInputs design, std::optional<GivenTransformer> held, TolerancePlan plan)
{
    const std::shared_ptr<BackgroundRun> run = BeginRun();
    if (!run)
        return;
    const QPointer<ToleranceJob> self(this);
    run->thread = std::thread([run, self, design = std::move(design), held, plan]() mutable {
        if (!held) {
            SizedOnce sized = SizeOnce(*run->runner, design, run->cancelled);
            if (!sized.transformer)
                return Fail(*run, self, sized.failure);
            held = sized.transformer;
        }
        auto outcome = std::make_shared<ToleranceOutcome>();
        try {
            const DesignSetup setup(design, DefaultSimDefaults());
            const TransformerChoice transformer = TransformerOf(setup, *held);
            outcome->design = design;
            outcome->requirements = RequirementsOf(setup, transformer);
            outcome->regulated = design.page == Page::Regulated;
            outcome->result = RunTolerance(setup, transformer, plan, *run->runner, [&](std::size_t done, std::size_t all) {
                Post(self, [done, all](ToleranceJob& job) {
                    emit job.progress(static_cast<int>(done), static_cast<int>(all));
                });
            });
        } catch (const std::exception& error) {
            return Fail(*run, self, QStringLiteral("容差分析失败：%1").arg(QString::fromUtf8(error.what())));
        }
        run->running = false;
        const bool cancelled = run->cancelled.load();
        Post(self, [outcome = std::shared_ptr<const ToleranceOutcome>(outcome), cancelled](ToleranceJob& job) {
            emit job.finished(outcome, cancelled);
        });
    });
}

void ToleranceJob::RunSampleAgain(std::shared_ptr<const ToleranceOutcome> outcome, std::size_t place)
{
    const std::shared_ptr<BackgroundRun> run = BeginRun();
    if (!run)
        return;
    const QPointer<ToleranceJob> self(this);
    run->thread = std::thread([run, self, outcome = std::move(outcome), place] {
        std::shared_ptr<ToleranceResult> again;
        try {
            const ToleranceResult& result = outcome->result;
            const ToleranceSample& recorded = result.samples.at(place);
            SampleFile sample;
            sample.plan = result.plan;
            sample.plan.samples = 1;
            sample.drawn = recorded.drawn;
            sample.index = recorded.index;
            const DesignSetup setup(outcome->design, DefaultSimDefaults());
            // Skipped when the cancel came first.
            run->runner->Run(1, [&](std::size_t, PointRunner& pool) {
                again = std::make_shared<ToleranceResult>(RunSingleSample(setup, result.transformer, sample, pool));
            });
        } catch (const std::exception& error) {
            return Fail(*run, self, QStringLiteral("样本重新运行失败：%1").arg(QString::fromUtf8(error.what())));
        }
        run->running = false;
        const bool cancelled = run->cancelled.load();
        Post(self, [place, again = std::shared_ptr<const ToleranceResult>(again), cancelled](ToleranceJob& job) {
            emit job.sampleRunAgain(place, again, cancelled);
        });
    });
}
