#pragma once
#include <memory>
#include <optional>

#include <QWidget>

#include "sim/tolerance.h"
#include "sim/verification.h"

class CheckedField;
class ChartLegend;
class MessageBoxes;
class QChartView;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class ToleranceJob;
struct ToleranceOutcome;

// tabTolerance: how many supplies built from the page's design meet each
// requirement, when the parts and the mains vary within their tolerances.
class TolerancePanel : public QWidget {
    Q_OBJECT
public:
    TolerancePanel(MessageBoxes& messages, QString workerPath, QWidget* parent);
    ~TolerancePanel() override;

    // The ranges of the page's design; shown until the user's own are kept.
    void OfferDefaults(const TolerancePlan& defaults);
    // Runs the analysis of `design` (none: the page cannot be calculated,
    // `refusal` says why) with the held transformer, or one sized first.
    void Start(const std::optional<DesignInputs>& design, const QString& refusal, std::optional<GivenTransformer> held);
    void Cancel();
    bool Running() const;
    void SetJobs(int jobs);
    void MarkOutOfDate();
    // Reads the controls into the set-up and keeps it with the window's settings.
    void TakeSetup();
    const TolerancePlan& Setup() const { return setup_; }
    // The last finished analysis; null before one.
    const ToleranceResult* Result() const;

    bool WriteSamplesCsv(const QString& path, QString& error) const;
    // The picked worst sample's file, the one `verify --sample` reads, with
    // the plain-ngspice deck of each of its runs beside it (PATH without
    // ".json", then "-sample.cir" and "-sampleRated.cir").
    bool WriteSampleFile(const QString& path, QString& error) const;
    // The place among the result's samples of the worst sample picked; none
    // when no row is picked.
    std::optional<std::size_t> PickedSample() const;

public slots:
    void saveSamplesCsv();
    void runSampleAgain();
    void saveSampleFile();

signals:
    void runRequested();
    // A finished analysis replaced the result.
    void resultChanged();

private:
    void BuildControls();
    QWidget* BuildSetupGroup();
    QWidget* BuildResults();
    void ShowRanges(const TolerancePlan& plan);
    void LoadSetup();
    void SetIdle(const QString& status);
    void SetRunning(const QString& status);
    void UpdateSampleButtons();
    void ShowSampleAgain(std::size_t place, const ToleranceResult& again);
    void ShowOutcome();
    void ShowYields();
    void ShowWorstSamples();
    void DrawHistogram();
    void DrawSensitivity();

    MessageBoxes& messages_;
    ToleranceJob* job_ = nullptr;
    TolerancePlan setup_;
    TolerancePlan defaults_;
    bool kept_ = false;  // the set-up is the user's, not the design's defaults
    std::shared_ptr<const ToleranceOutcome> outcome_;

    QTableWidget* ranges_ = nullptr;
    QComboBox* mainsDistribution_ = nullptr;
    CheckedField* samples_ = nullptr;
    CheckedField* seed_ = nullptr;
    QPushButton* defaultsButton_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* csv_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QTableWidget* yields_ = nullptr;
    QComboBox* histogramFigure_ = nullptr;
    QChartView* histogram_ = nullptr;
    ChartLegend* histogramLegend_ = nullptr;
    QComboBox* sensitivityRequirement_ = nullptr;
    QChartView* sensitivity_ = nullptr;
    QTableWidget* worst_ = nullptr;
    QPushButton* runSample_ = nullptr;
    QPushButton* exportSample_ = nullptr;
    QTableWidget* sampleAgain_ = nullptr;
};
