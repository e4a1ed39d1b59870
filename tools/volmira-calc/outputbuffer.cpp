/*
 * Gathers output text in one string and hands it to a C stream in large pieces, or keeps it in
 * memory when there is no stream. The append methods only grow the string; EndRecord, called
 * between records, decides when it is long enough to Flush. Flush empties the string and reports a
 * lost write by exception. Numbers go through one shared formatter, so buffered output and the
 * free text functions agree.
 */
#include "outputbuffer.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "utf8text.h"

namespace {

// 65536 bytes. The constructor reserves 4096 more, so a record that crosses the mark by less than
// that does not make the string reallocate.
constexpr std::size_t FlushThreshold = 1 << 16;

// The float's shortest decimal text (0.7, not 0.699999988): positional where
// "%.9g" would be, with an exponent beyond.
std::string_view NumberText(float value, char (&buffer)[32])
{
    // The magnitude makes the sign irrelevant: 0.0001 and -0.0001 are both positional, while
    // 0.00005 becomes 5e-05. Positional text within these limits is short enough for the 32
    // characters, so the error code needs no test.
    const float magnitude = std::fabs(value);
    const bool positional = magnitude == 0.0f || (magnitude >= 1e-4f && magnitude < 1e9f);
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       positional ? std::chars_format::fixed : std::chars_format::scientific);
    // The view points into the caller's buffer and is valid only as long as that buffer.
    return {buffer, static_cast<std::size_t>(written.ptr - buffer)};
}

[[noreturn]] void ThrowWriteError(int error)
{
    throw OutputError(std::string("cannot write the output: ") + (error != 0 ? std::strerror(error) : "write error"));
}

}  // namespace

std::string NumberText(float value)
{
    char buffer[32];
    return std::string(NumberText(value, buffer));
}

std::string JsonNumberText(float value)
{
    return std::isfinite(value) ? NumberText(value) : std::string("null");
}

void FlushOrThrow(std::FILE* file)
{
    // Cleared first, so that a stale value from an earlier call is not given as the reason.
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
    // The longest 64-bit value takes 20 characters with its sign.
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
    auto plainAscii = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
    };
    data_.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs that need no escape go in whole; UTF-8 stays as it is.
        std::size_t run = i;
        while (run < text.size()) {
            if (plainAscii(text[run])) {
                ++run;
            } else if (static_cast<unsigned char>(text[run]) >= 0x80) {
                // A length of 0 means no valid sequence starts here, which ends the run and leaves
                // the byte to the switch.
                const std::size_t length = Utf8SequenceAt(text, run);
                if (length == 0)
                    break;
                run += length;
            } else {
                break;
            }
        }
        data_.append(text.data() + i, run - i);
        if (run == text.size())
            break;
        const char c = text[run];
        i = run + 1;
        switch (c) {
        case '"': data_.append("\\\""); break;
        case '\\': data_.append("\\\\"); break;
        case '\n': data_.append("\\n"); break;
        case '\r': data_.append("\\r"); break;
        case '\t': data_.append("\\t"); break;
        default: {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x80) {
                // Not UTF-8: JSON text must be, so the bytes become U+FFFD.
                data_.append("\xEF\xBF\xBD");
                // Replaces the step of one byte set above, so the whole bad part yields a single
                // U+FFFD. The part must be at least one byte long or the loop would not advance.
                i = run + Utf8BadPartAt(text, run);
                break;
            }
            data_.append("\\u00");
            data_.push_back(Hex[byte >> 4]);
            data_.push_back(Hex[byte & 0xF]);
        }
        }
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
        // Saved at once, before later calls can change errno. The text is dropped even when the
        // write failed, so the destructor does not send the same bytes again.
        const int error = errno;
        data_.clear();
        if (written != size)
            ThrowWriteError(error);
    }
    // Runs even with nothing gathered, because the stream may still hold bytes or an error of its
    // own.
    FlushOrThrow(file_);
}
