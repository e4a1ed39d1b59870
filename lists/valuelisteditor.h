#pragma once
#include <QWidget>

#include "lists/valuelisteditorentry.h"
#include "ui/uicontext.h"

class QLineEdit;
class QPushButton;

// The editor of one preset list of the settings record. It works straight on
// the in-memory record: every accepted value lands there at once, and only
// "保存" puts the record on disk.
class ValueListEditor : public QWidget {
    Q_OBJECT
public:
    ValueListEditor(const ValueListEditorEntry& entry, UiContext& context, QWidget* parent = nullptr);
    ~ValueListEditor() override;

    const ValueListEditorEntry& Entry() const { return entry_; }
    // The opening steps: placement, entry count and position, the empty-list
    // rule, entry 1 shown. Run once, before the window is first shown.
    void Form_Load();
    // False from the moment the window has accepted its close.
    bool IsOpen() const { return open_; }

    int EntryCount() const { return count_; }  // N
    int Position() const { return position_; }  // P

    // Window size in twips.
    static constexpr int WidthTwips = 5775;
    static constexpr int HeightTwips = 1995;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Command1_Click();  // add
    void Command2_Click();  // delete
    void Command3_Click();  // save
    void Command4_Click();  // first
    void Command5_Click();  // previous
    void Command6_Click();  // next
    void Command7_Click();  // last
    void Command8_Click();  // close
    void Text1_Change();
    void Text1_LostFocus();

    ValueList& List();
    // Puts the value of a new entry into the element just after the last
    // entry.
    void AppendEntry(int element);
    void ShowEntry();
    // Sets the box text; the same text is no change and runs no steps.
    void SetBoxText(const QString& text);
    // The title labels TitleDark, TitleLight, HeadingDark, HeadingLight.
    void BuildTitleBlock();
    QPushButton* MakeButton(const char* name, const char* caption, int leftTwips, int topTwips);

    const ValueListEditorEntry& entry_;
    UiContext& context_;
    int count_ = 1;
    int position_ = 1;
    bool open_ = true;

    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command8 = nullptr;
};
