#include <algorithm>
#include <functional>
#include <string>

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

#include "calc/circuitcatalogue.h"
#include "help/chmfile.h"
#include "help/helpviewer.h"
#include "settings/codepage936.h"
#include "tests/common/writtenplaces.h"

namespace {

QString BuiltHelpFile()
{
    return QStringLiteral(VOLMIRA_BUILD_DIR "/VmHelp.chm");
}

QString Q(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// Every topic of a contents tree, depth first.
void ForEachTopic(const std::vector<ChmTopic>& topics, const std::function<void(const ChmTopic&)>& visit)
{
    for (const ChmTopic& topic : topics) {
        visit(topic);
        ForEachTopic(topic.children, visit);
    }
}

QString EntryOf(const QString& local)
{
    const qsizetype hash = local.indexOf(QLatin1Char('#'));
    return hash < 0 ? local : local.left(hash);
}

QString PageText(const ChmFile& file, const QString& entry)
{
    const std::optional<QByteArray> bytes = file.Read(entry);
    return bytes ? DecodeHelpText(*bytes) : QString();
}

class HelpFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(BuiltHelpFile()).isFile()) << "the build puts VmHelp.chm beside the program";
        ASSERT_TRUE(file.Open(BuiltHelpFile()));
    }

    ChmFile file;
};

// Each page with the title it must show: a wrong code page at build time or
// at reading would garble these.
struct PageCase {
    const char* entry;
    const char* title;
};
const PageCase Pages[] = {
    {"/index.htm", "Volmira 帮助总览"},
    {"/mainwindow.htm", "主窗口、菜单、工具栏和按键"},
    {"/power.htm", "整流变压器功率计算"},
    {"/rectifier.htm", "九种整流电路"},
    {"/capfilter.htm", "电容滤波的计算方法"},
    {"/regulated.htm", "整流变压器功率和稳压电路参数计算"},
    {"/regulator.htm", "五种稳压电路"},
    {"/diode.htm", "整流管压降和二极管表"},
    {"/options.htm", "选项对话框"},
    {"/lists.htm", "数据管理"},
    {"/files.htm", "程序读写的文件"},
    {"/messages.htm", "提示信息和错误代码"},
    {"/verify.htm", "仿真校核"},
    {"/licence.htm", "许可证和第三方组件"},
};

TEST_F(HelpFileTest, ListsItsPagesWithReadableTitles)
{
    const QStringList entries = file.Entries();
    static const QRegularExpression title(QStringLiteral("<title>(.*)</title>"));
    for (const PageCase& page : Pages) {
        SCOPED_TRACE(page.entry);
        EXPECT_TRUE(entries.contains(QString::fromLatin1(page.entry)));
        const QRegularExpressionMatch match = title.match(PageText(file, QString::fromLatin1(page.entry)));
        ASSERT_TRUE(match.hasMatch());
        EXPECT_EQ(match.captured(1).toStdString(), page.title);
    }
    EXPECT_EQ(file.Title().toStdString(), "Volmira 帮助");
}

TEST_F(HelpFileTest, DefaultTopicIsTheOverview)
{
    EXPECT_EQ(file.DefaultTopic().toStdString(), "/index.htm");
    const std::vector<ChmTopic> contents = file.TableOfContents();
    ASSERT_FALSE(contents.empty());
    EXPECT_EQ(contents.front().local.toStdString(), "/index.htm");
}

TEST_F(HelpFileTest, ContentsReachEveryPageAndNameOnlyExistingOnes)
{
    QSet<QString> listed;
    ForEachTopic(file.TableOfContents(), [&](const ChmTopic& topic) {
        SCOPED_TRACE(topic.name.toStdString());
        EXPECT_FALSE(topic.name.isEmpty());
        EXPECT_TRUE(file.Contains(topic.local)) << topic.local.toStdString();
        listed.insert(EntryOf(topic.local));
    });
    for (const QString& entry : file.Entries()) {
        if (entry.endsWith(QLatin1String(".htm"))) {
            EXPECT_TRUE(listed.contains(entry)) << entry.toStdString() << " is missing from the contents";
        }
    }
}

