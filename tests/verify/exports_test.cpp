// The window's exports: a file is written whole or not at all, never to a
// folder or a pipe, and a verification whose runs failed gets no report.

#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <gmock/gmock.h>
#include <sys/stat.h>

#include "tests/common/mainwindowfixture.h"
#include "tests/settings/filesizelimit.h"
#include "verify/curvespanel.h"
#include "verify/verifywindow.h"

namespace {

using ::testing::HasSubstr;

const QByteArray OldBytes = "the earlier export";

class ExportsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QSettings(QStringLiteral("Volmira"), QStringLiteral("verify")).clear();
    }
    void TearDown() override
    {
        if (window && window->Verify())
            window->Verify()->close();
        MainWindowFixture::TearDown();
    }

    // The power page verified with the worker given.
    void Run(const QString& worker)
    {
        test.state.Settings.ApplicationType = 1;
        Open();
        window->SetWorkerPath(worker);
        window->mnuCalcVerify_Click();
        ASSERT_NE(window->Verify(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Button("cmdRun")->isEnabled(); }, 120000));
    }

    QPushButton* Button(const char* name) { return Find<QPushButton>(window->Verify(), QString::fromLatin1(name)); }

    QString OldFile(const char* name)
    {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(OldBytes);
        return path;
    }

    QByteArray Content(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
};

// Each writer of the window under a file-size limit, to a folder and to a
// named pipe: false with the reason, the old file as it was.
TEST_F(ExportsTest, EveryExportFailsWholeAndSaysWhy)
{
    Run(QStringLiteral(VOLMIRA_BUILD_DIR "/volmira-sim"));
    VerifyWindow* verify = window->Verify();
    CurvesPanel* curves = verify->Curves();
    using Writer = std::function<bool(const QString&, QString&)>;
    const std::pair<const char*, Writer> writers[] = {
        {"report", [&](const QString& path, QString& error) { return verify->WriteReport(path, error); }},
        {"waveforms", [&](const QString& path, QString& error) { return verify->WriteCsv(path, error); }},
        {"netlist", [&](const QString& path, QString& error) { return verify->WriteNetlist(path, error); }},
        {"png", [&](const QString& path, QString& error) { return curves->WritePng(path, error); }},
        {"svg", [&](const QString& path, QString& error) { return curves->WriteSvg(path, error); }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        QString error;
        const QString old = OldFile(name);
        {
            const FileSizeLimit limit(10);
            EXPECT_FALSE(write(old, error));
        }
        EXPECT_THAT(error.toStdString(), HasSubstr("文件超过了系统允许的大小"));
        EXPECT_EQ(Content(old), OldBytes);

        const QString folderPath = folder.filePath(QStringLiteral("%1.folder").arg(QLatin1String(name)));
        ASSERT_TRUE(QDir().mkdir(folderPath));
        EXPECT_FALSE(write(folderPath, error));
        EXPECT_THAT(error.toStdString(), HasSubstr("一个文件夹"));

        const QString pipe = folder.filePath(QStringLiteral("%1.pipe").arg(QLatin1String(name)));
        ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
        EXPECT_FALSE(write(pipe, error));
        EXPECT_THAT(error.toStdString(), HasSubstr("一个命名管道"));
    }
    // Nothing but what the test made: no temporary file stayed behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size(), 15);
}

// Every run failing (a worker that fails each one): the 报告 button says why
// instead of asking for a file to write an empty table to.
TEST_F(ExportsTest, AReportOfFailedRunsIsRefusedWithTheirReasons)
{
    const QString worker = folder.filePath(QStringLiteral("failing-worker"));
    {
        QFile script(worker);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho 'this worker fails every run' >&2\nexit 1\n");
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A given transformer: a sizing that fails would leave no result at all.
    QSettings(QStringLiteral("Volmira"), QStringLiteral("verify")).setValue(QStringLiteral("autoSize"), false);
    Run(worker);
    ASSERT_TRUE(Button("cmdReport")->isEnabled());
    // A file dialog would mean no refusal; it is closed, not waited on.
    bool asked = false;
    QTimer::singleShot(0, [&asked] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            asked = true;
            dialog->close();
        }
    });
    QTest::mouseClick(Button("cmdReport"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(asked);
    ASSERT_EQ(test.messages.shown.size(), 1u);
    const UserMessage& message = test.messages.shown[0];
    EXPECT_EQ(message.icon, MessageIcon::Exclamation);
    EXPECT_THAT(message.text, HasSubstr("仿真没有全部完成，不能写报告"));
    for (const char* run : {"low", "rated", "high", "switchOn"})
        EXPECT_THAT(message.text, HasSubstr(std::string(run) + "：仿真失败 — "));
    EXPECT_THAT(message.text, HasSubstr("this worker fails every run"));
}

}  // namespace
