#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "settings/settingsrecord.h"

inline constexpr std::size_t SettingsRecordBytes = 2360;
inline constexpr const char* SettingsFileName = "Cini.dat";

enum class SettingsFileStatus {
    Ok,
    Missing,       // no regular file at the path
    Damaged,       // shorter than a record, or text counts run past it
    ReadFailed,
    WriteFailed,   // could not open, write or flush
    TextsTooLong,  // the six texts need more than 112 bytes
    NotEncodable,  // a text has no code page 936 form
};

struct SettingsFileResult {
    SettingsFileStatus status = SettingsFileStatus::Ok;
    std::string path;    // the file concerned
    std::string reason;  // plain words for the user when status is not Ok
    bool ok() const { return status == SettingsFileStatus::Ok; }
};

// The 2360-byte form of a record, or the reason it has none.
struct EncodedSettings {
    SettingsFileStatus status = SettingsFileStatus::Ok;
    std::array<std::uint8_t, SettingsRecordBytes> bytes{};
};
EncodedSettings EncodeSettingsRecord(const SettingsRecord& record);
// Decodes the first 2360 bytes; Damaged when there are fewer or the texts
// overrun the record. The record is left untouched unless Ok.
SettingsFileStatus DecodeSettingsRecord(std::span<const std::uint8_t> bytes, SettingsRecord& record);

// Reads Cini.dat in the folder into the record.
SettingsFileResult ReadSettingsFile(const std::string& folder, SettingsRecord& record);
// Writes the whole record at offset 0, creating the file when missing, never
// truncating it, flushed to the disk before it counts as written.
SettingsFileResult WriteSettingsFile(const std::string& folder, const SettingsRecord& record);
// Missing when the file is not there (nothing written); otherwise WriteSettingsFile.
SettingsFileResult SaveSettingsFile(const std::string& folder, const SettingsRecord& record);
