#include "verify/curvespanel.h"

#include <algorithm>
#include <cmath>

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QBuffer>
#include <QFormLayout>
#include <QGraphicsLayout>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QSettings>
#include <QSvgGenerator>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

#include "calc/circuitcatalogue.h"
#include "report/plotpainter.h"
#include "report/verifytable.h"
#include "report/wholefile.h"
#include "ui/exportfile.h"
#include "ui/messageboxes.h"
#include "verify/chartaxes.h"
#include "verify/checkedfield.h"
#include "verify/curvedata.h"
#include "verify/curvejob.h"
#include "verify/curvemodel.h"
#include "verify/labelplacement.h"
#include "verify/verifysetup.h"

namespace {

const QColor Colours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0x2c, 0xa0, 0x2c), QColor(0x94, 0x67, 0xbd),
                          QColor(0xff, 0x7f, 0x0e), QColor(0x8c, 0x56, 0x4b)};

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Runs of consecutive points that have a value: a gap breaks the line.
std::vector<std::vector<QPointF>> Segments(const std::vector<double>& x, const std::vector<std::optional<double>>& y)
{
    std::vector<std::vector<QPointF>> segments;
    std::vector<QPointF> current;
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        if (y[i] && std::isfinite(*y[i])) {
            current.emplace_back(x[i], *y[i]);
        } else if (!current.empty()) {
            segments.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty())
        segments.push_back(std::move(current));
    return segments;
}

}  // namespace

CurveChart::CurveChart(QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("chtCurves"));
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    chart()->setTitle(QStringLiteral("设计曲线"));
    legend_ = new ChartLegend(this, 12);
    connect(chart(), &QChart::plotAreaChanged, this, &CurveChart::PlaceMarks);
}

void CurveChart::SetLegend(std::vector<ChartLegend::Entry> entries)
{
    legend_->SetEntries(std::move(entries));
}

void CurveChart::SetMarks(std::vector<Mark> marks)
{
    // Items of the scene, not labels of a series: a removed item takes all
    // of its painted area with it.
    for (QGraphicsTextItem* label : labels_)
        delete label;
    labels_.clear();
    marks_ = std::move(marks);
    for (const Mark& mark : marks_) {
        auto* label = new QGraphicsTextItem(mark.text);
        label->setObjectName(QStringLiteral("lblCrossing"));
        label->setDefaultTextColor(mark.colour);
        label->setZValue(10);
        label->document()->setDocumentMargin(1);
        scene()->addItem(label);
        labels_.push_back(label);
    }
    PlaceMarks();
}

void CurveChart::PlaceMarks()
{
    std::vector<QPointF> anchors;
    std::vector<QSizeF> sizes;
    for (std::size_t i = 0; i < marks_.size(); ++i) {
        anchors.push_back(chart()->mapToPosition(marks_[i].value, marks_[i].series));
        sizes.push_back(labels_[i]->boundingRect().size());
    }
    const std::vector<QRectF> places = PlaceLabels(chart()->plotArea(), anchors, sizes);
    for (std::size_t i = 0; i < places.size(); ++i)
        labels_[i]->setPos(chart()->mapToScene(places[i].topLeft()));
}

void CurveChart::mouseMoveEvent(QMouseEvent* event)
{
    const QList<QAbstractSeries*> series = chart()->series();
    if (!series.isEmpty() && chart()->plotArea().contains(event->position()))
        emit pointerAt(chart()->mapToValue(event->position(), series.front()).x());
    QChartView::mouseMoveEvent(event);
}

