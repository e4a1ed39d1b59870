#pragma once
#include <QPointer>
#include <QWidget>

#include "report/verifyreport.h"
#include "report/verifytable.h"
#include "sim/sweep.h"
#include "ui/uicontext.h"
#include "verify/verifyjob.h"
#include "verify/verifysetup.h"

class CheckedField;
class CurvesPanel;
class FitJob;
struct FitOutcome;
class TolerancePanel;
class QTabWidget;
class PowerPage;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QVBoxLayout;
class RegulatedPage;
class WaveformChart;

// frmVerify: the simulated figures of the page's design beside the quick
// ones, the transformer to buy, the part ratings, waveforms and a report.
// Modeless; every simulation runs in worker processes.
class VerifyWindow : public QWidget {
    Q_OBJECT
public:
    VerifyWindow(UiContext& context, PowerPage& power, RegulatedPage& regulated, QString workerPath);
    ~VerifyWindow() override;

public slots:
    // Verifies the page that ApplicationType names, with its current inputs.
    void runVerification();
    void cancelRun();
    void saveReport();
    void saveWaveforms();
    void saveNetlist();
    void showHelp();

public:

    // The inputs the next run reads (the page's, the options', the window's).
    VerifyInputs CurrentInputs() const;

    // The exports behind the buttons, to a path; false with the reason in
    // error when nothing could be written.
    bool WriteReport(const QString& path, QString& error) const;
    bool WriteCsv(const QString& path, QString& error) const;
    bool WriteNetlist(const QString& path, QString& error) const;

    // The curve tab asks for a curve of the page's design as it stands.
    void StartCurves();
    CurvesPanel* Curves() const { return curves_; }
    // The tolerance tab asks for an analysis of the page's design as it stands.
    void StartTolerance();
    TolerancePanel* Tolerance() const { return tolerancePanel_; }

    // The results shown are not those of the page's inputs as they stand.
    bool OutOfDate() const { return outOfDate_; }
    const VerifyOutput& LastOutput() const { return output_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    QGroupBox* BuildTransformerGroup();
    QGroupBox* BuildConditionsGroup();
    QWidget* BuildThermalTab(QWidget* parent);
    QWidget* BuildSwitchOnTab(QWidget* parent);
    // The soft start, the diodes' I²t and the fuse's rules, four rows from `row`.
    void BuildProtectionRows(QGridLayout* grid, int row);
    // The measured inrush and the fit of the air reactance to it.
    QWidget* BuildMeasurementTab(QWidget* parent);
    // The 实测浪涌 tab's button: the air reactance fitted to the measured inrush.
    void StartFit();
    void SetFitting(bool fitting);
    void ShowFit(const std::shared_ptr<const FitOutcome>& outcome, bool cancelled);
    void BuildRunRow(QVBoxLayout* column);
    void BuildResultGroups(QVBoxLayout* column);
    QVBoxLayout* BuildResultsSide();
    void ConnectControls();
    void AddActions();
    void FitOnScreen();
    void ShowSetup();
    void TakeSetup();
    // Checks the fields as leaving them would, takes and saves the setup.
    void TakeFields();
    void SetRunning(bool running);
    void ShowOutput(const VerifyOutput& output);
    void ShowFailure(const QString& message);
    void ShowFindings(const QStringList& failures, const QStringList& warnings);
    void ShowCorner();
    // The switch-on run the chart shows, as its list names it.
    void ShowSwitchOn();
    void MarkOutOfDate();
    // The page's design as the tabs simulate it, and the transformer of the
    // first tab: given, or the one the last run sized for these same inputs.
    SweepBase BaseOf(const VerifyInputs& inputs) const;
    std::optional<GivenTransformer> HeldTransformer(const VerifyInputs& inputs) const;
    void OfferToleranceDefaults();
    void SetOutOfDate(bool outOfDate);
    // The curves belong in the report: drawn, in full, for the results' design.
    bool CurvesBelongToResults() const;
    ReportCurves CurvesForReport() const;
    // The tolerance tab's result when it is of the results' design; null otherwise.
    const ToleranceResult* ToleranceForReport() const;
    // The fit while the results' design still has the reactance it fitted; null otherwise.
    const InrushFit* FitForReport() const;
    QString PageProblem() const;
    void CopyTable();
    void Export(const QString& title, const QString& suggested, const QString& filter,
                bool (VerifyWindow::*write)(const QString&, QString&) const);
    QString CornerKey() const;

    UiContext& context_;
    PowerPage& power_;
    RegulatedPage& regulated_;
    QString workerPath_;
    VerifyJob* job_ = nullptr;
    VerifySetup setup_;
    VerifyInputs running_;  // what the run in progress read
    VerifyInputs ranWith_;  // what the results shown were run with
    VerifyOutput output_;
    bool haveOutput_ = false;
    bool outOfDate_ = false;
    std::optional<VerifyInputs> curvesFor_;  // what the curves were started with
    bool reportAfterCurves_ = false;
    std::optional<VerifyInputs> toleranceStarted_;  // what the tolerance run in progress read
    std::optional<VerifyInputs> toleranceFor_;      // what the tab's result was run with
    FitJob* fitJob_ = nullptr;
    std::optional<VerifyInputs> fitStarted_;  // what the fit in progress read
    std::shared_ptr<const FitOutcome> fitted_;
    std::optional<VerifyInputs> fitFor_;      // the design fitted, with the reactance it was given

    QComboBox* core_ = nullptr;
    QRadioButton* autoSize_ = nullptr;
    QRadioButton* given_ = nullptr;
    QLabel* secondaryPrefix_ = nullptr;
    CheckedField* secondary_ = nullptr;
    CheckedField* va_ = nullptr;
    QComboBox* lossKind_ = nullptr;
    QComboBox* currentCorner_ = nullptr;
    QComboBox* regulatorType_ = nullptr;
    CheckedField* regulatorLimit_ = nullptr;
    CheckedField* regulation_ = nullptr;
    CheckedField* resistance_ = nullptr;
    CheckedField* tolerance_ = nullptr;
    CheckedField* copperRise_ = nullptr;
    CheckedField* esr_ = nullptr;
    CheckedField* leakage_ = nullptr;
    CheckedField* inductorResistance_ = nullptr;
    QTabWidget* conditionTabs_ = nullptr;
    QComboBox* package_ = nullptr;
    QComboBox* capacitorTemperature_ = nullptr;
    QComboBox* mounting_ = nullptr;
    QCheckBox* lifeRequired_ = nullptr;
    QCheckBox* junctionRequired_ = nullptr;
    QCheckBox* idealMains_ = nullptr;
    QComboBox* softStart_ = nullptr;
    CheckedField* diodeI2t_ = nullptr;
    QPushButton* fit_ = nullptr;
    QPushButton* cancelFit_ = nullptr;
    QLabel* fitStatus_ = nullptr;
    std::vector<CheckedField*> regulatorHeat_;  // the regulated page's alone
    QPushButton* run_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* report_ = nullptr;
    QPushButton* csv_ = nullptr;
    QPushButton* netlist_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* outOfDateMark_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* transformer_ = nullptr;
    QLabel* ratings_ = nullptr;
    QLabel* heat_ = nullptr;
    QTabWidget* resultTabs_ = nullptr;
    QLabel* findings_ = nullptr;
    QLabel* largerCapacitors_ = nullptr;
    QComboBox* corner_ = nullptr;
    WaveformChart* waveforms_ = nullptr;
    QComboBox* switchOnRun_ = nullptr;
    WaveformChart* switchOn_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    CurvesPanel* curves_ = nullptr;
    TolerancePanel* tolerancePanel_ = nullptr;
};