TEST_F(HelpFileTest, EveryLinkAndPictureOfEveryPageIsInTheFile)
{
    static const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"]+)\""));
    for (const QString& entry : file.Entries()) {
        if (!entry.endsWith(QLatin1String(".htm")))
            continue;
        const QString text = PageText(file, entry);
        for (auto it = reference.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            SCOPED_TRACE((entry + QLatin1String(" -> ") + target).toStdString());
            const QUrl resolved = QUrl(QStringLiteral("chm:") + entry).resolved(QUrl(target));
            ASSERT_EQ(resolved.scheme().toStdString(), "chm") << "the help links only to itself";
            EXPECT_TRUE(file.Contains(resolved.path()));
            if (resolved.hasFragment()) {
                EXPECT_TRUE(PageText(file, resolved.path()).contains(QStringLiteral("name=\"%1\"").arg(resolved.fragment())));
            }
        }
    }
}

// The topic on the program's files names every place the code writes to.
TEST_F(HelpFileTest, FilesTopicNamesWhereTheProgramWrites)
{
    const QString page = PageText(file, QStringLiteral("/files.htm"));
    ASSERT_FALSE(page.isEmpty());
    for (const QString& place : PlacesTheProgramWrites())
        EXPECT_TRUE(page.contains(place)) << place.toStdString();
}

// So does the manual page, as a reader sees it.
TEST(ManualPage, NamesWhereTheProgramWrites)
{
    QProcess groff;
    groff.start(QStringLiteral("groff"), {QStringLiteral("-man"), QStringLiteral("-Tascii"), QStringLiteral("-P-cbou"),
                                          QStringLiteral(VOLMIRA_SOURCE_DIR "/packaging/volmira.1")});
    ASSERT_TRUE(groff.waitForFinished(60000)) << "groff (Debian groff-base) did not run: "
                                              << groff.errorString().toStdString();
    ASSERT_EQ(groff.exitCode(), 0) << groff.readAllStandardError().toStdString();
    const QString page = QString::fromUtf8(groff.readAllStandardOutput());
    for (const QString& place : PlacesTheProgramWrites())
        EXPECT_TRUE(page.contains(place)) << place.toStdString();
}

// Every circuit of both catalogues is described under its own name with its
// diagram, which the file carries at its size of 240 x 136.
TEST_F(HelpFileTest, EachCircuitHasItsSectionAndDiagram)
{
    struct Circuit {
        QString name;
        int diagram;
        const char* page;
    };
    std::vector<Circuit> circuits;
    for (int i = 0; i < RectifierCircuitCount; ++i)
        circuits.push_back({Q(RectifierCircuitNameOf(i)), RectifierDiagramOf(i), "/rectifier.htm"});
    for (int i = 0; i < RegulatorCircuitCount; ++i)
        circuits.push_back({Q(RegulatorCircuitNameOf(i)), RegulatorDiagramOf(i), "/regulator.htm"});

    std::vector<std::pair<QString, QString>> topics;
    ForEachTopic(file.TableOfContents(), [&](const ChmTopic& topic) { topics.emplace_back(topic.name, topic.local); });

    for (const Circuit& circuit : circuits) {
        SCOPED_TRACE(circuit.name.toStdString());
        const QString page = PageText(file, QString::fromLatin1(circuit.page));
        const QString picture = QStringLiteral("images/%1.png").arg(circuit.diagram);
        // The section heading carries the name and is followed by its diagram.
        const qsizetype heading = page.indexOf(QStringLiteral("</a>%1</h2>").arg(circuit.name));
        ASSERT_GE(heading, 0);
        const qsizetype next = page.indexOf(QStringLiteral("<h2>"), heading);
        const qsizetype image = page.indexOf(picture, heading);
        EXPECT_TRUE(image > heading && (next < 0 || image < next));

        const std::optional<QByteArray> bytes = file.Read(QLatin1Char('/') + picture);
        ASSERT_TRUE(bytes.has_value()) << picture.toStdString() << " is not in the help file";
        EXPECT_EQ(QImage::fromData(*bytes).size(), QSize(240, 136));

        const auto topic = std::find_if(topics.begin(), topics.end(),
                                        [&](const auto& entry) { return entry.first == circuit.name; });
        ASSERT_NE(topic, topics.end()) << "the contents list the circuit";
        EXPECT_EQ(EntryOf(topic->second).toStdString(), circuit.page);
    }
}

