// The files volmira-calc verify writes beside its output: whole or not at
// all, never to anything but a regular file, and no report of a failed
// verification.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "clirunner.h"
#include "tests/common/scopedenvironment.h"
#include "tests/settings/tempfolder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string OldText = "the earlier file\n";

// A bridge with a given transformer: the quickest whole verification.
std::vector<std::string> Verify(std::vector<std::string> extra)
{
    std::vector<std::string> args = {"verify",           "power", "--circuit",        "4",   "--rated-voltage",
                                     "220",              "--frequency", "50",         "--diode-drop", "0.7",
                                     "--output-voltage", "12",    "--output-current", "1",   "--capacitance",
                                     "4700",             "--va",  "30",               "--secondary", "12",
                                     "--jobs",           "2"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

std::string Text(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

enum class Place { OldFile, Folder, Pipe, NoFolder, FileAsFolder };

struct ExportCase {
    const char* name;
    const char* option;
    const char* corner;  // "rated:" before the file, or ""
    Place place;
    rlim_t sizeLimit;  // 0: none
    const char* reason;
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

class ExportFailure : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportFailure, ExitsWith74NamingTheFileAndLeavesWhatWasThere)
{
    const ExportCase& c = GetParam();
    TempFolder folder;
    // Beneath a folder that is not there, or beneath a file.
    const bool beneath = c.place == Place::NoFolder || c.place == Place::FileAsFolder;
    const std::string path = beneath ? folder.File("export") + "/inner" : folder.File("export");
    switch (c.place) {
    case Place::OldFile: WriteBytes(path, std::vector<std::uint8_t>(OldText.begin(), OldText.end())); break;
    case Place::Folder: std::filesystem::create_directory(path); break;
    case Place::Pipe: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
    case Place::NoFolder: break;
    case Place::FileAsFolder:
        WriteBytes(folder.File("export"), std::vector<std::uint8_t>(OldText.begin(), OldText.end()));
        break;
    }
    std::vector<std::string> extra = {c.option, c.corner + path};
    // What lies in the file's place is refused before any worker starts:
    // this one would fail with status 4.
    if (c.place != Place::OldFile)
        extra.insert(extra.end(), {"--worker", "/nonexistent/volmira-sim"});
    const CliRun run = c.sizeLimit > 0 ? RunCli(Verify(extra), nullptr, c.sizeLimit) : RunCli(Verify(extra));
    EXPECT_EQ(run.exitCode, 74) << run.err;
    EXPECT_THAT(run.err, HasSubstr("volmira-calc: cannot write " + path + ": "));
    EXPECT_THAT(run.err, HasSubstr(c.reason));
    EXPECT_EQ(EntryNames(folder.Path()),
              c.place == Place::NoFolder ? std::vector<std::string>{} : std::vector<std::string>{"export"});
    if (c.place == Place::OldFile || c.place == Place::FileAsFolder)
        EXPECT_EQ(Text(folder.File("export")), OldText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportFailure,
    ::testing::Values(
        ExportCase{"WaveformsCutShort", "--waveforms", "rated:", Place::OldFile, 2000, "文件超过了系统允许的大小"},
        ExportCase{"NetlistCutShort", "--netlist", "low:", Place::OldFile, 200, "文件超过了系统允许的大小"},
        ExportCase{"ReportCutShort", "--report", "", Place::OldFile, 4096, "文件超过了系统允许的大小"},
        ExportCase{"WaveformsToAFolder", "--waveforms", "high:", Place::Folder, 0, "一个文件夹"},
        ExportCase{"NetlistToAPipe", "--netlist", "switchOn:", Place::Pipe, 0, "一个命名管道"},
        ExportCase{"ReportToAPipe", "--report", "", Place::Pipe, 0, "一个命名管道"},
        ExportCase{"ReportToAFolder", "--report", "", Place::Folder, 0, "一个文件夹"},
        ExportCase{"ReportInAMissingFolder", "--report", "", Place::NoFolder, 0, "/export 不存在，所以什么也没有写入"},
        ExportCase{"WaveformsInAMissingFolder", "--waveforms", "rated:", Place::NoFolder, 0, "/export 不存在"},
        ExportCase{"NetlistInAMissingFolder", "--netlist", "low:", Place::NoFolder, 0, "/export 不存在"},
        ExportCase{"ReportBeneathAFile", "--report", "", Place::FileAsFolder, 0, "/export 不是文件夹"}),
    [](const auto& info) { return std::string(info.param.name); });

// A verification whose runs all failed (a worker that fails every run) has
// nothing to report: refused with the reason, the status still 4.
TEST(VerifyReport, OfAFailedVerificationIsRefusedWithItsReason)
{
    TempFolder folder;
    const std::string report = folder.File("report.pdf");
    const CliRun run = RunCli(Verify({"--report", report, "--worker", VOLMIRA_CLI_TEST_DIR "/failingworker.sh"}));
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_THAT(run.err, HasSubstr("volmira-calc: no report written to " + report + ": the simulation failed"));
    EXPECT_THAT(run.err, HasSubstr("this worker fails every run"));
    EXPECT_TRUE(EntryNames(folder.Path()).empty());
}

// Qt's platform would leave $TMPDIR/runtime-USER behind without a runtime
// folder of the user's.
TEST(VerifyReport, LeavesNoRuntimeFolderBehind)
{
    TempFolder output;
    TempFolder temporary;
    const std::string report = output.File("report.pdf");
    const CliRun run = [&] {
        const ScopedEnvironment tmp("TMPDIR", temporary.Path().c_str());
        const ScopedEnvironment runtime("XDG_RUNTIME_DIR", nullptr);
        return RunCli(Verify({"--report", report}));
    }();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GT(std::filesystem::file_size(report), 1000u);
    EXPECT_EQ(EntryNames(temporary.Path()), std::vector<std::string>{});
}

// A TMPDIR that is not there leaves no room for a runtime folder; the report
// is written all the same.
TEST(VerifyReport, IsWrittenWhenTheTemporaryFolderIsMissing)
{
    TempFolder output;
    const std::string report = output.File("report.pdf");
    const CliRun run = [&] {
        const ScopedEnvironment tmp("TMPDIR", output.File("missing").c_str());
        const ScopedEnvironment runtime("XDG_RUNTIME_DIR", nullptr);
        return RunCli(Verify({"--report", report}));
    }();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GT(std::filesystem::file_size(report), 1000u);
    EXPECT_EQ(EntryNames(output.Path()), std::vector<std::string>{"report.pdf"});
}

// The table stays the table; the deck goes to its file, or after the table
// when the file is "-".
TEST(VerifyNetlist, GoesToItsFileOrAfterTheResults)
{
    TempFolder folder;
    const std::string deck = folder.File("rated.cir");
    const CliRun toFile = RunCli(Verify({"--netlist", "rated:" + deck}));
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    const std::string netlist = Text(deck);
    EXPECT_THAT(netlist, HasSubstr(".tran"));
    EXPECT_THAT(toFile.out, Not(HasSubstr(".tran")));
    const CliRun toStdout = RunCli(Verify({"--netlist", "rated:-"}));
    ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, toFile.out + netlist);
}

class SizeFileOption : public ::testing::TestWithParam<const char*> {};

// size verifies no design of its own, so it has none of these files to write.
TEST_P(SizeFileOption, IsRefused)
{
    const CliRun run = RunCli({"size", "power", "--circuit", "4", "--rated-voltage", "220", "--frequency", "50",
                               "--diode-drop", "0.7", "--output-voltage", "12", "--output-current", "1",
                               "--capacitance", "4700", GetParam(), "rated:x"});
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_EQ(run.err, "volmira-calc: " + std::string(GetParam()) + " goes with verify\n");
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Options, SizeFileOption, ::testing::Values("--waveforms", "--netlist", "--report"),
                         [](const auto& info) { return std::string(info.param).substr(2); });

}  // namespace
