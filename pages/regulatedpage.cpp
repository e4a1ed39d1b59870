/*
 * Builds the regulated supply page in code and connects its circuit selector and number boxes to
 * the shared settings record and the calculation. The constructor creates the controls;
 * FillRegulatedPage then loads lists and starting values from the record and must run before a
 * circuit can be selected. A circuit change goes through Combo8_Click, which writes the name back
 * to the record, and Calculate later reads the name from there rather than from the selector.
 * Boxes are addressed by number through one map, and edits and circuit changes meet in
 * MarkChanged.
 */
#include "pages/regulatedpage.h"

#include <QSignalBlocker>

#include "calc/circuitcatalogue.h"
#include "calc/numbertext.h"
#include "calc/regulatedcalculation.h"
#include "pages/showoutcome.h"
#include "ui/numericinputbox.h"
#include "ui/pagewidgets.h"
#include "ui/resourcebitmap.h"
#include "ui/rulesfromtable.h"
#include "ui/twips.h"

namespace {

// Boxes in the order the page fills them.
constexpr int BoxNumbers[] = {9, 10, 11, 12, 14, 15, 16, 17};

}  // namespace

// The controls have to exist before SetRules, because the lookup it hands over goes through Box,
// which throws for a number that has not been created yet.
RegulatedPage::RegulatedPage(UiContext& context, QWidget* parent) : QFrame(parent), context_(context)
{
    setObjectName(QStringLiteral("Frame5"));
    setFont(PageFont());
    resize(Px(8835), Px(5775));
    BuildControls();
    UseCompactComboBoxes(this);
    SetRules();
}

