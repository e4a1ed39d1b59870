#include "verify/tolerancepanel.h"

#include <algorithm>
#include <cmath>

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QFormLayout>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include "report/plotpainter.h"
#include "report/verifytable.h"
#include "sim/figuretable.h"
#include "sim/netlist.h"
#include "sim/tolerancecsv.h"
#include "ui/exportfile.h"
#include "verify/chartaxes.h"
#include "verify/chartlegend.h"
#include "verify/checkedfield.h"
#include "report/tolerancereport.h"
#include "verify/samplecomparison.h"
#include "verify/tolerancejob.h"
#include "verify/verifysetup.h"

namespace {

QString U(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The window's word for each variation, in the order of `Variations`.
const char* const VariationLabels[] = {"电网电压", "电网频率", "滤波电容容量", "电容 ESR", "次级电压",
                                       "电压调整率", "漏感",     "二极管正向压降", "稳压器压差", "环境温度"};

QString VariationLabel(Variation v)
{
    return QString::fromUtf8(VariationLabels[static_cast<std::size_t>(v)]);
}

QString YieldLabel(const RequirementYield& y)
{
    return RequirementLabel(y.kind, y.rail, y.warning);
}

QString Percent(double share)
{
    return QString::number(100.0 * share, 'f', 1) + QStringLiteral(" %");
}

QTableWidgetItem* Cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QTableWidget* ResultTable(const char* name, const QStringList& headers, QWidget* parent)
{
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

QPushButton* Button(const QString& caption, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QChartView* ChartView(const char* name, QWidget* parent)
{
    auto* view = new QChartView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->chart()->legend()->hide();
    // A narrow tab leaves the plot every pixel the frame would take.
    view->chart()->setMargins(QMargins(2, 2, 2, 2));
    view->chart()->layout()->setContentsMargins(0, 0, 0, 0);
    view->chart()->setBackgroundRoundness(0);
    view->setMinimumHeight(180);
    return view;
}

// A chart in the grid's right column under the list that chooses what it shows.
QComboBox* ChartWithChoice(QGridLayout& grid, int row, const char* boxName, QChartView* view)
{
    auto* column = new QVBoxLayout;
    auto* box = new QComboBox(view->parentWidget());
    box->setObjectName(QString::fromLatin1(boxName));
    column->addWidget(box);
    column->addWidget(view, 1);
    grid.addLayout(column, row, 1);
    return box;
}

void ClearChart(QChart* chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

QString StoreKey(Variation v, const char* what)
{
    return U(VariationName(v)) + QLatin1Char('/') + QLatin1String(what);
}

}  // namespace

TolerancePanel::TolerancePanel(MessageBoxes& messages, QString workerPath, QWidget* parent)
    : QWidget(parent), messages_(messages)
{
    setObjectName(QStringLiteral("tabTolerance"));
    job_ = new ToleranceJob(std::move(workerPath), this);
    for (const Variation v : Variations)
        defaults_[v] = TableRange(v);
    BuildControls();
    LoadSetup();
    connect(job_, &ToleranceJob::progress, this, [this](int done, int total) {
        progress_->setRange(0, total);
        progress_->setValue(done);
    });
    connect(job_, &ToleranceJob::finished, this,
            [this](std::shared_ptr<const ToleranceOutcome> outcome, bool cancelled) {
                if (cancelled) {
                    progress_->reset();
                    SetIdle(QStringLiteral("已取消；表中是上一次完成的分析。"));
                    return;
                }
                outcome_ = std::move(outcome);
                ShowOutcome();
                const std::size_t failed = outcome_->result.failed;
                SetIdle(failed ? QStringLiteral("完成；%1 个样本没有结果（计入样本 CSV，附原因）。").arg(failed)
                               : QStringLiteral("完成。"));
                emit resultChanged();
            });
    connect(job_, &ToleranceJob::sampleRunAgain, this,
            [this](std::size_t place, std::shared_ptr<const ToleranceResult> again, bool cancelled) {
                progress_->setRange(0, 1);
                progress_->setValue(cancelled ? 0 : 1);
                if (cancelled || !again)
                    return SetIdle(QStringLiteral("已取消样本的重新运行；表中是上一次完成的分析。"));
                ShowSampleAgain(place, *again);
            });
    connect(job_, &ToleranceJob::failed, this, [this](const QString& message) {
        progress_->setRange(0, 1);  // out of a sample's busy bar
        progress_->reset();
        SetIdle(message);
    });
}

TolerancePanel::~TolerancePanel() = default;

void TolerancePanel::BuildControls()
{
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(BuildSetupGroup(), 0);
    outer->addWidget(BuildResults(), 1);
    connect(run_, &QPushButton::clicked, this, &TolerancePanel::runRequested);
    connect(cancel_, &QPushButton::clicked, this, &TolerancePanel::Cancel);
    connect(csv_, &QPushButton::clicked, this, &TolerancePanel::saveSamplesCsv);
    connect(runSample_, &QPushButton::clicked, this, &TolerancePanel::runSampleAgain);
    connect(exportSample_, &QPushButton::clicked, this, &TolerancePanel::saveSampleFile);
    connect(worst_, &QTableWidget::itemSelectionChanged, this, &TolerancePanel::UpdateSampleButtons);
    connect(defaultsButton_, &QPushButton::clicked, this, [this] { ShowRanges(defaults_); });
    connect(histogramFigure_, &QComboBox::currentIndexChanged, this, &TolerancePanel::DrawHistogram);
    connect(sensitivityRequirement_, &QComboBox::currentIndexChanged, this, &TolerancePanel::DrawSensitivity);
}

QWidget* TolerancePanel::BuildSetupGroup()
{
    auto* group = new QGroupBox(QStringLiteral("变化的参数"), this);
    auto* column = new QVBoxLayout(group);
    ranges_ = new QTableWidget(static_cast<int>(VariationCount), 4, group);
    ranges_->setObjectName(QStringLiteral("tblToleranceRanges"));
    ranges_->setHorizontalHeaderLabels(
        {QStringLiteral("参数"), QStringLiteral("下限"), QStringLiteral("上限"), QStringLiteral("单位")});
    ranges_->verticalHeader()->hide();
    ranges_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (const Variation v : Variations) {
        const int row = static_cast<int>(v);
        auto* name = Cell(VariationLabel(v));
        name->setFlags(name->flags() | Qt::ItemIsUserCheckable);
        name->setToolTip(U(VariationSource(v)));
        ranges_->setItem(row, 0, name);
        ranges_->setItem(row, 1, new QTableWidgetItem);
        ranges_->setItem(row, 2, new QTableWidgetItem);
        ranges_->setItem(row, 3, Cell(U(VariationUnit(v))));
    }
    column->addWidget(ranges_, 1);

    auto* form = new QFormLayout;
    mainsDistribution_ = new QComboBox(group);
    mainsDistribution_->setObjectName(QStringLiteral("cboMainsDistribution"));
    mainsDistribution_->addItems({QStringLiteral("均匀分布"), QStringLiteral("正态分布（3σ 在上下限）")});
    form->addRow(QStringLiteral("电网电压分布"), mainsDistribution_);
    samples_ = new CheckedField("txtSamples", messages_, group);
    form->addRow(QStringLiteral("样本数 N (≤5000)"), samples_);
    seed_ = new CheckedField("txtSeed", messages_, group);
    form->addRow(QStringLiteral("随机种子"), seed_);
    column->addLayout(form);
    defaultsButton_ = Button(QStringLiteral("恢复默认范围"), "cmdToleranceDefaults", group);
    column->addWidget(defaultsButton_);

    auto* runRow = new QHBoxLayout;
    run_ = Button(QStringLiteral("运行容差分析(&T)"), "cmdToleranceRun", group);
    cancel_ = Button(QStringLiteral("取消"), "cmdToleranceCancel", group);
    cancel_->setEnabled(false);
    runRow->addWidget(run_);
    runRow->addWidget(cancel_);
    column->addLayout(runRow);
    progress_ = new QProgressBar(group);
    progress_->setObjectName(QStringLiteral("prgTolerance"));
    progress_->setRange(0, 1);
    progress_->setValue(0);
    column->addWidget(progress_);
    status_ = new QLabel(group);
    status_->setObjectName(QStringLiteral("lblToleranceStatus"));
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    column->addWidget(status_);
    csv_ = Button(QStringLiteral("导出样本 CSV…"), "cmdSamplesCsv", group);
    csv_->setEnabled(false);
    column->addWidget(csv_);
    return group;
}

QWidget* TolerancePanel::BuildResults()
{
    auto* results = new QWidget(this);
    auto* grid = new QGridLayout(results);
    grid->setContentsMargins(0, 0, 0, 0);
    yields_ = ResultTable("tblYield",
                          {QStringLiteral("要求"), QStringLiteral("满足/判定"), QStringLiteral("合格率"),
                           QStringLiteral("95 % 区间")},
                          results);
    grid->addWidget(yields_, 0, 0);
    auto* worstColumn = new QVBoxLayout;
    worst_ = ResultTable("tblWorstSamples", {QStringLiteral("要求"), QStringLiteral("样本"), QStringLiteral("裕量")},
                         results);
    worst_->setSelectionBehavior(QAbstractItemView::SelectRows);
    worst_->setSelectionMode(QAbstractItemView::SingleSelection);
    worstColumn->addWidget(worst_, 1);
    auto* sampleRow = new QHBoxLayout;
    runSample_ = Button(QStringLiteral("重新运行该样本"), "btnRerunSample", results);
    exportSample_ = Button(QStringLiteral("导出该样本…"), "btnExportSample", results);
    sampleRow->addWidget(runSample_);
    sampleRow->addWidget(exportSample_);
    sampleRow->addStretch(1);
    worstColumn->addLayout(sampleRow);
    sampleAgain_ = ResultTable("tblSampleRerun",
                               {QStringLiteral("项目"), QStringLiteral("记录"), QStringLiteral("重新运行"),
                                QStringLiteral("比较")},
                               results);
    // The two sides share what the captions leave, so "比较" stays in sight.
    for (const int side : {1, 2})
        sampleAgain_->horizontalHeader()->setSectionResizeMode(side, QHeaderView::Stretch);
    worstColumn->addWidget(sampleAgain_, 1);
    grid->addLayout(worstColumn, 1, 0);
    UpdateSampleButtons();

    histogram_ = ChartView("chtHistogram", results);
    histogramLegend_ = new ChartLegend(histogram_, 8);
    histogramFigure_ = ChartWithChoice(*grid, 0, "cboHistogramFigure", histogram_);
    sensitivity_ = ChartView("chtSensitivity", results);
    sensitivityRequirement_ = ChartWithChoice(*grid, 1, "cboSensitivityRequirement", sensitivity_);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return results;
}

void TolerancePanel::ShowRanges(const TolerancePlan& plan)
{
    for (const Variation v : Variations) {
        const int row = static_cast<int>(v);
        ranges_->item(row, 0)->setCheckState(plan[v].on ? Qt::Checked : Qt::Unchecked);
        ranges_->item(row, 1)->setText(QString::number(plan[v].low));
        ranges_->item(row, 2)->setText(QString::number(plan[v].high));
    }
    mainsDistribution_->setCurrentIndex(plan[Variation::Mains].distribution == Distribution::Normal ? 1 : 0);
    samples_->SetValue(static_cast<double>(plan.samples));
    seed_->SetValue(static_cast<double>(plan.seed));
}

void TolerancePanel::OfferDefaults(const TolerancePlan& defaults)
{
    defaults_ = defaults;
    if (!kept_)
        ShowRanges(defaults_);
}

void TolerancePanel::LoadSetup()
{
    QSettings store = VerifyStore();
    store.beginGroup(QStringLiteral("tolerance"));
    kept_ = store.contains(QStringLiteral("samples"));
    setup_ = defaults_;
    if (kept_) {
        for (const Variation v : Variations) {
            VariationRange& range = setup_[v];
            range.on = store.value(StoreKey(v, "on"), range.on).toBool();
            range.low = store.value(StoreKey(v, "low"), range.low).toDouble();
            range.high = store.value(StoreKey(v, "high"), range.high).toDouble();
        }
        if (store.value(QStringLiteral("mainsDistribution")).toString() == QLatin1String("normal"))
            setup_[Variation::Mains].distribution = Distribution::Normal;
        const FieldLimits& limits = LimitsOf("txtSamples");
        const double samples = store.value(QStringLiteral("samples")).toDouble();
        if (samples >= limits.low && samples <= limits.high)
            setup_.samples = static_cast<std::size_t>(samples);
        setup_.seed = store.value(QStringLiteral("seed"), QVariant::fromValue(setup_.seed)).toULongLong();
    }
    ShowRanges(setup_);
}

void TolerancePanel::TakeSetup()
{
    samples_->Check();
    seed_->Check();
    for (const Variation v : Variations) {
        const int row = static_cast<int>(v);
        VariationRange& range = setup_[v];
        range.on = ranges_->item(row, 0)->checkState() == Qt::Checked;
        bool lowOk = false, highOk = false;
        const double low = ranges_->item(row, 1)->text().toDouble(&lowOk);
        const double high = ranges_->item(row, 2)->text().toDouble(&highOk);
        // A cell that is no number keeps the range it had.
        if (lowOk && highOk) {
            range.low = std::min(low, high);
            range.high = std::max(low, high);
        }
        range.distribution = Distribution::Uniform;
    }
    if (mainsDistribution_->currentIndex() == 1)
        setup_[Variation::Mains].distribution = Distribution::Normal;
    setup_.samples = static_cast<std::size_t>(std::llround(samples_->Value().value_or(DefaultToleranceSamples)));
    setup_.seed = static_cast<std::uint64_t>(std::llround(seed_->Value().value_or(DefaultToleranceSeed)));
    ShowRanges(setup_);
    kept_ = true;

    QSettings store = VerifyStore();
    store.beginGroup(QStringLiteral("tolerance"));
    for (const Variation v : Variations) {
        store.setValue(StoreKey(v, "on"), setup_[v].on);
        store.setValue(StoreKey(v, "low"), setup_[v].low);
        store.setValue(StoreKey(v, "high"), setup_[v].high);
    }
    store.setValue(QStringLiteral("mainsDistribution"),
                   setup_[Variation::Mains].distribution == Distribution::Normal ? QStringLiteral("normal")
                                                                                 : QStringLiteral("uniform"));
    store.setValue(QStringLiteral("samples"), static_cast<qulonglong>(setup_.samples));
    store.setValue(QStringLiteral("seed"), static_cast<qulonglong>(setup_.seed));
}

void TolerancePanel::SetJobs(int jobs)
{
    job_->SetJobs(jobs);
}

bool TolerancePanel::Running() const
{
    return job_->Running();
}

void TolerancePanel::Cancel()
{
    job_->Cancel();
}

void TolerancePanel::SetIdle(const QString& status)
{
    run_->setEnabled(true);
    cancel_->setEnabled(false);
    csv_->setEnabled(outcome_ != nullptr);
    UpdateSampleButtons();
    status_->setText(status);
}

void TolerancePanel::SetRunning(const QString& status)
{
    run_->setEnabled(false);
    cancel_->setEnabled(true);
    UpdateSampleButtons();
    status_->setText(status);
}

void TolerancePanel::UpdateSampleButtons()
{
    const bool picked = PickedSample() && !job_->Running();
    runSample_->setEnabled(picked);
    exportSample_->setEnabled(picked);
}

std::optional<std::size_t> TolerancePanel::PickedSample() const
{
    const QList<QTableWidgetItem*> picked = worst_->selectedItems();
    if (!outcome_ || picked.isEmpty())
        return std::nullopt;
    return worst_->item(picked.front()->row(), 1)->data(Qt::UserRole).value<qulonglong>();
}

void TolerancePanel::MarkOutOfDate()
{
    if (outcome_ && !job_->Running())
        status_->setText(QStringLiteral("页面输入已改变，容差分析的结果已过时；请重新运行。"));
}

const ToleranceResult* TolerancePanel::Result() const
{
    return outcome_ ? &outcome_->result : nullptr;
}

void TolerancePanel::Start(const std::optional<DesignInputs>& design, const QString& refusal,
                           std::optional<GivenTransformer> held)
{
    if (job_->Running())
        return;
    TakeSetup();
    if (!design) {
        status_->setText(refusal.isEmpty() ? QStringLiteral("页面的输入不能计算。") : refusal);
        return;
    }
    progress_->setRange(0, static_cast<int>(setup_.samples));
    progress_->setValue(0);
    job_->Start(*design, held, setup_);
    if (job_->Running())
        SetRunning(held ? QStringLiteral("正在仿真各样本…") : QStringLiteral("正在选型…"));
}

void TolerancePanel::ShowOutcome()
{
    const QString figure = histogramFigure_->currentData().toString();
    const int requirement = sensitivityRequirement_->currentIndex();
    {
        const QSignalBlocker figureBlock(histogramFigure_);
        const QSignalBlocker requirementBlock(sensitivityRequirement_);
        histogramFigure_->clear();
        for (const FigureSpread& spread : outcome_->result.figures)
            if (const FigureRow* row = FigureRowOf(spread.figure); row && spread.count > 0)
                histogramFigure_->addItem(U(row->Caption(outcome_->regulated)), U(spread.figure));
        histogramFigure_->setCurrentIndex(std::max(0, histogramFigure_->findData(figure)));
        sensitivityRequirement_->clear();
        for (const RequirementYield& y : outcome_->result.yields)
            sensitivityRequirement_->addItem(YieldLabel(y));
        sensitivityRequirement_->setCurrentIndex(
            requirement >= 0 && requirement < sensitivityRequirement_->count() ? requirement : 0);
    }
    ShowYields();
    ShowWorstSamples();
    DrawHistogram();
    DrawSensitivity();
}

void TolerancePanel::ShowYields()
{
    const std::vector<RequirementYield>& yields = outcome_->result.yields;
    yields_->setRowCount(static_cast<int>(yields.size()));
    for (std::size_t i = 0; i < yields.size(); ++i) {
        const RequirementYield& y = yields[i];
        const int row = static_cast<int>(i);
        yields_->setItem(row, 0, Cell(YieldLabel(y)));
        yields_->setItem(row, 1, Cell(QStringLiteral("%1/%2").arg(y.met).arg(y.judged)));
        yields_->setItem(row, 2,
                         Cell(y.judged ? Percent(static_cast<double>(y.met) / static_cast<double>(y.judged))
                                       : QStringLiteral("—")));
        yields_->setItem(row, 3,
                         Cell(y.judged ? Percent(y.interval.low) + QStringLiteral(" … ") + Percent(y.interval.high)
                                       : QStringLiteral("—")));
        // Below a full yield some supplies built this way fail it.
        if (y.met < y.judged)
            for (int c = 0; c < yields_->columnCount(); ++c)
                yields_->item(row, c)->setForeground(RequirementColour());
    }
}

void TolerancePanel::ShowWorstSamples()
{
    const ToleranceResult& result = outcome_->result;
    QStringList headers{QStringLiteral("要求"), QStringLiteral("样本"), QStringLiteral("裕量")};
    std::vector<Variation> varied;
    for (const Variation v : Variations)
        if (result.plan[v].on) {
            varied.push_back(v);
            headers << QStringLiteral("%1 (%2)").arg(VariationLabel(v), U(VariationUnit(v)));
        }
    // A sample run again belongs to the analysis it came from.
    sampleAgain_->setRowCount(0);
    worst_->clear();
    worst_->setColumnCount(static_cast<int>(headers.size()));
    worst_->setHorizontalHeaderLabels(headers);
    worst_->setRowCount(0);
    for (const RequirementYield& y : result.yields) {
        if (!y.worst)
            continue;
        const int row = worst_->rowCount();
        worst_->insertRow(row);
        worst_->setItem(row, 0, Cell(YieldLabel(y)));
        QTableWidgetItem* sample = Cell(QString::number(result.samples.at(*y.worst).index));
        sample->setData(Qt::UserRole, QVariant::fromValue(static_cast<qulonglong>(*y.worst)));
        worst_->setItem(row, 1, sample);
        worst_->setItem(row, 2, Cell(ThreeSignificant(y.worstMargin)));
        const DrawnParameters& drawn = result.samples.at(*y.worst).drawn;
        for (std::size_t k = 0; k < varied.size(); ++k)
            worst_->setItem(row, 3 + static_cast<int>(k),
                            Cell(ThreeSignificant(drawn[static_cast<std::size_t>(varied[k])])));
        if (y.worstMargin && *y.worstMargin < 0)
            worst_->item(row, 2)->setForeground(RequirementColour());
    }
}

void TolerancePanel::DrawHistogram()
{
    QChart* chart = histogram_->chart();
    ClearChart(chart);
    std::vector<ChartLegend::Entry> legend;
    const QString key = histogramFigure_->currentData().toString();
    const FigureSpread* spread = nullptr;
    if (outcome_)
        for (const FigureSpread& s : outcome_->result.figures)
            if (U(s.figure) == key)
                spread = &s;
    if (!spread || spread->histogram.counts.empty()) {
        chart->setTitle(QString());
        histogramLegend_->SetEntries({});
        return;
    }
    const Histogram& h = spread->histogram;
    const std::size_t bins = h.counts.size();
    // A figure that never moved still gets a bar of some width.
    const double width = h.high > h.low ? (h.high - h.low) / static_cast<double>(bins)
                                        : std::max(1e-6, std::abs(h.low) * 1e-3);
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    std::size_t most = 0;
    for (std::size_t i = 0; i < bins; ++i) {
        const double left = h.low + width * static_cast<double>(i);
        const auto count = static_cast<double>(h.counts[i]);
        upper->append(left, count);
        upper->append(left + width, count);
        most = std::max(most, h.counts[i]);
    }
    lower->append(h.low, 0);
    lower->append(h.low + width * static_cast<double>(bins), 0);
    auto* bars = new QAreaSeries(upper, lower);
    const QColor fill(0x1f, 0x77, 0xb4);
    bars->setBrush(fill);
    bars->setPen(QPen(fill.darker(130)));
    chart->addSeries(bars);
    legend.push_back({histogramFigure_->currentText(), Qt::NoPen, fill});

    AxisScale xScale = ScaleAxis(h.low, h.low + width * static_cast<double>(bins), false, AxisFit::Data, 6);
    const std::optional<double> level = outcome_->requirements.LevelOf(key.toStdString());
    QLineSeries* line = nullptr;
    if (level) {
        KeepInside(xScale, *level);
        line = new QLineSeries;
        QPen pen(RequirementColour());
        pen.setStyle(Qt::DashLine);
        pen.setWidthF(2);
        line->setPen(pen);
        line->append(*level, 0);
        line->append(*level, static_cast<double>(most) * 1.05);
        chart->addSeries(line);
        const FigureRow* row = FigureRowOf(key.toStdString());
        legend.push_back({QStringLiteral("要求：%1 %2").arg(ThreeSignificant(level), row ? U(row->unit) : QString()), pen});
    }
    auto* x = new QValueAxis;
    ApplyScale(*x, xScale);
    x->setTitleText(histogramFigure_->currentText());
    auto* y = new QValueAxis;
    ApplyScale(*y, ScaleAxis(0, static_cast<double>(most), false, AxisFit::WholeSteps));
    y->setTitleText(QStringLiteral("样本数"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    chart->setTitle(QStringLiteral("分布：%1 个样本").arg(spread->count));
    histogramLegend_->SetEntries(std::move(legend));
}

void TolerancePanel::DrawSensitivity()
{
    QChart* chart = sensitivity_->chart();
    ClearChart(chart);
    const int index = sensitivityRequirement_->currentIndex();
    if (!outcome_ || index < 0 || index >= static_cast<int>(outcome_->result.yields.size())) {
        chart->setTitle(QString());
        return;
    }
    const RequirementYield& y = outcome_->result.yields[static_cast<std::size_t>(index)];
    auto* set = new QBarSet(QStringLiteral("Spearman"));
    set->setColor(QColor(0x2c, 0xa0, 0x2c));
    QStringList categories;
    for (const Variation v : Variations)
        if (const std::optional<double>& rho = y.sensitivity[static_cast<std::size_t>(v)]) {
            categories << VariationLabel(v);
            *set << *rho;
        }
    chart->setTitle(categories.isEmpty() ? QStringLiteral("裕量不随参数变化，无灵敏度")
                                         : QStringLiteral("裕量与各参数的秩相关（Spearman）"));
    if (categories.isEmpty()) {
        delete set;
        return;
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* names = new QBarCategoryAxis;
    names->append(categories);
    // The parameters' names are long for a narrow tab; a smaller face keeps them whole.
    QFont small = names->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    names->setLabelsFont(small);
    auto* value = new QValueAxis;
    ApplyScale(*value, ScaleAxis(-1, 1, false, AxisFit::Data, 5));
    chart->addAxis(names, Qt::AlignLeft);
    chart->addAxis(value, Qt::AlignBottom);
    series->attachAxis(names);
    series->attachAxis(value);
}

bool TolerancePanel::WriteSamplesCsv(const QString& path, QString& error) const
{
    if (!outcome_) {
        error = QStringLiteral("还没有容差分析的结果");
        return false;
    }
    return WriteText(path, QString::fromStdString(SamplesCsv(outcome_->result)), error);
}

void TolerancePanel::saveSamplesCsv()
{
    QSettings store = VerifyStore();
    ExportTo(this, messages_, store, QStringLiteral("保存容差分析样本"), QStringLiteral("Volmira 容差分析样本.csv"),
             QStringLiteral("CSV 文件 (*.csv)"),
             [this](const QString& path, QString& error) { return WriteSamplesCsv(path, error); });
}

void TolerancePanel::runSampleAgain()
{
    const std::optional<std::size_t> place = PickedSample();
    if (!place || job_->Running())
        return;
    sampleAgain_->setRowCount(0);
    progress_->setRange(0, 0);  // one or two runs at once: busy, not counted
    job_->RunSampleAgain(outcome_, *place);
    if (job_->Running())
        SetRunning(QStringLiteral("正在重新运行样本 %1…").arg(outcome_->result.samples[*place].index));
    else
        progress_->setRange(0, 1);
}

void TolerancePanel::ShowSampleAgain(std::size_t place, const ToleranceResult& again)
{
    const ToleranceSample& recorded = outcome_->result.samples.at(place);
    const ToleranceSample& sample = again.samples.front();
    const std::vector<ComparedLine> lines = CompareSample(recorded, sample, outcome_->regulated);
    sampleAgain_->clearSpans();
    sampleAgain_->setRowCount(0);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ComparedLine& line = lines[i];
        // A heading row over each run's figures and over the verdict.
        if (i == 0 || line.run != lines[i - 1].run) {
            const int heading = sampleAgain_->rowCount();
            sampleAgain_->insertRow(heading);
            QTableWidgetItem* item = Cell(line.run);
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            sampleAgain_->setItem(heading, 0, item);
            sampleAgain_->setSpan(heading, 0, 1, sampleAgain_->columnCount());
        }
        const int row = sampleAgain_->rowCount();
        sampleAgain_->insertRow(row);
        const QString verdict = line.same                  ? QStringLiteral("相同")
                                : line.difference.isEmpty() ? QStringLiteral("不同")
                                                            : QStringLiteral("相差 ") + line.difference;
        const QString cells[] = {line.item, line.recorded, line.again, verdict};
        for (int c = 0; c < static_cast<int>(std::size(cells)); ++c) {
            sampleAgain_->setItem(row, c, Cell(cells[c]));
            if (!line.same)
                sampleAgain_->item(row, c)->setForeground(RequirementColour());
        }
        differing += line.same ? 0 : 1;
    }
    QString status;
    if (sample.failed)
        status = QStringLiteral("样本 %1 重新运行失败：%2").arg(sample.index).arg(QString::fromStdString(sample.reason));
    else if (differing > 0)
        status = QStringLiteral("样本 %1 重新运行完成：%2 项与记录不同（表中红色）。").arg(sample.index).arg(differing);
    else
        status = QStringLiteral("样本 %1 重新运行完成：%2 项结果和判定与记录完全相同。").arg(sample.index).arg(lines.size());
    SetIdle(status);
}

bool TolerancePanel::WriteSampleFile(const QString& path, QString& error) const
{
    const std::optional<std::size_t> place = PickedSample();
    if (!place) {
        error = QStringLiteral("没有选中样本");
        return false;
    }
    const ToleranceResult& result = outcome_->result;
    if (!WriteText(path, QString::fromStdString(SampleFileJson(result, *place).dump(2) + "\n"), error))
        return false;
    QString base = path;
    if (base.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        base.chop(5);
    // Each run's deck as the worker ran it: the model it returned holds the
    // start state and the window that succeeded.
    for (const PointResult& run : result.samples[*place].runs)
        if (run.completed &&
            !WriteText(base + QLatin1Char('-') + QString::fromStdString(run.corner) + QStringLiteral(".cir"),
                       QString::fromStdString(JoinLines(BuildNetlist(run.model, run.model.windowEnd, DeckUse::PlainProgram))),
                       error))
            return false;
    return true;
}

void TolerancePanel::saveSampleFile()
{
    const std::optional<std::size_t> place = PickedSample();
    if (!place)
        return;
    QSettings store = VerifyStore();
    ExportTo(this, messages_, store, QStringLiteral("保存样本"),
             QStringLiteral("Volmira 样本 %1.json").arg(outcome_->result.samples[*place].index),
             QStringLiteral("样本文件 (*.json)"),
             [this](const QString& path, QString& error) { return WriteSampleFile(path, error); });
}
