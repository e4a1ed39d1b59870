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
#include "sim/verdict.h"
#include "ui/messageboxes.h"
#include "verify/chartaxes.h"
#include "verify/checkedfield.h"
#include "verify/curvedata.h"
#include "verify/curvejob.h"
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

struct Span {
    double low = INFINITY, high = -INFINITY;
    void Take(double value)
    {
        if (std::isfinite(value)) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    bool Valid() const { return low <= high; }
};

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
        transformer_ = GivenTransformer{};
        transformer_->va = va;
        transformer_->secondaryVoltage = secondary;
        status_->setText(QStringLiteral("已选型：%1 VA，次级 %2 V；正在仿真各点…")
                             .arg(ThreeSignificant(va), ThreeSignificant(secondary)));
    });
    connect(job_, &CurveJob::pointDone, this, [this](const SweepPointResult& point) {
        if (point.index < points_.size())
            points_[point.index] = point;
        if (point.failure != CancelledMessage)
            progress_->setValue(++done_);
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
        int gaps = 0;
        for (const auto& point : points_)
            gaps += point && !point->failure.empty() ? 1 : 0;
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
    left->addWidget(sweep);

    auto* drawn = new QGroupBox(QStringLiteral("画出的结果"), this);
    auto* drawnForm = new QFormLayout(drawn);
    for (int i = 0; i < 3; ++i) {
        results_[i] = new QComboBox(drawn);
        results_[i]->setObjectName(QStringLiteral("cboCurveResult%1").arg(i + 1));
        drawnForm->addRow(QStringLiteral("结果 %1").arg(i + 1), results_[i]);
    }
    left->addWidget(drawn);
    FillResults();
    resize_ = new QCheckBox(QStringLiteral("每点重新选型"), this);
    resize_->setObjectName(QStringLiteral("chkCurveResize"));
    allCorners_ = new QCheckBox(QStringLiteral("所有工况（最低、最高电网画成带）"), this);
    allCorners_->setObjectName(QStringLiteral("chkCurveAllCorners"));
    left->addWidget(resize_);
    left->addWidget(allCorners_);

    auto* runRow = new QHBoxLayout;
    run_ = new QPushButton(QStringLiteral("画曲线(&G)"), this);
    run_->setObjectName(QStringLiteral("cmdCurveRun"));
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("cmdCurveCancel"));
    cancel_->setEnabled(false);
    runRow->addWidget(run_);
    runRow->addWidget(cancel_);
    left->addLayout(runRow);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("prgCurves"));
    progress_->setRange(0, 1);
    progress_->setValue(0);
    left->addWidget(progress_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblCurveStatus"));
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    left->addWidget(status_);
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

    auto* right = new QVBoxLayout;
    outer->addLayout(right, 1);
    chart_ = new CurveChart(this);
    right->addWidget(chart_, 1);
    cursor_ = new QLabel(this);
    cursor_->setObjectName(QStringLiteral("lblCurveCursor"));
    cursor_->setTextFormat(Qt::PlainText);
    right->addWidget(cursor_);

    connect(run_, &QPushButton::clicked, this, &CurvesPanel::runRequested);
    // A new input gets a range of its own size; 0.1 to 3 means nothing in μF.
    connect(input_, &QComboBox::activated, this, [this](int index) {
        const CurveInput& entry = CurveInputs()[static_cast<std::size_t>(index)];
        start_->SetValue(entry.start);
        stop_->SetValue(entry.stop);
        spacing_->setCurrentIndex(entry.input == SweepInput::Capacitance ? 1 : 0);
    });
    connect(cancel_, &QPushButton::clicked, this, &CurvesPanel::Cancel);
    connect(chart_, &CurveChart::pointerAt, this,
            [this](double x) { ShowCursorAt(Logarithmic() ? std::pow(10.0, x) : x); });
    connect(png_, &QPushButton::clicked, this, [this] {
        Export(QStringLiteral("保存曲线图"), QStringLiteral("Volmira 设计曲线.png"), QStringLiteral("PNG 图片 (*.png)"),
               &CurvesPanel::WritePng);
    });
    connect(svg_, &QPushButton::clicked, this, [this] {
        Export(QStringLiteral("保存曲线图"), QStringLiteral("Volmira 设计曲线.svg"), QStringLiteral("SVG 图片 (*.svg)"),
               &CurvesPanel::WriteSvg);
    });
    connect(csv_, &QPushButton::clicked, this, [this] {
        Export(QStringLiteral("保存曲线数据"), QStringLiteral("Volmira 设计曲线.csv"), QStringLiteral("CSV 文件 (*.csv)"),
               &CurvesPanel::WriteCsv);
    });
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
            if (PageHas(QString::fromLatin1(result.key), offerRegulated_))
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

bool CurvesPanel::PageHas(const QString& key, bool regulated)
{
    return regulated || (key != QLatin1String("headroom") && key != QLatin1String("regulatorLoss"));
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
    if (!prepared_.empty() && !job_->Running())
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
    ranWith_ = setup_;
    prepared_ = PrepareSweep(base, setup_.input, values);
    points_.assign(prepared_.size(), std::nullopt);
    done_ = 0;
    const int circuit =
        base.regulated ? RegulatorCircuitIndexOf(base.circuitName) : RectifierCircuitIndexOf(base.circuitName);
    centreTap_ = CircuitIsCentreTapped(base.regulated, circuit);
    regulated_ = base.regulated;
    cursor_->clear();
    transformer_ = setup_.resize ? std::nullopt : held;
    SweepOptions options;
    options.input = setup_.input;
    options.transformer = transformer_;
    options.resize = setup_.resize;
    options.allCorners = setup_.allCorners;
    std::optional<DesignInputs> sizingDesign = PreparePage(base).design;
    progress_->setRange(0, static_cast<int>(prepared_.size()));
    progress_->setValue(0);
    run_->setEnabled(false);
    cancel_->setEnabled(true);
    status_->setText(held || setup_.resize ? QStringLiteral("正在仿真各点…") : QStringLiteral("正在选型…"));
    Redraw();
    job_->Start(prepared_, options, sizingDesign);
    if (!job_->Running()) {
        run_->setEnabled(true);
        cancel_->setEnabled(false);
    }
}

QString CurvesPanel::LabelOf(const QString& key) const
{
    return CurveResultOf(key)->Label(regulated_);
}

QString CurvesPanel::QuickLabel(const QString& key) const
{
    // The quick method chooses no transformer: it gives what one must supply.
    if (key == QLatin1String("transformerRatingVA"))
        return QStringLiteral("所需变压器功率 (VA)（快速估算）");
    if (key == QLatin1String("transformerRatingVoltage"))
        return QStringLiteral("次级电压 U2 (V)（快速估算）");
    return QStringLiteral("%1（快速估算）").arg(LabelOf(key));
}

double CurvesPanel::AxisX(double x) const
{
    return Logarithmic() ? std::log10(x) : x;
}

bool CurvesPanel::Logarithmic() const
{
    if (ranWith_.spacing == SweepSpacing::Linear || prepared_.empty())
        return false;
    for (const PreparedPoint& point : prepared_)
        if (!(point.x > 0))
            return false;
    return true;
}

std::vector<QString> CurvesPanel::DrawnResults() const
{
    std::vector<QString> keys;
    auto take = [&](const QString& key) {
        if (!key.isEmpty() && CurveResultOf(key) && PageHas(key, regulated_) &&
            std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    };
    for (const QString& key : ranWith_.results)
        take(key);
    // Sized afresh at every point, the transformer itself is what the curve shows.
    if (ranWith_.resize) {
        take(QStringLiteral("transformerRatingVA"));
        take(QStringLiteral("transformerRatingVoltage"));
    }
    return keys;
}

std::optional<double> CurvesPanel::RequirementLevel(const QString& key) const
{
    // Levels that stay put along the curve: Uo is left out, as a swept
    // output voltage moves it; a transformer held through the sweep has a
    // rated current.
    Requirements requirements;
    requirements.regulated = regulated_;
    if (transformer_ && !ranWith_.resize)
        requirements.ratedCurrent = RatedWindingCurrent(transformer_->va, transformer_->secondaryVoltage, centreTap_ ? 2 : 1);
    return requirements.LevelOf(key.toStdString());
}

QString CurvesPanel::InputText(double x) const
{
    const CurveInput& input = CurveInputOf(ranWith_.input);
    return QStringLiteral("%1 = %2 %3").arg(U(input.label), ThreeSignificant(x), U(input.unit));
}

std::vector<double> CurvesPanel::CrossingsOf(const QString& key, const char* corner) const
{
    const std::optional<double> level = RequirementLevel(key);
    if (!level)
        return {};
    std::vector<double> x;
    std::vector<std::optional<double>> y;
    for (std::size_t i = 0; i < prepared_.size(); ++i) {
        x.push_back(prepared_[i].x);
        y.push_back(points_[i] ? PointValue(*points_[i], key, corner) : std::nullopt);
    }
    return Crossings(x, y, *level, Logarithmic());
}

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
    if (prepared_.empty())
        return;
    const CurveInput& input = CurveInputOf(ranWith_.input);
    chart->setTitle(ranWith_.allCorners ? QStringLiteral("设计曲线：线为额定电网，带为最低至最高电网")
                                        : QStringLiteral("设计曲线：额定电网（最低电网请选“所有工况”）"));
    std::vector<double> xs;
    for (const PreparedPoint& point : prepared_)
        xs.push_back(AxisX(point.x));
    const auto [xLow, xHigh] = std::minmax_element(prepared_.begin(), prepared_.end(),
                                                   [](const auto& a, const auto& b) { return a.x < b.x; });
    const AxisScale xScale = ScaleAxis(xLow->x, xHigh->x, Logarithmic(), AxisFit::Data, 6);
    QValueAxis* xAxis = nullptr;
    if (xScale.logarithmic) {
        auto* axis = new QCategoryAxis;
        ApplyLogScale(*axis, xScale);
        xAxis = axis;
    } else {
        xAxis = new QValueAxis;
        ApplyScale(*xAxis, xScale);
    }
    xAxis->setTitleText(QStringLiteral("%1 (%2)").arg(U(input.label), U(input.unit)));
    chart->addAxis(xAxis, Qt::AlignBottom);

    const std::vector<QString> keys = DrawnResults();
    if (keys.empty())
        return;
    const QString leftUnit = U(CurveResultOf(keys.front())->unit);
    auto* left = new QValueAxis;
    auto* right = new QValueAxis;
    // The right axis has ticks of its own; grid lines are the left one's.
    right->setGridLineVisible(false);
    chart->addAxis(left, Qt::AlignLeft);
    chart->addAxis(right, Qt::AlignRight);
    Span leftSpan, rightSpan;
    std::vector<double> leftLevels, rightLevels;
    QStringList rightUnits;
    bool anyRight = false;
    std::vector<std::tuple<double, double, QString, QValueAxis*>> crossings;

    auto attach = [&](QAbstractSeries* series, QValueAxis* axis) {
        chart->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(axis);
    };
    auto lines = [&](const std::vector<std::optional<double>>& y, const QString& name, const QColor& colour,
                     Qt::PenStyle style, QValueAxis* axis, Span& span) {
        QPen pen(colour);
        pen.setWidthF(2);
        pen.setStyle(style);
        bool any = false;
        for (const std::vector<QPointF>& segment : Segments(xs, y)) {
            auto* series = new QLineSeries;
            series->setName(name);
            series->setPen(pen);
            for (const QPointF& point : segment) {
                series->append(point);
                span.Take(point.y());
            }
            attach(series, axis);
            any = true;
        }
        if (any)
            legend.push_back({name, pen});
        return any;
    };

    for (std::size_t k = 0; k < keys.size(); ++k) {
        const CurveResult& result = *CurveResultOf(keys[k]);
        const QString unit = U(result.unit);
        const bool onLeft = unit == leftUnit;
        QValueAxis* axis = onLeft ? left : right;
        Span& span = onLeft ? leftSpan : rightSpan;
        if (!onLeft) {
            anyRight = true;
            if (!rightUnits.contains(unit))
                rightUnits << unit;
        }
        const QColor colour = Colours[k % std::size(Colours)];
        std::vector<std::optional<double>> rated(xs.size()), low(xs.size()), high(xs.size()), quick(xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (points_[i]) {
                rated[i] = PointValue(*points_[i], keys[k], "rated");
                low[i] = PointValue(*points_[i], keys[k], "low");
                high[i] = PointValue(*points_[i], keys[k], "high");
            }
            if (prepared_[i].quick)
                quick[i] = QuickValue(*prepared_[i].quick, keys[k]);
        }
        if (ranWith_.allCorners) {
            QColor fill = colour;
            fill.setAlpha(50);
            const QString name = QStringLiteral("%1 最低—最高电网").arg(LabelOf(keys[k]));
            bool any = false;
            for (const std::vector<QPointF>& lowSegment : Segments(xs, low)) {
                auto* lower = new QLineSeries;
                auto* upper = new QLineSeries;
                for (const QPointF& point : lowSegment) {
                    const auto i = static_cast<std::size_t>(std::find(xs.begin(), xs.end(), point.x()) - xs.begin());
                    if (i < xs.size() && high[i]) {
                        lower->append(point);
                        upper->append(point.x(), *high[i]);
                        span.Take(point.y());
                        span.Take(*high[i]);
                    }
                }
                auto* band = new QAreaSeries(upper, lower);
                band->setName(name);
                band->setBrush(fill);
                band->setPen(Qt::NoPen);
                attach(band, axis);
                any = true;
            }
            if (any)
                legend.push_back({name, Qt::NoPen, fill});
        }
        const bool simulated = lines(rated, LabelOf(keys[k]), colour, Qt::SolidLine, axis, span);
        auto* dots = new QScatterSeries;
        dots->setMarkerSize(6);
        dots->setColor(colour);
        dots->setBorderColor(colour);
        for (const std::vector<QPointF>& segment : Segments(xs, rated))
            for (const QPointF& point : segment)
                dots->append(point);
        attach(dots, axis);
        if (HasQuickCounterpart(keys[k]))
            lines(quick, QuickLabel(keys[k]), colour.lighter(130), Qt::DashLine, axis, span);
        // A requirement is drawn where its result is: the power page has no headroom.
        const std::optional<double> level = simulated ? RequirementLevel(keys[k]) : std::nullopt;
        if (level) {
            span.Take(*level);
            (onLeft ? leftLevels : rightLevels).push_back(*level);
            auto* line = new QLineSeries;
            line->setName(keys[k] == QLatin1String("headroom") ? QStringLiteral("要求：稳压余量 0 V")
                                                               : QStringLiteral("要求：变压器额定电流 %1 A")
                                                                     .arg(ThreeSignificant(*level)));
            QPen pen(RequirementColour());
            pen.setStyle(Qt::DotLine);
            pen.setWidthF(1.5);
            line->setPen(pen);
            line->append(xs.front(), *level);
            line->append(xs.back(), *level);
            attach(line, axis);
            legend.push_back({line->name(), pen});
            // Rated, and with all corners also the lowest mains, where a regulator drops out first.
            const QString what = keys[k] == QLatin1String("headroom") ? QStringLiteral("稳压余量 0")
                                                                       : QStringLiteral("额定电流");
            for (const double x : CrossingsOf(keys[k]))
                crossings.emplace_back(x, *level, QStringLiteral("%1：%2").arg(what, InputText(x)), axis);
            if (ranWith_.allCorners)
                for (const double x : CrossingsOf(keys[k], "low"))
                    crossings.emplace_back(x, *level, QStringLiteral("%1（最低电网）：%2").arg(what, InputText(x)),
                                           axis);
        }
    }
    auto settle = [](QValueAxis* axis, Span span, const std::vector<double>& levels) {
        AxisScale scale = span.Valid() ? ScaleAxis(span.low, span.high, false, AxisFit::WholeSteps)
                                       : ScaleAxis(0, 1, false, AxisFit::WholeSteps);
        for (const double level : levels)
            KeepInside(scale, level);
        ApplyScale(*axis, scale);
    };
    settle(left, leftSpan, leftLevels);
    left->setTitleText(leftUnit);
    if (anyRight) {
        settle(right, rightSpan, rightLevels);
        right->setTitleText(rightUnits.join(QStringLiteral(", ")));
    } else {
        chart->removeAxis(right);
        delete right;
    }

    std::vector<CurveChart::Mark> marks;
    for (const auto& [x, level, text, axis] : crossings) {
        auto* mark = new QScatterSeries;
        mark->setObjectName(QStringLiteral("crossing"));
        mark->setMarkerSize(9);
        mark->setColor(RequirementColour());
        mark->append(AxisX(x), level);
        attach(mark, axis);
        marks.push_back({QPointF(AxisX(x), level), mark, text, RequirementColour()});
    }

    // Points without figures: marks on the axis, the reason on hover.
    auto* gaps = new QScatterSeries;
    gaps->setName(QStringLiteral("未算出的点"));
    gaps->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    gaps->setMarkerSize(8);
    gaps->setColor(Qt::gray);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const bool simulatedGap = points_[i] && !points_[i]->failure.empty();
        if (simulatedGap || !prepared_[i].design)
            gaps->append(xs[i], left->min());
    }
    if (gaps->count() > 0) {
        attach(gaps, left);
        legend.push_back({gaps->name(), Qt::NoPen, Qt::gray});
        connect(gaps, &QScatterSeries::hovered, this, [this](const QPointF& point, bool state) {
            if (!state)
                return;
            for (std::size_t i = 0; i < prepared_.size(); ++i) {
                if (AxisX(prepared_[i].x) != point.x())
                    continue;
                QString reason;
                if (!prepared_[i].design)
                    reason = QStringLiteral("快速估算不能计算：%1").arg(QString::fromStdString(prepared_[i].refusal));
                else if (points_[i])
                    reason = QStringLiteral("仿真没有结果：%1").arg(QString::fromStdString(points_[i]->failure));
                QToolTip::showText(QCursor::pos(), InputText(prepared_[i].x) + QLatin1Char('\n') + reason.trimmed());
            }
        });
    } else {
        delete gaps;
    }
    chart_->SetMarks(std::move(marks));
}

