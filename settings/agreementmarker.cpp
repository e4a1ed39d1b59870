#include "settings/agreementmarker.h"

#include <cstdio>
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
    std::FILE* file = std::fopen(MarkerPath(folder).c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(MarkerBytes, 1, sizeof MarkerBytes, file) == sizeof MarkerBytes;
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
