/*
 * Shows the power calculation page: a circuit selector, six numeric inputs and the result labels.
 * The selected circuit decides the diagram, the enabled inputs and which of two result frames is
 * visible, and its name goes to the settings record, from which Calculate takes it. The
 * constructor builds the controls, FillPowerPage loads the record into them, and a change of
 * circuit or input marks the data as unsaved and emits InputsChanged.
 */
#include "pages/powerpage.h"

#include <QSignalBlocker>

#include "calc/circuitcatalogue.h"
#include "calc/numbertext.h"
#include "calc/rectifiercalculation.h"
#include "pages/showoutcome.h"
#include "ui/numericinputbox.h"
#include "ui/pagewidgets.h"
#include "ui/resourcebitmap.h"
#include "ui/rulesfromtable.h"
#include "ui/twips.h"

PowerPage::PowerPage(UiContext& context, QWidget* parent) : QFrame(parent), context_(context)
{
    setObjectName(QStringLiteral("Frame3"));
    setFont(PageFont());
    resize(Px(8835), Px(5775));
    BuildControls();
    UseCompactComboBoxes(this);
    SetRules();
}

void PowerPage::MarkChanged()
{
    context_.state.DataUnsaved = -1;
    emit InputsChanged();
}

void PowerPage::BuildControls()
{
    QLabel* title = MakeCaption(this, 31, QStringLiteral("整流变压器功率计算"), 1200, 480);
    title->setFont(TitleFont());
    title->adjustSize();
    MakeCaption(this, 34, QStringLiteral("电路图"), 360, 1080);

    image1_ = new QLabel(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setGeometry(TwipsRect(360, 1320, 3660, 2100));
    image1_->setFrameShape(QFrame::Box);
    image1_->setScaledContents(true);

    MakeCaption(this, 17, QStringLiteral("数据输入"), 4320, 300);
    QFrame* frame1 = MakeFrame(this, QStringLiteral("Frame1"), 4320, 480, 4140, 2955);

    MakeCaption(frame1, 5, QStringLiteral("电路类型"), 360, 360);
    combo1_ = new QComboBox(frame1);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setGeometry(TwipsRect(1560, 300, 2360, 300));
    // Index -1 only means that the list is empty or being refilled, not that a circuit was chosen.
    connect(combo1_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            Combo1_Click();
    });

    // One input row: the box number, the member number and text of its caption, the caption's top
    // in twips and the text shown until FillPowerPage replaces it.
    struct BoxSpec {
        int number;
        int captionMember;
        const char* caption;
        int captionTop;
        const char* designText;
    };
    // The rows must stay in the order of box numbers 2 to 7, because Box() finds a box by number
    // minus 2. FillPowerPage lists the settings in the same order.
    const BoxSpec layouts[6] = {
        {2, 2, "额定输入电压 U (V)", 720, "220"},  {3, 18, "频率(Hz)", 1080, "50"},
        {4, 6, "整流管压降(V)", 1440, "0.6"},       {5, 7, "直流输出电压 Uo(V)", 1800, "14"},
        {6, 8, "直流输出电流 Io(A)", 2160, "1.5"}, {7, 11, "滤波电容 C(μF)", 2520, "2000"},
    };
    for (int i = 0; i < 6; ++i) {
        const BoxSpec& layout = layouts[i];
        CaptionLabel* caption = MakeCaption(frame1, layout.captionMember, QString::fromUtf8(layout.caption), 360,
                                      layout.captionTop);
        if (layout.number == 2)
            MakeSubscript(frame1, 19, QStringLiteral("1"), caption, QStringLiteral("U"), 780);
        // Only these three captions are kept, as only their inputs are switched on and off with
        // the circuit.
        if (layout.number == 3)
            frequencyCaption_ = caption;
        else if (layout.number == 4)
            diodeCaption_ = caption;
        else if (layout.number == 7)
            capacitanceCaption_ = caption;
        auto* box = new NumericInputBox(QStringLiteral("Combo%1").arg(layout.number), context_.messages,
                                        [this] { MarkChanged(); }, frame1);
        // The box starts 60 twips above its caption so that their texts line up: the caption at
        // 720 gives a box at 660.
        box->setGeometry(TwipsRect(2940, layout.captionTop - 60, 975, 300));
        box->SetText(layout.designText);
        boxes_[i] = box;
    }

    MakeRule(this, QStringLiteral("Frame11"), 360, 3600, 8100);

    MakeCaption(this, 20, QStringLiteral("整流变压器数据"), 360, 3840);
    QFrame* frame2 = MakeFrame(this, QStringLiteral("Frame2"), 360, 4020, 3660, 1440);
    CaptionLabel* u2 = MakeCaption(frame2, 9, QStringLiteral("额定输出电压 U (V)"), 360, 360);
    MakeSubscript(frame2, 14, QStringLiteral("2"), u2, QStringLiteral("U"), 450);
    label2_ = MakeResultLabel(frame2, QStringLiteral("Label2"), 2400, 300);
    CaptionLabel* i2 = MakeCaption(frame2, 10, QStringLiteral("额定输出电流 I (A)"), 360, 720);
    MakeSubscript(frame2, 15, QStringLiteral("2"), i2, QStringLiteral("I"), 840);
    label3_ = MakeResultLabel(frame2, QStringLiteral("Label3"), 2400, 660);
    MakeCaption(frame2, 12, QStringLiteral("所需变压器功率 (VA)"), 360, 1080);
    label4_ = MakeResultLabel(frame2, QStringLiteral("Label4"), 2400, 1020);

    MakeCaption(this, 21, QStringLiteral("滤波参数数据"), 4320, 3840);
    frame4_ = MakeFrame(this, QStringLiteral("Frame4"), 4320, 4020, 4140, 1440);
    rippleCaption_ = MakeCaption(frame4_, 1, QStringLiteral("纹波电压(峰-峰)Upp(V)"), 360, 360);
    label5_ = MakeResultLabel(frame4_, QStringLiteral("Label5"), 2880, 300);
    ratioCaption_ = MakeCaption(frame4_, 0, QStringLiteral("时间常数比"), 360, 720);
    label6_ = MakeResultLabel(frame4_, QStringLiteral("Label6"), 2880, 660);

    // Takes exactly the place of Frame4. SetFilterInputs shows one of the two and hides the other,
    // so they do not cover each other.
    frame9_ = MakeFrame(this, QStringLiteral("Frame9"), 4320, 4020, 4140, 1440);
    MakeCaption(frame9_, 24, QStringLiteral("临界电感 Lc(mH)"), 360, 360);
    label16_ = MakeResultLabel(frame9_, QStringLiteral("Label16"), 2880, 300);
    MakeCaption(frame9_, 25, QStringLiteral("实际可按临界电感的2～3倍取"), 360, 720);
    MakeCaption(frame9_, 3, QStringLiteral("3倍临界电感时电容 C(μF)"), 360, 1080);
    label14_ = MakeResultLabel(frame9_, QStringLiteral("Label14"), 2880, 1020);
}

