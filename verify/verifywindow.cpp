/*
 * Runs a simulation check of the design on the power or regulated page and shows its table,
 * ratings, heat and waveforms, beside panels for design curves, tolerance analysis and an
 * air-reactance fit. Controls feed setup_ through TakeSetup; a run snapshots page and setup into
 * running_, hands it to the worker job, and ShowOutput moves the snapshot to ranWith_ together
 * with output_. Curves, tolerance results and fits keep snapshots of their own, and SameDesign
 * compares these with ranWith_ to decide what is out of date and what may enter a report.
 * TakeFields must come before CurrentInputs when a job starts, so that half-typed numbers are
 * settled first.
 */
#include "verify/verifywindow.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "calc/circuitcatalogue.h"
#include "calc/numbertext.h"
#include "help/helpviewer.h"
#include "pages/powerpage.h"
#include "pages/regulatedpage.h"
#include "report/verifyreport.h"
#include "report/verifytexts.h"
#include "settings/programfilepath.h"
#include "sim/inputlimits.h"
#include "sim/simdefaults.h"
#include "sim/tolerance.h"
#include "ui/exportfile.h"
#include "ui/numericinputbox.h"
#include "ui/windowplacement.h"
#include "verify/checkedfield.h"
#include "verify/curvespanel.h"
#include "verify/fitjob.h"
#include "verify/pageinputcheck.h"
#include "verify/tolerancepanel.h"
#include "verify/waveformchart.h"

namespace {

// Indexed by the corner list's current index, so the order must stay that of the items
// BuildResultsSide adds: index 1 is "rated", the one selected at the start. The same keys look up
// both output_.waveforms and output_.netlists and go into the suggested export names.
const char* const CornerKeys[] = {"low", "rated", "high"};
// The switch-on runs as the list offers them, with the chart's title of each.
const std::pair<const char*, const char*> SwitchOnRuns[] = {
    {"switchOn", "接通瞬间（电压峰值接通，电容无电）"},
    {"switchOnZero", "接通瞬间（电压过零接通，剩磁，电容无电）"},
};

// Reads the bytes as UTF-8, so Chinese messages held in a std::string arrive unharmed.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Whether two runs read the same design: the page, its inputs, the diode
// choice and the window's setup (the engine's state aside).
bool SameDesign(const VerifyInputs& a, const VerifyInputs& b)
{
    // std::tie makes tuples of references into the argument, which the caller still holds, so
    // nothing is copied and == compares member by member. The doubles are compared exactly: a
    // value that differs in its last digit counts as another design.
    auto power = [](const RectifierInputs& p) {
        return std::tie(p.RatedInputVoltage, p.SupplyFrequency, p.DiodeDrop, p.OutputVoltage, p.OutputCurrent,
                        p.Capacitance);
    };
    auto regulated = [](const RegulatedInputs& r) {
        return std::tie(r.RatedInputVoltage, r.LowestInputVoltage, r.SupplyFrequency, r.DiodeDrop,
                        r.RegulatorDropout, r.OutputVoltage, r.OutputCurrent, r.Capacitance);
    };
    // A setup member that changes the simulated result has to be listed here, or results of the
    // old value would still pass as current. The measured inrush and the mark airReactanceFitted
    // are not in the tuple, so changing either leaves two designs equal; FitForReport checks the
    // mark separately for that reason.
    auto setup = [](const VerifySetup& v) {
        const SwitchOnInputs& s = v.switchOn;
        return std::tie(v.core, v.autoSize, v.secondaryVoltage, v.va, v.loss, v.regulationPercent,
                        v.windingResistance, v.mainsTolerancePercent, v.copperRise, v.esr, v.inductorResistance,
                        v.leakageMillihenry, v.currentAtHighMains, v.adjustableRegulator, v.regulatorInputLimit,
                        v.thermal, s.idealMains, s.mainsResistance, s.mainsInductance, s.primaryResistance,
                        s.noLoadShare, s.saturationRatio, s.remanence, s.airReactance, v.fuse, v.thermistor,
                        v.diodeI2t);
    };
    // Just the record of the page in use is compared, since CurrentInputs fills that one and
    // leaves the other at its defaults. The page test stands first, so the choice made from
    // a.quick.page holds for b as well once the later terms are reached.
    return a.quick.page == b.quick.page && a.quick.circuit == b.quick.circuit &&
           a.diode.selectMode == b.diode.selectMode && a.diode.seriesName == b.diode.seriesName &&
           (a.quick.page == Page::Regulated ? regulated(a.quick.regulated) == regulated(b.quick.regulated)
                                           : power(a.quick.power) == power(b.quick.power)) &&
           setup(a.setup) == setup(b.setup);
}

// A line of rich text in a colour.
QString Coloured(const QString& text, const char* colour)
{
    // The text is escaped because its callers put it into rich-text labels, where a "<" in a
    // reason such as "U < 5 V" would otherwise be read as a tag. Both arguments are replaced in
    // one pass, so a "%1" inside the text is left as it stands.
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(QLatin1String(colour), text.toHtmlEscaped());
}

// The circuit a verification is of.
const CircuitRecord& DesignCircuit(const VerifyInputs& in)
{
    return CircuitOf(in.quick.page, in.quick.circuit);
}

// Finds the field by object name at any depth below the given widget. The result is null when no
// field has that name, and the callers here use it unchecked, so a name in a field table must
// match a field that has already been built.
CheckedField* FieldNamed(const QWidget* window, const char* name)
{
    return window->findChild<CheckedField*>(QLatin1String(name));
}

// A record's numbers into their fields, as typed: mA kept as A read back
// without the product's last digit.
template <typename Inputs>
void ShowFields(const QWidget* window, std::span<const InputField<Inputs>> fields, const Inputs& inputs)
{
    // The table drives the loop: a field is named, tied to a member of the record and given the
    // scale from the record's unit to the field's. A new row therefore needs a control of the same
    // name, and ShowFields and TakeFieldValues then both serve it.
    for (const InputField<Inputs>& field : fields) {
        const std::optional<double> value = inputs.*field.member;
        // Twelve significant digits drop the noise of the multiplication: a product of
        // 2.3000000000000003 is shown as 2.3. An unset member clears the field, which then shows
        // its placeholder.
        FieldNamed(window, field.field)
            ->SetValue(value ? std::optional(QString::number(*value * field.scale, 'g', 12).toDouble()) : std::nullopt);
    }
}

// The fields' accepted values into their record.
template <typename Inputs>
void TakeFieldValues(const QWidget* window, std::span<const InputField<Inputs>> fields, Inputs& inputs)
{
    for (const InputField<Inputs>& field : fields) {
        // The inverse of ShowFields: 5 typed in a field with a scale of 1000 is stored as 0.005.
        // An empty field stores no value rather than zero, which leaves the choice of a default to
        // the code that uses the record.
        const std::optional<double> value = FieldNamed(window, field.field)->Value();
        inputs.*field.member = value ? std::optional(*value / field.scale) : std::nullopt;
    }
}

// Label and control, two to a row; a null label lets the control span both cells.
void Place(QGridLayout* grid, int row, int column, const char* label, QWidget* control)
{
    // A logical column is two grid columns, so column 1 puts its label in grid column 2 and its
    // control in 3. This is why the pages stretch grid columns 1 and 3, the ones that hold the
    // controls.
    if (label)
        grid->addWidget(new QLabel(QString::fromUtf8(label), grid->parentWidget()), row, column * 2);
    // With a label the control takes one cell to the right of it; without one it starts in the
    // label's cell and is two cells wide, as the check boxes do.
    grid->addWidget(control, row, column * 2 + (label ? 1 : 0), 1, label ? 1 : 2);
}

// What an empty switch-on field stands for, in the field's unit; none for
// the primary's resistance, which follows the winding's.
std::optional<double> SwitchOnDefault(const SwitchOnField& field, TransformerType type)
{
    using S = SwitchOnInputs;
    // The mains impedance is one value for both core types, while the no-load share, saturation,
    // remanence and air reactance come from the constants of the type passed in. Choosing another
    // core therefore changes those four placeholders.
    const CoreDefaults& mains = DefaultSimDefaults().core;
    const CoreConstants& core = CoreConstantsOf(mains, type);
    // Pointers to members serve as the keys, so the match does not depend on field names or on the
    // table's order. A default of 0.05 for a field with a scale of 100 is returned as 5, the
    // number the user would type.
    const std::pair<std::optional<double> S::*, double> defaults[] = {
        {&S::mainsResistance, mains.mainsResistance}, {&S::mainsInductance, mains.mainsInductance},
        {&S::noLoadShare, core.noLoadShare},          {&S::saturationRatio, core.saturationRatio},
        {&S::remanence, core.remanence},              {&S::airReactance, core.airReactance}};
    for (const auto& [member, value] : defaults)
        if (member == field.member)
            return value * field.scale;
    return std::nullopt;
}

// Words for the soft-start list. BuildProtectionRows adds them in the order of SoftStartChoices,
// and TakeSetup reads the mode back by index from that same list.
QString SoftStartLabel(SoftStart mode)
{
    switch (mode) {
    case SoftStart::Fixed:
        return QStringLiteral("指定 NTC");
    case SoftStart::Choose:
        return QStringLiteral("自动选择");
    case SoftStart::None:
        break;
    }
    return QStringLiteral("无");
}

QString Shown(double value)
{
    return QString::number(value, 'g', 6);
}

// Only a fixed part takes its own figures; an empty field shows what it
// stands for: the fuse's defaults, and the typical part of the R25 typed.
void ShowProtectionFields(const QWidget* window, const VerifySetup& setup)
{
    // The fuse's defaults are stored as shares and shown in percent, so 0.75 would appear as 75.
    const SwitchOnDefaults& defaults = DefaultSimDefaults().switchOn;
    FieldNamed(window, "txtFuseDerating")->setPlaceholderText(Shown(100 * defaults.fuseDerating));
    FieldNamed(window, "txtFusePulseFactor")->setPlaceholderText(Shown(100 * defaults.fusePulseFactor));
    const bool fixed = setup.thermistor.mode == SoftStart::Fixed;
    // Disabling a field keeps its text, so figures typed for a fixed part come back when that mode
    // is chosen again.
    for (const ThermistorField& field : ThermistorFields())
        FieldNamed(window, field.field)->setEnabled(fixed);
    // A fixed part needs its R25; "choose" finds one.
    FieldNamed(window, "txtNtcR25")
        ->setPlaceholderText(fixed ? QStringLiteral("必填")
                                   : setup.thermistor.mode == SoftStart::Choose ? QStringLiteral("自动") : QString());
    // Without an R25 there is no part to take figures from, so both placeholders say "automatic".
    QString maxCurrent = QStringLiteral("自动"), residual = maxCurrent;
    if (setup.thermistor.r25) {
        // An empty record is resolved at the typed R25, so the placeholders show the typical part
        // alone. Passing the user's own record would mix in figures already typed and the
        // placeholder would no longer be the default.
        const ThermistorPart typical = ResolveThermistor({}, defaults, *setup.thermistor.r25).part;
        maxCurrent = Shown(typical.maxCurrent);
        residual = Shown(typical.resistanceAtMax);
    }
    FieldNamed(window, "txtNtcMaxCurrent")->setPlaceholderText(maxCurrent);
    FieldNamed(window, "txtNtcResidual")->setPlaceholderText(residual);
}

// The air reactance as the field takes a fit: in %, to four digits, well
// inside the fit's own tolerance.
double FittedPercent(const InrushFit& fit)
{
    // Rounded here so that the number shown, the number simulated later and the number kept in
    // fitFor_ are the same: 0.123456 becomes 12.35, not 12.3456.
    return QString::number(100 * fit.airReactance, 'g', 4).toDouble();
}

// Why no reactance was fitted, in the window's words.
QString NoFitWords(const InrushFit& fit)
{
    // Both ends of the permitted reactance go with the peaks the model gives there, so the reader
    // can see how far the measured peak lies outside. The smallest reactance belongs to the
    // largest current, hence the message for a peak above the range speaks of the lowest
    // reactance.
    const QString range = QStringLiteral("空心电抗在 U1²/S 的 %1% 到 %2% 之间时，模型给出的峰值为 %3 A 到 %4 A")
                              .arg(Shown(100 * SwitchOnLimits::AirReactance.low),
                                   Shown(100 * SwitchOnLimits::AirReactance.high), ThreeSignificant(fit.smallestPeak),
                                   ThreeSignificant(fit.largestPeak));
    const QString peak = ThreeSignificant(fit.measured.peak);
    // The enumerators are listed without a default, so a compiler that warns about switches can
    // point out a new outcome. Fitted and Failed leave the switch and use the fit's own message.
    switch (fit.outcome) {
    case InrushFitOutcome::AboveRange:
        return QStringLiteral("没有拟合：实测浪涌 %1 A 高于空心电抗最小时的峰值，绕组和电源的电阻把浪涌限制在它以下"
                              "（%2）。请核对实测峰值、电网电压和电源内阻。")
            .arg(peak, range);
    case InrushFitOutcome::BelowRange:
        return QStringLiteral("没有拟合：实测浪涌 %1 A 低于空心电抗最大时的峰值（%2）。请核对实测峰值和接通相位。")
            .arg(peak, range);
    case InrushFitOutcome::Fitted:
    case InrushFitOutcome::Failed:
        break;
    }
    return QStringLiteral("没有拟合：%1").arg(Q(fit.message));
}

}  // namespace