CurvesPanel::CurvesPanel(MessageBoxes& messages, QString workerPath, QWidget* parent)
    : QWidget(parent), messages_(messages)
{
    setObjectName(QStringLiteral("tabCurves"));
    job_ = new CurveJob(std::move(workerPath), this);
    redrawSoon_ = new QTimer(this);
    redrawSoon_->setSingleShot(true);
    redrawSoon_->setInterval(100);
    connect(redrawSoon_, &QTimer::timeout, this, &CurvesPanel::Redraw);
    setup_.Load();
    BuildControls();
    ShowSetup();

    connect(job_, &CurveJob::transformerChosen, this, [this](double va, double secondary) {
        model_.SetTransformer(va, secondary);
        status_->setText(QStringLiteral("已选型：%1 VA，次级 %2 V；正在仿真各点…")
                             .arg(ThreeSignificant(va), ThreeSignificant(secondary)));
    });
    connect(job_, &CurveJob::pointDone, this, [this](const SweepPointResult& point) {
        if (model_.Take(point))
            progress_->setValue(model_.Done());
        // Points arrive faster than a chart of 200 points is rebuilt.
        if (!redrawSoon_->isActive())
            redrawSoon_->start();
    });
    connect(job_, &CurveJob::finished, this, [this](bool cancelled) {
        redrawSoon_->stop();
        Redraw();
        // Cancelled points count as no progress: the bar starts empty again.
        if (cancelled)
            progress_->reset();
        run_->setEnabled(true);
        cancel_->setEnabled(false);
        const int gaps = model_.Gaps();
        status_->setText(cancelled ? QStringLiteral("已取消；已算完的点保留在图中。")
                         : gaps    ? QStringLiteral("完成；%1 个点没有结果（图中的空缺，指向它可看原因）。").arg(gaps)
                                   : QStringLiteral("完成。"));
        emit finished(!cancelled);
    });
    connect(job_, &CurveJob::failed, this, [this](const QString& message) {
        progress_->reset();
        run_->setEnabled(true);
        cancel_->setEnabled(false);
        status_->setText(message);
        emit finished(false);
    });
}

CurvesPanel::~CurvesPanel() = default;

void CurvesPanel::BuildControls()
{
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    outer->addLayout(left, 0);
    left->addWidget(BuildSweepGroup());
    left->addWidget(BuildResultsGroup());
    BuildRunControls(left);
    auto* exportRow = new QHBoxLayout;
    png_ = new QPushButton(QStringLiteral("PNG…"), this);
    png_->setObjectName(QStringLiteral("cmdCurvePng"));
    svg_ = new QPushButton(QStringLiteral("SVG…"), this);
    svg_->setObjectName(QStringLiteral("cmdCurveSvg"));
    csv_ = new QPushButton(QStringLiteral("CSV…"), this);
    csv_->setObjectName(QStringLiteral("cmdCurveCsv"));
    for (QPushButton* button : {png_, svg_, csv_})
        exportRow->addWidget(button);
    left->addLayout(exportRow);
    left->addStretch(1);
    outer->addLayout(BuildChartSide(), 1);
    ConnectControls();
}

QGroupBox* CurvesPanel::BuildSweepGroup()
{
    auto* sweep = new QGroupBox(QStringLiteral("变化的输入"), this);
    auto* form = new QFormLayout(sweep);
    input_ = new QComboBox(sweep);
    input_->setObjectName(QStringLiteral("cboCurveInput"));
    for (const CurveInput& entry : CurveInputs())
        input_->addItem(QStringLiteral("%1 (%2)").arg(U(entry.label), U(entry.unit)));
    form->addRow(QStringLiteral("输入"), input_);
    start_ = new CheckedField("txtCurveStart", messages_, sweep);
    form->addRow(QStringLiteral("起点"), start_);
    stop_ = new CheckedField("txtCurveStop", messages_, sweep);
    form->addRow(QStringLiteral("终点"), stop_);
    spacing_ = new QComboBox(sweep);
    spacing_->setObjectName(QStringLiteral("cboCurveSpacing"));
    spacing_->addItems({QStringLiteral("线性"), QStringLiteral("对数"), QStringLiteral("E12 系列")});
    form->addRow(QStringLiteral("步长"), spacing_);
    count_ = new CheckedField("txtCurvePoints", messages_, sweep);
    form->addRow(QStringLiteral("点数 (≤200)"), count_);
    return sweep;
}

QGroupBox* CurvesPanel::BuildResultsGroup()
{
    auto* drawn = new QGroupBox(QStringLiteral("画出的结果"), this);
    auto* drawnForm = new QFormLayout(drawn);
    for (int i = 0; i < 3; ++i) {
        results_[i] = new QComboBox(drawn);
        results_[i]->setObjectName(QStringLiteral("cboCurveResult%1").arg(i + 1));
        drawnForm->addRow(QStringLiteral("结果 %1").arg(i + 1), results_[i]);
    }
    FillResults();
    return drawn;
}

