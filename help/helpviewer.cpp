/*
 * Shows a compiled help file either in the system's viewer or in one shared window with a contents
 * tree beside a text browser. ShowHelpFile tries the system viewer first on Windows and otherwise
 * creates or reuses the HelpWindow, which has to be given a file through OpenFile before it has
 * pages to show. Page changes end in the browser's setSource, which pulls page text, pictures and
 * style sheets out of the ChmFile through loadResource. The browser's sourceChanged then moves the
 * highlight in the tree, with the tree's signals blocked so that the move does not load a page
 * again.
 */
#include "help/helpviewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "help/chmfile.h"

#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

// Pages of the open file are addressed as chm:/entry, so that the browser
// resolves relative links and images against the page like a web address.
const QString ChmScheme = QStringLiteral("chm");
// Holds a contents line's target, fragment included. AddTopics writes it; FindTopicItem and the
// selection handler read it.
constexpr int LocalRole = Qt::UserRole;

// The text is parsed before the scheme is set, so a "#" still splits off the fragment:
// "a/b.htm#part" becomes chm:/a/b.htm#part, with path "/a/b.htm" and fragment "part".
QUrl TopicUrl(const QString& entry)
{
    QUrl url(ChmFile::EntryPath(entry));
    url.setScheme(ChmScheme);
    return url;
}

QString& HelpFileSetting()
{
    static QString path;
    return path;
}

// The guarded pointer turns null by itself when the window is deleted, whether after closing or
// together with its owner, so callers must test it before use.
QPointer<HelpWindow>& TheHelpWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

// The name can come from a link in a page, so it is escaped; otherwise a "<" in it would be read
// as markup.
QString MissingPageHtml(const QString& entry)
{
    return QStringLiteral("<html><body><p>帮助文件中没有这一页：%1</p></body></html>").arg(entry.toHtmlEscaped());
}

// A text browser whose pages, pictures and style sheets come out of the file.
class ChmBrowser : public QTextBrowser {
public:
    explicit ChmBrowser(QWidget* parent) : QTextBrowser(parent) {}
    // The browser only borrows the file. HelpWindow reopens the same ChmFile object for another
    // path, so the pointer need not be set again.
    void SetFile(const ChmFile* file) { file_ = file; }

    QVariant loadResource(int type, const QUrl& name) override
    {
        QUrl url = name;
        // On chm:/a/b.htm the name "images/1.png" becomes chm:/a/images/1.png.
        if (url.isRelative())
            url = source().resolved(url);
        // Other schemes get no data, so a page cannot draw in local files or web content through
        // this browser.
        if (url.scheme() != ChmScheme || !file_ || !file_->IsOpen())
            return {};
        const std::optional<QByteArray> bytes = file_->Read(url.path());
        // Only a missing page gets a text in its place; a missing picture or style sheet yields an
        // invalid value.
        if (!bytes)
            return type == QTextDocument::HtmlResource ? QVariant(MissingPageHtml(url.path())) : QVariant();
        switch (type) {
        case QTextDocument::HtmlResource:
        case QTextDocument::StyleSheetResource:
            return DecodeHelpText(*bytes);
        case QTextDocument::ImageResource:
            return QImage::fromData(*bytes);
        default:
            return *bytes;
        }
    }

private:
    const ChmFile* file_ = nullptr;
};

// A null parent puts the topics at the top level of the tree. The recursion always passes an item,
// so deeper levels hang below their own heading, in file order.
void AddTopics(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<ChmTopic>& topics)
{
    for (const ChmTopic& topic : topics) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, topic.name);
        item->setData(0, LocalRole, topic.local);
        AddTopics(item, tree, topic.children);
    }
}

// Searches depth first for the line that stands for a page. Entry names are compared without
// regard to case, fragments exactly, and a line with a fragment matches only a request for that
// same fragment.
QTreeWidgetItem* FindTopicItem(QTreeWidgetItem* item, const QString& entry, const QString& fragment)
{
    const QString local = item->data(0, LocalRole).toString();
    const qsizetype hash = local.indexOf(QLatin1Char('#'));
    const QString localEntry = hash < 0 ? local : local.left(hash);
    const QString localFragment = hash < 0 ? QString() : local.mid(hash + 1);
    // A line for the very part of the page wins over the line of the page.
    QTreeWidgetItem* found = nullptr;
    if (localEntry.compare(entry, Qt::CaseInsensitive) == 0 && (localFragment.isEmpty() || localFragment == fragment))
        found = item;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* inner = FindTopicItem(item->child(i), entry, fragment);
        // For "/a.htm" with fragment "part", a line "/a.htm" is only a candidate, and its child
        // "/a.htm#part" is returned instead. Without a fragment, the outer line keeps its place
        // even if a child matches too.
        if (inner && (!found || !fragment.isEmpty()))
            return inner;
    }
    return found;
}

