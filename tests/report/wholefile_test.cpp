// A file written by the program's exports is whole or not there: a write cut
// short leaves the old file, and nothing but a regular file is written to.

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "report/wholefile.h"
#include "tests/settings/filesizelimit.h"
#include "tests/settings/tempfolder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string OldText = "the earlier export\n";

struct RefusalCase {
    const char* name;
    // Puts what lies at the path (or leaves it as it is) and returns the path.
    std::function<std::string(const TempFolder&)> place;
    std::size_t sizeLimit;  // 0: none
    const char* reason;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class WholeFileRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(WholeFileRefusal, WritesNothingAndSaysWhy)
{
    const RefusalCase& c = GetParam();
    TempFolder folder;
    const std::string path = c.place(folder);
    const std::vector<std::string> before = EntryNames(folder.Path());
    QString error;
    bool saved = false;
    {
        std::optional<FileSizeLimit> limit;
        if (c.sizeLimit > 0)
            limit.emplace(c.sizeLimit);
        // Less than Qt's write buffer holds: a buffered write would fail
        // only at the close, unseen.
        saved = SaveWholeFile(QString::fromStdString(path), QByteArray(5000, 'x'), error);
    }
    EXPECT_FALSE(saved);
    EXPECT_THAT(error.toStdString(), HasSubstr(c.reason));
    EXPECT_THAT(error.toStdString(), Not(HasSubstr("Unknown error")));
    EXPECT_EQ(EntryNames(folder.Path()), before);
    if (std::filesystem::is_regular_file(path)) {
        const std::vector<std::uint8_t> kept = ReadBytes(path);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), OldText);
    }
}

std::string OldFile(const TempFolder& folder)
{
    WriteBytes(folder.File("export.csv"), std::vector<std::uint8_t>(OldText.begin(), OldText.end()));
    return folder.File("export.csv");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeFileRefusal,
    ::testing::Values(
        RefusalCase{"CutShortBySizeLimit", OldFile, 1000, "文件超过了系统允许的大小"},
        RefusalCase{"FolderInItsPlace",
                    [](const TempFolder& folder) {
                        std::filesystem::create_directory(folder.File("export.csv"));
                        return folder.File("export.csv");
                    },
                    0, "一个文件夹"},
        // Opening a pipe without a reader would wait for ever.
        RefusalCase{"PipeInItsPlace",
                    [](const TempFolder& folder) {
                        EXPECT_EQ(mkfifo(folder.File("export.csv").c_str(), 0600), 0);
                        return folder.File("export.csv");
                    },
                    0, "一个命名管道"},
        RefusalCase{"LinkToAFolder",
                    [](const TempFolder& folder) {
                        std::filesystem::create_directory_symlink(folder.Path(), folder.File("export.csv"));
                        return folder.File("export.csv");
                    },
                    0, "一个链接，它指向一个文件夹"},
        RefusalCase{"FolderMissing", [](const TempFolder& folder) { return folder.File("missing/export.csv"); }, 0,
                    "文件所在的文件夹不存在"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WholeFile, ReplacesTheOldFileAndLeavesNothingBeside)
{
    TempFolder folder;
    const std::string path = OldFile(folder);
    QString error;
    ASSERT_TRUE(SaveWholeFile(QString::fromStdString(path), QByteArray("new text\n"), error)) << error.toStdString();
    const std::vector<std::uint8_t> written = ReadBytes(path);
    EXPECT_EQ(std::string(written.begin(), written.end()), "new text\n");
    EXPECT_EQ(EntryNames(folder.Path()), std::vector<std::string>{"export.csv"});
}

}  // namespace