void RegulatedPage::BuildControls()
{
    QLabel* title = MakeCaption(this, 36, QStringLiteral("整流变压器功率和稳压电路参数计算"), 360, 480);
    title->setFont(TitleFont());
    // The title font is set after the caption was made, so the label has to be measured again for
    // the larger or smaller text.
    title->adjustSize();
    MakeCaption(this, 37, QStringLiteral("电路图"), 360, 1080);

    image2_ = new QLabel(this);
    image2_->setObjectName(QStringLiteral("Image2"));
    image2_->setGeometry(TwipsRect(360, 1320, 3660, 2100));
    image2_->setFrameShape(QFrame::Box);
    image2_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    MakeCaption(this, 4, QStringLiteral("数据输入"), 4320, 300);
    QFrame* frame6 = MakeFrame(this, QStringLiteral("Frame6"), 4320, 480, 4140, 2955);

    MakeCaption(frame6, 38, QStringLiteral("电路类型"), 360, 360);
    combo8_ = new QComboBox(frame6);
    combo8_->setObjectName(QStringLiteral("Combo8"));
    combo8_->setGeometry(TwipsRect(1200, 300, 2730, 300));
    // Index -1 means that nothing is selected. Passing it on would look up a diagram for position
    // -1 and store an empty circuit name in the settings.
    connect(combo8_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            Combo8_Click();
    });

    // The run of blanks inside the caption leaves room for Combo9, which covers 1940 to 2660
    // twips; the words after it label Combo10 at 3100.
    CaptionLabel* rated = MakeCaption(frame6, 52, QStringLiteral("额定输入电压U (V)         最低"), 360, 720);
    rated->setToolTip(QStringLiteral("额定输入电压最低值"));
    MakeSubscript(frame6, 53, QStringLiteral("1"), rated, QStringLiteral("U"), 780);

    struct BoxSpec {
        int number;
        int left, top, width;
        const char* designText;
    };
    // Rows run from top to bottom, since Qt's default tab order follows creation order. That is
    // why 17, at top 1380, stands before 14, at 1740. The texts are placeholders until
    // FillRegulatedPage writes the record's values.
    const BoxSpec layouts[] = {
        {9, 1940, 660, 720, "220"},   {10, 3100, 660, 820, "198"}, {11, 1100, 1020, 720, "50"},
        {12, 3100, 1020, 820, "0.8"}, {17, 2940, 1380, 990, "2200"}, {14, 2940, 1740, 990, "2"},
        {15, 2940, 2100, 990, "12"},  {16, 2940, 2460, 990, "1.5"},
    };
    for (const BoxSpec& layout : layouts) {
        // The frame owns the box as its Qt parent; the map holds plain pointers that must not be
        // deleted. The callback captures the page, which outlives its child boxes.
        auto* box = new NumericInputBox(QStringLiteral("Combo%1").arg(layout.number), context_.messages,
                                        [this] { MarkChanged(); }, frame6);
        box->setGeometry(TwipsRect(layout.left, layout.top, layout.width, 300));
        box->SetText(layout.designText);
        boxes_[layout.number] = box;
    }
    MakeCaption(frame6, 39, QStringLiteral("频率(Hz)"), 360, 1080);
    MakeCaption(frame6, 40, QStringLiteral("整流管压降(V)"), 1900, 1080);
    MakeCaption(frame6, 26, QStringLiteral("滤波电容C(μF)"), 360, 1440);
    MakeCaption(frame6, 43, QStringLiteral("稳压器最小压降Ui-Uo(V)"), 360, 1800);
    MakeCaption(frame6, 41, QStringLiteral("输出电压 Uo(V)"), 360, 2160);
    MakeCaption(frame6, 42, QStringLiteral("输出电流 Io(A)"), 360, 2520);

    MakeRule(this, QStringLiteral("Frame10"), 360, 3600, 8100);

    MakeCaption(this, 13, QStringLiteral("整流变压器数据"), 360, 3840);
    QFrame* frame7 = MakeFrame(this, QStringLiteral("Frame7"), 360, 4020, 3660, 1440);
    CaptionLabel* u2 = MakeCaption(frame7, 47, QStringLiteral("额定输出电压 U (V)"), 360, 360);
    MakeSubscript(frame7, 49, QStringLiteral("2"), u2, QStringLiteral("U"), 480);
    label7_ = MakeResultLabel(frame7, QStringLiteral("Label7"), 2400, 300);
    CaptionLabel* i2 = MakeCaption(frame7, 46, QStringLiteral("额定输出电流 I (A)"), 360, 720);
    MakeSubscript(frame7, 48, QStringLiteral("2"), i2, QStringLiteral("I"), 870);
    label8_ = MakeResultLabel(frame7, QStringLiteral("Label8"), 2400, 660);
    MakeCaption(frame7, 45, QStringLiteral("所需变压器功率 (VA)"), 360, 1080);
    label11_ = MakeResultLabel(frame7, QStringLiteral("Label11"), 2400, 1020);

    MakeCaption(this, 16, QStringLiteral("滤波参数数据"), 4320, 3840);
    QFrame* frame8 = MakeFrame(this, QStringLiteral("Frame8"), 4320, 4020, 4140, 1440);
    // These captions are longer than the room before their result boxes in
    // the faces here; they are drawn tighter, the boxes stay where they are.
    const struct {
        int member;
        const char* caption;
        const char* tip;
        int top;
    } ripples[] = {
        {27, "C±0% 纹波电压(峰-峰)Upp(V)", "标准电容时的纹波电压", 360},
        {55, "C-20% 纹波电压(峰-峰)Upp(V)", "电容为标准电容80%时的纹波电压", 720},
        {54, "C+80% 纹波电压(峰-峰)Upp(V)", "电容为标准电容180%时的纹波电压", 1080},
    };
    // Captions are fitted against the same left edge at which the result labels are placed, so
    // moving the column means changing this one value.
    constexpr int RippleBoxLeft = 2880;
    for (const auto& ripple : ripples) {
        CaptionLabel* caption = MakeCaption(frame8, ripple.member, QString::fromUtf8(ripple.caption), 360, ripple.top);
        caption->setToolTip(QString::fromUtf8(ripple.tip));
        FitCaptionBefore(caption, RippleBoxLeft);
    }
    label9_ = MakeResultLabel(frame8, QStringLiteral("Label9"), RippleBoxLeft, 300);
    label12_ = MakeResultLabel(frame8, QStringLiteral("Label12"), RippleBoxLeft, 660);
    label13_ = MakeResultLabel(frame8, QStringLiteral("Label13"), RippleBoxLeft, 1020);
}

float RegulatedPage::ValueOf(int number) const
{
    return TextToNumber(Box(number)->Text());
}

void RegulatedPage::SetRules()
{
    SetRulesFromTable(InputPage::Regulated, [this](int number) { return Box(number); });
}

// Uses at() rather than [], so a number without a box, such as 13, throws std::out_of_range
// instead of adding a null pointer to the map.
NumericInputBox* RegulatedPage::Box(int number) const
{
    return boxes_.at(number);
}