QString CurvesPanel::CursorText() const
{
    return cursor_->text();
}

void CurvesPanel::ShowCursorAt(double x)
{
    if (prepared_.empty())
        return;
    // Nearest as the axis measures distance.
    const bool logarithmic = Logarithmic() && x > 0;
    std::size_t nearest = 0;
    double best = INFINITY;
    for (std::size_t i = 0; i < prepared_.size(); ++i) {
        const double distance = logarithmic && prepared_[i].x > 0 ? std::abs(std::log(prepared_[i].x / x))
                                                                  : std::abs(prepared_[i].x - x);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    QStringList parts;
    const PreparedPoint& prepared = prepared_[nearest];
    const std::optional<SweepPointResult>& point = points_[nearest];
    for (const QString& key : DrawnResults()) {
        const std::optional<double> value = point ? PointValue(*point, key, "rated") : std::nullopt;
        QString part = QStringLiteral("%1 %2").arg(LabelOf(key), value ? ThreeSignificant(value) : QStringLiteral("—"));
        if (prepared.quick && HasQuickCounterpart(key))
            if (const std::optional<double> quick = QuickValue(*prepared.quick, key))
                part += QStringLiteral("（快速 %1）").arg(ThreeSignificant(quick));
        parts << part;
    }
    QString text = InputText(prepared.x) + QStringLiteral("：") + parts.join(QStringLiteral("；"));
    if (!prepared.design)
        text += QStringLiteral("　快速估算不能计算：") + QString::fromStdString(prepared.refusal).trimmed();
    else if (point && !point->failure.empty())
        text += QStringLiteral("　没有仿真结果：") + QString::fromStdString(point->failure).trimmed();
    cursor_->setText(text);
}

void CurvesPanel::Export(const QString& title, const QString& suggested, const QString& filter,
                         bool (CurvesPanel::*write)(const QString&, QString&) const)
{
    ExportTo(this, messages_, title, suggested, filter,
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
    const CurveInput& input = CurveInputOf(ranWith_.input);
    QStringList header{QStringLiteral("%1 (%2)").arg(U(input.label), U(input.unit))};
    const std::vector<QString> keys = DrawnResults();
    for (const QString& key : keys) {
        const QString label = LabelOf(key);
        header << label + QStringLiteral(" 最低电网") << label + QStringLiteral(" 额定")
               << label + QStringLiteral(" 最高电网") << label + QStringLiteral(" 快速估算");
    }
    header << QStringLiteral("说明");
    QString text = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    auto number = [](std::optional<double> value) {
        return value ? QString::number(*value, 'g', QLocale::FloatingPointShortest) : QString();
    };
    for (std::size_t i = 0; i < prepared_.size(); ++i) {
        QStringList row{SweptValueText(prepared_[i].x)};
        for (const QString& key : keys) {
            for (const char* corner : {"low", "rated", "high"})
                row << (points_[i] ? number(PointValue(*points_[i], key, corner)) : QString());
            row << (prepared_[i].quick ? number(QuickValue(*prepared_[i].quick, key)) : QString());
        }
        QString note = !prepared_[i].design ? QString::fromStdString(prepared_[i].refusal)
                       : points_[i]         ? QString::fromStdString(points_[i]->failure)
                                            : QStringLiteral("未算");
        note.replace(QLatin1Char(','), QStringLiteral("，"));
        row << note.trimmed();
        text += row.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return WriteText(path, text, error);
}

std::vector<ReportPlot> CurvesPanel::ReportPlots() const
{
    std::vector<ReportPlot> plots;
    if (done_ == 0)
        return plots;
    const CurveInput& input = CurveInputOf(ranWith_.input);
    for (const QString& key : DrawnResults()) {
        const CurveResult& result = *CurveResultOf(key);
        ReportPlot plot;
        plot.title = QStringLiteral("设计曲线：%1").arg(LabelOf(key));
        plot.xLabel = QStringLiteral("%1 (%2)").arg(U(input.label), U(input.unit));
        plot.yLabel = U(result.unit);
        plot.logarithmicX = Logarithmic();
        auto series = [&](const QString& name, auto valueAt, bool requirement = false) {
            ReportSeries s;
            s.name = name;
            s.requirement = requirement;
            bool any = false;
            for (std::size_t i = 0; i < prepared_.size(); ++i) {
                const std::optional<double> value = valueAt(i);
                s.x.push_back(prepared_[i].x);
                s.y.push_back(value ? *value : NAN);
                any = any || value.has_value();
            }
            if (any)
                plot.series.push_back(std::move(s));
        };
        const char* corners[] = {"rated", "low", "high"};
        const char* names[] = {"额定", "最低电网", "最高电网"};
        for (int c = 0; c < (ranWith_.allCorners ? 3 : 1); ++c)
            series(U(names[c]), [&](std::size_t i) {
                return points_[i] ? PointValue(*points_[i], key, corners[c]) : std::nullopt;
            });
        if (HasQuickCounterpart(key))
            series(QuickLabel(key), [&](std::size_t i) {
                return prepared_[i].quick ? QuickValue(*prepared_[i].quick, key) : std::nullopt;
            });
        const std::optional<double> level = plot.series.empty() ? std::nullopt : RequirementLevel(key);
        if (level) {
            series(QStringLiteral("要求"), [&](std::size_t) { return level; }, true);
            for (const double x : CrossingsOf(key))
                plot.title += QStringLiteral("；越过要求于 %1").arg(InputText(x));
            if (ranWith_.allCorners)
                for (const double x : CrossingsOf(key, "low"))
                    plot.title += QStringLiteral("；最低电网越过要求于 %1").arg(InputText(x));
        }
        if (!plot.series.empty())
            plots.push_back(std::move(plot));
    }
    return plots;
}
