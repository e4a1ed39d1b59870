#pragma once
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// The output could not be written (a full disk, a closed device); main()
// prints the reason on one line of stderr and exits with ExitOutput.
class OutputError : public std::runtime_error {
public:
    explicit OutputError(const std::string& reason) : std::runtime_error(reason) {}
};

// Flushes the stream and throws OutputError when anything written to it
// was lost.
void FlushOrThrow(std::FILE* file);

// The texts AppendNumber and AppendJsonNumber write.
std::string NumberText(float value);
std::string JsonNumberText(float value);

// Collects output and hands it to a stream in large pieces, so a sweep of many
// rows neither allocates per row nor writes per number.
class OutputBuffer {
public:
    explicit OutputBuffer(std::FILE* file);
    // Collects in memory only; TakeText() hands it over.
    OutputBuffer() : file_(nullptr) {}
    // Writes what is left without reporting; a lost write stays on the
    // stream's error flag, which main() tests at the end.
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Append(std::string_view text) { data_.append(text); }
    void Append(char c) { data_.push_back(c); }
    void AppendRepeated(char c, std::size_t count) { data_.append(count, c); }
    void AppendInteger(long long value);
    // The shortest decimal text that reads back as the same float.
    void AppendNumber(float value);
    // As AppendNumber; null for an infinity or a NaN, which JSON cannot hold.
    void AppendJsonNumber(float value);
    // The text in double quotes with JSON escapes; UTF-8 passes unchanged,
    // bytes that are no UTF-8 become U+FFFD.
    void AppendJsonString(std::string_view text);

    // Called after each record: writes out once enough has gathered.
    void EndRecord();
    // Hands everything to the stream and flushes it; throws OutputError when
    // the stream refuses, so a long sweep ends at the first lost write.
    void Flush();
    std::string TakeText() { return std::exchange(data_, {}); }

private:
    std::FILE* file_;
    std::string data_;
};