TEST(ChmFile, RefusesWhatIsNoHelpFile)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("VmHelp.chm"));
    const QString empty = folder.filePath(QStringLiteral("empty.chm"));
    const QString text = folder.filePath(QStringLiteral("text.chm"));
    QFile(empty).open(QIODevice::WriteOnly);
    QFile textFile(text);
    ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
    textFile.write(QByteArray("<html><body>not compiled</body></html>").repeated(50));
    textFile.close();

    for (const QString& path : {missing, empty, text, folder.path()}) {
        SCOPED_TRACE(path.toStdString());
        ChmFile file;
        EXPECT_FALSE(file.Open(path));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_TRUE(file.Entries().isEmpty());
        EXPECT_FALSE(file.Read(QStringLiteral("/index.htm")).has_value());
        EXPECT_TRUE(file.DefaultTopic().isEmpty());
        EXPECT_TRUE(file.TableOfContents().empty());
    }
}

TEST(ChmFile, EntryPathsAreAbsoluteWithForwardSlashes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"index.htm", "/index.htm"},
        {"/index.htm", "/index.htm"},
        {"images\\101.png", "/images/101.png"},
        {"./rectifier.htm#c4", "/rectifier.htm#c4"},
    };
    for (const auto& [name, entry] : cases)
        EXPECT_EQ(ChmFile::EntryPath(QString::fromLatin1(name)).toStdString(), entry) << name;
}

TEST(ChmSitemap, ReadsNestingNamesAndLocalsAsWritten)
{
    const QString sitemap = QStringLiteral(
        "<HTML><BODY><OBJECT type=\"text/site properties\"><param name=\"ImageType\" value=\"Folder\"></OBJECT>"
        "<UL>"
        "<LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"甲 &amp; 乙\">"
        "<param name=\"Local\" value=\"a.htm\"><param name=\"Name\" value=\"second name\"></OBJECT>"
        "<UL><LI><object type='text/sitemap'><PARAM NAME=name VALUE=\"内层\"><param name=\"local\" value=\"a.htm#x\"></object>"
        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"最深\"></OBJECT></UL>"
        "</UL>"
        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"丙\"><param name=\"Local\" value=\"b.htm\"></OBJECT>"
        "</UL></BODY></HTML>");
    const std::vector<ChmTopic> topics = ParseSitemap(sitemap);
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics[0].name.toStdString(), "甲 & 乙");
    EXPECT_EQ(topics[0].local.toStdString(), "a.htm");
    ASSERT_EQ(topics[0].children.size(), 1u);
    EXPECT_EQ(topics[0].children[0].name.toStdString(), "内层");
    EXPECT_EQ(topics[0].children[0].local.toStdString(), "a.htm#x");
    ASSERT_EQ(topics[0].children[0].children.size(), 1u);
    EXPECT_EQ(topics[0].children[0].children[0].name.toStdString(), "最深");
    EXPECT_TRUE(topics[0].children[0].children[0].local.isEmpty());
    EXPECT_EQ(topics[1].name.toStdString(), "丙");
    EXPECT_TRUE(topics[1].children.empty());
}

TEST(ChmText, FollowsTheDeclaredEncoding)
{
    const std::string text = "整流管压降";
    const QByteArray gbk = QByteArray::fromStdString(*Utf8ToCp936(text));
    const QByteArray utf8 = QByteArray::fromStdString(text);
    const std::pair<QByteArray, const char*> cases[] = {
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" + gbk, "code page 936 declared"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">" + utf8, "UTF-8 declared"},
        {"<meta charset='utf-8'>" + utf8, "short UTF-8 form"},
        {"<html>" + gbk, "nothing declared"},
        {"\xEF\xBB\xBF" + utf8, "byte order mark"},
    };
    for (const auto& [bytes, name] : cases)
        EXPECT_TRUE(DecodeHelpText(bytes).endsWith(Q(text))) << name;
}

class HelpWindowTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        CloseHelpWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(HelpWindow::OpenWindow(), nullptr) << "closing the help window ends it";
    }

    // Opens the help as the help command does and returns the window shown.
    HelpWindow* Open(const QString& path)
    {
        ShowHelpFile(nullptr, path);
        HelpWindow* window = HelpWindow::OpenWindow();
        EXPECT_NE(window, nullptr);
        if (!window)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(window->objectName().toStdString(), "HelpWindow");
        browser = window->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
        contents = window->findChild<QTreeWidget*>(QStringLiteral("HelpContents"));
        EXPECT_NE(browser, nullptr);
        EXPECT_NE(contents, nullptr);
        return window;
    }

    static int HelpWindowsShown()
    {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("HelpWindow") && widget->isVisible())
                ++count;
        return count;
    }

    // Clicks the first link of the shown page that points at href.
    void ClickLink(const QString& href)
    {
        QTextDocument* document = browser->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != href)
                    continue;
                QTextCursor cursor(document);
                cursor.setPosition(fragment.position() + fragment.length() / 2);
                browser->setTextCursor(cursor);
                browser->ensureCursorVisible();
                const QPoint point = browser->cursorRect(cursor).center() + QPoint(2, 0);
                ASSERT_EQ(browser->anchorAt(point), href) << "the point lies on the link";
                QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, point);
                return;
            }
        }
        FAIL() << "no link to " << href.toStdString();
    }

    QTreeWidgetItem* ContentsItem(const QString& name)
    {
        const QList<QTreeWidgetItem*> found = contents->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1) << name.toStdString();
        return found.isEmpty() ? nullptr : found.front();
    }

    QTextBrowser* browser = nullptr;
    QTreeWidget* contents = nullptr;
};

TEST_F(HelpWindowTest, OpensTheDefaultTopicWithTheContentsList)
{
    HelpWindow* window = Open(BuiltHelpFile());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->CurrentTopic().toStdString(), "/index.htm");
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Volmira 是一个计算小功率线性电源变压器的工具")));

    // The tree shows the file's contents in their order and nesting.
    const ChmFile file(BuiltHelpFile());
    const std::vector<ChmTopic> topics = file.TableOfContents();
    ASSERT_EQ(contents->topLevelItemCount(), static_cast<int>(topics.size()));
    for (int i = 0; i < contents->topLevelItemCount(); ++i) {
        EXPECT_EQ(contents->topLevelItem(i)->text(0), topics[i].name);
        EXPECT_EQ(contents->topLevelItem(i)->childCount(), static_cast<int>(topics[i].children.size()));
    }
    ASSERT_NE(contents->currentItem(), nullptr);
    EXPECT_EQ(contents->currentItem()->text(0).toStdString(), "总览");
}

TEST_F(HelpWindowTest, FollowsALinkToAPageWithItsPicturesAndComesBack)
{
    ASSERT_NE(Open(BuiltHelpFile()), nullptr);
    ClickLink(QStringLiteral("rectifier.htm"));
    HelpWindow* window = HelpWindow::OpenWindow();
    EXPECT_EQ(window->CurrentTopic().toStdString(), "/rectifier.htm");
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("九种整流电路")));
    ASSERT_NE(contents->currentItem(), nullptr);
    EXPECT_EQ(contents->currentItem()->text(0).toStdString(), "九种整流电路");

    // The page's diagrams come out of the help file, relative to the page.
    const QImage diagram = browser->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/105.png"))).value<QImage>();
    EXPECT_EQ(diagram.size(), QSize(240, 136));

    // A link to a part of the same page moves to that part.
    ClickLink(QStringLiteral("#c8"));
    EXPECT_EQ(window->CurrentTopic().toStdString(), "/rectifier.htm");
    EXPECT_EQ(browser->source().fragment().toStdString(), "c8");
    EXPECT_GT(browser->verticalScrollBar()->value(), 0);
    EXPECT_EQ(contents->currentItem()->text(0).toStdString(), "全波整流_电感滤波");

    auto* back = window->findChild<QToolButton*>(QStringLiteral("HelpBack"));
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(window->CurrentTopic().toStdString(), "/index.htm");
}