void CurvesPanel::BuildRunControls(QVBoxLayout* column)
{
    resize_ = new QCheckBox(QStringLiteral("每点重新选型"), this);
    resize_->setObjectName(QStringLiteral("chkCurveResize"));
    allCorners_ = new QCheckBox(QStringLiteral("所有工况（最低、最高电网画成带）"), this);
    allCorners_->setObjectName(QStringLiteral("chkCurveAllCorners"));
    column->addWidget(resize_);
    column->addWidget(allCorners_);

    auto* runRow = new QHBoxLayout;
    run_ = new QPushButton(QStringLiteral("画曲线(&G)"), this);
    run_->setObjectName(QStringLiteral("cmdCurveRun"));
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("cmdCurveCancel"));
    cancel_->setEnabled(false);
    runRow->addWidget(run_);
    runRow->addWidget(cancel_);
    column->addLayout(runRow);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("prgCurves"));
    progress_->setRange(0, 1);
    progress_->setValue(0);
    column->addWidget(progress_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblCurveStatus"));
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    column->addWidget(status_);
}

QVBoxLayout* CurvesPanel::BuildChartSide()
{
    auto* right = new QVBoxLayout;
    chart_ = new CurveChart(this);
    right->addWidget(chart_, 1);
    cursor_ = new QLabel(this);
    cursor_->setObjectName(QStringLiteral("lblCurveCursor"));
    cursor_->setTextFormat(Qt::PlainText);
    right->addWidget(cursor_);
    return right;
}

void CurvesPanel::ConnectControls()
{
    connect(run_, &QPushButton::clicked, this, &CurvesPanel::runRequested);
    // A new input gets a range of its own size; 0.1 to 3 means nothing in μF.
    connect(input_, &QComboBox::activated, this, [this](int index) {
        const CurveInput& entry = CurveInputs()[static_cast<std::size_t>(index)];
        start_->SetValue(entry.start);
        stop_->SetValue(entry.stop);
        spacing_->setCurrentIndex(static_cast<int>(entry.spacing));
    });
    connect(cancel_, &QPushButton::clicked, this, &CurvesPanel::Cancel);
    connect(png_, &QPushButton::clicked, this, &CurvesPanel::savePng);
    connect(svg_, &QPushButton::clicked, this, &CurvesPanel::saveSvg);
    connect(csv_, &QPushButton::clicked, this, &CurvesPanel::saveCsv);
    connect(chart_, &CurveChart::pointerAt, this,
            [this](double x) { ShowCursorAt(model_.Logarithmic() ? std::pow(10.0, x) : x); });
}

void CurvesPanel::savePng()
{
    Export(QStringLiteral("保存曲线图"), QStringLiteral("Volmira 设计曲线.png"), QStringLiteral("PNG 图片 (*.png)"),
           &CurvesPanel::WritePng);
}

void CurvesPanel::saveSvg()
{
    Export(QStringLiteral("保存曲线图"), QStringLiteral("Volmira 设计曲线.svg"), QStringLiteral("SVG 图片 (*.svg)"),
           &CurvesPanel::WriteSvg);
}

void CurvesPanel::saveCsv()
{
    Export(QStringLiteral("保存曲线数据"), QStringLiteral("Volmira 设计曲线.csv"), QStringLiteral("CSV 文件 (*.csv)"),
           &CurvesPanel::WriteCsv);
}

void CurvesPanel::ShowSetup()
{
    const auto& inputs = CurveInputs();
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].input == setup_.input)
            input_->setCurrentIndex(static_cast<int>(i));
    start_->SetValue(setup_.start);
    stop_->SetValue(setup_.stop);
    spacing_->setCurrentIndex(static_cast<int>(setup_.spacing));
    count_->SetValue(setup_.points);
    for (int i = 0; i < 3; ++i)
        SelectResult(i, setup_.results[i]);
    resize_->setChecked(setup_.resize);
    allCorners_->setChecked(setup_.allCorners);
}

void CurvesPanel::FillResults()
{
    for (QComboBox* box : results_) {
        box->clear();
        box->addItem(QStringLiteral("（无）"), QString());
        for (const CurveResult& result : CurveResults())
            if (CurveModel::PageHas(QString::fromLatin1(result.key), offerRegulated_))
                box->addItem(result.Label(offerRegulated_), QString::fromLatin1(result.key));
    }
}