// The context and both pages are kept by reference, so they must outlive this window. The window
// has no parent widget, which makes it a top-level window of its own.
VerifyWindow::VerifyWindow(UiContext& context, PowerPage& power, RegulatedPage& regulated, QString workerPath)
    : QWidget(nullptr), context_(context), power_(power), regulated_(regulated), workerPath_(std::move(workerPath))
{
    setObjectName(QStringLiteral("frmVerify"));
    setWindowTitle(QStringLiteral(" Volmira 仿真校核"));
    setWindowIcon(QIcon(QStringLiteral(":/art/icon.png")));
    // The order matters: the saved setup is loaded before the controls exist, the controls are
    // built and connected, and ShowSetup then fills them. SetRunning comes last because it needs
    // the buttons and the progress bar.
    job_ = new VerifyJob(workerPath_, this);
    setup_.Load();
    BuildControls();
    ShowSetup();
    SetRunning(false);

    connect(job_, &VerifyJob::progress, this, [this](int done) {
        status_->setText(QStringLiteral("正在仿真…（已完成 %1 次）").arg(done));
    });
    connect(job_, &VerifyJob::finished, this, &VerifyWindow::ShowOutput);
    // The buttons are released before the message is shown; ShowFailure then decides whether the
    // older results in view belong to other inputs.
    connect(job_, &VerifyJob::failed, this, [this](const QString& message) {
        SetRunning(false);
        ShowFailure(message);
    });
    // Both pages are watched whichever is in use, and MarkOutOfDate does not compare values:
    // typing a number and then restoring it still marks the results until the next run.
    connect(&power_, &PowerPage::InputsChanged, this, &VerifyWindow::MarkOutOfDate);
    connect(&regulated_, &RegulatedPage::InputsChanged, this, &VerifyWindow::MarkOutOfDate);
    // A report that waited for the curves to be drawn again goes on.
    connect(curves_, &CurvesPanel::finished, this, [this](bool drawn) {
        // std::exchange stands first in the condition, so the wish is dropped even when drawing
        // failed or was cancelled. Otherwise a later, unrelated drawing of curves would open the
        // report dialog by surprise.
        if (std::exchange(reportAfterCurves_, false) && drawn)
            saveReport();
    });
}

VerifyWindow::~VerifyWindow() = default;

void VerifyWindow::BuildControls()
{
    // Everything is created before ConnectControls, which looks up fields by name and needs them
    // all. It is also connected before ShowSetup fills the controls, so filling them already
    // triggers TakeSetup; ShowSetup is written to cope with that.
    auto* top = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabsVerify"));
    top->addWidget(tabs_);
    auto* page = new QWidget(tabs_);
    page->setObjectName(QStringLiteral("tabVerify"));
    tabs_->addTab(page, QStringLiteral("校核"));
    curves_ = new CurvesPanel(context_.messages, workerPath_, tabs_);
    tabs_->addTab(curves_, QStringLiteral("设计曲线"));
    connect(curves_, &CurvesPanel::runRequested, this, &VerifyWindow::StartCurves);
    tolerancePanel_ = new TolerancePanel(context_.messages, workerPath_, tabs_);
    tabs_->addTab(tolerancePanel_, QStringLiteral("容差分析"));
    connect(tolerancePanel_, &TolerancePanel::runRequested, this, &VerifyWindow::StartTolerance);
    // StartTolerance notes the inputs when a run starts, and they become those of the result here,
    // when the result itself changes. Until then toleranceFor_ still describes the older result
    // that the panel holds.
    connect(tolerancePanel_, &TolerancePanel::resultChanged, this, [this] { toleranceFor_ = toleranceStarted_; });
    // The ranges shown follow the page's design until the user keeps their own.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (tabs_->widget(index) == tolerancePanel_)
            OfferToleranceDefaults();
    });

    auto* outer = new QHBoxLayout(page);
    // The left column scrolls when a long status or many ratings outgrow it,
    // so nothing in it is ever squeezed or cut off.
    auto* leftScroll = new QScrollArea(page);
    leftScroll->setObjectName(QStringLiteral("scrVerifyLeft"));
    leftScroll->setFrameShape(QFrame::NoFrame);
    leftScroll->setWidgetResizable(true);
    leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* leftPanel = new QWidget(leftScroll);
    auto* left = new QVBoxLayout(leftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(leftScroll, 0);
    // The circuit's conditions, the heat-and-life inputs and the switch-on's
    // take turns: the column has no room for them all at once.
    conditionTabs_ = new QTabWidget(leftPanel);
    conditionTabs_->setObjectName(QStringLiteral("tabsConditions"));
    auto* circuit = new QWidget(conditionTabs_);
    auto* circuitColumn = new QVBoxLayout(circuit);
    circuitColumn->setContentsMargins(0, 0, 0, 0);
    circuitColumn->addWidget(BuildTransformerGroup());
    circuitColumn->addWidget(BuildConditionsGroup());
    circuitColumn->addStretch(1);
    conditionTabs_->addTab(circuit, QStringLiteral("电路"));
    conditionTabs_->addTab(BuildThermalTab(conditionTabs_), QStringLiteral("热设计"));
    conditionTabs_->addTab(BuildSwitchOnTab(conditionTabs_), QStringLiteral("接通"));
    // Beside the 接通 tab, not in it: that tab already takes the column's height.
    conditionTabs_->addTab(BuildMeasurementTab(conditionTabs_), QStringLiteral("实测浪涌"));
    left->addWidget(conditionTabs_);
    BuildRunRow(left);
    BuildResultGroups(left);
    // The panel is complete before it goes into the scroll area, so the minimum width asked for
    // next takes in every group.
    leftScroll->setWidget(leftPanel);
    // As wide as the tabs' groups need, never cut at the right.
    leftScroll->setFixedWidth(std::max(330, leftPanel->minimumSizeHint().width()) +
                              leftScroll->verticalScrollBar()->sizeHint().width());
    outer->addLayout(BuildResultsSide(), 1);
    ConnectControls();
    AddActions();
    FitOnScreen();
}

// The list indices are a contract with ShowSetup and TakeSetup: core index 1 is the laminated type
// and loss index 1 the winding resistance. Reordering the items would silently swap the meaning of
// the choice.
QGroupBox* VerifyWindow::BuildTransformerGroup()
{
    auto* transformer = new QGroupBox(QStringLiteral("变压器"), this);
    auto* transformerForm = new QFormLayout(transformer);
    core_ = new QComboBox(transformer);
    core_->setObjectName(QStringLiteral("cboCore"));
    core_->addItems({QStringLiteral("环形"), QStringLiteral("EI 型(叠片)")});
    transformerForm->addRow(QStringLiteral("铁芯类型"), core_);
    // Radio buttons with the same parent exclude each other, so checking given_ unchecks
    // autoSize_. That is why ConnectControls listens to autoSize_ alone.
    autoSize_ = new QRadioButton(QStringLiteral("自动选型"), transformer);
    autoSize_->setObjectName(QStringLiteral("optAutoSize"));
    given_ = new QRadioButton(QStringLiteral("指定变压器"), transformer);
    given_->setObjectName(QStringLiteral("optGiven"));
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(autoSize_);
    modeRow->addWidget(given_);
    transformerForm->addRow(modeRow);
    // The nameplate on one row, so the left column fits a 1280 × 800 screen.
    auto* secondaryRow = new QHBoxLayout;
    secondaryPrefix_ = new QLabel(QStringLiteral("2×"), transformer);
    secondary_ = new CheckedField("txtSecondary", context_.messages, transformer);
    va_ = new CheckedField("txtVA", context_.messages, transformer);
    secondaryRow->addWidget(secondaryPrefix_);
    secondaryRow->addWidget(secondary_, 1);
    secondaryRow->addWidget(new QLabel(QStringLiteral("容量 (VA)"), transformer));
    secondaryRow->addWidget(va_, 1);
    transformerForm->addRow(QStringLiteral("次级电压 (V)"), secondaryRow);
    lossKind_ = new QComboBox(transformer);
    lossKind_->setObjectName(QStringLiteral("cboLossKind"));
    lossKind_->addItems({QStringLiteral("电压调整率 (%)"), QStringLiteral("绕组电阻 (Ω)")});
    regulation_ = new CheckedField("txtRegulation", context_.messages, transformer);
    resistance_ = new CheckedField("txtResistance", context_.messages, transformer);
    // The leakage beside the winding's loss: both are the transformer's own.
    leakage_ = new CheckedField("txtLeakage", context_.messages, transformer);
    // Regulation and resistance sit side by side in the row, yet TakeSetup shows just one of them,
    // so the visible field takes the whole share of the width.
    auto* lossRow = new QHBoxLayout;
    lossRow->addWidget(regulation_, 1);
    lossRow->addWidget(resistance_, 1);
    lossRow->addWidget(new QLabel(QStringLiteral("漏感 (mH)"), transformer));
    lossRow->addWidget(leakage_, 1);
    transformerForm->addRow(lossKind_, lossRow);
    return transformer;
}