void RegulatedPage::FillRegulatedPage()
{
    // This is a reference to the live record, not a copy: Combo8_Click writes the circuit name
    // into the same object.
    const SettingsRecord& record = context_.state.Settings;
    {
        // Adding the first item to an empty combo box selects it and emits currentIndexChanged.
        // Unblocked, that would overwrite the saved circuit name with the first catalogue name
        // before the last line of this method reads it.
        const QSignalBlocker blocker(combo8_);
        for (int i = 0; i < RegulatorCircuitCount; ++i)
            combo8_->addItem(QString::fromStdString(RegulatorCircuitNameOf(i)));
        // With no selection left, the later SelectCircuit is a real change for whichever circuit
        // it picks, and the blocker has gone by then, so the click handler runs.
        combo8_->setCurrentIndex(-1);
    }
    const std::map<int, const ValueList*> lists = {
        {9, &record.RatedVoltageList},   {10, &record.MinRatedVoltageList}, {11, &record.FrequencyList},
        {12, &record.DiodeDropList},     {14, &record.RegulatorDropList},   {15, &record.OutputVoltageList},
        {16, &record.OutputCurrentList}, {17, &record.CapacitanceList},
    };
    for (int number : BoxNumbers)
        Box(number)->AddPresets(lists.at(number)->PagePresets());
    for (int number : BoxNumbers) {
        // The first entry of each list is the value the box starts with.
        std::string text = NumberToText((*lists.at(number))[0]);
        if (number == 12)
            text = WithLeadingZero(text);
        Box(number)->SetText(text);
    }
    // Comes last and runs Combo8_Click, so filling the page also sets DataUnsaved to -1 and emits
    // InputsChanged.
    SelectCircuit(RegulatorCircuitIndexOf(record.RegulatorCircuitName));
}

void RegulatedPage::SelectCircuit(int index)
{
    // An index outside the catalogue, such as -1, falls back to the first circuit.
    if (index < 0 || index >= RegulatorCircuitCount)
        index = 0;
    // Qt emits no signal when the index stays the same, so the handler is called directly in that
    // case; otherwise the signal calls it, and it runs once either way.
    if (combo8_->currentIndex() == index)
        Combo8_Click();
    else
        combo8_->setCurrentIndex(index);
}

void RegulatedPage::Combo8_Click()
{
    image2_->setPixmap(ResourceBitmap(RegulatorDiagramOf(combo8_->currentIndex())));
    label7_->clear();
    label8_->clear();
    label11_->clear();
    label13_->clear();
    // Calculate takes the circuit from this field, so it has to follow each change of the
    // selector.
    context_.state.Settings.RegulatorCircuitName = TrimBlanks(combo8_->currentText().toStdString());
    MarkChanged();
}

RegulatedPageInputTexts RegulatedPage::InputTexts() const
{
    // The values are matched by position and the texts share one type, so the compiler would not
    // notice two swapped boxes. Keep this order in step with the fields of
    // RegulatedPageInputTexts.
    return {CircuitIndex(), Box(9)->Text(),  Box(10)->Text(), Box(11)->Text(), Box(12)->Text(),
            Box(14)->Text(),         Box(15)->Text(), Box(16)->Text(), Box(17)->Text()};
}

RegulatedInputs RegulatedPage::CalculationInputs() const
{
    // Eight floats matched by position, in the same box order as InputTexts.
    return {ValueOf(9), ValueOf(10), ValueOf(11), ValueOf(12), ValueOf(14), ValueOf(15), ValueOf(16), ValueOf(17)};
}

void RegulatedPage::MarkChanged()
{
    context_.state.DataUnsaved = -1;
    emit InputsChanged();
}

void RegulatedPage::Calculate()
{
    // A box may still be waiting for the digits after a "-" or ".".
    FinishUnfinishedNumbers(this);
    // Read after the unfinished texts are completed, so the calculation sees the numbers that the
    // boxes then show.
    const RegulatedInputs inputs = CalculationInputs();
    const SettingsRecord& record = context_.state.Settings;
    const RegulatedOutcome outcome = CalculateRegulatedSupply(
        inputs, record.RegulatorCircuitName, record.DiodeSelectMode, record.DiodeSeriesName, context_.state.Engine);
    // With two messages and messagesBeforeDrop at 1, the user sees the first message, then Combo12
    // changes, then the second message appears. The lambda runs only when there is a result;
    // without one the labels keep their texts. It finishes before ShowOutcome returns, so
    // capturing by reference is enough.
    ShowOutcome(outcome, context_.messages, window(), Box(12), [&](const RegulatedResult& result) {
        label7_->setText(QString::fromStdString(result.SecondaryVoltage.text));
        label8_->setText(QString::fromStdString(result.SecondaryCurrent.text));
        label11_->setText(QString::fromStdString(result.TransformerPower.text));
        label9_->setText(QString::fromStdString(result.RippleVoltage.text));
        label12_->setText(QString::fromStdString(result.RippleAtLowC.text));
        label13_->setText(QString::fromStdString(result.RippleAtHighC.text));
    });
}

int RegulatedPage::CircuitIndex() const
{
    // Gives -1 until FillRegulatedPage has run.
    return combo8_->currentIndex();
}