// A result the page lacks gives its box the first the page has that no
// other box shows.
void CurvesPanel::SelectResult(int box, const QString& key)
{
    int index = results_[box]->findData(key);
    for (int candidate = 1; index < 0 && candidate < results_[box]->count(); ++candidate) {
        const QString other = results_[box]->itemData(candidate).toString();
        if (std::none_of(std::begin(results_), std::end(results_),
                         [&](QComboBox* shown) { return shown->currentData().toString() == other; }))
            index = candidate;
    }
    results_[box]->setCurrentIndex(std::max(0, index));
}

void CurvesPanel::ShowPage(bool regulated)
{
    if (regulated == offerRegulated_)
        return;
    QString chosen[3];
    for (int i = 0; i < 3; ++i)
        chosen[i] = results_[i]->currentData().toString();
    offerRegulated_ = regulated;
    FillResults();
    for (int i = 0; i < 3; ++i)
        SelectResult(i, chosen[i]);
}

void CurvesPanel::TakeSetup()
{
    for (CheckedField* field : {start_, stop_, count_})
        field->Check();
    setup_.input = CurveInputs()[static_cast<std::size_t>(std::max(0, input_->currentIndex()))].input;
    setup_.start = start_->Value().value_or(setup_.start);
    setup_.stop = stop_->Value().value_or(setup_.stop);
    setup_.spacing = static_cast<SweepSpacing>(spacing_->currentIndex());
    setup_.points = static_cast<int>(std::lround(count_->Value().value_or(setup_.points)));
    for (int i = 0; i < 3; ++i)
        setup_.results[i] = results_[i]->currentData().toString();
    setup_.resize = resize_->isChecked();
    setup_.allCorners = allCorners_->isChecked();
    setup_.Save();
}

void CurvesPanel::MarkOutOfDate()
{
    if (!model_.Prepared().empty() && !job_->Running())
        status_->setText(QStringLiteral("页面输入已改变，曲线已过时；请重新画。"));
}

void CurvesPanel::SetJobs(int jobs)
{
    job_->SetJobs(jobs);
}

bool CurvesPanel::Running() const
{
    return job_->Running();
}

void CurvesPanel::Cancel()
{
    job_->Cancel();
}

void CurvesPanel::Start(const SweepBase& base, std::optional<GivenTransformer> held)
{
    if (job_->Running())
        return;
    TakeSetup();
    // Nothing to draw would end in an empty chart reading "完成。".
    if (!setup_.resize && std::all_of(setup_.results.begin(), setup_.results.end(),
                                      [](const QString& key) { return key.isEmpty(); })) {
        status_->setText(QStringLiteral("请在“画出的结果”中至少选一个结果。"));
        return;
    }
    const std::vector<double> values = CurveValues(setup_);
    if (values.empty()) {
        status_->setText(QStringLiteral("没有可计算的点：E12 系列需要大于零的起点和终点。"));
        return;
    }
    model_.Start(setup_, PrepareSweep(base, setup_.input, values), base.inputs.page == Page::Regulated,
                 CircuitOf(base.inputs.page, base.inputs.circuit).CentreTap(), setup_.resize ? std::nullopt : held);
    cursor_->clear();
    SweepOptions options;
    options.input = setup_.input;
    options.transformer = model_.Transformer();
    options.resize = setup_.resize;
    options.allCorners = setup_.allCorners;
    options.switchOn = model_.NeedsSwitchOn();
    std::optional<DesignInputs> sizingDesign = PreparePage(base).design;
    progress_->setRange(0, static_cast<int>(model_.Prepared().size()));
    progress_->setValue(0);
    run_->setEnabled(false);
    cancel_->setEnabled(true);
    status_->setText(held || setup_.resize ? QStringLiteral("正在仿真各点…") : QStringLiteral("正在选型…"));
    Redraw();
    job_->Start(model_.Prepared(), options, sizingDesign);
    if (!job_->Running()) {
        run_->setEnabled(true);
        cancel_->setEnabled(false);
    }
}

namespace {

// Builds the chart of one redraw: each step adds its series in the order
// they are drawn, and its entries to the legend.
class ChartBuilder {
public:
    ChartBuilder(QChart* chart, const CurveModel& model, std::vector<ChartLegend::Entry>& legend)
        : chart_(chart), model_(model), legend_(legend), xs_(model.AxisXs())
    {
    }