// Has to run after BuildTransformerGroup, because it also sets the tool tip of leakage_, which
// that method creates.
QGroupBox* VerifyWindow::BuildConditionsGroup()
{
    // Two conditions a row, labels before their fields.
    auto* conditions = new QGroupBox(QStringLiteral("条件"), this);
    auto* conditionsGrid = new QGridLayout(conditions);
    tolerance_ = new CheckedField("txtTolerance", context_.messages, conditions);
    copperRise_ = new CheckedField("txtCopperRise", context_.messages, conditions);
    esr_ = new CheckedField("txtEsr", context_.messages, conditions);
    inductorResistance_ = new CheckedField("txtInductorResistance", context_.messages, conditions);
    const std::pair<const char*, CheckedField*> conditionFields[] = {
        {"电网容差 (%)", tolerance_}, {"铜温升 (K)", copperRise_}, {"ESR (Ω)", esr_},
        {"电感电阻 (Ω)", inductorResistance_}};
    // Two pairs a row: i = 3 gives row 1, with the label in grid column 2 and the field in column
    // 3. The current check and the regulator then follow in row 2.
    for (int i = 0; i < static_cast<int>(std::size(conditionFields)); ++i) {
        conditionsGrid->addWidget(new QLabel(QString::fromUtf8(conditionFields[i].first), conditions), i / 2, (i % 2) * 2);
        conditionsGrid->addWidget(conditionFields[i].second, i / 2, (i % 2) * 2 + 1);
    }
    currentCorner_ = new QComboBox(conditions);
    currentCorner_->setObjectName(QStringLiteral("cboCurrentCorner"));
    currentCorner_->addItems({QStringLiteral("额定电网"), QStringLiteral("最高电网")});
    currentCorner_->setToolTip(QStringLiteral("选型时在哪个电网电压下核对次级电流不超过额定电流；另一个也校核"));
    regulatorType_ = new QComboBox(conditions);
    regulatorType_->setObjectName(QStringLiteral("cboRegulator"));
    regulatorType_->addItems({QStringLiteral("固定"), QStringLiteral("可调")});
    regulatorLimit_ = new CheckedField("txtRegulatorLimit", context_.messages, conditions);
    regulatorLimit_->setToolTip(QStringLiteral("稳压器输入电压上限；空着按类型取：固定输出 Uo ≤ 18 V 时 35 V、"
                                               "以上 40 V，可调输出 Uo + 40 V"));
    conditionsGrid->addWidget(new QLabel(QStringLiteral("电流核对"), conditions), 2, 0);
    conditionsGrid->addWidget(currentCorner_, 2, 1);
    // The type and its input limit on one row: the column fits 1280 × 800.
    regulatorLimit_->setPlaceholderText(QStringLiteral("上限 V"));
    auto* regulatorRow = new QHBoxLayout;
    regulatorRow->addWidget(regulatorType_);
    regulatorRow->addWidget(regulatorLimit_, 1);
    conditionsGrid->addWidget(new QLabel(QStringLiteral("稳压器"), conditions), 2, 2);
    conditionsGrid->addLayout(regulatorRow, 2, 3);
    tolerance_->setToolTip(QStringLiteral("电网电压容差：最低、最高电网相对额定电网的偏差"));
    esr_->setToolTip(QStringLiteral("滤波电容的 ESR；空着按电容大小取典型值"));
    inductorResistance_->setToolTip(QStringLiteral("电感的电阻；空着按电感大小取典型值"));
    leakage_->setToolTip(QStringLiteral("变压器漏感，折算到次级（中心抽头为每半绕组）；空着按铁芯类型取典型值，0 为不计"));
    return conditions;
}

// Builds the heat-and-life page. Most of its fields are reached later by object name through
// ThermalFields, so only controls with a special role are kept in members: the lists, the two
// check boxes and the fields that belong to the regulator.
QWidget* VerifyWindow::BuildThermalTab(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    auto field = [&](const char* name) { return new CheckedField(name, context_.messages, page); };
    auto list = [&](const char* name, const QStringList& items) {
        auto* box = new QComboBox(page);
        box->setObjectName(QLatin1String(name));
        box->addItems(items);
        return box;
    };
    auto place = [grid](int row, int column, const char* label, QWidget* control) {
        Place(grid, row, column, label, control);
    };
    // The lists are filled in the order of the choice tables, and TakeSetup uses the current index
    // to read the value from the same tables. Sorting or filtering the items would break that
    // link.
    QStringList packages, mountings, temperatures;
    for (const auto& choice : PackageChoices())
        packages << PackageWords(choice.value);
    for (const auto& choice : MountingChoices())
        mountings << MountingWords(choice.value);
    for (const double temperature : CapacitorTemperatures)
        temperatures << QStringLiteral("%1 °C").arg(temperature);
    package_ = list("cboRegulatorPackage", packages);
    capacitorTemperature_ = list("cboCapacitorTemperature", temperatures);
    mounting_ = list("cboDiodeMounting", mountings);

    // Regulator, capacitor, diodes, each requirement beside its own inputs;
    // the long labels on the left, the lists on the right, so the column
    // keeps its width.
    place(0, 0, "环境温度 (°C)", field("txtAmbient"));
    place(0, 1, "稳压器封装", package_);
    // The package's three resistances on one row, in K/W.
    auto* thetas = new QHBoxLayout;
    // The fields are kept in an array because they are needed three times: for the row, for the
    // common tool tip and for regulatorHeat_. Elements of a braced list are created from left to
    // right, so index 0 is θJC, 1 is θJA and 2 is θCS.
    CheckedField* thetaFields[] = {field("txtThetaJc"), field("txtThetaJa"), field("txtThetaCs")};
    for (const auto& [label, theta] : {std::pair{"θJC", thetaFields[0]}, std::pair{"θJA", thetaFields[1]},
                                       std::pair{"θCS", thetaFields[2]}}) {
        thetas->addWidget(new QLabel(QString::fromUtf8(label), page));
        thetas->addWidget(theta, 1);
    }
    thetas->addWidget(new QLabel(QStringLiteral("(K/W)"), page));
    grid->addLayout(thetas, 1, 0, 1, 4);
    CheckedField* tjMax = field("txtTjMax");
    CheckedField* quiescent = field("txtQuiescent");
    CheckedField* margin = field("txtJunctionMargin");
    CheckedField* heatSink = field("txtHeatSink");
    place(2, 0, "最高结温 (°C)", tjMax);
    place(2, 1, "结温余量 (K)", margin);
    place(3, 0, "散热器 θSA (K/W)", heatSink);
    place(3, 1, "静态电流 (mA)", quiescent);
    place(4, 0, "额定寿命 (h)", field("txtCapacitorLife"));
    place(4, 1, "电容额定温度", capacitorTemperature_);
    place(5, 0, "额定纹波电流 I0 (A)", field("txtRippleRating"));
    place(5, 1, "芯温升 ΔT0 (K)", field("txtCapacitorRise"));
    place(6, 0, "目标寿命 (h)", field("txtTargetLife"));
    lifeRequired_ = new QCheckBox(QStringLiteral("寿命作为要求"), page);
    lifeRequired_->setObjectName(QStringLiteral("chkLifeRequired"));
    place(6, 1, nullptr, lifeRequired_);
    place(7, 0, "整流管 θJA (K/W)", field("txtDiodeThetaJa"));
    place(7, 1, "整流管", mounting_);
    place(8, 0, "整流管最高结温 (°C)", field("txtDiodeTjMax"));
    junctionRequired_ = new QCheckBox(QStringLiteral("结温作为要求"), page);
    junctionRequired_->setObjectName(QStringLiteral("chkJunctionRequired"));
    place(8, 1, nullptr, junctionRequired_);
    // The fields share what the labels leave; the rows keep together at the top.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Row 9 is empty, as the controls end in row 8; it takes the spare height so that the rows
    // above stay close together.
    grid->setRowStretch(9, 1);
    for (CheckedField* theta : thetaFields)
        theta->setToolTip(QStringLiteral("稳压器的结到外壳 θJC、结到空气 θJA（无散热器）、外壳到散热器 θCS；"
                                         "空着按封装取典型值"));
    heatSink->setToolTip(QStringLiteral("所选散热器的热阻 θSA；空着不选散热器，结果给出所需的 θSA"));
    quiescent->setToolTip(QStringLiteral("稳压器的静态电流，可调稳压器为调整端电流"));
    // The lookup starts at the window and still finds the field, since the page was created below
    // conditionTabs_, which is itself among the window's children.
    findChild<CheckedField*>(QStringLiteral("txtRippleRating"))
        ->setToolTip(QStringLiteral("数据手册中额定温度、100/120 Hz 下的额定纹波电流；空着给出达到目标寿命所需的最小 I0"));
    mounting_->setToolTip(QStringLiteral("分立：每只整流管各自散热；桥堆：四只管子在一个封装中（只用于桥式电路）"));
    package_->setToolTip(QStringLiteral("自定义：θJC、θJA 按填入的值，空着时按 TO-220"));
    // These fields concern the regulator alone; TakeSetup enables them as a group when the
    // regulated page is in use. Ambient temperature, capacitor and diode fields stay out of the
    // list because a plain rectifier needs them too.
    regulatorHeat_ = {tjMax, thetaFields[0], thetaFields[1], thetaFields[2], quiescent, margin, heatSink};
    return page;
}

