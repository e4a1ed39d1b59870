/*
 * Builds the options dialog, fills it from the settings record and carries the accepted choices
 * back to the record, the main window's pages and the settings file. Choosing an application type
 * refills the circuit list, and choosing a circuit decides which boxes are enabled; both act on
 * the main window or the record before Apply. Closing therefore either applies everything or puts
 * the circuit names and page frames back to what the pages show. Form_Load has to run before the
 * first show, since it fills the lists and arms the code that holds the dialog in place.
 */
#include "options/optionsdialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include "calc/circuitcatalogue.h"
#include "calc/numbertext.h"
#include "help/helpviewer.h"
#include "pages/powerpage.h"
#include "pages/regulatedpage.h"
#include "settings/programfilepath.h"
#include "ui/numericinputbox.h"
#include "ui/pagewidgets.h"
#include "ui/rulesfromtable.h"
#include "ui/settingsfileui.h"
#include "ui/twips.h"
#include "ui/windowplacement.h"

namespace {

// These two texts are the entries of combo1_ and also what Combo2_Click and cmdApply_Click compare
// its text with, so both uses must share the constants.
const QString PowerType = QStringLiteral("整流变压器功率计算");
const QString RegulatedType = QStringLiteral("整流变压器功率和电路参数计算");
const QStringList DiodeSeries{QStringLiteral("定制"), QStringLiteral("1N4000系列"), QStringLiteral("1N5400系列")};

// Also files the label under its member number, which is how captions are found later to be
// enabled together with their boxes. A number used twice would leave only the later label
// reachable.
CaptionLabel* Caption(QWidget* parent, std::map<int, QLabel*>& captions, int member, const char* text, int left,
                      int top)
{
    CaptionLabel* label = MakeCaption(parent, member, QString::fromUtf8(text), left, top);
    captions[member] = label;
    return label;
}

}  // namespace

// The dialog gets no Qt parent, so no other widget deletes it; whoever creates it owns it.
// SetRules comes after BuildControls because it looks the boxes up by number.
OptionsDialog::OptionsDialog(UiContext& context, OptionsHost& mainWindow)
    : QDialog(nullptr), context_(context), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral(" Volmira 选项"));
    setWindowIcon(QIcon(QStringLiteral(":/art/icon.png")));
    // A fixed dialog with a close box only, kept off the task bar and above
    // every ordinary window.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(Px(7170), Px(3465));
    setFont(PageFont());
    setModal(false);
    BuildControls();
    UseCompactComboBoxes(this);
    SetRules();
}

