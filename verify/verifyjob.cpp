#include "verify/verifyjob.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <exception>
#include <thread>
#include <variant>

#include <QPointer>

#include "calc/circuitcatalogue.h"
#include "report/waveformdata.h"
#include "sim/cancellist.h"
#include "sim/netlist.h"
#include "sim/verification.h"
#include "sim/workerpool.h"

namespace {

// Four workers carry the three corners and a switch-on run at once.
int WorkerCount()
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::min(cores, 4u));
}

QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString FirstMessage(const std::vector<UserMessage>& messages)
{
    return messages.empty() ? QStringLiteral("快速计算没有结果。") : Q(messages.front().text).trimmed();
}

// Runs the design's verification on the pool and keeps what the window
// shows of it; the failure in words, empty when there is none.
QString Verify(const DesignInputs& design, const std::optional<GivenTransformer>& given, const QuickRun& quick,
               WorkerPool& pool, VerifyOutput& output)
{
    try {
        const DesignSetup setup(design, DefaultSimDefaults());
        VerificationResult result = RunVerification(setup, given, pool, true);
        std::vector<const PointResult*> runs;
        for (const PointResult& corner : result.corners)
            runs.push_back(&corner);
        for (const std::optional<PointResult>* run : {&result.switchOn, &result.switchOnZero})
            if (*run)
                runs.push_back(&**run);
        for (const PointResult* point : runs) {
            const QString key = Q(point->corner);
            if (point->waveforms)
                output.waveforms[key] = WaveformDataOf(*point);
            if (point->completed)
                output.netlists[key] = Q(JoinLines(BuildNetlist(point->model, point->model.windowEnd,
                                                                DeckUse::PlainProgram)));
        }
        if (pool.Cancelled())
            return QStringLiteral("仿真已取消。");
        if (result.corners.empty() || (result.sizing && result.sizing->failed))
            return QStringLiteral("仿真失败：%1")
                .arg(result.corners.empty() || result.corners.front().messages.empty()
                         ? QStringLiteral("没有结果")
                         : Q(result.corners.front().messages.front()));
        output.design = VerifiedDesignOf(setup, quick, std::move(result));
    } catch (const std::exception& error) {
        return QStringLiteral("仿真失败：%1").arg(Q(error.what()));
    }
    return {};
}

// The page's quick calculation as a verification starts from it: what the
// readers show of it and the design; or why there is none.
struct QuickStart {
    QuickRun run;
    DesignInputs design;
    QString failure;
};

QuickStart RunQuick(const VerifyInputs& inputs)
{
    // The quick calculation runs on a copy of the engine state, so the page
    // keeps its own conduction state and the design matches its figures.
    EngineState engine = inputs.engine;
    QuickStart start;
    start.run.power = inputs.quick.power;
    start.run.regulated = inputs.quick.regulated;
    try {
        const QuickDesign quick = DesignOfPage(inputs.quick, inputs.diode, engine, ChoicesOf(inputs.setup));
        std::visit(
            [&start](const auto& outcome) {
                if (!outcome.result) {
                    start.failure = FirstMessage(outcome.messages);
                    return;
                }
                start.run.tableDiodeDrop = outcome.newDiodeDrop;
                start.run.figures = QuickFiguresOf(*outcome.result);
            },
            quick.outcome);
        if (!quick.refusal.empty())
            start.failure = Q(quick.refusal);
        if (quick.design)
            start.design = *quick.design;
    } catch (const std::exception& error) {
        start.failure = QStringLiteral("无法建立仿真模型：%1").arg(Q(error.what()));
    }
    return start;
}

}  // namespace

