#include "verify/fitjob.h"

#include <atomic>
#include <functional>
#include <thread>

#include "sim/simdefaults.h"

namespace {

// Passes the fit's runs on and counts them: their number depends on how
// fast the peaks close in, so progress is told as a count.
class CountingRunner : public PointRunner {
public:
    CountingRunner(PointRunner& inner, std::function<void(int)> counted)
        : inner_(inner), counted_(std::move(counted))
    {
    }
    std::vector<PointResult> Run(const std::vector<PointRequest>& requests) override
    {
        std::vector<PointResult> results = inner_.Run(requests);
        done_ += static_cast<int>(requests.size());
        counted_(done_);
        return results;
    }

private:
    PointRunner& inner_;
    std::function<void(int)> counted_;
    int done_ = 0;
};

}  // namespace

FitJob::FitJob(QString workerPath, QObject* parent) : WorkerJob(std::move(workerPath), parent) {}

void FitJob::Start(DesignInputs design, std::optional<GivenTransformer> held, MeasuredInrush measured)
{
    const std::shared_ptr<BackgroundRun> run = BeginRun();
    if (!run)
        return;
    const QPointer<FitJob> self(this);
    run->thread = std::thread([run, self, design = std::move(design), held, measured]() mutable {
        auto outcome = std::make_shared<FitOutcome>();
        if (!held) {
            SizedOnce sized = SizeOnce(*run->runner, design, run->cancelled);
            if (!sized.transformer)
                return Fail(*run, self, sized.failure);
            held = sized.transformer;
        }
        outcome->transformer = *held;
        try {
            const DesignSetup setup(design, DefaultSimDefaults());
            const TransformerChoice transformer = TransformerOf(setup, *held);
            // Skipped when the cancel came first.
            run->runner->Run(1, [&](std::size_t, PointRunner& pool) {
                CountingRunner counting(pool, [self](int done) {
                    Post(self, [done](FitJob& job) { emit job.progress(done); });
                });
                outcome->fit = FitAirReactance(setup, transformer, measured, counting);
            });
        } catch (const std::exception& error) {
            return Fail(*run, self, QStringLiteral("拟合失败：%1").arg(QString::fromUtf8(error.what())));
        }
        run->running = false;
        const bool cancelled = run->cancelled.load();
        Post(self, [outcome = std::shared_ptr<const FitOutcome>(outcome), cancelled](FitJob& job) {
            emit job.finished(outcome, cancelled);
        });
    });
}
