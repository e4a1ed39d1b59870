#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <QObject>
#include <QString>

#include "calc/rectifiercalculation.h"
#include "calc/enginestate.h"
#include "calc/regulatedcalculation.h"
#include "verify/verifysetup.h"
#include "report/verifieddesign.h"
#include "report/waveformdata.h"
#include "sim/verification.h"

// Everything one verification reads: the page's inputs as its calculation
// reads them, the options' diode choice and the window's own setup.
struct VerifyInputs {
    QuickInputs quick;
    DiodeChoice diode;
    EngineState engine;  // a copy: the page's own state stays as it is
    VerifySetup setup;
};

// The simulation's choices and the given transformer of the window's setup.
SimulationChoices ChoicesOf(const VerifySetup& setup);
std::optional<GivenTransformer> GivenOf(const VerifySetup& setup);

// What a finished verification leaves: the design verified with its
// result, and the waveforms and netlists of each corner ("low", "rated",
// "high") and of the switch-on runs ("switchOn" at the voltage peak,
// "switchOnZero" at the voltage zero).
struct VerifyOutput {
    VerifiedDesign design;
    std::map<QString, WaveformData> waveforms;
    std::map<QString, QString> netlists;
};

// Runs a verification in worker processes, away from the window's thread;
// the signals arrive on the window's thread.
class VerifyJob : public QObject {
    Q_OBJECT
public:
    VerifyJob(QString workerPath, QObject* parent);
    ~VerifyJob() override;

    void Start(const VerifyInputs& inputs);
    // Stops the workers; `failed` then reports the cancel.
    void Cancel();
    bool Running() const;

signals:
    // Runs finished so far; a sizing makes their number unknown beforehand.
    void progress(int done);
    void finished(const VerifyOutput& output);
    void failed(const QString& message);

private:
    struct Run;
    QString workerPath_;
    std::shared_ptr<Run> run_;
};