SimulationChoices ChoicesOf(const VerifySetup& setup)
{
    SimulationChoices choices;
    choices.type = setup.core == VerifySetup::Core::Laminated ? TransformerType::Ei : TransformerType::Toroidal;
    choices.mainsTolerancePercent = setup.mainsTolerancePercent;
    choices.copperRise = setup.copperRise;
    choices.esr = setup.esr;
    choices.inductorResistance = setup.inductorResistance;
    if (setup.leakageMillihenry)
        choices.leakageInductance = *setup.leakageMillihenry * 1e-3;
    choices.currentAtHighMains = setup.currentAtHighMains;
    choices.regulator = setup.adjustableRegulator ? RegulatorType::Adjustable : RegulatorType::Fixed;
    choices.regulatorInputLimit = setup.regulatorInputLimit;
    choices.thermal = setup.thermal;
    choices.switchOn = setup.switchOn;
    // Ideal mains have no impedance, whatever the fields hold for later.
    if (setup.switchOn.idealMains) {
        choices.switchOn.mainsResistance.reset();
        choices.switchOn.mainsInductance.reset();
    }
    choices.fuse = setup.fuse;
    choices.diodeI2t = setup.diodeI2t;
    // A part's own figures belong to a fixed part: "choose" takes the typical parts'.
    choices.thermistor.mode = setup.thermistor.mode;
    if (setup.thermistor.mode == SoftStart::Fixed)
        choices.thermistor = setup.thermistor;
    return choices;
}

std::optional<GivenTransformer> GivenOf(const VerifySetup& setup)
{
    if (setup.autoSize)
        return std::nullopt;
    GivenTransformer given;
    given.type = setup.core == VerifySetup::Core::Laminated ? TransformerType::Ei : TransformerType::Toroidal;
    given.va = setup.va;
    given.secondaryVoltage = setup.secondaryVoltage;
    if (setup.loss == VerifySetup::Loss::WindingResistance)
        given.windingResistance = setup.windingResistance;
    else
        given.regulationPercent = setup.regulationPercent;
    return given;
}

// Shared by the job and its thread, so a cancelled run that finishes late
// finds the pool still there.
struct VerifyJob::Run {
    std::unique_ptr<WorkerPool> pool;
    std::optional<CancelList::Entry> listed;  // a signal to the program stops it too
    std::thread thread;
    std::atomic<bool> running{false};
};

VerifyJob::VerifyJob(QString workerPath, QObject* parent) : QObject(parent), workerPath_(std::move(workerPath)) {}

VerifyJob::~VerifyJob()
{
    if (run_) {
        run_->pool->Cancel();
        if (run_->thread.joinable())
            run_->thread.join();
    }
}

bool VerifyJob::Running() const
{
    return run_ && run_->running.load();
}

void VerifyJob::Cancel()
{
    if (Running())
        run_->pool->Cancel();
}

void VerifyJob::Start(const VerifyInputs& inputs)
{
    if (Running())
        return;
    if (run_ && run_->thread.joinable())
        run_->thread.join();

    const QuickStart quick = RunQuick(inputs);
    if (!quick.failure.isEmpty()) {
        emit failed(quick.failure);
        return;
    }

    WorkerOptions options;
    options.workerPath = workerPath_.toStdString();
    options.jobs = WorkerCount();
    auto run = std::make_shared<Run>();
    run->pool = std::make_unique<WorkerPool>(options);
    const std::string unavailable = run->pool->Unavailable();
    if (!unavailable.empty()) {
        emit failed(Q(unavailable));
        return;
    }
    run->listed.emplace(ProcessPools(), *run->pool);
    run_ = run;
    run->running = true;

    const QPointer<VerifyJob> self(this);
    auto done = std::make_shared<std::atomic<int>>(0);
    run->pool->onResult = [self, done](std::size_t, const PointResult&) {
        const int count = ++*done;
        QMetaObject::invokeMethod(
            self.data(), [self, count] {
                if (self)
                    emit self->progress(count);
            },
            Qt::QueuedConnection);
    };
    const std::optional<GivenTransformer> given = GivenOf(inputs.setup);
    run->thread = std::thread([run, self, design = quick.design, given, quickRun = quick.run] {
        VerifyOutput output;
        const QString failure = Verify(design, given, quickRun, *run->pool, output);
        run->running = false;
        QMetaObject::invokeMethod(
            self.data(), [self, output = std::move(output), failure] {
                if (!self)
                    return;
                if (failure.isEmpty())
                    emit self->finished(output);
                else
                    emit self->failed(failure);
            },
            Qt::QueuedConnection);
    });
}
