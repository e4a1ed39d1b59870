#include "settings/agreementmarker.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "settings/codepage936.h"
#include "settings/programfilepath.h"

namespace {

// "接受" in double quotes, then CR LF, in code page 936.
constexpr char MarkerBytes[] = {'"', '\xBD', '\xD3', '\xCA', '\xDC', '"', '\r', '\n'};
constexpr std::string_view AcceptWord = "接受";

std::string MarkerPath(const std::string& folder)
{
    return ProgramFilePath(folder, AgreementMarkerFileName);
}

// The first field as a comma-separated text reader sees it. The delimiters are
// all below 0x40, so they never occur inside a two-byte code page 936
// character and the bytes can be split before they are converted.
std::string_view FirstField(std::string_view data)
{
    std::size_t start = 0;
    while (start < data.size() && (data[start] == ' ' || data[start] == '\t'))
        ++start;
    data.remove_prefix(start);
    if (!data.empty() && data.front() == '"') {
        data.remove_prefix(1);
        return data.substr(0, data.find('"'));
    }
    return data.substr(0, data.find_first_of(",\r\n"));
}

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

AgreementMarkerState ReadAgreementMarker(const std::string& folder)
{
    const std::string path = MarkerPath(folder);
    if (!IsRegularFile(path))
        return AgreementMarkerState::Missing;

    std::ifstream in(path, std::ios::binary);
    if (!in)
        return AgreementMarkerState::Invalid;
    // Only the first field of the first line counts; a huge file is not read whole.
    std::string data(4096, '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    if (in.bad())
        return AgreementMarkerState::Invalid;
    data.resize(static_cast<std::size_t>(in.gcount()));

    const std::optional<std::string> field = Cp936ToUtf8(FirstField(data));
    return field && *field == AcceptWord ? AgreementMarkerState::Valid : AgreementMarkerState::Invalid;
}

bool DeleteAgreementMarker(const std::string& folder)
{
    const std::string path = MarkerPath(folder);
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return false;
    return std::filesystem::remove(path, error);
}

bool WriteAgreementMarker(const std::string& folder)
{
    std::string path = MarkerPath(folder);
    // Only a regular file (or nothing) may be replaced; a folder, a FIFO or a
    // device in its place is left alone.
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0) {
        // A link counts as what it leads to; a dangling one leads nowhere.
        if (S_ISLNK(info.st_mode) && stat(path.c_str(), &info) != 0)
            return false;
        if (!S_ISREG(info.st_mode))
            return false;
        // The file the link leads to is the one replaced; the link stays.
        std::error_code error;
        const std::filesystem::path target = std::filesystem::canonical(path, error);
        if (error)
            return false;
        path = target.string();
    } else if (errno != ENOENT) {
        return false;
    }

    // Written beside it and renamed over it, so a failed write leaves the
    // earlier state: no marker, or the one that was there.
    const std::string temporary = path + ".new-" + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    bool written = true;
    while (written && done < sizeof MarkerBytes) {
        const ssize_t n = write(fd, MarkerBytes + done, sizeof MarkerBytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
            done += static_cast<std::size_t>(n);
    }
    written = written && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    written = written && rename(temporary.c_str(), path.c_str()) == 0;
    if (!written)
        unlink(temporary.c_str());
    return written;
}