#ifdef _WIN32
// The system's viewer, loaded when first needed so that the program starts
// without it. False when it is not there.
bool ShowWithSystemViewer(QWidget* owner, const QString& chmPath)
{
    using HtmlHelpProc = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
    // The lookup runs once and its result, failure included, is kept for the rest of the run. The
    // module is never released here, so the function pointer stays valid.
    static const HtmlHelpProc htmlHelp = [] {
        HMODULE module = LoadLibraryW(L"hhctrl.ocx");
        FARPROC proc = module ? GetProcAddress(module, "HtmlHelpW") : nullptr;
        return reinterpret_cast<HtmlHelpProc>(reinterpret_cast<void*>(proc));
    }();
    if (!htmlHelp)
        return false;
    constexpr UINT DisplayTopic = 0x0000;  // HH_DISPLAY_TOPIC
    HWND ownerWindow = owner ? reinterpret_cast<HWND>(owner->window()->winId()) : nullptr;
    const std::wstring path = QDir::toNativeSeparators(chmPath).toStdWString();
    // No topic: the file's default topic. The viewer's answer is not examined.
    htmlHelp(ownerWindow, path.c_str(), DisplayTopic, 0);
    return true;
}

void CloseSystemViewer()
{
    using HtmlHelpProc = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
    // Asks only for a module that is already loaded. If the viewer was never used, nothing is
    // loaded just to close it.
    HMODULE module = GetModuleHandleW(L"hhctrl.ocx");
    FARPROC proc = module ? GetProcAddress(module, "HtmlHelpW") : nullptr;
    if (proc) {
        constexpr UINT CloseAll = 0x0012;  // HH_CLOSE_ALL
        reinterpret_cast<HtmlHelpProc>(reinterpret_cast<void*>(proc))(nullptr, nullptr, CloseAll, 0);
    }
}
#endif

}  // namespace

void ShowHelpFile(QWidget* owner, const QString& chmPath)
{
#ifdef _WIN32
    // True means that the viewer could be called, not that it managed to open the file.
    if (ShowWithSystemViewer(owner, chmPath))
        return;
#endif
    QPointer<HelpWindow>& window = TheHelpWindow();
    // A closed window is only waiting to be deleted; the next request gets a
    // fresh one that starts at the default topic.
    if (!window || !window->isVisible()) {
        window = new HelpWindow(owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The result can be ignored, because the window reports a failure in its own browser.
        window->OpenFile(chmPath);
        QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect free = screen->availableGeometry();
            // Centred across, with three tenths of the spare height above: in a free area of 1920
            // by 1040 at 0,0, a window of 860 by 600 goes to 530,132.
            window->move(free.left() + (free.width() - window->width()) / 2,
                         free.top() + (free.height() - window->height()) * 3 / 10);
        }
    } else if (window->FilePath() != chmPath) {
        window->OpenFile(chmPath);
    }
    // A minimized window still counts as visible and arrives here. Clearing just this flag
    // restores it and keeps a maximized state.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void CloseHelpWindow()
{
#ifdef _WIN32
    CloseSystemViewer();
#endif
    if (HelpWindow* window = HelpWindow::OpenWindow())
        window->close();
}

void SetProgramHelpFile(const QString& chmPath)
{
    HelpFileSetting() = chmPath;
}

QString ProgramHelpFile()
{
    return HelpFileSetting();
}

HelpWindow* HelpWindow::OpenWindow()
{
    HelpWindow* window = TheHelpWindow();
    return window && window->isVisible() ? window : nullptr;
}

// Builds the widgets and their connections but loads nothing. file_ is created in the initializer
// list, so it exists before the browser is given its address.
HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window), file_(std::make_unique<ChmFile>())
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Volmira 帮助"));

    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("HelpBack"));
    back->setText(QStringLiteral("后退"));
    back->setEnabled(false);
    auto* forward = new QToolButton(this);
    forward->setObjectName(QStringLiteral("HelpForward"));
    forward->setText(QStringLiteral("前进"));
    forward->setEnabled(false);
    auto* home = new QToolButton(this);
    home->setObjectName(QStringLiteral("HelpHome"));
    home->setText(QStringLiteral("主页"));

    contents_ = new QTreeWidget(this);
    contents_->setObjectName(QStringLiteral("HelpContents"));
    contents_->setHeaderHidden(true);
    contents_->setColumnCount(1);

    auto* browser = new ChmBrowser(this);
    browser->SetFile(file_.get());
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    // With its own link handling off, the browser only reports a click, and FollowLink decides
    // what happens.
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    browser_ = browser;

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(contents_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({230, 630});

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(home);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);
    resize(860, 600);

    connect(back, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);
    connect(home, &QToolButton::clicked, this, [this] {
        if (file_->IsOpen())
            ShowTopic(file_->DefaultTopic());
    });
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::FollowLink);
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpWindow::TopicChanged);
    // Runs when the user picks a line by mouse or keyboard. Headings without a page are skipped,
    // so the page shown stays.
    connect(contents_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item && !item->data(0, LocalRole).toString().isEmpty())
            ShowTopic(item->data(0, LocalRole).toString());
    });
}

