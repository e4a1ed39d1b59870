#pragma once
#include <cstdint>
#include <memory>

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include "app/toolbarstrip.h"
#include "options/optionshost.h"
#include "ui/uicontext.h"

class QAction;
class QFrame;
class QMenu;
class PowerPage;
class RegulatedPage;
class ValueListEditors;
class AboutBox;
class OptionsDialog;

// The main window: toolbar strip, menu bar and the two calculation pages that
// lie on top of each other.
class Volmira : public QMainWindow, public OptionsHost {
    Q_OBJECT
public:
    explicit Volmira(UiContext& context);
    ~Volmira() override;

    // Places and shows the window, then reads the settings and fills the
    // pages. False when the program ended on the way (missing Cini.dat).
    bool Load(const QString& osName);

    // Makes the page of the given ApplicationType the active one.
    void ShowCalculationPage(std::int16_t applicationType) override;
    // Moves only the page frames (the options dialog's type choice).
    void ShowPageFrames(std::int16_t applicationType) override;

    // Commands of the menus, the toolbar and the keys.
    void mnuFileCfg_Click();
    void mnuCalcPower_Click();
    void mnuCalcPara_Click();
    void mnuSelCard_Click();
    void mnuHelpHelp_Click();
    void mnuHelpAbout_Click();

    // Windows opened from here; the unload closes them, latest first.
    void RegisterSecondaryWindow(QWidget* window);
    // Registers the window, shows it and brings it to the front.
    void ShowSecondaryWindow(QWidget* window);

    ToolbarStrip* Toolbar() const { return toolbar_; }
    PowerPage* Power() const override { return powerPage_; }
    RegulatedPage* Regulated() const override { return regulatedPage_; }
    OptionsDialog* Options() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    QAction* AddAction(QMenu* menu, const char* objectName, const char* caption,
                       const QKeySequence& shortcut = {});
    void AddSeparator(QMenu* menu, const char* objectName);
    void RunToolbarCommand(ToolbarStrip::Command command);
    void CloseSecondaryWindows();

    UiContext& context_;
    ToolbarStrip* toolbar_ = nullptr;
    PowerPage* powerPage_ = nullptr;
    RegulatedPage* regulatedPage_ = nullptr;
    QAction* calcPower_ = nullptr;
    QAction* calcPara_ = nullptr;
    std::unique_ptr<ValueListEditors> editors_;
    QList<QPointer<QWidget>> secondaryWindows_;
    QPointer<AboutBox> about_;
    QPointer<OptionsDialog> options_;
};