    void AddXAxis();
    void AddYAxes();
    void AddResult(std::size_t k, const QString& key);
    void SettleYAxes();
    std::vector<CurveChart::Mark> AddCrossings();
    // Marks on the axis for points without figures; nullptr when there are none.
    QScatterSeries* AddGaps();

private:
    QValueAxis* AxisOf(const QString& key) const { return model_.OnLeft(key) ? left_ : right_; }
    void Attach(QAbstractSeries* series, QValueAxis* axis);
    void AddBand(const QString& key, const QColor& colour);
    bool AddLines(const std::vector<std::optional<double>>& y, const QString& name, const QColor& colour,
                  Qt::PenStyle style, QValueAxis* axis);
    void AddDots(const std::vector<std::optional<double>>& y, const QColor& colour, QValueAxis* axis);
    void AddRequirement(const QString& key, double level);

    struct Crossing {
        double x, level;
        QString text;
        QValueAxis* axis;
    };

    QChart* chart_;
    const CurveModel& model_;
    std::vector<ChartLegend::Entry>& legend_;
    const std::vector<double> xs_;
    QValueAxis* x_ = nullptr;
    QValueAxis* left_ = nullptr;
    QValueAxis* right_ = nullptr;
    std::vector<Crossing> crossings_;
};

void ChartBuilder::AddXAxis()
{
    const auto [low, high] = std::minmax_element(model_.Prepared().begin(), model_.Prepared().end(),
                                                 [](const auto& a, const auto& b) { return a.x < b.x; });
    const AxisScale scale = ScaleAxis(low->x, high->x, model_.Logarithmic(), AxisFit::Data, 6);
    if (scale.logarithmic) {
        auto* axis = new QCategoryAxis;
        ApplyLogScale(*axis, scale);
        x_ = axis;
    } else {
        x_ = new QValueAxis;
        ApplyScale(*x_, scale);
    }
    x_->setTitleText(model_.InputLabel());
    chart_->addAxis(x_, Qt::AlignBottom);
}

void ChartBuilder::AddYAxes()
{
    left_ = new QValueAxis;
    right_ = new QValueAxis;
    // The right axis has ticks of its own; grid lines are the left one's.
    right_->setGridLineVisible(false);
    chart_->addAxis(left_, Qt::AlignLeft);
    chart_->addAxis(right_, Qt::AlignRight);
}

void ChartBuilder::Attach(QAbstractSeries* series, QValueAxis* axis)
{
    chart_->addSeries(series);
    series->attachAxis(x_);
    series->attachAxis(axis);
}

bool ChartBuilder::AddLines(const std::vector<std::optional<double>>& y, const QString& name, const QColor& colour,
                            Qt::PenStyle style, QValueAxis* axis)
{
    QPen pen(colour);
    pen.setWidthF(2);
    pen.setStyle(style);
    const std::vector<std::vector<QPointF>> segments = Segments(xs_, y);
    for (const std::vector<QPointF>& segment : segments) {
        auto* series = new QLineSeries;
        series->setName(name);
        series->setPen(pen);
        for (const QPointF& point : segment)
            series->append(point);
        Attach(series, axis);
    }
    if (!segments.empty())
        legend_.push_back({name, pen});
    return !segments.empty();
}

void ChartBuilder::AddBand(const QString& key, const QColor& colour)
{
    QColor fill = colour;
    fill.setAlpha(50);
    const QString name = QStringLiteral("%1 最低—最高电网").arg(model_.LabelOf(key));
    const std::vector<std::optional<double>> low = model_.Values(key, "low");
    const std::vector<std::optional<double>> high = model_.Values(key, "high");
    const std::vector<std::vector<QPointF>> segments = Segments(xs_, low);
    for (const std::vector<QPointF>& segment : segments) {
        auto* lower = new QLineSeries;
        auto* upper = new QLineSeries;
        for (const QPointF& point : segment) {
            const auto i = static_cast<std::size_t>(std::find(xs_.begin(), xs_.end(), point.x()) - xs_.begin());
            if (i < xs_.size() && high[i]) {
                lower->append(point);
                upper->append(point.x(), *high[i]);
            }
        }
        auto* band = new QAreaSeries(upper, lower);
        band->setName(name);
        band->setBrush(fill);
        band->setPen(Qt::NoPen);
        Attach(band, AxisOf(key));
    }
    if (!segments.empty())
        legend_.push_back({name, Qt::NoPen, fill});
}

void ChartBuilder::AddDots(const std::vector<std::optional<double>>& y, const QColor& colour, QValueAxis* axis)
{
    auto* dots = new QScatterSeries;
    dots->setMarkerSize(6);
    dots->setColor(colour);
    dots->setBorderColor(colour);
    for (const std::vector<QPointF>& segment : Segments(xs_, y))
        for (const QPointF& point : segment)
            dots->append(point);
    Attach(dots, axis);
}

void ChartBuilder::AddRequirement(const QString& key, double level)
{
    const bool headroom = key == QLatin1String("headroom");
    auto* line = new QLineSeries;
    line->setName(headroom ? QStringLiteral("要求：稳压余量 0 V")
                           : QStringLiteral("要求：变压器额定电流 %1 A").arg(ThreeSignificant(level)));
    QPen pen(RequirementColour());
    pen.setStyle(Qt::DotLine);
    pen.setWidthF(1.5);
    line->setPen(pen);
    line->append(xs_.front(), level);
    line->append(xs_.back(), level);
    Attach(line, AxisOf(key));
    legend_.push_back({line->name(), pen});
    // Rated, and with all corners also the lowest mains, where a regulator drops out first.
    const QString what = headroom ? QStringLiteral("稳压余量 0") : QStringLiteral("额定电流");
    for (const double x : model_.CrossingsOf(key))
        crossings_.push_back({x, level, QStringLiteral("%1：%2").arg(what, model_.InputText(x)), AxisOf(key)});
    if (model_.Setup().allCorners)
        for (const double x : model_.CrossingsOf(key, "low"))
            crossings_.push_back(
                {x, level, QStringLiteral("%1（最低电网）：%2").arg(what, model_.InputText(x)), AxisOf(key)});
}

void ChartBuilder::AddResult(std::size_t k, const QString& key)
{
    const QColor colour = Colours[k % std::size(Colours)];
    QValueAxis* axis = AxisOf(key);
    if (model_.Setup().allCorners)
        AddBand(key, colour);
    const std::vector<std::optional<double>> rated = model_.Values(key, "rated");
    const bool simulated = AddLines(rated, model_.LabelOf(key), colour, Qt::SolidLine, axis);
    AddDots(rated, colour, axis);
    if (HasQuickCounterpart(key))
        AddLines(model_.QuickValues(key), model_.QuickLabel(key), colour.lighter(130), Qt::DashLine, axis);
    // A requirement is drawn where its result is: the power page has no headroom.
    if (const std::optional<double> level = simulated ? model_.RequirementLevel(key) : std::nullopt)
        AddRequirement(key, *level);
}

void ChartBuilder::SettleYAxes()
{
    auto settle = [](QValueAxis* axis, const CurveAxisSpan& span) {
        AxisScale scale = span.values.Valid() ? ScaleAxis(span.values.low, span.values.high, false, AxisFit::WholeSteps)
                                              : ScaleAxis(0, 1, false, AxisFit::WholeSteps);
        for (const double level : span.levels)
            KeepInside(scale, level);
        ApplyScale(*axis, scale);
        axis->setTitleText(span.units.join(QStringLiteral(", ")));
    };
    settle(left_, model_.AxisSpan(true));
    const CurveAxisSpan right = model_.AxisSpan(false);
    if (!right.units.isEmpty()) {
        settle(right_, right);
    } else {
        chart_->removeAxis(right_);
        delete right_;
        right_ = nullptr;
    }
}

std::vector<CurveChart::Mark> ChartBuilder::AddCrossings()
{
    std::vector<CurveChart::Mark> marks;
    for (const Crossing& crossing : crossings_) {
        const QPointF at(model_.AxisX(crossing.x), crossing.level);
        auto* mark = new QScatterSeries;
        mark->setObjectName(QStringLiteral("crossing"));
        mark->setMarkerSize(9);
        mark->setColor(RequirementColour());
        mark->append(at);
        Attach(mark, crossing.axis);
        marks.push_back({at, mark, crossing.text, RequirementColour()});
    }
    return marks;
}

QScatterSeries* ChartBuilder::AddGaps()
{
    auto* gaps = new QScatterSeries;
    gaps->setName(QStringLiteral("未算出的点"));
    gaps->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    gaps->setMarkerSize(8);
    gaps->setColor(Qt::gray);
    for (std::size_t i = 0; i < xs_.size(); ++i)
        if (model_.IsGap(i))
            gaps->append(xs_[i], left_->min());
    if (gaps->count() == 0) {
        delete gaps;
        return nullptr;
    }
    Attach(gaps, left_);
    legend_.push_back({gaps->name(), Qt::NoPen, Qt::gray});
    return gaps;
}

}  // namespace