HelpWindow::~HelpWindow() = default;

// path_ is set first, so FilePath names the requested file even when opening fails. Old page,
// history and contents are dropped before the attempt, so a failure leaves nothing of the previous
// file on view.
bool HelpWindow::OpenFile(const QString& chmPath)
{
    path_ = chmPath;
    // Forget the page of a previous file, which may have the same name.
    browser_->setSource(QUrl());
    browser_->clearHistory();
    {
        const QSignalBlocker blocker(contents_);
        contents_->clear();
    }
    if (!file_->Open(chmPath)) {
        ShowMessage(QStringLiteral("无法打开帮助文件：\n%1\n\n这个文件不存在，或者不是可以读取的帮助文件。"
                                   "请把 VmHelp.chm 放回程序所在的文件夹。")
                        .arg(QDir::toNativeSeparators(chmPath)));
        return false;
    }
    const QString title = file_->Title();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Volmira 帮助") : title);
    FillContents();
    const QString topic = file_->DefaultTopic();
    if (topic.isEmpty()) {
        ShowMessage(QStringLiteral("帮助文件中没有可以显示的页面：\n%1").arg(QDir::toNativeSeparators(chmPath)));
        return false;
    }
    return ShowTopic(topic);
}

// On false the page shown is left alone. On success setSource leads to loadResource for the
// content and to TopicChanged for the tree.
bool HelpWindow::ShowTopic(const QString& entry)
{
    if (!file_->IsOpen() || !file_->Contains(entry))
        return false;
    browser_->setSource(TopicUrl(entry), QTextDocument::HtmlResource);
    return true;
}

QString HelpWindow::CurrentTopic() const
{
    const QUrl source = browser_->source();
    return source.scheme() == ChmScheme ? source.path() : QString();
}

void HelpWindow::FollowLink(const QUrl& link)
{
    const QUrl url = link.isRelative() ? browser_->source().resolved(link) : link;
    if (url.scheme() == ChmScheme) {
        // path() leaves out the fragment, so it is put back to reach the right part of the page.
        if (!ShowTopic(url.path() + (url.hasFragment() ? QLatin1Char('#') + url.fragment() : QString())))
            browser_->setSource(url, QTextDocument::HtmlResource);  // shows that the page is missing
        return;
    }
    // Web and mail addresses belong to the user's own programs; a help file
    // is replaceable, so nothing else it links to is handed to the system.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
}

// Also runs for the back and forward buttons, so the tree follows every route to a page.
void HelpWindow::TopicChanged(const QUrl& source)
{
    // The browser announces the new page before source() reports it.
    if (source.scheme() != ChmScheme)
        return;
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < contents_->topLevelItemCount() && !found; ++i)
        found = FindTopicItem(contents_->topLevelItem(i), source.path(), source.fragment());
    // Without the block, selecting the line would call ShowTopic with that line's own target: a
    // page opened at "/a.htm#part" but listed only as "/a.htm" would jump back to its top.
    const QSignalBlocker blocker(contents_);
    if (found) {
        contents_->setCurrentItem(found);
        contents_->scrollToItem(found);
    } else {
        // A page that is not in the contents leaves no line highlighted, rather than the line of
        // the page before.
        contents_->setCurrentItem(nullptr);
    }
}

void HelpWindow::FillContents()
{
    const QSignalBlocker blocker(contents_);
    contents_->clear();
    AddTopics(nullptr, contents_, file_->TableOfContents());
    contents_->expandAll();
}

// The empty source makes CurrentTopic report no page, and the cleared history keeps the back
// button from leaving the message. The text is set last, as plain text, so a path in it is not
// read as markup.
void HelpWindow::ShowMessage(const QString& text)
{
    browser_->setSource(QUrl());
    browser_->clearHistory();
    browser_->setPlainText(text);
}
