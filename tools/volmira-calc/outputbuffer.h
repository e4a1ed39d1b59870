#pragma once
#include <cstdio>
#include <string>
#include <string_view>

// The text AppendJsonNumber writes.
std::string JsonNumberText(float value);

// Collects output and hands it to a stream in large pieces, so a sweep of many
// rows neither allocates per row nor writes per number.
class OutputBuffer {
public:
    explicit OutputBuffer(std::FILE* file);
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Append(std::string_view text) { data_.append(text); }
    void Append(char c) { data_.push_back(c); }
    void AppendRepeated(char c, std::size_t count) { data_.append(count, c); }
    void AppendInteger(long long value);
    // Nine significant digits (as "%.9g"), which read back to the same float.
    void AppendNumber(float value);
    // As AppendNumber; null for an infinity or a NaN, which JSON cannot hold.
    void AppendJsonNumber(float value);
    // The text in double quotes with JSON escapes; UTF-8 passes unchanged.
    void AppendJsonString(std::string_view text);

    // Called after each record: writes out once enough has gathered.
    void EndRecord();
    void Flush();

private:
    std::FILE* file_;
    std::string data_;
};
