/*
 * Runs the settings file functions on real files in temporary folders and checks the status, path
 * and reason they report. Reading must leave the caller's record unchanged on failure. Both
 * writers must keep an existing file's earlier bytes when they fail, and keep what lies beyond the
 * record when they succeed. They differ in one point: WriteSettingsFile makes a missing file,
 * SaveSettingsFile reports it as missing. Failures are provoked with permissions, a file-size
 * limit and things other than files at the path.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

#include "settings/settingsfile.h"
#include "filesizelimit.h"
#include "tempfolder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The names take 4 + 17 + 23 = 44 bytes in code page 936, so 68 of the 112 text bytes are still
// free for tests that add reserved text.
SettingsRecord SomeRecord()
{
    SettingsRecord record;
    record.FrequencyList[0] = 50.0f;
    record.FrequencyList[1] = 60.0f;
    record.FrequencyList[2] = -1.0f;
    record.CapacitanceList[0] = 2200.0f;
    record.ApplicationType = 0;
    record.DiodeSeriesName = "定制";
    record.RectifierCircuitName = "桥式整流_电容滤波";
    record.RegulatorCircuitName = "桥式整流电容滤波稳压(+)";
    return record;
}

// Reasons are shown to the user as they are: Chinese, never a system's English text.
bool WithoutLatinLetters(const std::string& text)
{
    // Testing single bytes is enough, because in UTF-8 the bytes of a Chinese character lie above
    // the ASCII range and cannot look like a letter.
    return std::none_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

Bytes EncodedBytes(const SettingsRecord& record)
{
    const EncodedSettings encoded = EncodeSettingsRecord(record);
    // Only reports a refused record and carries on; callers are expected to pass one that can be
    // encoded.
    EXPECT_EQ(encoded.status, SettingsFileStatus::Ok);
    return Bytes(encoded.bytes.begin(), encoded.bytes.end());
}

void PutU16(Bytes& bytes, std::size_t at, std::uint16_t value)
{
    // Low byte first, as the file stores it: 100 becomes 64 00 in hex. The caller must make sure
    // that at + 1 is still inside the buffer.
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A file made by hand, not by the encoder: odd values in the fixed part and
// reserved texts of which one is no valid code page 936.
Bytes HandMadeFile()
{
    Bytes bytes(SettingsRecordBytes, 0x00);
    // Fills the number lists with a running pattern, 11, 48, 85, 122 and so on modulo 256, which
    // gives floats that no user would enter. They must pass through the record without rounding or
    // correction.
    for (std::size_t i = 0; i < 2232; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 37 + 11) & 0xFF);
    PutU16(bytes, 2232, 1);       // ApplicationType stored as 1, not -1
    PutU16(bytes, 2234, 0xFFFF);  // DiodeSelectMode -1
    // The strings hold file bytes, not UTF-8. The second one needs its explicit length of 5
    // because of the NUL inside. Invalid bytes are put in reserved texts only, since a name would
    // come back with question marks.
    const std::string texts[6] = {
        "\xB1\xA3\xC1\xF4",                      // valid code page 936
        std::string("\xFF\x81\x20\x00\xFE", 5),  // not valid, with a NUL inside
        "1N4000\xCF\xB5\xC1\xD0",
        "\xC7\xC5\xCA\xBD\xD5\xFB\xC1\xF7\x5F\xB5\xE7\xC8\xDD\xC2\xCB\xB2\xA8",
        "",
        "\x80\xA1",                              // the euro sign, then a lead byte without its trail byte
    };
    // Walks from count to count: 2236, 2242, 2249, 2261, 2280, 2282, and ends at 2286. The rest
    // stays zero, which is also the filler the encoder writes.
    std::size_t at = 2236;
    for (const std::string& text : texts) {
        PutU16(bytes, at, static_cast<std::uint16_t>(text.size()));
        std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 2));
        at += 2 + text.size();
    }
    return bytes;
}

TEST(SettingsFile, HandMadeFileIsWrittenBackByteForByte)
{
    TempFolder source;
    // A second folder without a settings file, so that every byte compared at the end must come
    // from the record and none can be left over from the source.
    TempFolder target;
    const Bytes original = HandMadeFile();
    WriteBytes(source.File("Cini.dat"), original);

    SettingsRecord record;
    const SettingsFileResult read = ReadSettingsFile(source.Path(), record);
    ASSERT_TRUE(read.ok()) << read.reason;
    EXPECT_EQ(read.path, source.File("Cini.dat"));
    // The stored 1 must not be turned into -1 while reading, or the file could not be written back
    // unchanged.
    EXPECT_EQ(record.ApplicationType, 1);
    EXPECT_EQ(record.DiodeSelectMode, -1);
    EXPECT_EQ(record.ReservedText1, "\xB1\xA3\xC1\xF4") << "reserved texts keep the raw bytes";
    EXPECT_EQ(record.ReservedText2, std::string("\xFF\x81\x20\x00\xFE", 5));
    EXPECT_EQ(record.ReservedText3, "\x80\xA1");
    EXPECT_EQ(record.DiodeSeriesName, "1N4000系列");
    EXPECT_EQ(record.RectifierCircuitName, "桥式整流_电容滤波");
    EXPECT_EQ(record.RegulatorCircuitName, "");

    const SettingsFileResult written = WriteSettingsFile(target.Path(), record);
    ASSERT_TRUE(written.ok()) << written.reason;
    EXPECT_EQ(ReadBytes(target.File("Cini.dat")), original);
}

TEST(SettingsFile, LongerFileKeepsItsTail)
{
    TempFolder folder;
    Bytes file(SettingsRecordBytes + 300, 0x00);
    // Cycles through 0xA0 to 0xA6, so a shifted, shortened or zeroed tail would not match.
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<std::uint8_t>(0xA0 + i % 7);
    const auto record = EncodedBytes(SomeRecord());
    std::copy(record.begin(), record.end(), file.begin());
    WriteBytes(folder.File("Cini.dat"), file);
    // Taken before the write; further down just the first 2360 bytes are replaced, which leaves
    // the old 300-byte tail as the expected one.
    Bytes expected = file;

    SettingsRecord changed = SomeRecord();
    changed.FrequencyList[0] = 60.0f;
    changed.RectifierCircuitName = "全波整流_电感滤波";
    ASSERT_TRUE(WriteSettingsFile(folder.Path(), changed).ok());

    const Bytes newRecord = EncodedBytes(changed);
    std::copy(newRecord.begin(), newRecord.end(), expected.begin());
    EXPECT_EQ(ReadBytes(folder.File("Cini.dat")), expected);

    SettingsRecord reread;
    ASSERT_TRUE(ReadSettingsFile(folder.Path(), reread).ok());
    EXPECT_EQ(reread, changed);
}

TEST(SettingsFile, WriteCreatesAMissingFileAndSavingTwiceGivesTheSameBytes)
{
    TempFolder folder;
    const SettingsRecord record = SomeRecord();
    ASSERT_TRUE(WriteSettingsFile(folder.Path(), record).ok());
    const Bytes first = ReadBytes(folder.File("Cini.dat"));
    EXPECT_EQ(first, EncodedBytes(record));
    // Saving comes second because SaveSettingsFile needs a file that is already there.
    ASSERT_TRUE(SaveSettingsFile(folder.Path(), record).ok());
    EXPECT_EQ(ReadBytes(folder.File("Cini.dat")), first);
}

TEST(SettingsFile, FolderPathWithTrailingSeparator)
{
    TempFolder folder;
    const SettingsFileResult result = WriteSettingsFile(folder.Path() + "/", SomeRecord());
    ASSERT_TRUE(result.ok());
    // The reported path is compared as text, so the trailing separator must not lead to a double
    // slash.
    EXPECT_EQ(result.path, folder.File("Cini.dat"));
}

// Paths where no regular Cini.dat exists.
struct MissingCase {
    const char* name;
    std::function<void(const TempFolder&)> prepare;
    friend void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }
};

class MissingFileTest : public testing::TestWithParam<MissingCase> {};

TEST_P(MissingFileTest, ReadAndSaveReportMissingAndTouchNothing)
{
    TempFolder folder;
    GetParam().prepare(folder);
    const auto before = std::filesystem::exists(folder.File("Cini.dat"));

    SettingsRecord record = SomeRecord();
    const SettingsFileResult read = ReadSettingsFile(folder.Path(), record);
    EXPECT_EQ(read.status, SettingsFileStatus::Missing);
    EXPECT_EQ(read.path, folder.File("Cini.dat"));
    // The caller's record has to survive a failed read, as it may hold the settings now in use.
    EXPECT_EQ(record, SomeRecord());

    // Unlike WriteSettingsFile, saving does not create the file.
    const SettingsFileResult saved = SaveSettingsFile(folder.Path(), record);
    EXPECT_EQ(saved.status, SettingsFileStatus::Missing);
    EXPECT_EQ(saved.path, folder.File("Cini.dat"));
    EXPECT_EQ(std::filesystem::exists(folder.File("Cini.dat")), before) << "nothing written";
}

INSTANTIATE_TEST_SUITE_P(
    SettingsFile, MissingFileTest,
    testing::Values(
        MissingCase{"NoFile", [](const TempFolder&) {}},
        MissingCase{"OtherFileOnly", [](const TempFolder& f) { WriteBytes(f.File("cini.dat.bak"), Bytes(2360)); }}),
    [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

struct DamagedFileCase {
    const char* name;
    Bytes bytes;
    friend void PrintTo(const DamagedFileCase& c, std::ostream* os) { *os << c.name; }
};

class DamagedFileTest : public testing::TestWithParam<DamagedFileCase> {};

// A file that exists but is too short, or whose text counts do not fit, gets its own status, so
// that it is not confused with a missing one.
TEST_P(DamagedFileTest, IsReportedAndTheRecordStaysAsItWas)
{
    TempFolder folder;
    WriteBytes(folder.File("Cini.dat"), GetParam().bytes);
    SettingsRecord record = SomeRecord();
    const SettingsFileResult result = ReadSettingsFile(folder.Path(), record);
    EXPECT_EQ(result.status, SettingsFileStatus::Damaged);
    EXPECT_EQ(result.path, folder.File("Cini.dat"));
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(record, SomeRecord());
    EXPECT_EQ(ReadBytes(folder.File("Cini.dat")), GetParam().bytes) << "reading never changes the file";
}

INSTANTIATE_TEST_SUITE_P(
    SettingsFile, DamagedFileTest,
    testing::Values(
        DamagedFileCase{"EmptyFile", {}},
        DamagedFileCase{"ShortFile", Bytes(1000, 0x42)},
        DamagedFileCase{"OneByteShort", Bytes(SettingsRecordBytes - 1, 0x00)},
        DamagedFileCase{"CountsRunPastTheRecord", [] {
                            // The two counts claim 200 text bytes where a record has room for 112.
                            // The second count sits at 2338, right after the first text: 2236 + 2
                            // + 100.
                            Bytes bytes(SettingsRecordBytes + 50, 0x00);
                            PutU16(bytes, 2236, 100);
                            PutU16(bytes, 2338, 100);  // would end at 2440, inside the file but past the record
                            return bytes;
                        }()}),
    [](const testing::TestParamInfo<DamagedFileCase>& info) { return std::string(info.param.name); });

// What a read as an unprivileged user gave.
struct UnprivilegedRead {
    SettingsFileStatus status = SettingsFileStatus::Ok;
    // The errno value that the read reported, sent through the pipe as a plain number.
    int error = 0;
    bool recordUntouched = false;
    std::string reason;
};

// Reads as a user whom permissions stop: the superuser is not, so it reads
// in a child that first becomes nobody (65534). None when that fails.
std::optional<UnprivilegedRead> ReadUnprivileged(const std::string& folder)
{
    // Shared by both ways below, so the direct read and the read in the child are judged alike.
    // The comparison with SomeRecord() is done here because the record itself is not sent back.
    auto readAsIs = [&folder] {
        SettingsRecord record = SomeRecord();
        const SettingsFileResult result = ReadSettingsFile(folder, record);
        return UnprivilegedRead{result.status, result.error, record == SomeRecord(), result.reason};
    };
    // Permissions already apply to an ordinary user, so no child is needed.
    if (geteuid() != 0)
        return readAsIs();
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        // The order matters: once the user id is given up, the process may no longer change its
        // groups. Setting the real, effective and saved ids together leaves no way back to the
        // superuser.
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
            _exit(1);
        const UnprivilegedRead got = readAsIs();
        // The message is three ints followed by the text of the reason, which has no length of its
        // own and runs to the end of the stream. Raw ints are fine because both ends are the same
        // program.
        const int fields[] = {static_cast<int>(got.status), got.error, got.recordUntouched ? 1 : 0};
        bool written = write(pipeFds[1], fields, sizeof fields) == static_cast<ssize_t>(sizeof fields);
        written = written && write(pipeFds[1], got.reason.data(), got.reason.size()) ==
                                 static_cast<ssize_t>(got.reason.size());
        // Ends the child with _exit, not exit, so that it neither runs the test program's exit
        // handlers nor flushes output buffers copied from the parent.
        _exit(written ? 0 : 1);
    }
    // The parent must close its own write end first, or the loop below would never see the end of
    // the stream.
    close(pipeFds[1]);
    std::string bytes;
    char buffer[512];
    // Reads to the end before waiting for the child; the other way round, a child blocked on a
    // full pipe and a waiting parent would hold each other up. After a failed fork no writer is
    // left and the loop ends at once.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    // Tests for a failed fork first, because waitpid with -1 would wait for any child. A nonzero
    // exit code means that the child could not change its user or send its answer.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    int fields[3];
    if (bytes.size() < sizeof fields)
        return std::nullopt;
    // Copied instead of cast, since the string's bytes need not be aligned for int.
    std::memcpy(fields, bytes.data(), sizeof fields);
    return UnprivilegedRead{static_cast<SettingsFileStatus>(fields[0]), fields[1], fields[2] != 0,
                            bytes.substr(sizeof fields)};
}

// A settings file that is there and cannot be read is told as such, with
// the reason, and never taken for a damaged or a missing one.
TEST(SettingsFile, UnreadableFileIsNeitherDamagedNorMissing)
{
    struct Row {
        const char* name;
        void (*lock)(const TempFolder& folder);  // after a good Cini.dat is in place
    };
    // With 0200 the file can be found but not opened for reading. With 0600 on the folder the
    // search bit is missing, so nothing inside can be reached by path, even though the file's own
    // mode is left alone.
    const Row rows[] = {
        {"FileWithoutReadPermission", [](const TempFolder& f) { chmod(f.File("Cini.dat").c_str(), 0200); }},
        {"FolderWithoutSearchPermission", [](const TempFolder& f) { chmod(f.Path().c_str(), 0600); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        // The good file has to be written before the lock is set, as the second lock would stop
        // the write too.
        ASSERT_TRUE(WriteSettingsFile(folder.Path(), SomeRecord()).ok());
        // Others may pass through the folder; the lock decides.
        chmod(folder.Path().c_str(), 0755);
        chmod(folder.File("Cini.dat").c_str(), 0600);
        row.lock(folder);
        const std::optional<UnprivilegedRead> got = ReadUnprivileged(folder.Path());
        if (!got)
            GTEST_SKIP() << "cannot read as an unprivileged user (the superuser's reads are never refused)";
        EXPECT_EQ(got->status, SettingsFileStatus::ReadFailed);
        // The system's own error number must come through, and the reason must be the text that
        // belongs to it.
        EXPECT_EQ(got->error, EACCES);
        EXPECT_EQ(got->reason, FileErrorReason(EACCES));
        EXPECT_TRUE(got->recordUntouched);
    }
}

// Writes that cannot succeed; most of them fail for the superuser too.
struct WriteFailureCase {
    const char* name;
    std::function<std::string(const TempFolder&)> prepare;  // gives the folder to write into
    // False for cases that rest on permission bits, which do not hold back the superuser; those
    // are skipped when the tests run as root.
    bool failsForRoot;
    friend void PrintTo(const WriteFailureCase& c, std::ostream* os) { *os << c.name; }
};

class WriteFailureTest : public testing::TestWithParam<WriteFailureCase> {};

TEST_P(WriteFailureTest, IsNeverReportedAsSuccess)
{
    const WriteFailureCase& c = GetParam();
    if (!c.failsForRoot && geteuid() == 0)
        GTEST_SKIP() << "file permissions do not stop the superuser";
    TempFolder temp;
    const std::string folder = c.prepare(temp);
    const std::string path = folder + "/Cini.dat";
    std::error_code ignored;
    // The forms with an error code give false for a path that cannot be examined, where the others
    // could throw and end the test before its checks.
    const bool existed = std::filesystem::exists(path, ignored);
    const Bytes before = std::filesystem::is_regular_file(path, ignored) ? ReadBytes(path) : Bytes{};

    const SettingsRecord record = SomeRecord();
    const SettingsFileResult result = WriteSettingsFile(folder, record);
    EXPECT_EQ(result.status, SettingsFileStatus::WriteFailed);
    EXPECT_EQ(result.path, path);
    EXPECT_FALSE(result.reason.empty());
    // A message taken straight from the system would normally be English and fail here.
    EXPECT_TRUE(WithoutLatinLetters(result.reason)) << result.reason;
    EXPECT_EQ(std::filesystem::exists(path, ignored), existed) << "a failed write leaves no new file";
    if (std::filesystem::is_regular_file(path, ignored)) {
        EXPECT_EQ(ReadBytes(path), before);
    }
}

// ReadOnlyFile leaves its folder writable. Renaming a new file over the old one would need rights
// on the folder alone, so the case demands that the file's own mode is respected. ReadOnlyFolder
// has no file yet: 0555 allows entering the folder but not making an entry in it.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, WriteFailureTest,
    testing::Values(
        WriteFailureCase{"FolderDoesNotExist", [](const TempFolder& f) { return f.File("gone"); }, true},
        WriteFailureCase{"ReadOnlyFile",
                         [](const TempFolder& f) {
                             WriteBytes(f.File("Cini.dat"), Bytes(SettingsRecordBytes, 0x33));
                             chmod(f.File("Cini.dat").c_str(), 0444);
                             return f.Path();
                         },
                         false},
        WriteFailureCase{"ReadOnlyFolder",
                         [](const TempFolder& f) {
                             chmod(f.Path().c_str(), 0555);
                             return f.Path();
                         },
                         false}),
    [](const testing::TestParamInfo<WriteFailureCase>& info) { return std::string(info.param.name); });

// Things in the file's place that no byte may be written to. Reading takes
// them for a missing file; both writers refuse them and leave them as they are.
struct NotAFileCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* kind;  // the words that name it in the reason
    friend void PrintTo(const NotAFileCase& c, std::ostream* os) { *os << c.name; }
};

class NotAFileTest : public testing::TestWithParam<NotAFileCase> {};

TEST_P(NotAFileTest, IsRefusedBeforeAnyByteIsWritten)
{
    TempFolder folder;
    const std::string path = folder.File("Cini.dat");
    GetParam().make(path);
    // Uses lstat so that a link is examined itself; stat would fail on the dangling link and
    // describe the device for the other one.
    struct stat before {};
    ASSERT_EQ(lstat(path.c_str(), &before), 0);

    SettingsRecord record = SomeRecord();
    EXPECT_EQ(ReadSettingsFile(folder.Path(), record).status, SettingsFileStatus::Missing);
    // Both writers have the same signature, so one loop over function pointers holds them to the
    // same rules. The second also runs into whatever the first may have changed.
    for (auto write : {&WriteSettingsFile, &SaveSettingsFile}) {
        const SettingsFileResult result = write(folder.Path(), record);
        EXPECT_EQ(result.status, SettingsFileStatus::NotAFile);
        EXPECT_EQ(result.path, path);
        EXPECT_NE(result.reason.find(GetParam().kind), std::string::npos) << result.reason;
        // The reason must also tell the user what to do: move the thing away or rename it.
        EXPECT_NE(result.reason.find("移走或改名"), std::string::npos) << result.reason;
        EXPECT_TRUE(WithoutLatinLetters(result.reason)) << result.reason;
    }
    EXPECT_NE(NonFileKindAt(path), "");
    struct stat after {};
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    // The mode holds the type as well as the permissions, so a folder, pipe or link replaced by a
    // regular file would be noticed.
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    // Opening a dangling link for writing with creation allowed would make the file it points to,
    // so the refusal must come before the open.
    EXPECT_FALSE(std::filesystem::exists(folder.File("elsewhere"))) << "no file made where a link points";
}

// The pipe case also shows that the type is checked before opening: a blocking open for writing
// would wait for a reader, and the test would hang instead of failing.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, NotAFileTest,
    testing::Values(
        NotAFileCase{"Folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "文件夹"},
        NotAFileCase{"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); }, "命名管道"},
        NotAFileCase{"DanglingLink",
                     [](const std::string& p) {
                         std::filesystem::create_symlink(std::filesystem::path(p).parent_path() / "elsewhere", p);
                     },
                     "不存在"},
        // /dev/full fails every write, for the superuser too; it is refused first.
        NotAFileCase{"LinkToADevice", [](const std::string& p) { std::filesystem::create_symlink("/dev/full", p); },
                     "设备"}),
    [](const testing::TestParamInfo<NotAFileCase>& info) { return std::string(info.param.name); });

struct PartWriteCase {
    const char* name;
    std::optional<Bytes> before;  // nothing: no file
    rlim_t limit;
    friend void PrintTo(const PartWriteCase& c, std::ostream* os) { *os << c.name; }
};

class PartWriteTest : public testing::TestWithParam<PartWriteCase> {};

TEST_P(PartWriteTest, LeavesTheEarlierBytesAndLength)
{
    const PartWriteCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.File("Cini.dat");
    if (c.before)
        WriteBytes(path, *c.before);

    // Declared outside the block so that the checks run after the limit is lifted; a failure
    // message may itself go to a file, which the limit would cut.
    SettingsFileResult written;
    SettingsFileResult saved;
    {
        const FileSizeLimit limit(c.limit);
        written = WriteSettingsFile(folder.Path(), SomeRecord());
        // Works on what the failed write before it has left, so the earlier contents must survive
        // two failures in a row.
        saved = SaveSettingsFile(folder.Path(), SomeRecord());
    }
    EXPECT_EQ(written.status, SettingsFileStatus::WriteFailed);
    // The reason has to name the size as the cause, not just say that writing failed.
    EXPECT_NE(written.reason.find("大小"), std::string::npos) << written.reason;
    // Without an earlier file, saving stops at the missing file and does not get as far as the
    // limit.
    EXPECT_EQ(saved.status, c.before ? SettingsFileStatus::WriteFailed : SettingsFileStatus::Missing);
    if (c.before)
        EXPECT_EQ(ReadBytes(path), *c.before);
    else
        EXPECT_FALSE(std::filesystem::exists(path));
}

// The limits strike at different places. With 1000 the new record is cut inside the old file's
// length, so overwritten bytes would have to be put back. With 1500 a write in place would pass
// the old end at 700, so the length has to be restored as well. With no file before, nothing may
// be left at the path.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, PartWriteTest,
    testing::Values(PartWriteCase{"WholeRecordWithATail",
                                  [] {
                                      Bytes bytes = EncodedBytes(SomeRecord());
                                      // The new record starts with 0x00, the low byte of 50.0f, so
                                      // an overwritten first byte can be told from the old 0x11.
                                      bytes[0] = 0x11;  // differs from the new record in the part that gets written
                                      bytes.insert(bytes.end(), {'t', 'a', 'i', 'l'});
                                      return bytes;
                                  }(),
                                  1000},
                    PartWriteCase{"ShortFileThatWouldGrow", Bytes(700, 0x42), 1500},
                    PartWriteCase{"NoFileYet", std::nullopt, 1000}),
    [](const testing::TestParamInfo<PartWriteCase>& info) { return std::string(info.param.name); });

// Texts that cannot be stored are refused by both writers with the status the encoder gives, and
// the file on disk stays byte for byte the same.
TEST(SettingsFile, RefusedTextsWriteNothing)
{
    TempFolder folder;
    const Bytes original = EncodedBytes(SomeRecord());
    WriteBytes(folder.File("Cini.dat"), original);

    SettingsRecord tooLong = SomeRecord();
    // Together with the 44 bytes of the names this makes 144, above the limit of 112.
    tooLong.ReservedText3 = std::string(100, 'x');
    SettingsRecord unencodable = SomeRecord();
    unencodable.DiodeSeriesName = "µ";
    for (const auto& [record, status] : {std::pair{tooLong, SettingsFileStatus::TextsTooLong},
                                         std::pair{unencodable, SettingsFileStatus::NotEncodable}}) {
        for (auto write : {&WriteSettingsFile, &SaveSettingsFile}) {
            const SettingsFileResult result = write(folder.Path(), record);
            EXPECT_EQ(result.status, status);
            EXPECT_EQ(result.path, folder.File("Cini.dat"));
            EXPECT_FALSE(result.reason.empty());
        }
    }
    EXPECT_EQ(ReadBytes(folder.File("Cini.dat")), original);

    TempFolder empty;
    // WriteSettingsFile is the one that creates missing files, so it must encode the record before
    // it touches the folder; otherwise a refused record would leave an empty file, which the next
    // read would report as damaged.
    EXPECT_EQ(WriteSettingsFile(empty.Path(), tooLong).status, SettingsFileStatus::TextsTooLong);
    EXPECT_FALSE(std::filesystem::exists(empty.File("Cini.dat"))) << "not even created";
}

}  // namespace
