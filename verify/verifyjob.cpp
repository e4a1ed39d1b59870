#include "verify/verifyjob.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <exception>
#include <thread>
#include <variant>

#include <QJsonDocument>
#include <QPointer>

#include "calc/circuitcatalogue.h"
#include "calc/numbertext.h"
#include "report/waveformdata.h"
#include "sim/cancellist.h"
#include "sim/netlist.h"
#include "sim/verification.h"
#include "sim/workerpool.h"

namespace {

// Four workers carry the three corners and the switch-on run at once.
int WorkerCount()
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::min(cores, 4u));
}

QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QJsonObject ToQt(const Json& json)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace))).object();
}

QString FirstMessage(const std::vector<UserMessage>& messages)
{
    return messages.empty() ? QStringLiteral("快速计算没有结果。") : Q(messages.front().text).trimmed();
}

// The inputs as the document names them, each as its shortest text reads.
QJsonObject InputsJson(const VerifyInputs& in)
{
    QJsonObject inputs;
    if (in.quick.page == Page::Regulated) {
        const RegulatedInputs& r = in.quick.regulated;
        inputs.insert(QStringLiteral("RatedInputVoltage"), DecimalValue(r.RatedInputVoltage));
        inputs.insert(QStringLiteral("LowestInputVoltage"), DecimalValue(r.LowestInputVoltage));
        inputs.insert(QStringLiteral("SupplyFrequency"), DecimalValue(r.SupplyFrequency));
        inputs.insert(QStringLiteral("DiodeDrop"), DecimalValue(r.DiodeDrop));
        inputs.insert(QStringLiteral("RegulatorDropout"), DecimalValue(r.RegulatorDropout));
        inputs.insert(QStringLiteral("OutputVoltage"), DecimalValue(r.OutputVoltage));
        inputs.insert(QStringLiteral("OutputCurrent"), DecimalValue(r.OutputCurrent));
        inputs.insert(QStringLiteral("Capacitance"), DecimalValue(r.Capacitance));
    } else {
        const RectifierInputs& p = in.quick.power;
        inputs.insert(QStringLiteral("RatedInputVoltage"), DecimalValue(p.RatedInputVoltage));
        inputs.insert(QStringLiteral("SupplyFrequency"), DecimalValue(p.SupplyFrequency));
        inputs.insert(QStringLiteral("DiodeDrop"), DecimalValue(p.DiodeDrop));
        inputs.insert(QStringLiteral("OutputVoltage"), DecimalValue(p.OutputVoltage));
        inputs.insert(QStringLiteral("OutputCurrent"), DecimalValue(p.OutputCurrent));
        inputs.insert(QStringLiteral("Capacitance"), DecimalValue(p.Capacitance));
    }
    return inputs;
}

// The drop the quick method took from the diode tables, as the command line
// gives it.
template <typename Outcome>
QJsonObject QuickJson(const Outcome& outcome)
{
    QJsonObject quick{{QStringLiteral("status"), QStringLiteral("completed")}};
    if (outcome.newDiodeDrop)
        quick.insert(QStringLiteral("DiodeDrop"),
                     QJsonObject{{QStringLiteral("value"), DecimalValue(*outcome.newDiodeDrop)},
                                 {QStringLiteral("text"), Q(FormatNumber(*outcome.newDiodeDrop, "#0.0##"))}});
    return quick;
}

// The page's quick calculation as a verification starts from it: the
// document's head, the quick figures for the table and the design; or why
// there is none.
struct QuickStart {
    QJsonObject head;
    QuickFigures figures;
    DesignInputs design;
    QString failure;
};

QuickStart RunQuick(const VerifyInputs& inputs)
{
    // The quick calculation runs on a copy of the engine state, so the page
    // keeps its own conduction state and the design matches its figures.
    EngineState engine = inputs.engine;
    QuickStart start;
    try {
        start.head.insert(QStringLiteral("page"), Q(PageName(inputs.quick.page)));
        const CircuitRecord& circuit = CircuitOf(inputs.quick.page, inputs.quick.circuit);
        start.head.insert(QStringLiteral("circuit"), QJsonObject{{QStringLiteral("index"), circuit.number},
                                                                 {QStringLiteral("name"), Q(circuit.name)}});
        start.head.insert(QStringLiteral("inputs"), InputsJson(inputs));
        const QuickDesign quick = DesignOfPage(inputs.quick, inputs.diode, engine, ChoicesOf(inputs.setup));
        std::visit(
            [&start](const auto& outcome) {
                if (!outcome.result) {
                    start.failure = FirstMessage(outcome.messages);
                    return;
                }
                start.head.insert(QStringLiteral("quick"), QuickJson(outcome));
                start.figures = QuickFiguresOf(*outcome.result);
            },
            quick.outcome);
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
    run->thread = std::thread([run, self, design = quick.design, given, head = quick.head,
                               quickFigures = quick.figures] {
        VerifyOutput output;
        output.quick = quickFigures;
        QString failure;
        try {
            const DesignSetup setup(design, DefaultSimDefaults());
            const VerificationResult result = RunVerification(setup, given, *run->pool, true);
            output.result = head;
            const QJsonObject simulated = ToQt(result.json);
            for (auto it = simulated.begin(); it != simulated.end(); ++it)
                output.result.insert(it.key(), it.value());
            std::vector<const PointResult*> runs;
            for (const PointResult& corner : result.corners)
                runs.push_back(&corner);
            if (result.switchOn)
                runs.push_back(&*result.switchOn);
            for (const PointResult* point : runs) {
                const QString key = Q(point->corner);
                if (point->waveforms)
                    output.waveforms[key] = WaveformDataOf(*point);
                if (point->completed)
                    output.netlists[key] = Q(JoinLines(BuildNetlist(point->model, point->model.windowEnd,
                                                                    DeckUse::PlainProgram)));
            }
            if (run->pool->Cancelled())
                failure = QStringLiteral("仿真已取消。");
            else if (result.corners.empty() || (result.sizing && result.sizing->failed))
                failure = QStringLiteral("仿真失败：%1")
                              .arg(result.corners.empty() || result.corners.front().messages.empty()
                                       ? QStringLiteral("没有结果")
                                       : Q(result.corners.front().messages.front()));
        } catch (const std::exception& error) {
            failure = QStringLiteral("仿真失败：%1").arg(Q(error.what()));
        }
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
