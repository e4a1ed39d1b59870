#include "verify/tolerancejob.h"

#include <atomic>
#include <thread>

#include <QPointer>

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
        auto post = [self](auto call) { QMetaObject::invokeMethod(self.data(), call, Qt::QueuedConnection); };
        auto fail = [&](const QString& failure) {
            run->running = false;
            post([self, failure] {
                if (self)
                    emit self->failed(failure);
            });
        };
        if (!held) {
            SizedOnce sized = SizeOnce(*run->runner, design, run->cancelled);
            if (!sized.transformer)
                return fail(sized.failure);
            held = sized.transformer;
        }
        auto outcome = std::make_shared<ToleranceOutcome>();
        try {
            const DesignSetup setup(design, DefaultSimDefaults());
            const TransformerChoice transformer = setup.Transformer(held->type, held->va, held->secondaryVoltage,
                                                                    held->regulationPercent, held->windingResistance);
            outcome->requirements = RequirementsOf(setup, transformer);
            outcome->regulated = design.page == Page::Regulated;
            outcome->result = RunTolerance(setup, transformer, plan, *run->runner, [&](std::size_t done, std::size_t all) {
                post([self, done, all] {
                    if (self)
                        emit self->progress(static_cast<int>(done), static_cast<int>(all));
                });
            });
        } catch (const std::exception& error) {
            return fail(QStringLiteral("容差分析失败：%1").arg(QString::fromUtf8(error.what())));
        }
        run->running = false;
        const bool cancelled = run->cancelled.load();
        post([self, outcome = std::shared_ptr<const ToleranceOutcome>(outcome), cancelled] {
            if (self)
                emit self->finished(outcome, cancelled);
        });
    });
}