void PowerPage::SetRules()
{
    SetRulesFromTable(InputPage::Power, [this](int number) { return Box(number); });
}

NumericInputBox* PowerPage::Box(int number) const
{
    // Box 2 is element 0 and box 7 is element 5. The number is not checked, so callers must stay
    // within 2 to 7.
    return boxes_[number - 2];
}

void PowerPage::FillPowerPage()
{
    const SettingsRecord& record = context_.state.Settings;
    {
        // Blocked because adding the first item would select it and run Combo1_Click, which would
        // overwrite the stored circuit name before it is read below.
        const QSignalBlocker blocker(combo1_);
        combo1_->clear();
        for (int i = 0; i < RectifierCircuitCount; ++i)
            combo1_->addItem(QString::fromStdString(RectifierCircuitNameOf(i)));
        combo1_->setCurrentIndex(-1);
    }
    // Element i belongs to boxes_[i], so this order must match the rows in BuildControls.
    const ValueList* lists[6] = {&record.RatedVoltageList,  &record.FrequencyList,     &record.DiodeDropList,
                                 &record.OutputVoltageList, &record.OutputCurrentList, &record.CapacitanceList};
    for (int i = 0; i < 6; ++i)
        boxes_[i]->AddPresets(lists[i]->PagePresets());
    for (int i = 0; i < 6; ++i) {
        std::string text = NumberToText((*lists[i])[0]);
        // Index 2 is box 4, the diode drop.
        if (i == 2)
            text = WithLeadingZero(text);
        boxes_[i]->SetText(text);
    }
    // Runs Combo1_Click in either case, so filling the page always ends with DataUnsaved set. A
    // caller that wants the data to count as saved has to reset it afterwards.
    SelectCircuit(RectifierCircuitIndexOf(record.RectifierCircuitName));
}

// Selects a circuit and makes sure its steps run. An index out of range, such as -1 for an unknown
// name, becomes 0. A combo box sends no signal when its index stays the same, so the handler is
// then called directly.
void PowerPage::SelectCircuit(int index)
{
    if (index < 0 || index >= RectifierCircuitCount)
        index = 0;
    if (combo1_->currentIndex() == index)
        Combo1_Click();
    else
        combo1_->setCurrentIndex(index);
}