void CurvesPanel::Redraw()
{
    QChart* chart = chart_->chart();
    chart_->SetMarks({});
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    std::vector<ChartLegend::Entry> legend;
    // However this ends, the legend shows what is drawn and nothing else.
    struct LegendOnExit {
        CurveChart* chart;
        std::vector<ChartLegend::Entry>& entries;
        ~LegendOnExit() { chart->SetLegend(std::move(entries)); }
    } legendOnExit{chart_, legend};
    if (model_.Prepared().empty())
        return;
    QString title = model_.Setup().allCorners ? QStringLiteral("设计曲线：线为额定电网，带为最低至最高电网")
                                              : QStringLiteral("设计曲线：额定电网（最低电网请选“所有工况”）");
    // The switch-on results are not the rated corner's.
    if (model_.NeedsSwitchOn())
        title += QStringLiteral("；接通结果为最高电网、冷态、电容无电时");
    chart->setTitle(title);
    ChartBuilder builder(chart, model_, legend);
    builder.AddXAxis();
    const std::vector<QString> keys = model_.DrawnResults();
    if (keys.empty())
        return;
    builder.AddYAxes();
    for (std::size_t k = 0; k < keys.size(); ++k)
        builder.AddResult(k, keys[k]);
    builder.SettleYAxes();
    std::vector<CurveChart::Mark> marks = builder.AddCrossings();
    // Points without figures: marks on the axis, the reason on hover.
    if (QScatterSeries* gaps = builder.AddGaps())
        connect(gaps, &QScatterSeries::hovered, this, [this](const QPointF& point, bool state) {
            if (!state)
                return;
            for (std::size_t i = 0; i < model_.Prepared().size(); ++i)
                if (model_.AxisX(model_.Prepared()[i].x) == point.x())
                    QToolTip::showText(QCursor::pos(), model_.GapText(i));
        });
    chart_->SetMarks(std::move(marks));
}

