/*
 * Builds the whole strip once, four rows of five buttons and five separators, and later only moves
 * rows and swaps pictures. The strip is 500 twips high, so a row is hidden by moving it below that
 * edge, not by hiding its widgets. ArrangeToolbar picks the row and keeps it in arrangedRow_;
 * ShowCalculationButtons works on that row, so it has to come afterwards. Clicks leave as
 * commandClicked, and the page tests ask applicationType_ anew each time.
 */
#include "app/toolbarstrip.h"

#include "ui/imagebutton.h"
#include "ui/resourcebitmap.h"
#include "ui/twips.h"

#include <QLabel>

namespace {

struct RowSpec {
    const char* suffix;
    int base;
    int designTop;  // twips; only the unsuffixed row lies inside the strip
    int separatorBitmap;
};
// Rows by icon set: unsuffixed, XP, Me, 2k.
constexpr std::array<RowSpec, ToolbarStrip::RowCount> Rows{{
    {"", 300, 135, 701},
    {"XP", 400, 1680, 703},
    {"Me", 500, 960, 701},
    {"2k", 600, 1320, 702},
}};
constexpr int VisibleTop = 135;
constexpr int HiddenTop = 1000;

struct ButtonSpec {
    const char* name;
    int left;  // twips
    ImageButton::Images offsets;
    const char* tooltip;
};
// The order must match ToolbarStrip::Command, because the index is cast to a Command and compared
// with PowerCalc and RegulatedCalc. An offset of 0 in the last place means the button has no
// disabled picture.
constexpr std::array<ButtonSpec, ToolbarStrip::ButtonCount> Buttons{{
    {"ISave", 200, {1, 2, 3, 0}, "保存当前输入数据"},
    {"ISel", 655, {4, 5, 6, 0}, "选项"},
    {"ICCalc", 1130, {7, 8, 9, 10}, "整流功率计算"},
    {"IPCalc", 1465, {11, 12, 13, 14}, "整流功率稳压参数计算"},
    {"IHelp", 1915, {15, 16, 17, 0}, "帮助"},
}};
constexpr std::array<int, 5> SeparatorLefts{75, 120, 580, 1050, 1860};

// The match is exact, so any other name, "Windows 7" for example, gives -1 and leaves the toolbar
// as it was.
int RowOfOsName(const QString& osName)
{
    if (osName == QLatin1String("Windows XP"))
        return 1;
    if (osName == QLatin1String("Windows '98 Release 2"))
        return 0;
    if (osName == QLatin1String("Windows ME"))
        return 2;
    if (osName == QLatin1String("Windows NT 4.0") || osName == QLatin1String("Windows 2000"))
        return 3;
    return -1;
}

}  // namespace

ToolbarStrip::ToolbarStrip(std::function<std::int16_t()> applicationType, QWidget* parent)
    : QFrame(parent), applicationType_(std::move(applicationType))
{
    setObjectName(QStringLiteral("Frame12"));
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(0);
    setGeometry(TwipsRect(-30, -60, 9685, 500));
    setMouseTracking(true);

    for (int i = 0; i < 5; ++i) {
        auto* separator = new QLabel(this);
        separator->setObjectName(QStringLiteral("Image3(%1)").arg(i));
        separator->setGeometry(Px(SeparatorLefts[i]), Px(150), 2, 19);
        separator->setPixmap(ResourceBitmap(701));
        separators_[i] = separator;
    }

    for (int row = 0; row < RowCount; ++row) {
        for (int b = 0; b < ButtonCount; ++b) {
            const ButtonSpec& layout = Buttons[b];
            const int base = Rows[row].base;
            // ICCalc in the XP row gets 407, 408, 409 and 410. A disabled offset of 0 stays 0
            // instead of becoming the row's base number.
            const ImageButton::Images images{
                base + layout.offsets.normal, base + layout.offsets.pressed, base + layout.offsets.hover,
                layout.offsets.disabled ? base + layout.offsets.disabled : 0};
            auto* button = new ImageButton(QString::fromLatin1(layout.name) + QLatin1String(Rows[row].suffix),
                                           images, this);
            button->setToolTip(QString::fromUtf8(layout.tooltip));
            button->move(Px(layout.left), Px(Rows[row].designTop));
            if (b == PowerCalc)
                button->SetReacts([this] { return applicationType_() != 0; });
            else if (b == RegulatedCalc)
                button->SetReacts([this] { return applicationType_() == 0; });
            const Command command = static_cast<Command>(b);
            connect(button, &ImageButton::clicked, this, [this, command] { emit commandClicked(command); });
            buttons_[row][b] = button;
        }
    }
}

void ToolbarStrip::MoveRow(int row, int topTwips)
{
    for (ImageButton* button : buttons_[row])
        button->move(button->x(), Px(topTwips));
}

void ToolbarStrip::ArrangeToolbar(const QString& osName)
{
    const int shown = RowOfOsName(osName);
    if (shown < 0)
        return;
    arrangedRow_ = shown;
    for (QLabel* separator : separators_)
        separator->setPixmap(ResourceBitmap(Rows[shown].separatorBitmap));
    // One row goes to 135, the other three to 1000, outside the strip's 500 twips.
    for (int row = 0; row < RowCount; ++row)
        MoveRow(row, row == shown ? VisibleTop : HiddenTop);
}

// On the 2k row with the power page active, ICCalc shows 607 and IPCalc its disabled picture 614.
void ToolbarStrip::ShowCalculationButtons(bool powerPage)
{
    if (arrangedRow_ < 0)
        return;
    ImageButton* power = buttons_[arrangedRow_][PowerCalc];
    ImageButton* regulated = buttons_[arrangedRow_][RegulatedCalc];
    power->setEnabled(powerPage);
    power->ShowImage(powerPage ? power->ImageNumbers().normal : power->ImageNumbers().disabled);
    regulated->setEnabled(!powerPage);
    regulated->ShowImage(powerPage ? regulated->ImageNumbers().disabled : regulated->ImageNumbers().normal);
}

// Covers all four rows and so does not depend on arrangedRow_. The calculation button of the
// inactive page is left out; resetting it too would replace its disabled picture with the normal
// one.
void ToolbarStrip::ResetToolbarImages()
{
    const bool powerPage = applicationType_() != 0;
    for (auto& row : buttons_) {
        for (int b : {Save, Options, Help})
            row[b]->ShowImage(row[b]->ImageNumbers().normal);
        ImageButton* active = row[powerPage ? PowerCalc : RegulatedCalc];
        active->ShowImage(active->ImageNumbers().normal);
    }
}