TEST_F(HelpWindowTest, ChoosingInTheContentsShowsThatTopic)
{
    ASSERT_NE(Open(BuiltHelpFile()), nullptr);
    struct Case {
        const char* item;
        const char* entry;
        const char* fragment;
    };
    const Case cases[] = {
        {"选项对话框", "/options.htm", ""},
        {"桥式整流_电容滤波", "/rectifier.htm", "c4"},
        {"桥式整流电容滤波稳压(±)", "/regulator.htm", "r2"},
        {"程序读写的文件", "/files.htm", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.item);
        QTreeWidgetItem* item = ContentsItem(QString::fromUtf8(test.item));
        ASSERT_NE(item, nullptr);
        contents->scrollToItem(item);
        QTest::mouseClick(contents->viewport(), Qt::LeftButton, {}, contents->visualItemRect(item).center());
        EXPECT_EQ(HelpWindow::OpenWindow()->CurrentTopic().toStdString(), test.entry);
        EXPECT_EQ(browser->source().fragment().toStdString(), test.fragment);
    }
}

TEST_F(HelpWindowTest, ASecondRequestBringsTheOpenWindowForward)
{
    HelpWindow* first = Open(BuiltHelpFile());
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->ShowTopic(QStringLiteral("/diode.htm")));
    first->showMinimized();
    HelpWindow* second = Open(BuiltHelpFile());
    EXPECT_EQ(second, first);
    EXPECT_EQ(HelpWindowsShown(), 1);
    EXPECT_FALSE(second->isMinimized());
    EXPECT_EQ(second->CurrentTopic().toStdString(), "/diode.htm") << "the reader keeps the page";

    // Once the reader has closed it, help starts again at the default topic.
    second->close();
    EXPECT_EQ(HelpWindow::OpenWindow(), nullptr);
    HelpWindow* third = Open(BuiltHelpFile());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->CurrentTopic().toStdString(), "/index.htm");
    EXPECT_EQ(HelpWindowsShown(), 1);
}

TEST_F(HelpWindowTest, SaysSoInTheWindowWhenTheFileCannotBeRead)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("VmHelp.chm"));
    const QString damaged = folder.filePath(QStringLiteral("damaged.chm"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();

    for (const QString& path : {missing, damaged}) {
        SCOPED_TRACE(path.toStdString());
        HelpWindow* window = Open(path);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->CurrentTopic().isEmpty());
        EXPECT_TRUE(browser->toPlainText().startsWith(QStringLiteral("无法打开帮助文件")));
        EXPECT_TRUE(browser->toPlainText().contains(path));
        EXPECT_EQ(contents->topLevelItemCount(), 0);
        CloseHelpWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A window that reported a missing file reads the good one when asked.
    HelpWindow* failed = Open(missing);
    HelpWindow* window = Open(BuiltHelpFile());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, failed);
    EXPECT_EQ(window->CurrentTopic().toStdString(), "/index.htm");
    EXPECT_GT(contents->topLevelItemCount(), 0);
}

// Takes the place of the system's handler for the schemes it is set up for.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};

TEST_F(HelpWindowTest, OnlyWebAndMailLinksLeaveTheHelpFile)
{
    ASSERT_NE(Open(BuiltHelpFile()), nullptr);
    OpenedUrls system;
    const QStringList schemes{QStringLiteral("http"), QStringLiteral("mailto"), QStringLiteral("file"),
                              QStringLiteral("smb")};
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &system, "Open");
    for (const char* link : {"file:///usr/bin/xterm", "smb://host/share/x.exe", "http://www.example.com/",
                             "mailto:info@example.com"})
        emit browser->anchorClicked(QUrl(QString::fromLatin1(link)));
    for (const QString& scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    EXPECT_EQ(system.opened, (QList<QUrl>{QUrl(QStringLiteral("http://www.example.com/")),
                                         QUrl(QStringLiteral("mailto:info@example.com"))}));
    EXPECT_EQ(HelpWindow::OpenWindow()->CurrentTopic().toStdString(), "/index.htm");
}

TEST(ChmSitemap, DeepNestingIsCutShort)
{
    QString sitemap;
    for (int i = 0; i < 5000; ++i)
        sitemap += QStringLiteral("<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"t\">"
                                  "<param name=\"Local\" value=\"a.htm\"></OBJECT>");
    const std::vector<ChmTopic> topics = ParseSitemap(sitemap);
    int depth = 0;
    for (const std::vector<ChmTopic>* level = &topics; !level->empty(); level = &level->back().children)
        ++depth;
    EXPECT_LE(depth, 32);
    EXPECT_GE(depth, 30);
}

}  // namespace

#include "test_help.moc"
