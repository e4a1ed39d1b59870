#include "outputbuffer.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr std::size_t FlushThreshold = 1 << 16;

// Nine significant digits: to_chars with a precision is specified as printf's "%.*g".
std::string_view NumberText(float value, char (&buffer)[32])
{
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::general, 9);
    return {buffer, static_cast<std::size_t>(written.ptr - buffer)};
}

[[noreturn]] void ThrowWriteError(int error)
{
    throw OutputError(std::string("cannot write the output: ") + (error != 0 ? std::strerror(error) : "write error"));
}

}  // namespace

std::string JsonNumberText(float value)
{
    char buffer[32];
    return std::isfinite(value) ? std::string(NumberText(value, buffer)) : std::string("null");
}

void FlushOrThrow(std::FILE* file)
{
    errno = 0;
    if (std::fflush(file) != 0 || std::ferror(file))
        ThrowWriteError(errno);
}

OutputBuffer::OutputBuffer(std::FILE* file) : file_(file)
{
    data_.reserve(FlushThreshold + 4096);
}

OutputBuffer::~OutputBuffer()
{
    if (!data_.empty() && file_ != nullptr)
        std::fwrite(data_.data(), 1, data_.size(), file_);
}

void OutputBuffer::AppendInteger(long long value)
{
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    data_.append(buffer, written.ptr);
}

void OutputBuffer::AppendNumber(float value)
{
    char buffer[32];
    data_.append(NumberText(value, buffer));
}

void OutputBuffer::AppendJsonNumber(float value)
{
    if (std::isfinite(value))
        AppendNumber(value);
    else
        data_.append("null");
}

void OutputBuffer::AppendJsonString(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    auto plain = [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\'; };
    data_.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs that need no escape go in whole.
        std::size_t run = i;
        while (run < text.size() && plain(text[run]))
            ++run;
        data_.append(text.data() + i, run - i);
        if (run == text.size())
            break;
        const char c = text[run];
        switch (c) {
        case '"': data_.append("\\\""); break;
        case '\\': data_.append("\\\\"); break;
        case '\n': data_.append("\\n"); break;
        case '\r': data_.append("\\r"); break;
        case '\t': data_.append("\\t"); break;
        default: {
            const auto byte = static_cast<unsigned char>(c);
            data_.append("\\u00");
            data_.push_back(Hex[byte >> 4]);
            data_.push_back(Hex[byte & 0xF]);
        }
        }
        i = run + 1;
    }
    data_.push_back('"');
}

void OutputBuffer::EndRecord()
{
    if (file_ != nullptr && data_.size() >= FlushThreshold)
        Flush();
}

void OutputBuffer::Flush()
{
    if (file_ == nullptr)
        return;
    if (!data_.empty()) {
        const std::size_t size = data_.size();
        errno = 0;
        const std::size_t written = std::fwrite(data_.data(), 1, size, file_);
        const int error = errno;
        data_.clear();
        if (written != size)
            ThrowWriteError(error);
    }
    FlushOrThrow(file_);
}
