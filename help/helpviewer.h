#pragma once
#include <memory>

#include <QString>
#include <QWidget>

class ChmFile;
class QTextBrowser;
class QTreeWidget;
class QUrl;

// Opens the default topic of a compiled help file for an owner window: on
// Windows through the system's HTML help viewer, elsewhere (or when that
// viewer cannot be loaded) in the program's one HelpWindow, which a second
// request brings forward.
void ShowHelpFile(QWidget* owner, const QString& chmPath);
// Closes whatever ShowHelpFile opened (the main window's unload).
void CloseHelpWindow();

// The program-wide help file (set by the options dialog when it loads).
void SetProgramHelpFile(const QString& chmPath);
QString ProgramHelpFile();

// The program's own viewer of a compiled help file: the contents tree on the
// left, the page on the right. Links inside the file are followed; a missing
// or unreadable file is reported in the window itself.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* owner = nullptr);
    ~HelpWindow() override;

    // Reads the file and shows its default topic; false when it cannot be read.
    bool OpenFile(const QString& chmPath);
    const QString& FilePath() const { return path_; }
    // Shows a page of the open file by its entry path ("/index.htm#part").
    bool ShowTopic(const QString& entry);
    // The entry shown now, without fragment; empty when no page is shown.
    QString CurrentTopic() const;

    // The one window that ShowHelpFile uses, or null while none is open.
    static HelpWindow* OpenWindow();

private:
    void FollowLink(const QUrl& link);
    void TopicChanged(const QUrl& source);
    void FillContents();
    void ShowMessage(const QString& text);

    std::unique_ptr<ChmFile> file_;
    QString path_;
    QTreeWidget* contents_ = nullptr;
    QTextBrowser* browser_ = nullptr;
};
