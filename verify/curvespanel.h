#pragma once
#include <optional>
#include <vector>

#include <QChartView>
#include <QWidget>

#include "report/reportcontent.h"
#include "sim/sweep.h"
#include "verify/chartlegend.h"
#include "verify/curvemodel.h"
#include "verify/curvesetup.h"

class CheckedField;
class CurveJob;
class MessageBoxes;
class QCheckBox;
class QComboBox;
class QGraphicsTextItem;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QVBoxLayout;

// The chart of the curves; tells where the pointer is, in chart values.
// The labels of its marks keep inside the plot and clear of each other.
class CurveChart : public QChartView {
    Q_OBJECT
public:
    // A labelled point: `value` in the values of the series' axes.
    struct Mark {
        QPointF value;
        QAbstractSeries* series;
        QString text;
        QColor colour;
    };

    explicit CurveChart(QWidget* parent);

    void SetLegend(std::vector<ChartLegend::Entry> entries);
    const ChartLegend& Legend() const { return *legend_; }
    void SetMarks(std::vector<Mark> marks);

signals:
    void pointerAt(double x);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
private:
    void PlaceMarks();

    ChartLegend* legend_ = nullptr;
    std::vector<Mark> marks_;
    std::vector<QGraphicsTextItem*> labels_;
};

// tabCurves: a result against one input, for the transformer of the first
// tab (or sized afresh at every point), simulated in parallel workers.
class CurvesPanel : public QWidget {
    Q_OBJECT
public:
    CurvesPanel(MessageBoxes& messages, QString workerPath, QWidget* parent);
    ~CurvesPanel() override;

    // Starts the curve from the page's design; `held` is the transformer of
    // the first tab, none when it is still to be sized.
    void Start(const SweepBase& base, std::optional<GivenTransformer> held);
    void Cancel();
    bool Running() const;
    void SetJobs(int jobs);
    // Offers the results the page has (the power page has no regulator).
    void ShowPage(bool regulated);
    // A page input changed: the curves drawn are of the old design.
    void MarkOutOfDate();
    const CurveSetup& Setup() const { return setup_; }
    // Reads the controls into the setup (and saves it).
    void TakeSetup();

    // What is drawn: the points in input order, as far as they are done.
    const CurveModel& Model() const { return model_; }
    const std::vector<PreparedPoint>& Prepared() const { return model_.Prepared(); }
    const std::vector<std::optional<SweepPointResult>>& Points() const { return model_.Points(); }
    std::vector<double> CrossingsOf(const QString& key, const char* corner = "rated") const
    {
        return model_.CrossingsOf(key, corner);
    }
    QString CursorText() const;
    void ShowCursorAt(double x);

    bool WritePng(const QString& path, QString& error) const;
    bool WriteSvg(const QString& path, QString& error) const;
    bool WriteCsv(const QString& path, QString& error) const;
    // The curves as report plots, when there are any.
    std::vector<ReportPlot> ReportPlots() const { return model_.ReportPlots(); }
    // What the curves drawn were run with: the setup, and the transformer
    // held or sized (none when sized at every point).
    const CurveSetup& DrawnSetup() const { return model_.Setup(); }
    const std::optional<GivenTransformer>& DrawnTransformer() const { return model_.Transformer(); }

public slots:
    void savePng();
    void saveSvg();
    void saveCsv();

signals:
    void runRequested();
    // A run ended; drawn is false when it was cancelled or failed.
    void finished(bool drawn);

private:
    void BuildControls();
    QGroupBox* BuildSweepGroup();
    QGroupBox* BuildResultsGroup();
    void BuildRunControls(QVBoxLayout* column);
    QVBoxLayout* BuildChartSide();
    void ConnectControls();
    void FillResults();
    void SelectResult(int box, const QString& key);
    void ShowSetup();
    void Redraw();
    void Export(const QString& title, const QString& suggested, const QString& filter,
                bool (CurvesPanel::*write)(const QString&, QString&) const);
    void SettleChart() const;

    MessageBoxes& messages_;
    CurveJob* job_ = nullptr;
    CurveSetup setup_;
    CurveModel model_;             // what is drawn, of the page it was run on
    bool offerRegulated_ = true;  // the page the result lists are for

    QComboBox* input_ = nullptr;
    CheckedField* start_ = nullptr;
    CheckedField* stop_ = nullptr;
    QComboBox* spacing_ = nullptr;
    CheckedField* count_ = nullptr;
    QComboBox* results_[3] = {};
    QCheckBox* resize_ = nullptr;
    QCheckBox* allCorners_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* png_ = nullptr;
    QPushButton* svg_ = nullptr;
    QPushButton* csv_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* cursor_ = nullptr;
    CurveChart* chart_ = nullptr;
    QTimer* redrawSoon_ = nullptr;
};