void OptionsDialog::BuildControls()
{
    auto* picture1 = new QFrame(this);
    picture1->setObjectName(QStringLiteral("Picture1"));
    picture1->setGeometry(TwipsRect(270, 120, 6650, 2740));
    picture1->setAutoFillBackground(true);
    picture1->setBackgroundRole(QPalette::Base);
    QFrame* sample = MakeFrame(picture1, QStringLiteral("fraSample1"), 0, 0, 6640, 2740);

    Caption(sample, captions_, 7, "应用类型", 240, 360);
    combo1_ = new QComboBox(sample);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setGeometry(TwipsRect(1080, 300, 3060, 300));
    Caption(sample, captions_, 0, "电路类型", 240, 720);
    combo2_ = new QComboBox(sample);
    combo2_->setObjectName(QStringLiteral("Combo2"));
    combo2_->setGeometry(TwipsRect(1080, 660, 3060, 300));
    // This handler also runs for index -1, where Combo1_Click just empties the circuit list. The
    // one for combo2_ ignores -1, which clearing that list would otherwise send through as a
    // circuit.
    connect(combo1_, &QComboBox::currentIndexChanged, this, [this](int) { Combo1_Click(); });
    connect(combo2_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            Combo2_Click();
    });

    // Makes the numeric box for one number, names it "Combo" plus that number and files it in
    // boxes_. The callback marks the options as changed, which brings up the question on closing.
    auto box = [this](QWidget* parent, int number, int left, int top) {
        auto* made = new NumericInputBox(QStringLiteral("Combo%1").arg(number), context_.messages,
                                         [this] { optionsChanged_ = true; }, parent);
        made->setGeometry(TwipsRect(left, top, 855, 300));
        boxes_[number] = made;
    };
    CaptionLabel* rated = Caption(sample, captions_, 8, "额定输入电压U(V)", 240, 1080);
    // The text has no blank after the U where the pages keep the subscript's
    // room; the caption draws that room, and fits before its box with it.
    rated->SetGapAt(rated->text().indexOf(QLatin1Char('U')) + 1);
    FitCaptionBefore(rated, 1760);
    captions_[9] = MakeSubscript(sample, 9, QStringLiteral("1"), rated, QStringLiteral("U"), 1200);
    box(sample, 9, 1760, 1020);
    Caption(sample, captions_, 6, "最低(V)", 2640, 1080);
    box(sample, 8, 3280, 1020);
    Caption(sample, captions_, 11, "稳压器最小压降(V)", 240, 1440);
    box(sample, 11, 1760, 1380);
    Caption(sample, captions_, 3, "输出电压Uo(V)", 4300, 360);
    box(sample, 5, 5520, 300);
    Caption(sample, captions_, 4, "输出电流Io(A)", 4300, 720);
    box(sample, 6, 5520, 660);
    Caption(sample, captions_, 1, "频率(Hz)", 4680, 1080);
    box(sample, 3, 5520, 1020);
    Caption(sample, captions_, 5, "滤波电容C(μ)", 4300, 1440);
    box(sample, 7, 5520, 1380);

    Caption(sample, captions_, 12, "整流管选择", 240, 1800);
    QFrame* frame1 = MakeFrame(sample, QStringLiteral("Frame1"), 240, 1980, 6135, 600);
    // The two radio buttons get a parent of their own: Qt makes radio buttons exclusive among
    // those with the same parent.
    auto* picture2 = new QWidget(frame1);
    picture2->setObjectName(QStringLiteral("Picture2"));
    picture2->setGeometry(TwipsRect(120, 240, 1575, 255));
    option1_ = new QRadioButton(QStringLiteral("自动"), picture2);
    option1_->setObjectName(QStringLiteral("Option1"));
    option1_->setGeometry(TwipsRect(0, 0, 720, 255));
    option2_ = new QRadioButton(QStringLiteral("定制"), picture2);
    option2_->setObjectName(QStringLiteral("Option2"));
    option2_->setGeometry(TwipsRect(840, 0, 720, 255));
    // setChecked does not emit clicked, so neither this line nor the same step in Form_Load writes
    // DiodeSelectMode; only the user's click does.
    option1_->setChecked(true);
    // The diode choice takes effect at once, without Apply.
    connect(option1_, &QRadioButton::clicked, this, [this] { context_.state.Settings.DiodeSelectMode = -1; });
    connect(option2_, &QRadioButton::clicked, this, [this] { context_.state.Settings.DiodeSelectMode = 0; });

    auto* separator = new QFrame(frame1);
    separator->setObjectName(QStringLiteral("Frame2"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(Px(1800), Px(45), 2, Px(510));

    Caption(frame1, captions_, 10, "规格", 2060, 270);
    combo10_ = new QComboBox(frame1);
    combo10_->setObjectName(QStringLiteral("Combo10"));
    combo10_->setGeometry(TwipsRect(2505, 195, 1395, 300));
    combo10_->addItems(DiodeSeries);
    connect(combo10_, &QComboBox::currentIndexChanged, this, [this] { optionsChanged_ = true; });
    Caption(frame1, captions_, 2, "压降(V)", 4320, 270);
    box(frame1, 4, 5040, 190);

    auto* apply = new QPushButton(QStringLiteral("确定"), this);
    apply->setObjectName(QStringLiteral("cmdApply"));
    apply->setGeometry(TwipsRect(4560, 3000, 975, 330));
    // Without this, Enter pressed in an input box could trigger a button, as QDialog makes its
    // push buttons auto-default.
    apply->setAutoDefault(false);
    connect(apply, &QPushButton::clicked, this, &OptionsDialog::cmdApply_Click);
    auto* cancel = new QPushButton(QStringLiteral("关闭"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setGeometry(TwipsRect(5760, 3000, 975, 330));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &OptionsDialog::close);
}

float OptionsDialog::ValueOf(int number) const
{
    return TextToNumber(Box(number)->Text());
}

void OptionsDialog::SetRules()
{
    SetRulesFromTable(InputPage::Options, [this](int number) { return Box(number); });
}

NumericInputBox* OptionsDialog::Box(int number) const
{
    // at() throws for a number without a numeric box. Number 10 is such a case: it is the plain
    // combo box combo10_.
    return boxes_.at(number);
}

// The pointers must not be null. A caption number has to be one that BuildControls filed, because
// captions_[n] creates a null entry for an unknown n.
void OptionsDialog::SetEnabled(std::initializer_list<QWidget*> widgets, bool enabled)
{
    for (QWidget* widget : widgets)
        widget->setEnabled(enabled);
}

void OptionsDialog::Form_Load()
{
    const SettingsRecord& record = context_.state.Settings;

    // The position is kept because moveEvent later brings the dialog back to it.
    placedAt_ = PlaceOnScreen(this, 0.18);

    combo2_->clear();
    for (auto& [number, box] : boxes_)
        box->clear();

    // Any value but 0 means the power calculation; cmdApply_Click writes -1 for it. The minimum
    // voltage and the regulator drop belong to the regulated type alone, so their boxes are
    // disabled here.
    const bool power = record.ApplicationType != 0;
    SetEnabled({captions_[6], captions_[11], Box(8), Box(11)}, !power);
    {
        // Silent filling that ends at index -1 makes the selection after this block a real change,
        // so Combo1_Click runs once. With ApplicationType 0 it selects index 1, which lists the
        // regulated circuits, picks the stored one and so runs Combo2_Click as well.
        const QSignalBlocker blocker(combo1_);
        combo1_->clear();
        combo1_->addItems({PowerType, RegulatedType});
        combo1_->setCurrentIndex(-1);
    }
    combo1_->setCurrentIndex(power ? 0 : 1);

    const std::pair<int, const ValueList*> presets[] = {
        {9, &record.RatedVoltageList},  {3, &record.FrequencyList},     {4, &record.DiodeDropList},
        {5, &record.OutputVoltageList}, {6, &record.OutputCurrentList}, {7, &record.CapacitanceList},
        {8, &record.MinRatedVoltageList}, {11, &record.RegulatorDropList},
    };
    for (const auto& [number, list] : presets)
        Box(number)->AddPresets(list->PagePresets());

    // The text of a box comes from element 0 of its list, the value in use, while the presets
    // offered are the elements from 1 up. Box 11 is not in this table and gets its text further
    // down.
    const std::pair<int, const ValueList*> texts[] = {
        {3, &record.FrequencyList},     {4, &record.DiodeDropList},     {5, &record.OutputVoltageList},
        {6, &record.OutputCurrentList}, {7, &record.CapacitanceList},   {8, &record.MinRatedVoltageList},
        {9, &record.RatedVoltageList},
    };
    for (const auto& [number, list] : texts) {
        std::string text = NumberToText((*list)[0]);
        if (number == 4 || number == 5 || number == 6)
            text = WithLeadingZero(text);
        Box(number)->SetText(text);
    }
    // A stored series that is none of the three shows "定制"; the record
    // keeps it until Apply.
    const int series = DiodeSeries.indexOf(QString::fromStdString(record.DiodeSeriesName));
    combo10_->setCurrentIndex(series < 0 ? 0 : series);
    Box(11)->SetText(NumberToText(record.RegulatorDropList[0]));

    (record.DiodeSelectMode != 0 ? option1_ : option2_)->setChecked(true);
    SetProgramHelpFile(QString::fromStdString(ProgramFilePath(context_.state.ProgramFolder, "VmHelp.chm")));
    // Cleared only at the end, because the selections made above run the same handlers as a user's
    // choice and set the flag.
    optionsChanged_ = false;
    // From here on moveEvent reacts to moves.
    loaded_ = true;
}

// Refills the circuit list for the chosen application type and selects the circuit that the record
// holds for it. That selection runs Combo2_Click, which sets the enabled boxes.
void OptionsDialog::Combo1_Click()
{
    optionsChanged_ = true;
    const SettingsRecord& record = context_.state.Settings;
    const int type = combo1_->currentIndex();
    int target = -1;
    {
        // Filling the list must not pick a circuit on its way.
        const QSignalBlocker blocker(combo2_);
        combo2_->clear();
        if (type == 0) {
            for (int i = 0; i < RectifierCircuitCount; ++i)
                combo2_->addItem(QString::fromStdString(RectifierCircuitNameOf(i)));
            target = RectifierCircuitIndexOf(record.RectifierCircuitName);
        } else if (type == 1) {
            for (int i = 0; i < RegulatorCircuitCount; ++i)
                combo2_->addItem(QString::fromStdString(RegulatorCircuitNameOf(i)));
            target = RegulatorCircuitIndexOf(record.RegulatorCircuitName);
        }
        // Adding the first item to an empty combo box makes it current. Going back to -1 turns the
        // selection below into a change even for circuit 0; otherwise Combo2_Click would not run
        // for it.
        combo2_->setCurrentIndex(-1);
    }
    if (type < 0)
        return;
    // Only the frames move, as a preview. ApplicationType keeps its old value until Apply, so
    // closing without applying can go back to it.
    mainWindow_.ShowPageFrames(type == 0 ? -1 : 0);
    // A stored name that is not in the list gives a negative target and so the first circuit,
    // whose name Combo2_Click then writes to the record.
    combo2_->setCurrentIndex(target < 0 ? 0 : target);
}

// Writes the circuit name to the record at once, before Apply; closeEvent takes it back when
// nothing is applied. The rest matches the enabled boxes to what the circuit needs.
void OptionsDialog::Combo2_Click()
{
    optionsChanged_ = true;
    SettingsRecord& record = context_.state.Settings;
    const std::string type = TrimBlanks(combo1_->currentText().toStdString());
    const std::string circuit = TrimBlanks(combo2_->currentText().toStdString());
    QWidget* frequency[] = {captions_[1], Box(3)};
    QWidget* diode[] = {captions_[2], Box(4)};
    if (type == PowerType.toStdString()) {
        SetEnabled({captions_[6], Box(8), captions_[11], Box(11)}, false);
        record.RectifierCircuitName = circuit;
        const CircuitRecord* shape = CircuitNamed(Page::Power, circuit);
        // Three cases for the power type: a circuit without DC output needs neither frequency nor
        // diode drop, one with DC output but no capacitor needs the drop only, and the others, an
        // unknown name included, get both.
        if (shape && !shape->DcOutput()) {
            SetEnabled({frequency[0], frequency[1], diode[0], diode[1]}, false);
        } else if (shape && !shape->HasCapacitor()) {
            SetEnabled({frequency[0], frequency[1]}, false);
            SetEnabled({diode[0], diode[1]}, true);
        } else {
            SetEnabled({frequency[0], frequency[1], diode[0], diode[1]}, true);
        }
    } else if (type == RegulatedType.toStdString()) {
        record.RegulatorCircuitName = circuit;
        // Every regulated circuit uses the frequency and the diode drop.
        SetEnabled({captions_[6], Box(8), captions_[11], Box(11), frequency[0], frequency[1], diode[0], diode[1]},
                   true);
    }
}

void OptionsDialog::cmdApply_Click()
{
    // Reached from the close question too, while a box may still hold a
    // lone "-" or "." that was never left.
    FinishUnfinishedNumbers(this);
    SettingsRecord& record = context_.state.Settings;
    // Read before the page switch and used for both page and record. It is -1 when no circuit is
    // selected; the page then falls back to circuit 0, and the empty name below to the name of
    // circuit 0.
    const int circuit = combo2_->currentIndex();
    if (combo1_->currentText() == PowerType) {
        record.ApplicationType = -1;
        mainWindow_.ShowCalculationPage(-1);
        PowerPage* page = mainWindow_.Power();
        page->SelectCircuit(circuit);
        // The rated voltage is box 9 here but box 2 on the power page; numbers 3 to 7 mean the
        // same in both.
        page->Box(2)->SetText(Box(9)->Text());
        for (int number : {3, 4, 5, 6, 7})
            page->Box(number)->SetText(Box(number)->Text());
        const std::string name = RectifierCircuitNameOf(circuit);
        record.RectifierCircuitName = name.empty() ? RectifierCircuitNameOf(0) : name;
    } else {
        record.ApplicationType = 0;
        mainWindow_.ShowCalculationPage(0);
        RegulatedPage* page = mainWindow_.Regulated();
        page->SelectCircuit(circuit);
        // Each pair is the page's box number, then the dialog's: {10, 8} copies the minimum
        // voltage from box 8 here to box 10 on the page.
        const std::pair<int, int> copies[] = {{9, 9},  {10, 8}, {11, 3}, {12, 4},
                                              {14, 11}, {15, 5}, {16, 6}, {17, 7}};
        for (const auto& [pageBox, dialogBox] : copies)
            page->Box(pageBox)->SetText(Box(dialogBox)->Text());
        const std::string name = RegulatorCircuitNameOf(circuit);
        record.RegulatorCircuitName = name.empty() ? RegulatorCircuitNameOf(0) : name;
    }
    // A copied text the page already held is no change, yet the inputs now
    // come from the dialog.
    context_.state.DataUnsaved = -1;

    // Only element 0 is replaced, so the presets from 1 up stay as they are. All eight values are
    // stored, including those of boxes disabled for the chosen type and not copied to its page.
    record.FrequencyList[0] = ValueOf(3);
    record.DiodeDropList[0] = ValueOf(4);
    record.OutputVoltageList[0] = ValueOf(5);
    record.OutputCurrentList[0] = ValueOf(6);
    record.CapacitanceList[0] = ValueOf(7);
    record.MinRatedVoltageList[0] = ValueOf(8);
    record.RatedVoltageList[0] = ValueOf(9);
    record.RegulatorDropList[0] = ValueOf(11);
    record.DiodeSeriesName = TrimBlanks(combo10_->currentText().toStdString());
    WriteSettingsWithMessages(context_, this);
    optionsChanged_ = false;
}

void OptionsDialog::reject()
{
    // Esc closes like the close button, with its question.
    close();
}

void OptionsDialog::closeEvent(QCloseEvent* event)
{
    // Once the program has ended there is no question and nothing is restored; the close is simply
    // accepted.
    if (!context_.program.Ended()) {
        bool applied = false;
        if (optionsChanged_) {
            const UserMessage question{MessageIcon::Information, "数据输入提示", "选项数据没有保存，要保存吗？"};
            if (context_.messages.Ask(this, question)) {
                cmdApply_Click();
                applied = true;
            }
        }
        // Reached when nothing was changed or the user declined to save.
        if (!applied) {
            // Otherwise a calculation would use a circuit that its page does
            // not show: the pages' selectors and the record's page type hold.
            SettingsRecord& record = context_.state.Settings;
            // The circuit names are read back from the pages because Combo2_Click may have
            // overwritten them. Edited boxes need no such step, since only Apply writes the lists.
            // The diode choice is not taken back: its buttons write the record at once.
            record.RectifierCircuitName = RectifierCircuitNameOf(mainWindow_.Power()->CircuitIndex());
            record.RegulatorCircuitName = RegulatorCircuitNameOf(mainWindow_.Regulated()->CircuitIndex());
            mainWindow_.ShowPageFrames(record.ApplicationType);
        }
        // Keeps a declined change from raising the question again at the next close.
        optionsChanged_ = false;
    }
    // Not QDialog's own close handling: it would reject, which closes again.
    event->accept();
}

void OptionsDialog::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // Moves before loading, while hidden or after the place was given up are left alone; placedAt_
    // has no meaning before Form_Load has set it.
    if (!loaded_ || !isVisible() || !keepPlace_)
        return;
    // Back in place, so the next move away may start a new return. This is the one spot where
    // returning_ is cleared.
    if (pos() == placedAt_) {
        returning_ = false;
        return;
    }
    // The user cannot move the dialog: it goes back where it was placed. A
    // window manager that will not have it there is not fought.
    if (returning_) {
        keepPlace_ = false;
        return;
    }
    returning_ = true;
    // The move waits for the event loop instead of running inside the move event being handled.
    // With the dialog as context object, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] { move(placedAt_); });
}
