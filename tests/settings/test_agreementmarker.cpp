#include "settings/agreementmarker.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "filesizelimit.h"
#include "settings/programfilepath.h"

namespace {

namespace fs = std::filesystem;

// A program folder of its own for each test, removed afterwards.
class ProgramFolder {
public:
    ProgramFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "volmira-marker-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "no temporary folder";
        path_ = pattern;
    }
    ~ProgramFolder()
    {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    const std::string& path() const { return path_; }
    std::string Marker() const { return ProgramFilePath(path_, "Protocol.dat"); }

    void Put(const std::string& bytes) const
    {
        std::ofstream out(Marker(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string Bytes() const
    {
        std::ifstream in(Marker(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string path_;
};

// "接受" in code page 936.
const std::string Accept = "\xBD\xD3\xCA\xDC";

struct MarkerCase {
    const char* name;
    std::string bytes;
    AgreementMarkerState expected;
};

TEST(AgreementMarker, FirstFieldDecidesWhetherTheMarkerIsValid)
{
    const std::vector<MarkerCase> cases = {
        {"as the dialog writes it", "\"" + Accept + "\"\r\n", AgreementMarkerState::Valid},
        {"quoted, no line end", "\"" + Accept + "\"", AgreementMarkerState::Valid},
        {"unquoted", Accept + "\r\n", AgreementMarkerState::Valid},
        {"unquoted, no line end", Accept, AgreementMarkerState::Valid},
        {"unquoted, comma after", Accept + ",something else\r\n", AgreementMarkerState::Valid},
        {"quoted, comma after", "\"" + Accept + "\",1\r\n", AgreementMarkerState::Valid},
        {"leading blanks", "   \"" + Accept + "\"\r\n", AgreementMarkerState::Valid},
        {"leading blanks, unquoted", "  " + Accept + "\r\n", AgreementMarkerState::Valid},
        {"LF line end only", Accept + "\n", AgreementMarkerState::Valid},
        {"only the first line counts", Accept + "\r\nrubbish\r\n", AgreementMarkerState::Valid},
        {"trailing blank inside the quotes", "\"" + Accept + " \"\r\n", AgreementMarkerState::Invalid},
        {"leading blank inside the quotes", "\" " + Accept + "\"\r\n", AgreementMarkerState::Invalid},
        // "不接受"
        {"other word", "\"\xB2\xBB" + Accept + "\"\r\n", AgreementMarkerState::Invalid},
        {"latin word", "\"yes\"\r\n", AgreementMarkerState::Invalid},
        {"accept word on the second line", "\r\n" + Accept + "\r\n", AgreementMarkerState::Invalid},
        {"written in UTF-8, not code page 936", "\"接受\"\r\n", AgreementMarkerState::Invalid},
        {"unclosed quote", "\"" + Accept + "\r\n", AgreementMarkerState::Invalid},
        {"empty file", "", AgreementMarkerState::Invalid},
        {"blank line", "\r\n", AgreementMarkerState::Invalid},
        {"bytes not valid code page 936", "\"\xFF\xFF\"\r\n", AgreementMarkerState::Invalid},
        {"stray lead byte before the word", "\"\x81" + Accept + "\"\r\n", AgreementMarkerState::Invalid},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        folder.Put(c.bytes);
        EXPECT_EQ(ReadAgreementMarker(folder.path()), c.expected);
    }
}

TEST(AgreementMarker, NoRegularFileCountsAsMissing)
{
    ProgramFolder folder;
    EXPECT_EQ(ReadAgreementMarker(folder.path()), AgreementMarkerState::Missing);

    // A directory in its place is no marker: the agreement is asked again, and
    // deleting must leave the directory alone.
    fs::create_directory(folder.Marker());
    EXPECT_EQ(ReadAgreementMarker(folder.path()), AgreementMarkerState::Missing);
    EXPECT_FALSE(DeleteAgreementMarker(folder.path()));
    EXPECT_TRUE(fs::is_directory(folder.Marker()));
    EXPECT_FALSE(WriteAgreementMarker(folder.path()));
}

TEST(AgreementMarker, WriteReplacesAnyContentByTheEightBytes)
{
    ProgramFolder folder;
    ASSERT_TRUE(WriteAgreementMarker(folder.path()));
    EXPECT_EQ(folder.Bytes(), "\x22\xBD\xD3\xCA\xDC\x22\x0D\x0A");
    EXPECT_EQ(ReadAgreementMarker(folder.path()), AgreementMarkerState::Valid);

    folder.Put("\"something much longer than the marker itself\"\r\nand a second line\r\n");
    ASSERT_TRUE(WriteAgreementMarker(folder.path()));
    EXPECT_EQ(folder.Bytes(), "\x22\xBD\xD3\xCA\xDC\x22\x0D\x0A");

    // A marker that is a link to a file: the file gets the bytes, the link stays.
    const std::string elsewhere = folder.path() + "/kept-elsewhere.dat";
    fs::rename(folder.Marker(), elsewhere);
    fs::create_symlink(elsewhere, folder.Marker());
    { std::ofstream(elsewhere, std::ios::binary | std::ios::trunc) << "\"old\"\r\n"; }
    ASSERT_TRUE(WriteAgreementMarker(folder.path()));
    EXPECT_TRUE(fs::is_symlink(folder.Marker()));
    EXPECT_EQ(folder.Bytes(), "\x22\xBD\xD3\xCA\xDC\x22\x0D\x0A");
}

// A write that fails leaves what was there before: no marker, the old one,
// or the thing in its place; and nothing of its own beside it.
TEST(AgreementMarker, FailedWriteLeavesTheEarlierState)
{
    struct Row {
        const char* name;
        std::function<void(const ProgramFolder&)> prepare;
        rlim_t limit;  // below the 8 bytes of a marker, or none
    };
    const Row rows[] = {
        {"NoMarkerAndAFullDisk", [](const ProgramFolder&) {}, 4},
        {"OldMarkerAndAFullDisk", [](const ProgramFolder& f) { f.Put("\"old\"\r\n"); }, 4},
        {"FifoInItsPlace", [](const ProgramFolder& f) { ASSERT_EQ(mkfifo(f.Marker().c_str(), 0666), 0); },
         RLIM_INFINITY},
        {"DanglingLinkInItsPlace",
         [](const ProgramFolder& f) { fs::create_symlink(f.path() + "/nowhere", f.Marker()); }, RLIM_INFINITY},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProgramFolder folder;
        row.prepare(folder);
        const std::set<fs::path> before{fs::directory_iterator(folder.path()), {}};
        const std::string oldBytes = fs::is_regular_file(folder.Marker()) ? folder.Bytes() : "";
        bool written = true;
        {
            const FileSizeLimit limit(row.limit);
            written = WriteAgreementMarker(folder.path());
        }
        EXPECT_FALSE(written);
        const std::set<fs::path> after{fs::directory_iterator(folder.path()), {}};
        EXPECT_EQ(after, before);
        if (fs::is_regular_file(folder.Marker())) {
            EXPECT_EQ(folder.Bytes(), oldBytes);
        }
        EXPECT_FALSE(fs::exists(folder.path() + "/nowhere"));
    }
}

TEST(AgreementMarker, DeleteRemovesOnlyTheMarker)
{
    ProgramFolder folder;
    EXPECT_FALSE(DeleteAgreementMarker(folder.path()));

    folder.Put("\"no\"\r\n");
    std::ofstream(ProgramFilePath(folder.path(), "Cini.dat")) << "settings";
    EXPECT_TRUE(DeleteAgreementMarker(folder.path()));
    EXPECT_FALSE(fs::exists(folder.Marker()));
    EXPECT_TRUE(fs::exists(ProgramFilePath(folder.path(), "Cini.dat")));
    EXPECT_EQ(ReadAgreementMarker(folder.path()), AgreementMarkerState::Missing);
}

TEST(AgreementMarker, FolderEndingInASeparatorFindsTheSameFile)
{
    ProgramFolder folder;
    ASSERT_TRUE(WriteAgreementMarker(folder.path() + "/"));
    EXPECT_EQ(ReadAgreementMarker(folder.path()), AgreementMarkerState::Valid);
    EXPECT_EQ(ReadAgreementMarker(folder.path() + "/"), AgreementMarkerState::Valid);
}

}  // namespace