QString CurvesPanel::CursorText() const
{
    return cursor_->text();
}

void CurvesPanel::ShowCursorAt(double x)
{
    if (!model_.Prepared().empty())
        cursor_->setText(model_.PointText(model_.Nearest(x)));
}

void CurvesPanel::Export(const QString& title, const QString& suggested, const QString& filter,
                         bool (CurvesPanel::*write)(const QString&, QString&) const)
{
    QSettings store = VerifyStore();
    ExportTo(this, messages_, store, title, suggested, filter,
             [this, write](const QString& path, QString& error) { return (this->*write)(path, error); });
}

void CurvesPanel::SettleChart() const
{
    // A chart places its tick labels only when its layout runs, which a
    // redraw merely asks for; a picture taken before would have none.
    chart_->chart()->layout()->activate();
}

bool CurvesPanel::WritePng(const QString& path, QString& error) const
{
    SettleChart();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!chart_->grab().save(&buffer, "PNG")) {
        error = QStringLiteral("图片没有生成");
        return false;
    }
    return SaveWholeFile(path, bytes, error);
}

bool CurvesPanel::WriteSvg(const QString& path, QString& error) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    SettleChart();
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(chart_->size());
    svg.setViewBox(QRect(QPoint(0, 0), chart_->size()));
    svg.setTitle(QStringLiteral("Volmira 设计曲线"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        error = QStringLiteral("图片没有生成");
        return false;
    }
    chart_->render(&painter);
    painter.end();
    return SaveWholeFile(path, bytes, error);
}

bool CurvesPanel::WriteCsv(const QString& path, QString& error) const
{
    return WriteText(path, model_.CsvText(), error);
}
