/*
 * Checks how the program starts and ends: which window opens first, what is told when a start is
 * refused or acceptance cannot be stored, and how a second process is kept out. ProgramStart reads
 * Protocol.dat to choose between the agreement, the main window and a silent end, so the tests
 * prepare that file before calling Run. Accepting in the dialog writes the file and opens the main
 * window within the same click. The lock tests work on SingleInstance directly, one of them with
 * this test program started again as the other process.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>

#include "app/agreementdialog.h"
#include "app/programstart.h"
#include "app/singleinstance.h"
#include "app/volmira.h"
#include "settings/programfilepath.h"
#include "settings/userdatafolder.h"
#include "tests/common/scopedenvironment.h"
#include "tests/common/testcontext.h"
#include "tests/common/windowtesting.h"
#include "tests/settings/filesizelimit.h"
#include "ui/programcontrol.h"

namespace {

// The temporary stream is closed at the end of the statement, so the bytes are on disk when this
// returns.
void WriteMarker(TestContext& test, const std::string& bytes)
{
    std::ofstream(test.FilePath("Protocol.dat"), std::ios::binary) << bytes;
}

// A missing marker and an empty one differ: the first asks for agreement, the second counts as bad
// and ends the start. The accepted word may stand with or without quotes, but a blank inside the
// quotes already makes it another word.
TEST(ProgramStart, AgreementMarkerDecidesTheFirstWindow)
{
    enum class Opens { Agreement, MainWindow, Nothing };
    struct Row {
        const char* name;
        bool markerExists;
        std::string bytes;
        Opens opens;
    };
    const Row rows[] = {
        {"no marker", false, "", Opens::Agreement},
        {"quoted", true, "\"\xBD\xD3\xCA\xDC\"\r\n", Opens::MainWindow},
        {"unquoted", true, "\xBD\xD3\xCA\xDC\r\n", Opens::MainWindow},
        {"other word", true, "\"yes\"\r\n", Opens::Nothing},
        {"trailing blank inside quotes", true, "\"\xBD\xD3\xCA\xDC \"\r\n", Opens::Nothing},
        {"empty", true, "", Opens::Nothing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestContext test;
        test.InstallDefaultSettings();
        if (row.markerExists)
            WriteMarker(test, row.bytes);
        ProgramStart start(test.context, QStringLiteral("[Unknown]"));
        const bool running = start.Run(false);
        // Run returns true exactly when one of the two windows was opened; the next two checks say
        // which.
        EXPECT_EQ(running, row.opens != Opens::Nothing);
        EXPECT_EQ(start.Agreement() != nullptr, row.opens == Opens::Agreement);
        EXPECT_EQ(start.MainWindow() != nullptr, row.opens == Opens::MainWindow);
        if (row.opens == Opens::Nothing) {
            EXPECT_FALSE(test.FileExists("Protocol.dat")) << "a bad marker is deleted";
            EXPECT_TRUE(test.messages.shown.empty()) << "and the program ends without a word";
        } else {
            EXPECT_EQ(test.FileExists("Protocol.dat"), row.markerExists) << "the start itself writes no marker";
        }
        if (start.MainWindow())
            start.MainWindow()->close();
        if (start.Agreement())
            start.Agreement()->close();
    }
}

TEST(ProgramStart, AcceptingTheAgreementOpensTheMainWindow)
{
    TestContext test;
    test.InstallDefaultSettings();
    ProgramStart start(test.context, QStringLiteral("[Unknown]"));
    ASSERT_TRUE(start.Run(false));
    AgreementDialog* agreement = start.Agreement();
    ASSERT_NE(agreement, nullptr);
    ShowActive(agreement);
    QTest::mouseClick(Find<QRadioButton>(agreement, QStringLiteral("Option1")), Qt::LeftButton);
    auto* ok = Find<QPushButton>(agreement, QStringLiteral("bftTG"));
    ASSERT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_NE(start.MainWindow(), nullptr);
    EXPECT_TRUE(start.MainWindow()->isVisible());
    EXPECT_FALSE(agreement->isVisible());
    // Eight bytes: a quote, the four of the word, a quote, CR and LF. This is the quoted form that
    // the marker test above accepts, so the next start goes straight to the main window.
    EXPECT_EQ(test.ReadFileBytes("Protocol.dat"),
              (std::vector<unsigned char>{0x22, 0xBD, 0xD3, 0xCA, 0xDC, 0x22, 0x0D, 0x0A}));
    start.MainWindow()->close();
}

// The user accepted, so a marker that cannot be written costs only the
// question at the next start: one message says so and the main window opens.
TEST(ProgramStart, AcceptanceThatCannotBeStoredIsToldAndTheProgramGoesOn)
{
    struct Row {
        const char* name;
        std::function<void(TestContext&)> prepare;
        rlim_t limit;
    };
    // The marker is eight bytes long, so a limit of 4 breaks the write off in the middle. The
    // other rows occupy the name with a folder or a FIFO; neither counts as a marker, so the
    // agreement is still shown first.
    const Row rows[] = {
        {"FullDisk", [](TestContext&) {}, 4},
        {"FolderInItsPlace", [](TestContext& t) { ASSERT_TRUE(QDir().mkdir(QString::fromStdString(t.FilePath("Protocol.dat")))); },
         RLIM_INFINITY},
        {"FifoInItsPlace", [](TestContext& t) { ASSERT_EQ(mkfifo(t.FilePath("Protocol.dat").c_str(), 0666), 0); },
         RLIM_INFINITY},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestContext test;
        test.InstallDefaultSettings();
        row.prepare(test);
        const QFileInfo before(QString::fromStdString(test.FilePath("Protocol.dat")));
        // exists() follows links and is false for one whose target is gone, hence the second test.
        // Both are read now, before the dialog tries to write.
        const bool wasThere = before.exists() || before.isSymLink();
        ProgramStart start(test.context, QStringLiteral("[Unknown]"));
        ASSERT_TRUE(start.Run(false));
        AgreementDialog* agreement = start.Agreement();
        ASSERT_NE(agreement, nullptr);
        ShowActive(agreement);
        QTest::mouseClick(Find<QRadioButton>(agreement, QStringLiteral("Option1")), Qt::LeftButton);
        {
            // Lasts for the click alone, which both writes the marker and opens the main window.
            const FileSizeLimit limit(row.limit);
            QTest::mouseClick(Find<QPushButton>(agreement, QStringLiteral("bftTG")), Qt::LeftButton);
        }
        ASSERT_EQ(test.messages.shown.size(), 1u);
        EXPECT_EQ(test.messages.shown[0].text, AgreementDialog::MarkerNotWrittenMessage().text);
        // The line above only compares the dialog with itself; this one pins down that the user is
        // told of the question coming back.
        EXPECT_NE(test.messages.shown[0].text.find("下次启动时将再次显示"), std::string::npos);
        ASSERT_NE(start.MainWindow(), nullptr);
        EXPECT_TRUE(start.MainWindow()->isVisible());
        EXPECT_FALSE(agreement->isVisible());
        EXPECT_EQ(test.program.endCount, 0);
        const QFileInfo after(QString::fromStdString(test.FilePath("Protocol.dat")));
        EXPECT_EQ(after.exists(), wasThere) << "no empty marker left behind";
        // Compares the folder's listing with the same listing less every name that starts with
        // Protocol.dat.new, so the two are equal only if no such file exists. QDir::System is
        // needed for the FIFO to be listed.
        EXPECT_EQ(QDir(test.folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                  QDir(test.folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                      .filter(QRegularExpression(QStringLiteral("^(?!Protocol\\.dat\\.new)"))))
            << "no half-written marker beside it";
        start.MainWindow()->close();

        // And the next start asks again, as the message said.
        ProgramStart next(test.context, QStringLiteral("[Unknown]"));
        ASSERT_TRUE(next.Run(false));
        EXPECT_NE(next.Agreement(), nullptr);
        EXPECT_EQ(next.MainWindow(), nullptr);
        if (next.Agreement())
            next.Agreement()->close();
    }
}

TEST(ProgramStart, SecondInstanceIsToldAndOpensNothing)
{
    TestContext test;
    test.InstallDefaultSettings();
    // The marker is a good one, so only the true passed to Run can keep the main window from
    // opening. It must also survive, unlike a bad marker, which is deleted.
    WriteMarker(test, "\"\xBD\xD3\xCA\xDC\"\r\n");
    ProgramStart start(test.context, QStringLiteral("[Unknown]"));
    EXPECT_FALSE(start.Run(true));
    ASSERT_EQ(test.messages.shown.size(), 1u);
    EXPECT_EQ(test.messages.shown[0].text, "程序已经运行。");
    EXPECT_EQ(test.messages.shown[0].title, "Volmira 提示");
    EXPECT_EQ(test.messages.shown[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(start.MainWindow(), nullptr);
    EXPECT_EQ(start.Agreement(), nullptr);
    EXPECT_EQ(test.ReadFileBytes("Protocol.dat"), (std::vector<unsigned char>{0x22, 0xBD, 0xD3, 0xCA, 0xDC, 0x22, 0x0D, 0x0A}));
}

// An installed program keeps its settings in the user's folder, so the message adds that full
// path. The missing file is reported and not quietly replaced, as a fresh default would hide that
// the user's own settings are gone.
TEST(ProgramStart, AnInstalledProgramNamesTheUsersMissingSettingsFile)
{
    TestContext test;
    test.InstallDefaultSettings();
    const auto shipped = test.ReadFileBytes("Cini.dat");
    std::ofstream(test.FilePath(InstallMarkerFileName)) << "installed\n";
    QTemporaryDir home;
    // Points the user's data folder into the temporary home: without XDG_DATA_HOME it lies in
    // .local/share below HOME.
    ScopedEnvironment homeVariable("HOME", home.path().toUtf8().constData());
    ScopedEnvironment dataHome("XDG_DATA_HOME", nullptr);
    // Accepted at an earlier start; the settings were moved away since.
    const std::string user = home.path().toStdString() + "/.local/share/volmira";
    std::filesystem::create_directories(user);
    std::ofstream(user + "/Protocol.dat", std::ios::binary) << "\"\xBD\xD3\xCA\xDC\"\r\n";

    // Has to come before the start, which then looks for its files in the user's folder. Present
    // means that the folder was already there.
    ASSERT_EQ(PrepareUserDataFolder(test.state.ProgramFolder), UserDataFolderState::Present);
    ProgramStart start(test.context, QStringLiteral("[Unknown]"));
    EXPECT_FALSE(start.Run(false));
    ASSERT_EQ(test.messages.shown.size(), 1u);
    EXPECT_EQ(test.messages.shown[0].title, "文件丢失错误");
    EXPECT_EQ(test.messages.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(test.messages.shown[0].text, "Cini.dat文件被改名或移走，请恢复该文件后重新启动！\n" + user + "/Cini.dat");
    EXPECT_TRUE(test.program.Ended());
    // Neither replaced from the shipped default nor written there.
    EXPECT_FALSE(std::filesystem::exists(user + "/Cini.dat"));
    // ShippedFilePath names the default file in the program folder, as opposed to the user's file
    // checked above.
    QFile shippedFile(QString::fromStdString(ShippedFilePath(test.state.ProgramFolder, "Cini.dat")));
    ASSERT_TRUE(shippedFile.open(QIODevice::ReadOnly));
    const QByteArray after = shippedFile.readAll();
    EXPECT_EQ(std::vector<unsigned char>(after.begin(), after.end()), shipped);
    if (start.MainWindow())
        start.MainWindow()->close();
}

// The lock path treats a plain file as a folder, so no lock file can be created there. TryAcquire
// still returns true: being unable to lock must not stop the only instance from starting.
TEST(SingleInstance, ALockThatCannotBeMadeRefusesNoStart)
{
    QTemporaryDir folder;
    QFile plain(folder.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    SingleInstance instance{folder.filePath(QStringLiteral("plain/volmira.lock"))};
    EXPECT_TRUE(instance.TryAcquire());
}

TEST(ProgramStart, EndingTheProgramClosesEveryWindowWithoutAsking)
{
    TestContext test;
    test.InstallDefaultSettings();
    // The real program control, not the recording one of the test context, so that EndProgram
    // really closes the windows.
    QtProgramControl program;
    UiContext context{test.state, test.messages, program, test.urls};
    Volmira window(context);
    ASSERT_TRUE(window.Load(QStringLiteral("[Unknown]")));
    ShowActive(&window);
    for (const char* name : {"mnuHelpAbout", "mnuSelDataPV", "mnuSelCard"})
        Find<QAction>(&window, QString::fromLatin1(name))->trigger();
    PasteInto(Find<QComboBox>(&window, QStringLiteral("Combo5")), QStringLiteral("30"));
    // With unsaved input an ordinary close would ask, so the empty list of questions below shows
    // that ending the program skips it.
    ASSERT_EQ(test.state.DataUnsaved, -1);
    const auto before = test.ReadFileBytes("Cini.dat");
    program.EndProgram();
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible()) << top->objectName().toStdString();
    EXPECT_TRUE(test.messages.asked.empty());
    EXPECT_EQ(test.ReadFileBytes("Cini.dat"), before);
}

// A separator is added only where the folder does not end in one. The root folder and a drive
// ending in a backslash are the cases where a second one would slip in.
TEST(ProgramFilePath, OneSeparatorBetweenFolderAndName)
{
    EXPECT_EQ(ProgramFilePath("/opt/volmira", "Cini.dat"), "/opt/volmira/Cini.dat");
    EXPECT_EQ(ProgramFilePath("/opt/volmira/", "Cini.dat"), "/opt/volmira/Cini.dat");
    EXPECT_EQ(ProgramFilePath("/", "Protocol.dat"), "/Protocol.dat");
    EXPECT_EQ(ProgramFilePath("C:\\", "Protocol.dat"), "C:\\Protocol.dat");
}

// Run only as the second process of the test below: holds the lock until
// its standard input closes.
TEST(SingleInstance, DISABLED_HoldLockForAnotherProcess)
{
    const char* path = std::getenv("VOLMIRA_LOCK_PATH");
    ASSERT_NE(path, nullptr);
    SingleInstance instance{QString::fromLocal8Bit(path)};
    ASSERT_TRUE(instance.TryAcquire());
    std::printf("locked\n");
    // Output to a pipe is buffered in full, so without the flush the parent would not see the word
    // while this process waits below.
    std::fflush(stdout);
    // Blocks while instance is still in scope, which keeps the lock held.
    std::getchar();
}

TEST(SingleInstance, SecondProcessIsRefusedAndALeftLockIsRecovered)
{
    QTemporaryDir folder;
    const QString lockPath = folder.filePath(QStringLiteral("volmira.lock"));
    QProcess holder;
    // Starts from the full environment, so the child runs under the same settings as this process,
    // and adds only the lock path.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VOLMIRA_LOCK_PATH"), lockPath);
    holder.setProcessEnvironment(environment);
    holder.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=SingleInstance.DISABLED_HoldLockForAnotherProcess")});
    ASSERT_TRUE(holder.waitForStarted());
    // The word is printed after the lock is taken, so trying earlier could win the lock by chance.
    // A wait of 20 seconds without output fails the test rather than hanging it.
    while (!holder.readAllStandardOutput().contains("locked"))
        ASSERT_TRUE(holder.waitForReadyRead(20000));

    {
        // Limited to this block, so the refused instance is gone before the lock is tried again.
        SingleInstance second{lockPath};
        EXPECT_FALSE(second.TryAcquire());
    }
    // A holder that dies without unlocking leaves a file that must not block.
    holder.kill();
    // kill() only sends the signal; the lock may be tried again only once the holder has really
    // ended.
    holder.waitForFinished();
    SingleInstance after{lockPath};
    EXPECT_TRUE(after.TryAcquire());
}

}  // namespace