// Grid rows 0 to 3 hold the mains and core fields, BuildProtectionRows fills 4 to 7, the note
// stands in 8 and row 9 takes the spare height. A row added to either part moves the ones after
// it.
QWidget* VerifyWindow::BuildSwitchOnTab(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    auto field = [&](const char* name) { return new CheckedField(name, context_.messages, page); };
    idealMains_ = new QCheckBox(QStringLiteral("理想电网"), page);
    idealMains_->setObjectName(QStringLiteral("chkIdealMains"));
    idealMains_->setToolTip(QStringLiteral("不计电网内阻：所有工况的电网电阻和电感都为零"));
    Place(grid, 0, 0, nullptr, idealMains_);
    CheckedField* primary = field("txtPrimaryResistance");
    Place(grid, 0, 1, "初级电阻 (Ω)", primary);
    Place(grid, 1, 0, "电网电阻 (Ω)", field("txtMainsResistance"));
    Place(grid, 1, 1, "电网电感 (mH)", field("txtMainsInductance"));
    CheckedField* noLoad = field("txtNoLoadCurrent");
    CheckedField* saturation = field("txtSaturationRatio");
    CheckedField* remanence = field("txtRemanence");
    CheckedField* air = field("txtAirReactance");
    Place(grid, 2, 0, "空载电流 (%)", noLoad);
    Place(grid, 2, 1, "饱和磁通比", saturation);
    Place(grid, 3, 0, "剩磁 (%)", remanence);
    Place(grid, 3, 1, "空心电抗 (%)", air);
    BuildProtectionRows(grid, 4);
    auto* note = new QLabel(QStringLiteral("空着的项取灰色的默认值：电网内阻为 IEC 60725 的单相参考阻抗，"
                                           "铁芯参数为所选铁芯类型的典型值，初级电阻为绕组电阻的一半，"
                                           "NTC 的数据为该 R25 的典型元件的。"),
                            page);
    note->setWordWrap(true);
    grid->addWidget(note, 8, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(9, 1);
    primary->setToolTip(QStringLiteral("初级绕组的电阻；空着按绕组电阻（电压调整率）的一半折算到初级"));
    noLoad->setToolTip(QStringLiteral("额定电网电压下的空载电流，按额定初级电流 S/U1 的百分数"));
    saturation->setToolTip(QStringLiteral("饱和磁通与额定电网时工作峰值磁通之比"));
    remanence->setToolTip(QStringLiteral("断电后留在铁芯中的磁通，按饱和磁通的百分数"));
    air->setToolTip(QStringLiteral("铁芯完全饱和后（空心）电感的电抗，按基准阻抗 U1²/S 的百分数"));
    return page;
}

// Fills four rows from the given one with the soft start, the thermistor's figures, the diode's
// I²t and the fuse's limits. The grid must already belong to a widget, since that widget becomes
// the parent of the new controls.
void VerifyWindow::BuildProtectionRows(QGridLayout* grid, int row)
{
    QWidget* page = grid->parentWidget();
    auto field = [&](const char* name, const QString& tip) {
        auto* made = new CheckedField(name, context_.messages, page);
        made->setToolTip(tip);
        return made;
    };
    softStart_ = new QComboBox(page);
    softStart_->setObjectName(QStringLiteral("cboSoftStart"));
    for (const ListChoice<SoftStart>& choice : SoftStartChoices())
        softStart_->addItem(SoftStartLabel(choice.value));
    softStart_->setToolTip(QStringLiteral("初级串联的软启动 NTC 热敏电阻：无、指定 R25 的元件，"
                                          "或自动选择保险丝和整流管都承受得住的最小标准元件"));
    // The tool tip lists the R25 values from the same default table that the simulation uses, so
    // it follows when a part is added there.
    QStringList series;
    for (const ThermistorPart& part : DefaultSimDefaults().switchOn.thermistors)
        series << Shown(part.r25);
    Place(grid, row, 0, "软启动", softStart_);
    Place(grid, row, 1, "NTC R25 (Ω)",
          field("txtNtcR25", QStringLiteral("NTC 的冷态电阻 R25；标准系列 %1 Ω，也可填其他值").arg(series.join(QStringLiteral("、")))));
    Place(grid, row + 1, 0, "NTC 最大电流 (A)",
          field("txtNtcMaxCurrent", QStringLiteral("数据手册中 25 °C 下的最大稳态电流；空着取该 R25 典型元件的值")));
    Place(grid, row + 1, 1, "残余电阻 (Ω)",
          field("txtNtcResidual", QStringLiteral("数据手册中最大电流下的残余电阻；空着取该 R25 典型元件的值")));
    Place(grid, row + 2, 0, "NTC 工作电阻 (Ω)",
          field("txtNtcRunning", QStringLiteral("实测的工作电阻，代替由数据手册两点按电流的幂律算出的值")));
    // Kept in a member because it belongs to none of the field tables: ShowSetup, TakeSetup and
    // ConnectControls handle it by name, and a change to its handling has to be made in each of
    // them.
    diodeI2t_ = field("txtDiodeI2t", QStringLiteral("整流管数据手册的 I²t；空着由 IFSM 按半个电网周期的半正弦算出"));
    diodeI2t_->setPlaceholderText(QStringLiteral("由 IFSM"));
    Place(grid, row + 2, 1, "整流管 I²t (A²s)", diodeI2t_);
    Place(grid, row + 3, 0, "保险丝降额 (%)",
          field("txtFuseDerating", QStringLiteral("T 型保险丝长期电流与额定电流之比的上限（25 °C）")));
    Place(grid, row + 3, 1, "脉冲系数 (%)",
          field("txtFusePulseFactor",
                QStringLiteral("每次接通首个半周期的 I²t 与保险丝 10 ms 熔断前 I²t 之比的上限（反复接通）")));
}

// Builds the page for a measured inrush and the job that fits the air reactance to it. The three
// required quantities are marked in their placeholders; the source's resistance and inductance may
// stay empty and then take the design's mains, as TakeSetup shows in grey.
QWidget* VerifyWindow::BuildMeasurementTab(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    auto field = [&](const char* name) { return new CheckedField(name, context_.messages, page); };
    Place(grid, 0, 0, "峰值 (A)", field("txtMeasuredInrush"));
    Place(grid, 0, 1, "电网电压 (V)", field("txtMeasuredMains"));
    CheckedField* phase = field("txtMeasuredPhase");
    phase->setToolTip(QStringLiteral("接通瞬间电网电压的相位，0° 为电压上升过零"));
    Place(grid, 1, 0, "接通相位 (°)", phase);
    Place(grid, 1, 1, "电源电阻 (Ω)", field("txtMeasuredSourceR"));
    Place(grid, 2, 0, "电源电感 (mH)", field("txtMeasuredSourceL"));
    // The search starts at the page, where these fields were just created, so it does not depend
    // on how much of the window has been built.
    for (const char* required : {"txtMeasuredInrush", "txtMeasuredMains", "txtMeasuredPhase"})
        FieldNamed(page, required)->setPlaceholderText(QStringLiteral("必填"));
    for (const char* source : {"txtMeasuredSourceR", "txtMeasuredSourceL"})
        FieldNamed(page, source)->setToolTip(QStringLiteral("实测时电源的内阻，折算到初级；空着取本设计的电网内阻"));
    auto* buttons = new QHBoxLayout;
    fit_ = new QPushButton(QStringLiteral("拟合空心电抗"), page);
    fit_->setObjectName(QStringLiteral("btnFitAirReactance"));
    cancelFit_ = new QPushButton(QStringLiteral("取消"), page);
    cancelFit_->setObjectName(QStringLiteral("btnCancelFit"));
    buttons->addWidget(fit_, 1);
    buttons->addWidget(cancelFit_);
    grid->addLayout(buttons, 2, 2, 1, 2);
    // What the fit did, and while it runs the runs done so far.
    fitStatus_ = new QLabel(page);
    fitStatus_->setObjectName(QStringLiteral("lblFitStatus"));
    fitStatus_->setWordWrap(true);
    // Plain text, because messages from the fit are shown here as they come and must not be read
    // as markup.
    fitStatus_->setTextFormat(Qt::PlainText);
    fitStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(fitStatus_, 3, 0, 1, 4);
    auto* note = new QLabel(QStringLiteral("在实测的电网电压、接通相位和电源内阻（折算到初级）下仿真电压过零接通，"
                                           "把“接通”页的空心电抗调到仿真的初级峰值等于实测值。"
                                           "电源两项空着取本设计的电网内阻。"),
                            page);
    note->setWordWrap(true);
    grid->addWidget(note, 4, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(5, 1);

    // The fit has a job of its own, apart from job_, so its progress and cancelling do not touch
    // the run buttons or the progress bar of the verification.
    fitJob_ = new FitJob(workerPath_, this);
    connect(fit_, &QPushButton::clicked, this, &VerifyWindow::StartFit);
    connect(cancelFit_, &QPushButton::clicked, fitJob_, &FitJob::Cancel);
    connect(fitJob_, &FitJob::progress, this, [this](int runs) {
        fitStatus_->setText(QStringLiteral("正在拟合…（已完成 %1 次仿真）").arg(runs));
    });
    connect(fitJob_, &FitJob::finished, this, &VerifyWindow::ShowFit);
    // A failed fit has changed nothing in the setup, and the text says so after the job's own
    // message.
    connect(fitJob_, &FitJob::failed, this, [this](const QString& message) {
        SetFitting(false);
        fitStatus_->setText(message + QStringLiteral("空心电抗保持不变。"));
    });
    SetFitting(false);
    return page;
}

// Only the two fit buttons follow the job. The fields stay open while it runs, which is why
// StartFit keeps a snapshot of the inputs it started from.
void VerifyWindow::SetFitting(bool fitting)
{
    fit_->setEnabled(!fitting);
    cancelFit_->setEnabled(fitting);
}

void VerifyWindow::StartFit()
{
    if (fitJob_->Running())
        return;
    // The fields are settled before MeasuredOf reads them, so a number still being typed in the
    // measurement page takes part in the fit.
    TakeFields();
    // There is no measurement to fit without peak, mains voltage and phase; the user is told
    // before a worker is started.
    const std::optional<MeasuredInrush> measured = MeasuredOf(setup_.measured);
    if (!measured) {
        fitStatus_->setText(QStringLiteral("填入实测的浪涌峰值、电网电压和接通相位后才能拟合。"));
        return;
    }
    const VerifyInputs inputs = CurrentInputs();
    // The page is calculated here to obtain the design the fit works on. When it gives none, the
    // page's reason is shown if there is one, otherwise a general sentence.
    const PreparedPoint page = PreparePage(BaseOf(inputs));
    if (!page.design) {
        fitStatus_->setText(page.refusal.empty() ? QStringLiteral("页面的输入不能计算，无法拟合。") : Q(page.refusal));
        return;
    }
    // Without a held transformer the fit sizes the one a verification would.
    const std::optional<GivenTransformer> held = HeldTransformer(inputs);
    fitJob_->Start(*page.design, held, *measured);
    // When the job did not start, fitStarted_ and the buttons are left as they were, so an earlier
    // snapshot is not replaced by inputs that were not fitted.
    if (!fitJob_->Running())
        return;
    fitStarted_ = inputs;
    SetFitting(true);
    fitStatus_->setText(held ? QStringLiteral("正在拟合…") : QStringLiteral("正在为本设计选型，然后拟合…"));
}

// A cancelled fit and one without a solution both return early, leaving the field, the saved setup
// and any earlier fitted_ untouched. Just a fitted outcome goes on to change the setup.
void VerifyWindow::ShowFit(const std::shared_ptr<const FitOutcome>& outcome, bool cancelled)
{
    SetFitting(false);
    const InrushFit& fit = outcome->fit;
    if (cancelled) {
        fitStatus_->setText(QStringLiteral("拟合已取消，空心电抗保持不变。"));
        return;
    }
    if (fit.outcome != InrushFitOutcome::Fitted) {
        fitStatus_->setText(NoFitWords(fit) + QStringLiteral("空心电抗保持不变。"));
        return;
    }
    // Every later run takes the reactance from the field, marked as fitted until it is edited.
    const double percent = FittedPercent(fit);
    // Setting the text from code does not emit textEdited, so the handler that clears the fitted
    // mark stays quiet. TakeSetup then moves the number into setup_, and the mark is set after it
    // so that value and mark are saved together.
    FieldNamed(this, "txtAirReactance")->SetValue(percent);
    TakeSetup();
    setup_.switchOn.airReactanceFitted = true;
    setup_.Save();
    fitted_ = outcome;
    // The snapshot is of the start of the fit, with the new reactance put in. A later run with
    // otherwise unchanged inputs then equals it in SameDesign; if another input was edited during
    // the fit, the two differ and the fit stays out of the report.
    fitFor_ = fitStarted_;
    // Taken from the rounded percentage, not from fit.airReactance, because SameDesign compares
    // exactly: a fit of 0.234567 is shown as 23.46 and kept here as 0.2346.
    fitFor_->setup.switchOn.airReactance = percent / 100;
    fitFor_->setup.switchOn.airReactanceFitted = true;
    const GivenTransformer& t = outcome->transformer;
    const QString transformer = QStringLiteral("%1（%2 VA，次级 %3%4 V）")
                                    .arg(fitStarted_->setup.autoSize ? QStringLiteral("为本设计选型的变压器")
                                                                     : QStringLiteral("指定的变压器"),
                                         ThreeSignificant(t.va),
                                         DesignCircuit(*fitStarted_).CentreTap() ? QStringLiteral("2×") : QString(),
                                         ThreeSignificant(t.secondaryVoltage));
    // The call with four arguments fills %1 to %4, then the count fills %5 and the transformer's
    // text %6. The free text goes last, so nothing in it can be taken for a place marker by a
    // later call.
    fitStatus_->setText(QStringLiteral("已拟合：空心电抗为 U1²/S 的 %1%（初级 %2 mH），仿真峰值 %3 A（实测 %4 A），"
                                       "共 %5 次仿真；按%6。")
                            .arg(Shown(percent), ThreeSignificant(1e3 * fit.airInductance),
                                 ThreeSignificant(fit.simulatedPeak), ThreeSignificant(fit.measured.peak))
                            .arg(fit.runs.size())
                            .arg(transformer));
}

void VerifyWindow::BuildRunRow(QVBoxLayout* column)
{
    auto* runRow = new QHBoxLayout;
    run_ = new QPushButton(QStringLiteral("运行(&R)"), this);
    run_->setObjectName(QStringLiteral("cmdRun"));
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("prgVerify"));
    // A range of one step, so the bar can show either empty or full at rest; runVerification
    // switches it to a busy bar, as the number of simulations is not known beforehand.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    runRow->addWidget(run_);
    runRow->addWidget(cancel_);
    runRow->addWidget(progress_, 1);
    column->addLayout(runRow);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblStatus"));
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    column->addWidget(status_);

}

void VerifyWindow::BuildResultGroups(QVBoxLayout* column)
{
    auto* buy = new QGroupBox(QStringLiteral("应购变压器"), this);
    auto* buyLayout = new QVBoxLayout(buy);
    transformer_ = new QLabel(buy);
    transformer_->setObjectName(QStringLiteral("lblTransformer"));
    transformer_->setWordWrap(true);
    transformer_->setTextFormat(Qt::PlainText);
    transformer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    buyLayout->addWidget(transformer_);
    column->addWidget(buy);
    // The parts' ratings and their heat share one place: each is a few lines.
    resultTabs_ = new QTabWidget(this);
    resultTabs_->setObjectName(QStringLiteral("tabsParts"));
    // The format is chosen for each label: ratings are plain text, while the heat lines are rich
    // text because failed ones are coloured. Text for the second must therefore be escaped before
    // it is set.
    auto lines = [this](const char* name, Qt::TextFormat format) {
        auto* label = new QLabel(resultTabs_);
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(true);
        label->setTextFormat(format);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setMargin(6);
        return label;
    };
    ratings_ = lines("lblRatings", Qt::PlainText);
    heat_ = lines("lblHeat", Qt::RichText);
    // Either may outnumber the lines the column has room for: each scrolls
    // within its tab, and the column keeps to the screen.
    auto scrolled = [this](QLabel* label, const char* name) {
        auto* scroll = new QScrollArea(resultTabs_);
        scroll->setObjectName(QLatin1String(name));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // With the height hint ignored, a long list of ratings does not make the column taller;
        // the tab gets what is left, but at least six lines of text.
        scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        scroll->setMinimumHeight(6 * fontMetrics().lineSpacing());
        scroll->setWidget(label);
        return scroll;
    };
    resultTabs_->addTab(scrolled(ratings_, "scrRatings"), QStringLiteral("元件额定值"));
    resultTabs_->addTab(scrolled(heat_, "scrHeat"), QStringLiteral("热设计与寿命"));
    // A taller screen shows more of them.
    column->addWidget(resultTabs_, 1);
}

// Builds the right-hand side from top to bottom: the out-of-date mark, the table, the findings,
// the notes on larger capacitors, the choice of waveform with the exports, and the two charts.
// Labels that have nothing to say are hidden so that they take no height.
QVBoxLayout* VerifyWindow::BuildResultsSide()
{
    auto* right = new QVBoxLayout;
    outOfDateMark_ = new QLabel(QStringLiteral("结果已过时：表格、应购变压器、元件额定值、热设计与寿命和波形是上一次运行的，"
                                               "不是页面现在的输入。请重新运行（F5）。"),
                                this);
    outOfDateMark_->setObjectName(QStringLiteral("lblOutOfDate"));
    outOfDateMark_->setWordWrap(true);
    outOfDateMark_->setStyleSheet(QStringLiteral("QLabel { color: #c00000; font-weight: bold; }"));
    outOfDateMark_->hide();
    right->addWidget(outOfDateMark_);
    table_ = new QTableWidget(0, 6, this);
    table_->setObjectName(QStringLiteral("tblVerify"));
    // Headings for the empty table; ShowOutput replaces them with those of the result. The column
    // order, with low, rated and high mains in 2, 3 and 4, is also what CurvesForReport relies on
    // when it quotes the headings.
    table_->setHorizontalHeaderLabels({QStringLiteral("项目"), QStringLiteral("快速估算"), QStringLiteral("最低电网"),
                                       QStringLiteral("额定"), QStringLiteral("最高电网"), QStringLiteral("差值")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Every column as wide as its text; a narrow window scrolls the table
    // sideways rather than cutting the row names.
    for (int column = 0; column < 6; ++column)
        table_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    right->addWidget(table_, 3);
    // What fails and what to weigh stand under the table, whose width holds
    // a reason on one line; the left column has no room left.
    findings_ = new QLabel(this);
    findings_->setObjectName(QStringLiteral("lblFindings"));
    findings_->setWordWrap(true);
    findings_->setTextFormat(Qt::RichText);
    findings_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    findings_->hide();
    right->addWidget(findings_);
    largerCapacitors_ = new QLabel(this);
    largerCapacitors_->setObjectName(QStringLiteral("lblLargerCapacitors"));
    largerCapacitors_->setWordWrap(true);
    largerCapacitors_->setTextFormat(Qt::PlainText);
    largerCapacitors_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    largerCapacitors_->hide();
    right->addWidget(largerCapacitors_);

    auto* cornerRow = new QHBoxLayout;
    cornerRow->addWidget(new QLabel(QStringLiteral("波形："), this));
    corner_ = new QComboBox(this);
    corner_->setObjectName(QStringLiteral("cboCorner"));
    corner_->addItems({QStringLiteral("最低电网"), QStringLiteral("额定"), QStringLiteral("最高电网")});
    // Selected before ConnectControls connects the list, so this does not call ShowCorner while
    // the charts are still missing.
    corner_->setCurrentIndex(1);
    cornerRow->addWidget(corner_);
    cornerRow->addWidget(new QLabel(QStringLiteral("接通："), this));
    switchOnRun_ = new QComboBox(this);
    switchOnRun_->setObjectName(QStringLiteral("cboSwitchOnRun"));
    // The items follow the order of SwitchOnRuns, because ShowSwitchOn uses the index to find both
    // the waveform's key and the chart's title.
    switchOnRun_->addItems({QStringLiteral("电压峰值接通"), QStringLiteral("电压过零接通（剩磁）")});
    cornerRow->addWidget(switchOnRun_);
    cornerRow->addStretch(1);
    // The exports stand beside the corner whose waveforms and deck they write,
    // so the left column need not hold them.
    report_ = new QPushButton(QStringLiteral("报告(&P)…"), this);
    report_->setObjectName(QStringLiteral("cmdReport"));
    csv_ = new QPushButton(QStringLiteral("波形 CSV…"), this);
    csv_->setObjectName(QStringLiteral("cmdCsv"));
    netlist_ = new QPushButton(QStringLiteral("网表…"), this);
    netlist_->setObjectName(QStringLiteral("cmdNetlist"));
    for (QPushButton* button : {csv_, netlist_, report_})
        cornerRow->addWidget(button);
    right->addLayout(cornerRow);
    auto* charts = new QHBoxLayout;
    waveforms_ = new WaveformChart("chtWaveforms", QStringLiteral("稳态波形（两个电网周期）"), this);
    switchOn_ = new WaveformChart("chtSwitchOn", QString::fromUtf8(SwitchOnRuns[0].second), this);
    // Narrower than a chart alone asks for, so the window fits a 1024 px screen.
    for (WaveformChart* chart : {waveforms_, switchOn_}) {
        chart->setMinimumWidth(280);
        charts->addWidget(chart, 1);
    }
    right->addLayout(charts, 4);

    return right;
}

// Ties the controls to the setup. Nearly all of them lead to TakeSetup, which reads everything
// again, so it does not matter which control changed; the exceptions are the results' lists, the
// buttons, and two handlers with work of their own.
void VerifyWindow::ConnectControls()
{
    connect(run_, &QPushButton::clicked, this, &VerifyWindow::runVerification);
    connect(cancel_, &QPushButton::clicked, this, &VerifyWindow::cancelRun);
    connect(report_, &QPushButton::clicked, this, &VerifyWindow::saveReport);
    connect(csv_, &QPushButton::clicked, this, &VerifyWindow::saveWaveforms);
    connect(netlist_, &QPushButton::clicked, this, &VerifyWindow::saveNetlist);
    connect(corner_, &QComboBox::currentIndexChanged, this, &VerifyWindow::ShowCorner);
    connect(switchOnRun_, &QComboBox::currentIndexChanged, this, &VerifyWindow::ShowSwitchOn);
    connect(autoSize_, &QRadioButton::toggled, this, &VerifyWindow::TakeSetup);
    // Going from a sized transformer to a given one starts from the sized one.
    connect(autoSize_, &QRadioButton::toggled, this, [this](bool sized) {
        const TransformerChoice* sizing = output_.design.Sized();
        if (sized || !haveOutput_ || !sizing || sizing->va <= 0)
            return;
        secondary_->SetValue(sizing->secondaryVoltage);
        va_->SetValue(sizing->va);
        // As the transformer's lines show them, not a table's interpolation to the last digit.
        auto shown = [](std::optional<double> value) {
            return value ? std::optional(TextToDouble(ThreeSignificantText(*value))) : std::nullopt;
        };
        regulation_->SetValue(shown(sizing->regulationPercent));
        resistance_->SetValue(shown(sizing->windingResistance));
        // Filling the fields from code may not report them as accepted, so the setup is taken once
        // more with the new numbers.
        TakeSetup();
    });
    connect(core_, &QComboBox::currentIndexChanged, this, &VerifyWindow::TakeSetup);
    for (QComboBox* box : {lossKind_, currentCorner_, regulatorType_})
        connect(box, &QComboBox::currentIndexChanged, this, &VerifyWindow::TakeSetup);
    for (CheckedField* field : {secondary_, va_, regulation_, resistance_, tolerance_, copperRise_, esr_,
                                inductorResistance_, leakage_, regulatorLimit_, diodeI2t_})
        connect(field, &CheckedField::accepted, this, &VerifyWindow::TakeSetup);
    // Connects a whole field table, whatever its record type, by looking the fields up by name. A
    // row without a built control would give a null sender here, so tables and pages have to be
    // extended together.
    auto follow = [this](auto fields) {
        for (const auto& field : fields)
            connect(FieldNamed(this, field.field), &CheckedField::accepted, this, &VerifyWindow::TakeSetup);
    };
    follow(ThermalFields());
    follow(SwitchOnFields());
    follow(FuseFields());
    follow(ThermistorFields());
    follow(MeasurementFields());
    // A reactance typed over the fitted one is the user's own.
    connect(FieldNamed(this, "txtAirReactance"), &QLineEdit::textEdited, this, [this] {
        if (!std::exchange(setup_.switchOn.airReactanceFitted, false))
            return;
        fitStatus_->setText(QStringLiteral("空心电抗已改动，不再是拟合值。"));
    });
    for (QComboBox* box : {package_, capacitorTemperature_, mounting_, softStart_})
        connect(box, &QComboBox::currentIndexChanged, this, &VerifyWindow::TakeSetup);
    for (QCheckBox* box : {lifeRequired_, junctionRequired_, idealMains_})
        connect(box, &QCheckBox::toggled, this, &VerifyWindow::TakeSetup);
}

void VerifyWindow::AddActions()
{
    // The action has no menu or button; addAction is what makes its shortcut work while the window
    // has the focus.
    auto add = [this](const char* name, const QKeySequence& keys, auto slot) {
        auto* action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    add("actRun", QKeySequence(Qt::Key_F5), &VerifyWindow::runVerification);
    add("actHelp", QKeySequence(Qt::Key_F1), &VerifyWindow::showHelp);
}

void VerifyWindow::FitOnScreen()
{
    // 1280 × 800, or what the screen's free area holds once a window
    // manager's frame is added; the left column scrolls on a small screen.
    const QSize frame(16, 40);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(1280, 800) + frame);
    // On a free area of 1366 × 728 the limit is 1350 × 688, so the window becomes 1280 × 688: each
    // side is bounded by itself.
    resize(QSize(1280, 800).boundedTo(area.size() - frame));
    // Centred as the other windows are, yet clear of a panel.
    const QPoint placed = PlaceOnScreen(this);
    // QRect::right is left + width - 1, hence the added 1. The upper bound is raised to the left
    // or top edge when the window is larger than the area, because std::clamp requires that its
    // lower bound does not exceed the upper one.
    move(std::clamp(placed.x(), area.left(), std::max(area.left(), area.right() + 1 - width() - frame.width())),
         std::clamp(placed.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height() - frame.height())));
}

void VerifyWindow::ShowSetup()
{
    // Setting the choices takes the setup from the fields still to be filled:
    // the fields are filled from a copy.
    const VerifySetup shown = setup_;
    core_->setCurrentIndex(shown.core == VerifySetup::Core::Laminated ? 1 : 0);
    (shown.autoSize ? autoSize_ : given_)->setChecked(true);
    secondary_->SetValue(shown.secondaryVoltage);
    va_->SetValue(shown.va);
    lossKind_->setCurrentIndex(shown.loss == VerifySetup::Loss::WindingResistance ? 1 : 0);
    regulation_->SetValue(shown.regulationPercent);
    resistance_->SetValue(shown.windingResistance);
    tolerance_->SetValue(shown.mainsTolerancePercent);
    copperRise_->SetValue(shown.copperRise);
    esr_->SetValue(shown.esr);
    inductorResistance_->SetValue(shown.inductorResistance);
    leakage_->SetValue(shown.leakageMillihenry);
    currentCorner_->setCurrentIndex(shown.currentAtHighMains ? 1 : 0);
    regulatorType_->setCurrentIndex(shown.adjustableRegulator ? 1 : 0);
    regulatorLimit_->SetValue(shown.regulatorInputLimit);
    ShowFields(this, ThermalFields(), shown.thermal);
    ShowFields(this, SwitchOnFields(), shown.switchOn);
    idealMains_->setChecked(shown.switchOn.idealMains);
    ShowFields(this, FuseFields(), shown.fuse);
    ShowFields(this, ThermistorFields(), shown.thermistor);
    ShowFields(this, MeasurementFields(), shown.measured);
    if (shown.switchOn.airReactanceFitted)
        fitStatus_->setText(QStringLiteral("空心电抗是按实测浪涌拟合的值。"));
    softStart_->setCurrentIndex(ChoiceIndex(shown.thermistor.mode, SoftStartChoices()));
    diodeI2t_->SetValue(shown.diodeI2t);
    package_->setCurrentIndex(ChoiceIndex(shown.thermal.package, PackageChoices()));
    mounting_->setCurrentIndex(ChoiceIndex(shown.thermal.diodeMounting, MountingChoices()));
    const double rated =
        shown.thermal.capacitorRatedTemperature.value_or(DefaultSimDefaults().thermal.capacitorRatedTemperature);
    // The search gives the number of entries when the saved temperature is not in the list, and
    // the remainder turns that into index 0: with three entries, 3 % 3 = 0. A known temperature
    // keeps its own index.
    capacitorTemperature_->setCurrentIndex(
        static_cast<int>(std::ranges::find(CapacitorTemperatures, rated) - std::begin(CapacitorTemperatures)) %
        static_cast<int>(std::size(CapacitorTemperatures)));
    lifeRequired_->setChecked(shown.thermal.lifeRequired);
    junctionRequired_->setChecked(shown.thermal.junctionRequired);
    // Needed although the controls are connected, because one set to the state it already had
    // emits nothing. This last call brings setup_ into line with all the fields and also sets
    // which of them are open and what their placeholders say.
    TakeSetup();
}

// The setup follows every accepted field; the given transformer's fields
// are only open when no transformer is sized.
void VerifyWindow::TakeSetup()
{
    // First the controls are read into setup_, then the second half derives from it what is open,
    // visible and shown in grey. It does not save; TakeFields, ShowFit and closeEvent do that.
    setup_.core = core_->currentIndex() == 1 ? VerifySetup::Core::Laminated : VerifySetup::Core::Toroidal;
    setup_.autoSize = autoSize_->isChecked();
    setup_.loss = lossKind_->currentIndex() == 1 ? VerifySetup::Loss::WindingResistance : VerifySetup::Loss::Regulation;
    // A quantity the simulation cannot do without keeps its former value when the field has none.
    // The optional ones, such as the ESR below, store the emptiness itself, which means that a
    // typical value is to be used.
    setup_.secondaryVoltage = secondary_->Value().value_or(setup_.secondaryVoltage);
    setup_.va = va_->Value().value_or(setup_.va);
    setup_.regulationPercent = regulation_->Value().value_or(setup_.regulationPercent);
    setup_.windingResistance = resistance_->Value().value_or(setup_.windingResistance);
    setup_.mainsTolerancePercent = tolerance_->Value().value_or(setup_.mainsTolerancePercent);
    setup_.copperRise = copperRise_->Value().value_or(setup_.copperRise);
    setup_.esr = esr_->Value();
    setup_.inductorResistance = inductorResistance_->Value();
    setup_.leakageMillihenry = leakage_->Value();
    setup_.currentAtHighMains = currentCorner_->currentIndex() == 1;
    setup_.adjustableRegulator = regulatorType_->currentIndex() == 1;
    setup_.regulatorInputLimit = regulatorLimit_->Value();
    ThermalInputs& thermal = setup_.thermal;
    // These calls write just the members listed in the tables, so airReactanceFitted survives and
    // the lists and check boxes of the same records are taken separately.
    TakeFieldValues(this, ThermalFields(), thermal);
    TakeFieldValues(this, SwitchOnFields(), setup_.switchOn);
    setup_.switchOn.idealMains = idealMains_->isChecked();
    TakeFieldValues(this, FuseFields(), setup_.fuse);
    TakeFieldValues(this, ThermistorFields(), setup_.thermistor);
    TakeFieldValues(this, MeasurementFields(), setup_.measured);
    // The index reads the same table that filled the list, so it is in range as long as the list
    // has a selection.
    setup_.thermistor.mode = SoftStartChoices()[static_cast<std::size_t>(softStart_->currentIndex())].value;
    setup_.diodeI2t = diodeI2t_->Value();
    thermal.package = PackageChoices()[static_cast<std::size_t>(package_->currentIndex())].value;
    thermal.diodeMounting = MountingChoices()[static_cast<std::size_t>(mounting_->currentIndex())].value;
    thermal.capacitorRatedTemperature = CapacitorTemperatures[capacitorTemperature_->currentIndex()];
    thermal.lifeRequired = lifeRequired_->isChecked();
    thermal.junctionRequired = junctionRequired_->isChecked();

    const bool given = !setup_.autoSize;
    secondary_->setEnabled(given);
    va_->setEnabled(given);
    // A sized transformer takes the regulation of its size from the table.
    lossKind_->setEnabled(given);
    // The resistance field shows only for a given transformer described by its resistance. While
    // sizing is automatic, the regulation field stands in its place, disabled, even if the list
    // still says resistance.
    const bool byResistance = given && setup_.loss == VerifySetup::Loss::WindingResistance;
    regulation_->setVisible(!byResistance);
    regulation_->setEnabled(given);
    resistance_->setVisible(byResistance);
    // The page comes from the application's settings and the circuit from that page's own list,
    // since this window has no choice of circuit. Both decide the controls below.
    const Page page = PageOfApplicationType(context_.state.Settings.ApplicationType);
    const int circuit = page == Page::Regulated ? regulated_.CircuitIndex() : power_.CircuitIndex();
    secondaryPrefix_->setVisible(CircuitOf(page, circuit).CentreTap());
    // The curves panel is told which page is in use on each pass, so its choices follow along with
    // the rest.
    curves_->ShowPage(page == Page::Regulated);
    // The regulator's limit and heat are the regulated page's alone; a
    // bridge block only a bridge's.
    for (QWidget* regulatorOnly : std::initializer_list<QWidget*>{regulatorType_, regulatorLimit_, package_})
        regulatorOnly->setEnabled(page == Page::Regulated);
    for (CheckedField* field : regulatorHeat_)
        field->setEnabled(page == Page::Regulated);
    // A bridge fed from a centre tap counts as a bridge here, because its four diodes can also sit
    // in one block.
    const CircuitTopology topology = CircuitOf(page, circuit).topology;
    mounting_->setEnabled(topology == CircuitTopology::Bridge || topology == CircuitTopology::BridgeOnCentreTap);
    // Ideal mains have no impedance to enter; an empty field shows what it
    // stands for with the core chosen (and the ideal mains' 0).
    const bool ideal = setup_.switchOn.idealMains;
    // Runs after setup_ has been updated, so the placeholders match the core just chosen. The
    // primary resistance has no fixed default and its placeholder is left alone.
    for (const SwitchOnField& field : SwitchOnFields()) {
        CheckedField* shown = FieldNamed(this, field.field);
        const bool mains =
            field.member == &SwitchOnInputs::mainsResistance || field.member == &SwitchOnInputs::mainsInductance;
        // The core's own fields stay open with ideal mains, since that choice removes just the
        // supply's resistance and inductance.
        if (mains)
            shown->setEnabled(!ideal);
        if (const std::optional<double> typical = SwitchOnDefault(field, ChoicesOf(setup_).type))
            shown->setPlaceholderText(Shown(mains && ideal ? 0.0 : *typical));
    }
    // A measurement's source left out is the design's own mains.
    const CoreDefaults& mains = DefaultSimDefaults().core;
    // A typed mains value comes before the default, and ideal mains before both. The inductance is
    // multiplied by 1000 because the record keeps henries and the field shows millihenries.
    FieldNamed(this, "txtMeasuredSourceR")
        ->setPlaceholderText(Shown(ideal ? 0.0 : setup_.switchOn.mainsResistance.value_or(mains.mainsResistance)));
    FieldNamed(this, "txtMeasuredSourceL")
        ->setPlaceholderText(
            Shown(ideal ? 0.0 : 1000 * setup_.switchOn.mainsInductance.value_or(mains.mainsInductance)));
    ShowProtectionFields(this, setup_);
}

// Collects the inputs of a run as one value: settings and page for the quick calculation, then
// diode choice, engine state and a copy of setup_. It reads setup_ as it stands, so a caller about
// to start a job has to call TakeFields first.
VerifyInputs VerifyWindow::CurrentInputs() const
{
    const SettingsRecord& record = context_.state.Settings;
    VerifyInputs inputs;
    inputs.quick.page = PageOfApplicationType(record.ApplicationType);
    // The record of the page not in use stays at its defaults, which SameDesign takes into account
    // by comparing just the one in use.
    if (inputs.quick.page == Page::Regulated) {
        inputs.quick.circuit = RegulatorCircuitIndexOf(record.RegulatorCircuitName);
        inputs.quick.regulated = regulated_.CalculationInputs();
    } else {
        inputs.quick.circuit = RectifierCircuitIndexOf(record.RectifierCircuitName);
        inputs.quick.power = power_.CalculationInputs();
    }
    inputs.diode = {record.DiodeSelectMode, record.DiodeSeriesName};
    inputs.engine = context_.state.Engine;
    inputs.setup = setup_;
    return inputs;
}

void VerifyWindow::runVerification()
{
    // F5 reaches this method even while the run button is disabled, so the check cannot be left to
    // the button.
    if (job_->Running())
        return;
    TakeFields();
    // Taken before the page is checked, because PageProblem reads the page from it and ShowFailure
    // compares it with ranWith_ to decide whether the results in view are of other inputs.
    running_ = CurrentInputs();
    // A value the page refuses is told in words before anything runs.
    const QString problem = PageProblem();
    if (!problem.isEmpty()) {
        ShowFailure(problem);
        return;
    }
    status_->setText(QStringLiteral("正在仿真…"));
    // The buttons change before the job starts, so a failure reported during Start is handled
    // after this and leaves them released. The range of 0 to 0 then turns the bar into a busy
    // indicator until SetRunning(false) restores it.
    SetRunning(true);
    progress_->setRange(0, 0);
    job_->Start(running_);
}

// Asks the page named in running_ for the words of its first objection; an empty string means the
// run may start.
QString VerifyWindow::PageProblem() const
{
    return running_.quick.page == Page::Regulated ? PageInputProblem(regulated_) : PageInputProblem(power_);
}

void VerifyWindow::TakeFields()
{
    // The page's boxes are read next: one still holding a lone "-" or "."
    // gets its replacement first, as for the page's own calculation.
    if (PageOfApplicationType(context_.state.Settings.ApplicationType) == Page::Regulated)
        FinishUnfinishedNumbers(&regulated_);
    else
        FinishUnfinishedNumbers(&power_);
    // A field still being typed in is checked as leaving it would.
    for (CheckedField* field : findChildren<CheckedField*>())
        if (field->isEnabled())
            field->Check();
    // Has to follow the checks, which may replace or refuse a typed number, and come before Save,
    // so that the stored setup is the one the job runs with.
    TakeSetup();
    setup_.Save();
}

// The page, diode and engine come from the argument but the choices from setup_. The inputs passed
// in must therefore come from CurrentInputs with no change of setup in between, as its callers
// here do.
SweepBase VerifyWindow::BaseOf(const VerifyInputs& inputs) const
{
    SweepBase base;
    base.inputs = inputs.quick;
    base.diode = inputs.diode;
    base.choices = ChoicesOf(setup_);
    base.engine = inputs.engine;
    return base;
}

// A transformer the user specified comes first. Otherwise the one sized by the last run is reused,
// provided that run was of the same design; with neither, the result is empty and the job that
// receives it has to size one.
std::optional<GivenTransformer> VerifyWindow::HeldTransformer(const VerifyInputs& inputs) const
{
    std::optional<GivenTransformer> held = GivenOf(setup_);
    if (!held && haveOutput_ && SameDesign(ranWith_, inputs)) {
        const TransformerChoice& t = output_.design.result.transformer;
        // A run that found no transformer leaves its rating at zero, and such a result must not be
        // held.
        if (t.va > 0) {
            held = GivenTransformer{};
            held->type = ChoicesOf(setup_).type;
            held->va = t.va;
            held->secondaryVoltage = t.secondaryVoltage;
            held->regulationPercent = t.regulationPercent;
        }
    }
    return held;
}

void VerifyWindow::StartCurves()
{
    TakeFields();
    const VerifyInputs inputs = CurrentInputs();
    // Without a held transformer the curve sizes one first.
    curves_->Start(BaseOf(inputs), HeldTransformer(inputs));
    // The inputs are noted only once the drawing really runs. A refused start keeps the note for
    // the curves still on show, so they can go on belonging to the results.
    if (curves_->Running())
        curvesFor_ = inputs;
}

void VerifyWindow::StartTolerance()
{
    TakeFields();
    const VerifyInputs inputs = CurrentInputs();
    const PreparedPoint page = PreparePage(BaseOf(inputs));
    // Called even when the page gave no design: the panel then receives the reason and can show it
    // in its own place.
    tolerancePanel_->Start(page.design, QString::fromStdString(page.refusal), HeldTransformer(inputs));
    if (tolerancePanel_->Running())
        toleranceStarted_ = inputs;
}

// Works from the setup as last accepted, without TakeFields, because merely opening the tab must
// not check fields or save anything. A page that cannot be calculated leaves the panel's ranges
// unchanged.
void VerifyWindow::OfferToleranceDefaults()
{
    const PreparedPoint page = PreparePage(BaseOf(CurrentInputs()));
    if (page.design)
        tolerancePanel_->OfferDefaults(DefaultTolerancePlan(DesignSetup(*page.design, DefaultSimDefaults())));
}

void VerifyWindow::cancelRun()
{
    // Just asks the job to stop. The buttons are not switched here but by the handlers of the
    // job's finished and failed signals.
    job_->Cancel();
}

void VerifyWindow::SetRunning(bool running)
{
    run_->setEnabled(!running);
    cancel_->setEnabled(running);
    // The exports write output_, so they need a result and stay closed during a run, when output_
    // may be about to be replaced.
    for (QPushButton* button : {report_, csv_, netlist_})
        button->setEnabled(!running && haveOutput_);
    if (!running) {
        progress_->setRange(0, 1);
        progress_->setValue(haveOutput_ ? 1 : 0);
    }
}

void VerifyWindow::ShowOutput(const VerifyOutput& output)
{
    // The result, its inputs and the flag are set before SetRunning, which reads haveOutput_ to
    // open the exports and fill the bar. ranWith_ takes running_ and not the present inputs, since
    // the page may have been edited meanwhile.
    output_ = output;
    ranWith_ = running_;
    haveOutput_ = true;
    SetRunning(false);
    const VerifyTable table = BuildVerifyTable(output.design);
    table_->setHorizontalHeaderLabels(QStringList(table.table.header.begin(), table.table.header.end()));
    table_->setRowCount(static_cast<int>(table.table.rows.size()));
    QStringList failures;
    for (std::size_t r = 0; r < table.table.rows.size(); ++r) {
        const auto& cells = table.table.rows[r];
        for (std::size_t c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            // A flagged row is red in full, and its reason is both the tool tip of its cells and a
            // line of the findings. An item's own colour takes precedence over the palette, so it
            // stays red when the table is greyed as out of date.
            if (table.table.flagged[r]) {
                item->setForeground(QColor(0xc0, 0x00, 0x00));
                item->setToolTip(table.reasons[r]);
            }
            // A section's heading stands out from the figures under it.
            if (std::ranges::find(table.table.headings, r) != table.table.headings.end()) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            // The table takes ownership of the item and deletes the one that stood in the cell, so
            // nothing is left over from the previous run.
            table_->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
        if (table.table.flagged[r])
            failures << table.reasons[r];
    }
    // Failures that belong to no row of the table are added to those found in it, so two flagged
    // rows and one unplaced failure are counted as three.
    failures << table.unplaced;
    // A corner the simulator could not compute says why, never a number.
    const QStringList failedCorners = FailedRunLines(output.design.result);
    QStringList status;
    // Three cases: nothing failed and all runs finished means the requirements are met; no failure
    // but an unfinished run says just that the simulation is done, because meeting them was not
    // shown; otherwise the failures are counted.
    status << (failures.isEmpty() && failedCorners.isEmpty() ? QStringLiteral("仿真完成，满足要求。")
               : failures.isEmpty()                          ? QStringLiteral("仿真完成。")
                                     : QStringLiteral("仿真完成：%1 项未满足要求。").arg(failures.size()));
    status << failedCorners;
    status_->setText(status.join(QLatin1Char('\n')));
    ShowFindings(failures, table.warnings);

    transformer_->setText(TransformerLines(output.design).join(QLatin1Char('\n')));
    const QStringList larger = LargerCapacitorLines(output.design);
    largerCapacitors_->setText(larger.join(QLatin1Char('\n')));
    largerCapacitors_->setVisible(!larger.isEmpty());
    // The parts, then what switch-on asks of the fuse, the diodes and the soft start, and why.
    QStringList ratings = PartRatingLines(output.design.result.ratings);
    // The empty string makes a blank line between the two blocks, and is added only when there is
    // a second one.
    if (const QStringList protection = SwitchOnProtectionLines(output.design.result, output.design.diodeSeries);
        !protection.isEmpty())
        ratings << QString() << protection;
    ratings_->setText(ratings.join(QLatin1Char('\n')));
    QStringList heat;
    for (const HeatLine& line : HeatLines(output.design))
        heat << (line.failed ? Coloured(line.text, "#c00000") : line.text.toHtmlEscaped());
    heat_->setText(heat.isEmpty() ? QStringLiteral("（没有热设计与寿命的结果）") : heat.join(QStringLiteral("<br>")));
    // Tested on the final text, so the explanation stands in only when neither ratings nor
    // protection had a line. A circuit without a DC output has no such parts; for the others an
    // unfinished simulation is the reason.
    if (ratings_->text().isEmpty())
        ratings_->setText(!DesignCircuit(ranWith_).DcOutput() ? QStringLiteral("（这个电路没有整流管和滤波电容）")
                                                              : QStringLiteral("（有仿真没有完成，没有额定值）"));
    ShowCorner();
    ShowSwitchOn();
    // The page may have changed while the run was on.
    SetOutOfDate(!SameDesign(ranWith_, CurrentInputs()));
}

// Each failure in the table's red, each warning in a darker amber, with its reason.
void VerifyWindow::ShowFindings(const QStringList& failures, const QStringList& warnings)
{
    // Failures come before warnings, and the label hides when there are neither, giving its height
    // back to the table and charts.
    QStringList lines;
    for (const QString& failure : failures)
        lines << Coloured(QStringLiteral("未满足：") + failure, "#c00000");
    for (const QString& warning : warnings)
        lines << Coloured(QStringLiteral("警告：") + warning, "#a05a00");
    findings_->setText(lines.join(QStringLiteral("<br>")));
    findings_->setVisible(!lines.isEmpty());
}

void VerifyWindow::ShowCorner()
{
    // A corner that failed has no entry, and the chart is cleared so that the trace of another
    // corner or an earlier run does not remain under the new choice. The factor of 1000 goes with
    // the axis unit, milliseconds.
    const auto found = output_.waveforms.find(QString::fromLatin1(CornerKeys[corner_->currentIndex()]));
    if (found != output_.waveforms.end())
        waveforms_->SetData(found->second, 1000, QStringLiteral("ms"));
    else
        waveforms_->Clear();
}

void VerifyWindow::ShowSwitchOn()
{
    // The title is set whether or not there is a waveform, so even an empty chart says which
    // switch-on it stands for.
    const auto& [key, title] = SwitchOnRuns[switchOnRun_->currentIndex()];
    switchOn_->chart()->setTitle(QString::fromUtf8(title));
    const auto found = output_.waveforms.find(QString::fromLatin1(key));
    if (found != output_.waveforms.end())
        switchOn_->SetData(found->second, 1000, QStringLiteral("ms"));
    else
        switchOn_->Clear();
}

void VerifyWindow::ShowFailure(const QString& message)
{
    // The results of other inputs stay in view, marked as such.
    if (haveOutput_ && !SameDesign(running_, ranWith_))
        SetOutOfDate(true);
    status_->setText(outOfDate_ ? message + QStringLiteral("\n表中和下面的结果是上一次运行的，已过时。") : message);
}

void VerifyWindow::MarkOutOfDate()
{
    // The panels are told first and without a condition, because they can hold results of their
    // own when no verification has run. The early return after them keeps the status text from
    // being written again at each keystroke.
    curves_->MarkOutOfDate();
    tolerancePanel_->MarkOutOfDate();
    if (!haveOutput_ || outOfDate_)
        return;
    SetOutOfDate(true);
    status_->setText(QStringLiteral("页面输入已改变，表中结果已过时；请重新运行。"));
}

void VerifyWindow::SetOutOfDate(bool outOfDate)
{
    // The flag, the red note and the greyed text change together here, so the three cannot
    // disagree.
    outOfDate_ = outOfDate;
    outOfDateMark_->setVisible(outOfDate);
    // Greyed, as a disabled control would be, yet still readable and copied.
    QPalette palette;
    // Without the mark the palette stays a plain default one, and setting it gives the widgets
    // their usual colours back. The colour of the disabled state is copied to all states of the
    // two text roles, while the widgets themselves remain enabled.
    if (outOfDate)
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
            palette.setColor(role, palette.color(QPalette::Disabled, role));
    for (QWidget* shown : std::initializer_list<QWidget*>{table_, transformer_, ratings_, heat_, largerCapacitors_})
        shown->setPalette(palette);
}

void VerifyWindow::CopyTable()
{
    // Writes the headings and then the rows with tabs between cells and a line feed after each
    // line, the form spreadsheets paste into cells. A cell without an item becomes an empty field,
    // so later columns do not shift to the left.
    QStringList lines;
    QStringList header;
    for (int c = 0; c < table_->columnCount(); ++c)
        header << table_->horizontalHeaderItem(c)->text();
    lines << header.join(QLatin1Char('\t'));
    for (int r = 0; r < table_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table_->columnCount(); ++c)
            cells << (table_->item(r, c) ? table_->item(r, c)->text() : QString());
        lines << cells.join(QLatin1Char('\t'));
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void VerifyWindow::showHelp()
{
    ShowHelpFile(this, Q(ProgramFilePath(context_.state.ProgramFolder, "VmHelp.chm")));
    // The window may be absent if the help file could not be shown, so the topic is chosen only
    // when there is one.
    if (HelpWindow* help = HelpWindow::OpenWindow())
        help->ShowTopic(QStringLiteral("/verify.htm"));
}

// Copying stays a key of the window, not an action: a shortcut would take
// Ctrl+C from the table, whose own copy takes the current cell.
void VerifyWindow::keyPressEvent(QKeyEvent* event)
{
    // Key events arrive here when the focused child has not used them, so a label or table with
    // the focus can still handle its own copy. Returning without the base call leaves the event
    // accepted.
    if (event->matches(QKeySequence::Copy)) {
        CopyTable();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VerifyWindow::closeEvent(QCloseEvent* event)
{
    // The jobs are cancelled before the setups are taken and saved, so no worker is left computing
    // for a closed window. TakeSetup is used instead of TakeFields, which avoids checking a
    // half-typed field, with its possible message, while the window closes.
    job_->Cancel();
    fitJob_->Cancel();
    curves_->Cancel();
    curves_->TakeSetup();
    tolerancePanel_->Cancel();
    tolerancePanel_->TakeSetup();
    TakeSetup();
    setup_.Save();
    QWidget::closeEvent(event);
}

// The key follows the corner selected for the waveform chart, so the CSV and netlist exports write
// the corner whose trace is in view.
QString VerifyWindow::CornerKey() const
{
    return QString::fromLatin1(CornerKeys[corner_->currentIndex()]);
}

// The common path of the three exports: the caller names a const member that writes the file, and
// the lambda binds it to this window. A writer returns false and fills error when it could not
// write, which leaves telling the user to ExportTo.
void VerifyWindow::Export(const QString& title, const QString& suggested, const QString& filter,
                          bool (VerifyWindow::*write)(const QString&, QString&) const)
{
    QSettings store = VerifyStore();
    ExportTo(this, context_.messages, store, title, suggested, filter,
             [this, write](const QString& path, QString& error) { return (this->*write)(path, error); });
}

void VerifyWindow::saveReport()
{
    // A report of runs that failed would be a table without figures: refused
    // with the reasons before a file is asked for, as volmira-calc refuses it.
    if (const QStringList failed = FailedRunLines(output_.design.result); !failed.isEmpty()) {
        context_.messages.Show(this, UserMessage{MessageIcon::Exclamation, "Volmira 提示",
                                                 QStringLiteral("  仿真没有全部完成，不能写报告：\n%1 ")
                                                     .arg(failed.join(QLatin1Char('\n')))
                                                     .toStdString()});
        return;
    }
    // Curves of another design stay out of the report, unless the user has
    // them drawn again for the results' design first.
    if (haveOutput_ && !curves_->ReportPlots().empty() && !CurvesBelongToResults() && !curves_->Running() &&
        SameDesign(CurrentInputs(), ranWith_)) {
        const UserMessage question{MessageIcon::Exclamation, "Volmira 仿真校核",
                                   "设计曲线是按另一组输入画的，已过时。\n"
                                   "先按这些结果的输入重新画曲线，画好后再保存报告吗？\n"
                                   "选“否”，报告中就不含设计曲线。"};
        if (context_.messages.Ask(this, question)) {
            tabs_->setCurrentWidget(curves_);
            // Set before StartCurves, so the wish is in place whenever the finished signal
            // arrives; that signal calls this method again, and the curves then belong to the
            // results. If the drawing did not start, it is withdrawn at once.
            reportAfterCurves_ = true;
            StartCurves();
            if (!curves_->Running())
                reportAfterCurves_ = false;
            return;
        }
    }
    Export(QStringLiteral("保存报告"), QStringLiteral("Volmira 仿真校核.pdf"), QStringLiteral("PDF 文件 (*.pdf)"),
           &VerifyWindow::WriteReport);
}

bool VerifyWindow::CurvesBelongToResults() const
{
    // curvesFor_ is replaced as soon as a drawing starts, while the plots are still incomplete, so
    // a running panel does not count even if its inputs match.
    return haveOutput_ && curvesFor_ && !curves_->Running() && SameDesign(*curvesFor_, ranWith_);
}

ReportCurves VerifyWindow::CurvesForReport() const
{
    ReportCurves curves;
    // An empty record means no curves in the report. This also carries out the user's "no" to
    // redrawing, without a flag of its own.
    if (!CurvesBelongToResults())
        return curves;
    curves.plots = curves_->ReportPlots();
    const CurveSetup& drawn = curves_->DrawnSetup();
    const CurveInput& input = CurveInputOf(drawn.input);
    // The call with four texts fills the markers up to %4, the unit in both of its places, and the
    // second call puts the number of points in %5. For a sweep from 10 to 20 V the sentence names
    // V after each end.
    curves.drawnFor.push_back(QStringLiteral("这些曲线按上面结果的设计画出：电路、页面输入和条件都与结果相同，"
                                             "只有横轴的%1 从 %2 %4 变到 %3 %4（%5 个点）。")
                                  .arg(QString::fromUtf8(input.label), ThreeSignificant(drawn.start),
                                       ThreeSignificant(drawn.stop), QString::fromUtf8(input.unit))
                                  .arg(curves_->Prepared().size()));
    // Curves that resize at each point, or that were drawn without a transformer, have no single
    // one to describe. The other case names the one they share and says whether it was sized or
    // specified.
    const std::optional<GivenTransformer>& transformer = curves_->DrawnTransformer();
    if (drawn.resize || !transformer)
        curves.drawnFor.push_back(QStringLiteral("变压器：每个点重新选型。"));
    else
        curves.drawnFor.push_back(
            QStringLiteral("变压器：%1 VA，次级 %2%3 V（满载），%4。")
                .arg(ThreeSignificant(transformer->va),
                     DesignCircuit(ranWith_).CentreTap() ? QStringLiteral("2×") : QString(),
                     ThreeSignificant(transformer->secondaryVoltage),
                     ranWith_.setup.autoSize ? QStringLiteral("即上面结果中选型的变压器")
                                             : QStringLiteral("即指定的变压器")));
    // The corners as the table heads them; a swept mains moves them along the axis.
    const std::vector<QString> headings = BuildVerifyTable(output_.design).table.header;
    if (drawn.input == SweepInput::MainsVoltage)
        curves.drawnFor.push_back(drawn.allCorners
                                      ? QStringLiteral("工况：额定电网电压即横轴（线）；最低、最高电网按容差随之变化（带），电容同上面各列。")
                                      : QStringLiteral("工况：额定电网电压即横轴，电容为页面的 C。"));
    else if (drawn.allCorners)
        curves.drawnFor.push_back(QStringLiteral("工况：%1（线）；%2 至 %3（带）。").arg(headings[3], headings[2], headings[4]));
    else
        curves.drawnFor.push_back(QStringLiteral("工况：%1。").arg(headings[3]));
    return curves;
}

void VerifyWindow::saveWaveforms()
{
    // The corner's key goes into the suggested name, for instance "rated", so files of different
    // corners do not ask to overwrite each other.
    Export(QStringLiteral("保存波形"), QStringLiteral("Volmira 波形 %1.csv").arg(CornerKey()),
           QStringLiteral("CSV 文件 (*.csv)"), &VerifyWindow::WriteCsv);
}

void VerifyWindow::saveNetlist()
{
    Export(QStringLiteral("保存网表"), QStringLiteral("Volmira %1.cir").arg(CornerKey()),
           QStringLiteral("SPICE 网表 (*.cir)"), &VerifyWindow::WriteNetlist);
}

bool VerifyWindow::WriteReport(const QString& path, QString& error) const
{
    // Refused with words in error, the way the other writers do. Curves, tolerance result and fit
    // are each asked whether they belong to the results, so one can be left out without the
    // others.
    if (!haveOutput_) {
        error = QStringLiteral("还没有仿真结果");
        return false;
    }
    return WriteVerifyReport(output_.design, output_.waveforms, path, error, CurvesForReport(), ToleranceForReport(),
                             FitForReport());
}

const ToleranceResult* VerifyWindow::ToleranceForReport() const
{
    // The pointer is borrowed from the panel and is null when the analysis was made for another
    // design; it is meant for use at once, not for keeping.
    const bool belongs = haveOutput_ && toleranceFor_ && SameDesign(*toleranceFor_, ranWith_);
    return belongs ? tolerancePanel_->Result() : nullptr;
}

const InrushFit* VerifyWindow::FitForReport() const
{
    // The fitted mark is asked for besides the equal design because SameDesign ignores it: a user
    // who types 23.46 over a fitted 23.46 has a reactance of their own, and the report must not
    // call it fitted. The pointer returned stays valid while fitted_ holds that outcome.
    const bool belongs = haveOutput_ && fitted_ && ranWith_.setup.switchOn.airReactanceFitted && fitFor_ &&
                         SameDesign(*fitFor_, ranWith_);
    return belongs ? &fitted_->fit : nullptr;
}

bool VerifyWindow::WriteCsv(const QString& path, QString& error) const
{
    // Looks up the same entry as ShowCorner, so the file holds the data of the chart; a corner
    // without a waveform is refused with a message instead of leaving an empty file.
    const auto found = output_.waveforms.find(CornerKey());
    if (found == output_.waveforms.end()) {
        error = QStringLiteral("这一工况没有波形");
        return false;
    }
    return WriteText(path, WaveformCsv(found->second), error);
}

bool VerifyWindow::WriteNetlist(const QString& path, QString& error) const
{
    const auto found = output_.netlists.find(CornerKey());
    // An entry can exist and still be empty, which counts as no netlist just as a missing one
    // does.
    if (found == output_.netlists.end() || found->second.isEmpty()) {
        error = QStringLiteral("这一工况没有网表");
        return false;
    }
    return WriteText(path, found->second, error);
}
