/*
 * Converts the settings record to and from a fixed block of bytes and keeps that block at the
 * start of a file. A write encodes first, so a record that cannot be stored never touches the
 * disk; then it looks at what lies at the path, keeps the old bytes in memory and writes the new
 * ones over them in place. SaveSettingsFile adds the demand that the file already exists. A read
 * hands its record over only after all of it was decoded.
 */
#include "settings/settingsfile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/codepage936.h"
#include "settings/programfilepath.h"

namespace {

// The lists hold 5 * 51 + 3 * 101 = 558 floats of 4 bytes, which makes 2232. Two 16-bit numbers
// follow, so the texts start at 2236.
constexpr std::size_t ApplicationTypeOffset = 2232;
constexpr std::size_t DiodeSelectModeOffset = 2234;
constexpr std::size_t TextsOffset = 2236;
constexpr std::size_t TextCount = 6;
// Each text has a 2-byte length in front of it, so six texts use 12 bytes before any character is
// stored: 2360 - 2236 - 12 = 112.
constexpr std::size_t MaxTextBytes = SettingsRecordBytes - TextsOffset - 2 * TextCount;  // 112

// The eight lists in file order; each starts where the one before it ends.
struct ListSlot {
    // Encode and DecodeSettingsRecord walk the same table through this member pointer, so both
    // agree on the order and size of the lists.
    ValueList SettingsRecord::*list;
    std::size_t elements;
};
constexpr ListSlot ListSlots[] = {
    {&SettingsRecord::FrequencyList, 51},
    {&SettingsRecord::DiodeDropList, 51},
    {&SettingsRecord::RegulatorDropList, 51},
    {&SettingsRecord::RatedVoltageList, 51},
    {&SettingsRecord::MinRatedVoltageList, 51},
    {&SettingsRecord::CapacitanceList, 101},
    {&SettingsRecord::OutputVoltageList, 101},
    {&SettingsRecord::OutputCurrentList, 101},
};

constexpr std::size_t ListBytes()
{
    std::size_t bytes = 0;
    for (const ListSlot& slot : ListSlots)
        bytes += 4 * slot.elements;
    return bytes;
}
// A changed element count stops the build here instead of shifting the fields behind it in files
// already written. The sum does not notice two entries changing places; their order has to be kept
// by hand.
static_assert(ListBytes() == ApplicationTypeOffset);
static_assert(MaxTextBytes == 112);

// Low byte first, whatever the byte order of the machine: 0x1234 is stored as 34 12.
void PutU16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t GetU16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

// Stores the bit pattern, not a rounded text, so a value is read back exactly. 1.0f is 0x3F800000
// and is stored as 00 00 80 3F.
void PutFloat(std::uint8_t* at, float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

float GetFloat(const std::uint8_t* at)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return std::bit_cast<float>(bits);
}

// EncodeSettingsRecord passes on only the encoded part; WriteSettingsFile also needs the reason
// for its result.
struct EncodeOutcome {
    EncodedSettings encoded;
    std::string reason;
};

// Both checks on the texts come before the first byte is stored, so a failed outcome carries a
// status and a reason but no partly filled block. Success sets no status: callers rely on
// EncodedSettings starting out as Ok.
EncodeOutcome Encode(const SettingsRecord& record)
{
    EncodeOutcome outcome;
    EncodedSettings& encoded = outcome.encoded;

    struct NamedText {
        const std::string* utf8;
        const char* caption;
    };
    const NamedText named[] = {
        {&record.DiodeSeriesName, "二极管系列名称"},
        {&record.RectifierCircuitName, "整流电路名称"},
        {&record.RegulatorCircuitName, "稳压电路名称"},
    };
    std::string converted[3];
    for (int i = 0; i < 3; ++i) {
        // The strict conversion: a character without a code page 936 form stops the save, where a
        // substitute would silently store a different name.
        auto bytes = Utf8ToCp936(*named[i].utf8);
        if (!bytes) {
            encoded.status = SettingsFileStatus::NotEncodable;
            outcome.reason = std::string(named[i].caption) + "“" + *named[i].utf8 +
                             "”含有代码页 936 中没有的字符";
            return outcome;
        }
        converted[i] = *std::move(bytes);
    }
    // File order, which DecodeSettingsRecord repeats by index. The reserved texts go out as the
    // raw bytes they were read as, so a read followed by a write leaves them unchanged.
    const std::string* texts[TextCount] = {
        &record.ReservedText1, &record.ReservedText2, &converted[0],
        &converted[1],         &converted[2],         &record.ReservedText3,
    };
    std::size_t textBytes = 0;
    for (const std::string* text : texts)
        textBytes += text->size();
    // The limit is on the sum, counted in converted bytes (a Chinese character takes two), so one
    // text may use all 112 if the others are empty. It also keeps the memcpy below inside the
    // block and every length within 16 bits.
    if (textBytes > MaxTextBytes) {
        encoded.status = SettingsFileStatus::TextsTooLong;
        outcome.reason = "各项文本共需 " + std::to_string(textBytes) + " 字节，超过了允许的 " +
                         std::to_string(MaxTextBytes) + " 字节";
        return outcome;
    }

    std::uint8_t* at = encoded.bytes.data();
    for (const ListSlot& slot : ListSlots) {
        const ValueList& list = record.*slot.list;
        // A shorter list is filled up with zeros and the surplus of a longer one is left out, so
        // the offsets behind it hold for any list size.
        for (std::size_t i = 0; i < slot.elements; ++i, at += 4)
            PutFloat(at, i < list.Size() ? list[i] : 0.0f);
    }
    PutU16(encoded.bytes.data() + ApplicationTypeOffset, static_cast<std::uint16_t>(record.ApplicationType));
    PutU16(encoded.bytes.data() + DiodeSelectModeOffset, static_cast<std::uint16_t>(record.DiodeSelectMode));
    at = encoded.bytes.data() + TextsOffset;
    for (const std::string* text : texts) {
        PutU16(at, static_cast<std::uint16_t>(text->size()));
        at += 2;
        std::memcpy(at, text->data(), text->size());
        at += text->size();
    }
    // The filler after the last text stays zero.
    return outcome;
}

// Unknown means that stat itself failed, for instance for lack of permission. It is kept apart so
// that a file that may well exist is not reported as missing.
enum class PathKind { RegularFile, NoRegularFile, Unknown };

// For reading: anything that is not a regular file counts as missing.
PathKind KindOf(const std::string& path, int& error)
{
    struct stat info {};
    // stat follows links: a link to a regular file counts as one, and a dangling link gives ENOENT
    // and counts as missing.
    if (stat(path.c_str(), &info) != 0) {
        error = errno;
        return (error == ENOENT || error == ENOTDIR) ? PathKind::NoRegularFile : PathKind::Unknown;
    }
    return S_ISREG(info.st_mode) ? PathKind::RegularFile : PathKind::NoRegularFile;
}

// Gives noun phrases, since PlaceOf and NotAFileResult put them in the middle of a sentence.
std::string KindWords(mode_t mode)
{
    if (S_ISDIR(mode))
        return "一个文件夹";
    if (S_ISFIFO(mode))
        return "一个命名管道";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "一个设备";
    if (S_ISSOCK(mode))
        return "一个套接字";
    return "一个特殊文件";
}

// For writing: what lies in the file's place.
enum class PlaceKind { Absent, RegularFile, Other, Unknown };

// lstat has to come first, because stat answers ENOENT both for an empty place and for a dangling
// link, and only the former may be written to. kind is filled only when the answer is Other.
PlaceKind PlaceOf(const std::string& path, std::string& kind, int& error)
{
    struct stat own {};
    if (lstat(path.c_str(), &own) != 0) {
        error = errno;
        // A missing parent folder also gives ENOENT and so counts as Absent; it shows up later,
        // when creating the file fails.
        return error == ENOENT ? PlaceKind::Absent : PlaceKind::Unknown;
    }
    if (!S_ISLNK(own.st_mode)) {
        if (S_ISREG(own.st_mode))
            return PlaceKind::RegularFile;
        kind = KindWords(own.st_mode);
        return PlaceKind::Other;
    }
    // A link counts as the file it leads to; writing through a dangling one
    // would create a file somewhere else.
    struct stat target {};
    if (stat(path.c_str(), &target) != 0) {
        error = errno;
        if (error == ENOENT) {
            kind = "一个指向不存在目标的链接";
            return PlaceKind::Other;
        }
        if (error == ELOOP) {
            kind = "一个循环的链接";
            return PlaceKind::Other;
        }
        return PlaceKind::Unknown;
    }
    if (S_ISREG(target.st_mode))
        return PlaceKind::RegularFile;
    kind = "一个链接，它指向" + KindWords(target.st_mode);
    return PlaceKind::Other;
}

SettingsFileResult Failure(SettingsFileStatus status, const std::string& path, std::string reason)
{
    return {status, path, std::move(reason), 0};
}

// A file that is there and cannot be read: never taken for a damaged one.
SettingsFileResult ReadFailure(const std::string& path, int error)
{
    // The errno value is kept beside its wording, so a caller can still tell the causes apart.
    SettingsFileResult result = Failure(SettingsFileStatus::ReadFailed, path, FileErrorReason(error));
    result.error = error;
    return result;
}

SettingsFileResult MissingResult(const std::string& path)
{
    return Failure(SettingsFileStatus::Missing, path, "文件不存在");
}

SettingsFileResult NotAFileResult(const std::string& path, const std::string& kind)
{
    return Failure(SettingsFileStatus::NotAFile, path,
                   "这个位置上是" + kind + "，不是普通文件，所以什么也没有写入。请把它移走或改名，再保存一次。");
}

// Writes from offset 0; done tells how many bytes reached the file.
bool WriteAllAt(int fd, const std::uint8_t* data, std::size_t size, std::size_t& done, int& error)
{
    // done is kept up to date on failure too: WriteSettingsFile needs it to know how much of the
    // old content was overwritten.
    done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        // A return of 0 sets no errno, so a full disk is reported; trying again could loop
        // forever.
        if (n == 0) {
            error = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The first bytes of the file as they are before a write; false when they
// cannot be read.
bool ReadHead(int fd, std::array<std::uint8_t, SettingsRecordBytes>& head, std::size_t& size, int& error)
{
    // A file shorter than the record is no error: the loop ends at its last byte and size tells
    // how many bytes there are, 0 for a file just created.
    size = 0;
    while (size < head.size()) {
        const ssize_t n = pread(fd, head.data() + size, head.size() - size, static_cast<off_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string FileErrorReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "没有访问该文件的权限";
    case EROFS:
        return "文件所在的磁盘只能读、不能写";
    case ENOSPC:
    case EDQUOT:
        return "磁盘空间已满";
    case EFBIG:
        return "文件超过了系统允许的大小";
    case EISDIR:
        return "该路径是一个文件夹，不是文件";
    // KindOf and PlaceOf sort out a missing file beforehand. What arrives here from a write is a
    // failed attempt to create the file, and that means its folder is absent.
    case ENOENT:
        return "文件所在的文件夹不存在";
    case ENOTDIR:
        return "路径中的某一部分不是文件夹";
    case ENAMETOOLONG:
        return "路径太长";
    case ELOOP:
        return "路径中的链接太多或者循环";
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
        return "文件正被其他程序占用";
    case EMFILE:
    case ENFILE:
        return "打开的文件太多";
    case ENOMEM:
        return "内存不足";
    case EIO:
        return "磁盘读写出错";
    case ENXIO:
    case ENODEV:
        return "设备不存在或者没有准备好";
    case EINVAL:
        return "该文件不支持这种操作";
    default:
        return "操作系统报告了错误（错误号 " + std::to_string(error) + "）";
    }
}

std::string NonFileKindAt(const std::string& path)
{
    std::string kind;
    int error = 0;
    // Empty also when the place could not be examined, so an empty answer is no promise that a
    // write will succeed.
    return PlaceOf(path, kind, error) == PlaceKind::Other ? kind : std::string();
}

EncodedSettings EncodeSettingsRecord(const SettingsRecord& record)
{
    return Encode(record).encoded;
}

// Leaves record as it was unless the answer is Ok, and ignores bytes past the record's size. Only
// a short block or a text length that runs out of the block counts as damage; the numbers are
// taken as they are.
SettingsFileStatus DecodeSettingsRecord(std::span<const std::uint8_t> bytes, SettingsRecord& record)
{
    if (bytes.size() < SettingsRecordBytes)
        return SettingsFileStatus::Damaged;
    const std::uint8_t* data = bytes.data();

    SettingsRecord decoded;
    const std::uint8_t* at = data;
    for (const ListSlot& slot : ListSlots) {
        ValueList list(slot.elements);
        for (std::size_t i = 0; i < slot.elements; ++i, at += 4)
            list[i] = GetFloat(at);
        decoded.*slot.list = std::move(list);
    }
    decoded.ApplicationType = static_cast<std::int16_t>(GetU16(data + ApplicationTypeOffset));
    decoded.DiodeSelectMode = static_cast<std::int16_t>(GetU16(data + DiodeSelectModeOffset));

    std::string raw[TextCount];
    std::size_t pos = TextsOffset;
    for (std::string& text : raw) {
        // pos never passes the end of the record, so these subtractions cannot wrap around. With
        // pos at 2350 the length takes 2 bytes and 8 remain: a count of 8 still fits, a count of 9
        // is damage.
        if (SettingsRecordBytes - pos < 2)
            return SettingsFileStatus::Damaged;
        const std::size_t count = GetU16(data + pos);
        pos += 2;
        if (count > SettingsRecordBytes - pos)
            return SettingsFileStatus::Damaged;
        text.assign(reinterpret_cast<const char*>(data + pos), count);
        pos += count;
    }
    decoded.ReservedText1 = std::move(raw[0]);
    decoded.ReservedText2 = std::move(raw[1]);
    // A "?" put in for a bad byte is what the next save writes, while the reserved texts around
    // the names keep their original bytes.
    decoded.DiodeSeriesName = Cp936ToUtf8Lenient(raw[2]);
    decoded.RectifierCircuitName = Cp936ToUtf8Lenient(raw[3]);
    decoded.RegulatorCircuitName = Cp936ToUtf8Lenient(raw[4]);
    decoded.ReservedText3 = std::move(raw[5]);

    record = std::move(decoded);
    return SettingsFileStatus::Ok;
}

SettingsFileResult ReadSettingsFile(const std::string& folder, SettingsRecord& record)
{
    return ReadSettingsFileAt(ProgramFilePath(folder, SettingsFileName), record);
}

SettingsFileResult ReadSettingsFileAt(const std::string& path, SettingsRecord& record)
{
    int error = 0;
    // The look comes before open because opening a named pipe for reading would wait until
    // somebody writes to it.
    switch (KindOf(path, error)) {
    case PathKind::NoRegularFile:
        return MissingResult(path);
    case PathKind::Unknown:
        return ReadFailure(path, error);
    case PathKind::RegularFile:
        break;
    }

    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ReadFailure(path, errno);
    std::array<std::uint8_t, SettingsRecordBytes> buffer{};
    std::size_t got = 0;
    // read may deliver less than was asked for, so only a return of 0 means the end of the file.
    // Bytes past the record are not read.
    while (got < buffer.size()) {
        const ssize_t n = read(fd, buffer.data() + got, buffer.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved before close, which may set errno itself.
            const int readError = errno;
            close(fd);
            return ReadFailure(path, readError);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);

    if (got < SettingsRecordBytes)
        return Failure(SettingsFileStatus::Damaged, path,
                       "文件只有 " + std::to_string(got) + " 字节，不足一个完整记录的 " +
                           std::to_string(SettingsRecordBytes) + " 字节");
    // The size was checked above, so a failure here can only come from a text length.
    if (DecodeSettingsRecord(std::span<const std::uint8_t>(buffer.data(), got), record) !=
        SettingsFileStatus::Ok)
        return Failure(SettingsFileStatus::Damaged, path, "文件中的文本长度超出了记录的范围");
    return {SettingsFileStatus::Ok, path, {}, 0};
}

SettingsFileResult WriteSettingsFile(const std::string& folder, const SettingsRecord& record)
{
    const std::string path = ProgramFilePath(folder, SettingsFileName);
    const EncodeOutcome outcome = Encode(record);
    if (outcome.encoded.status != SettingsFileStatus::Ok)
        return Failure(outcome.encoded.status, path, outcome.reason);

    std::string kind;
    int error = 0;
    switch (PlaceOf(path, kind, error)) {
    case PlaceKind::Other:
        return NotAFileResult(path, kind);
    case PlaceKind::Unknown:
        return Failure(SettingsFileStatus::WriteFailed, path, FileErrorReason(error));
    case PlaceKind::Absent:
    case PlaceKind::RegularFile:
        break;
    }

    // Never truncate: bytes past the record belong to whoever put them there.
    bool created = false;
    // Opened for reading too, because ReadHead needs the old bytes. The first attempt goes without
    // O_CREAT so that created is true only for a file made by this call; O_EXCL makes the second
    // fail if another process was quicker, and its file is then never unlinked below.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        created = fd >= 0;
    }
    if (fd < 0)
        return Failure(SettingsFileStatus::WriteFailed, path, FileErrorReason(errno));
    struct stat opened {};
    // Asks about the file that is open, not about the path, which may lead elsewhere by now.
    if (fstat(fd, &opened) != 0) {
        const int error = errno;
        close(fd);
        return Failure(SettingsFileStatus::WriteFailed, path, FileErrorReason(error));
    }
    if (!S_ISREG(opened.st_mode)) {
        // Swapped since it was looked at.
        close(fd);
        return NotAFileResult(path, KindWords(opened.st_mode));
    }

    // What the record's place holds now, to put back if the write stops part-way.
    std::array<std::uint8_t, SettingsRecordBytes> before{};
    std::size_t beforeSize = 0;
    // Has to happen before the first write, as these bytes exist nowhere else afterwards. Without
    // them a failed write could not be undone, so nothing is written.
    if (!ReadHead(fd, before, beforeSize, error)) {
        close(fd);
        return Failure(SettingsFileStatus::WriteFailed, path, "无法读取文件原来的内容：" + FileErrorReason(error));
    }
    const off_t beforeLength = opened.st_size;

    std::size_t done = 0;
    if (!WriteAllAt(fd, outcome.encoded.bytes.data(), outcome.encoded.bytes.size(), done, error)) {
        const std::string reason = FileErrorReason(error);
        if (created) {
            // A file that this call created holds no complete record: leave none behind.
            close(fd);
            unlink(path.c_str());
            return Failure(SettingsFileStatus::WriteFailed, path, reason);
        }
        bool restored = true;
        // With done at 0 the old content was never touched and counts as restored.
        if (done > 0) {
            std::size_t putBack = 0;
            int restoreError = 0;
            // A 1000-byte file whose write stopped at 1500 gets its 1000 old bytes back and, as
            // 1500 is more than 1000, is cut to 1000 again. With 3000 bytes in the file, 1500 are
            // put back and nothing is cut.
            restored = WriteAllAt(fd, before.data(), std::min(done, beforeSize), putBack, restoreError) &&
                       (static_cast<off_t>(done) <= beforeLength || ftruncate(fd, beforeLength) == 0) &&
                       fsync(fd) == 0;
        }
        close(fd);
        // WriteDamaged tells the caller that old and new bytes may now be mixed. The reason is
        // that of the failed write, not of the failed restore.
        return Failure(restored ? SettingsFileStatus::WriteFailed : SettingsFileStatus::WriteDamaged, path, reason);
    }
    bool confirmed = true;
    // All bytes were accepted by now, but a failing fsync or close leaves open whether they
    // reached the disk. The old content is not put back, and the status says unconfirmed instead
    // of failed.
    if (fsync(fd) != 0) {
        error = errno;
        confirmed = false;
    }
    // close stands first in the condition so that it runs even after a failed fsync; the earlier
    // error is the one reported.
    if (close(fd) != 0 && confirmed) {
        error = errno;
        confirmed = false;
    }
    if (!confirmed)
        return Failure(SettingsFileStatus::WriteUnconfirmed, path, FileErrorReason(error));
    return {SettingsFileStatus::Ok, path, {}, 0};
}

// Unlike WriteSettingsFile this never starts a file where it finds none: it answers Missing and
// leaves the decision to the caller.
SettingsFileResult SaveSettingsFile(const std::string& folder, const SettingsRecord& record)
{
    const std::string path = ProgramFilePath(folder, SettingsFileName);
    std::string kind;
    int error = 0;
    switch (PlaceOf(path, kind, error)) {
    case PlaceKind::Absent:
        return MissingResult(path);
    case PlaceKind::Other:
        return NotAFileResult(path, kind);
    case PlaceKind::Unknown:
        // A path through something that is no folder holds no file either.
        if (error == ENOTDIR)
            return MissingResult(path);
        return Failure(SettingsFileStatus::WriteFailed, path, FileErrorReason(error));
    case PlaceKind::RegularFile:
        break;
    }
    // The path is built and examined again in there, since WriteSettingsFile can also be called
    // directly.
    return WriteSettingsFile(folder, record);
}