void PowerPage::Combo1_Click()
{
    MarkChanged();
    const int position = combo1_->currentIndex();
    image1_->setPixmap(ResourceBitmap(RectifierDiagramOf(position)));
    // The old filter results belong to the circuit shown before.
    label5_->clear();
    label6_->clear();
    label16_->clear();
    const std::string name = TrimBlanks(combo1_->currentText().toStdString());
    // Calculate takes the circuit from the record, not from the selector, so the two must change
    // together.
    context_.state.Settings.RectifierCircuitName = name;
    // An unknown name keeps the inputs of a resistor load.
    const CircuitRecord* circuit = CircuitNamed(Page::Power, name);
    if (circuit && circuit->filter == CircuitFilter::Capacitor)
        EnableCapacitorFilterInputs();
    else if (circuit && circuit->filter == CircuitFilter::Lc)
        EnableInductorFilterInputs();
    else if (circuit && !circuit->DcOutput())
        EnableDirectLoadInputs();
    else
        EnableResistiveLoadInputs();
}

// Applies one circuit's pattern to the inputs, their captions and the two result frames.
// frame4Enabled counts only while Frame4 is visible. Callers pass exactly one of the two frames as
// visible.
void PowerPage::SetFilterInputs(bool frequency, bool diodeDrop, bool capacitance, bool frame4Visible,
                                bool frame4Enabled, bool frame9Visible)
{
    Box(3)->setEnabled(frequency);
    frequencyCaption_->setEnabled(frequency);
    Box(4)->setEnabled(diodeDrop);
    diodeCaption_->setEnabled(diodeDrop);
    Box(7)->setEnabled(capacitance);
    capacitanceCaption_->setEnabled(capacitance);
    frame4_->setVisible(frame4Visible);
    if (frame4Visible) {
        frame4_->setEnabled(frame4Enabled);
        rippleCaption_->setEnabled(frame4Enabled);
        ratioCaption_->setEnabled(frame4Enabled);
    }
    frame9_->setVisible(frame9Visible);
}

void PowerPage::EnableCapacitorFilterInputs()
{
    SetFilterInputs(true, true, true, true, true, false);
}

// The capacitance is no input here: Frame9 shows it as a result, next to the critical inductance.
void PowerPage::EnableInductorFilterInputs()
{
    SetFilterInputs(true, true, false, false, false, true);
}

// Without a filter there is no ripple result, so Frame4 stays visible but disabled, and only the
// diode drop remains open.
void PowerPage::EnableResistiveLoadInputs()
{
    SetFilterInputs(false, true, false, true, false, false);
}

// Differs from the resistive load only in the diode drop, which is disabled too.
void PowerPage::EnableDirectLoadInputs()
{
    SetFilterInputs(false, false, false, true, false, false);
}

PowerPageInputTexts PowerPage::InputTexts() const
{
    return {CircuitIndex(), Box(2)->Text(), Box(3)->Text(), Box(4)->Text(),
            Box(5)->Text(),          Box(6)->Text(), Box(7)->Text()};
}

// The values follow the member order of RectifierInputs, as they are matched by position. Disabled
// boxes are read as well; the circuit name passed to the calculation tells which circuit applies.
RectifierInputs PowerPage::CalculationInputs() const
{
    return {TextToNumber(Box(2)->Text()), TextToNumber(Box(3)->Text()), TextToNumber(Box(4)->Text()),
            TextToNumber(Box(5)->Text()), TextToNumber(Box(6)->Text()), TextToNumber(Box(7)->Text())};
}

void PowerPage::Calculate()
{
    // A box may still be waiting for the digits after a "-" or ".".
    FinishUnfinishedNumbers(this);
    const RectifierInputs inputs = CalculationInputs();
    const SettingsRecord& record = context_.state.Settings;
    // The diode mode and series come from the record too, so a choice made in the options dialog
    // counts here without any control on this page.
    const RectifierOutcome outcome = CalculateRectifierPower(
        inputs, record.RectifierCircuitName, record.DiodeSelectMode, record.DiodeSeriesName, context_.state.Engine);
    ShowOutcome(outcome, context_.messages, window(), Box(4), [&](const RectifierResult& result) {
        const std::pair<const std::optional<ResultValue>*, QLabel*> shown[] = {
            {&result.SecondaryVoltage, label2_},   {&result.SecondaryCurrent, label3_},
            {&result.TransformerPower, label4_},   {&result.RippleVoltage, label5_},
            {&result.TimeConstantRatio, label6_},  {&result.CriticalInductance, label16_},
            {&result.CapacitanceAt3Lc, label14_},
        };
        // A result that the circuit does not produce has no value, and its label is left
        // untouched.
        for (const auto& [value, label] : shown)
            if (value->has_value())
                label->setText(QString::fromStdString((*value)->text));
    });
}

int PowerPage::CircuitIndex() const
{
    // Gives -1 while no circuit is selected, as before FillPowerPage has run. The options dialog
    // uses this index to restore the record's circuit name.
    return combo1_->currentIndex();
}
