#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include <QFrame>

class ImageButton;
class QLabel;

// The toolbar strip Frame12: four rows of five image buttons, one row per
// icon set, of which the row that fits the OS is shown.
class ToolbarStrip : public QFrame {
    Q_OBJECT
public:
    enum Command { Save, Options, PowerCalc, RegulatedCalc, Help };
    static constexpr int RowCount = 4;
    static constexpr int ButtonCount = 5;

    // applicationType gives the record's ApplicationType for the page test.
    ToolbarStrip(std::function<std::int16_t()> applicationType, QWidget* parent);

    // Shows the row that belongs to the OS name; an unlisted name changes nothing.
    void ArrangeToolbar(const QString& osName);
    // The calculation-button state of ShowCalculationPage, on the row that
    // ArrangeToolbar chose for a listed name only.
    void ShowCalculationButtons(bool powerPage);
    void ResetToolbarImages();

    QLabel* Separator(int index) const { return separators_[index]; }
    int ArrangedRow() const { return arrangedRow_; }

signals:
    void commandClicked(ToolbarStrip::Command command);

private:
    void MoveRow(int row, int topTwips);

    std::function<std::int16_t()> applicationType_;
    std::array<std::array<ImageButton*, ButtonCount>, RowCount> buttons_{};
    std::array<QLabel*, 5> separators_{};
    int arrangedRow_ = -1;  // -1: no listed OS name
};
