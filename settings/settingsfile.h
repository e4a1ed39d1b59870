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
    ReadFailed,    // a regular file that cannot be read (permissions, an I/O error)
    NotAFile,      // a folder, FIFO, device or dangling link in the file's place; nothing written
    WriteFailed,   // not written; the file holds what it held before
    WriteDamaged,  // failed part-way and the earlier bytes could not be put back
    WriteUnconfirmed,  // written, but the flush or close failed: maybe not on the disk
    TextsTooLong,  // the six texts need more than 112 bytes
    NotEncodable,  // a text has no code page 936 form
};

struct SettingsFileResult {
    SettingsFileStatus status = SettingsFileStatus::Ok;
    std::string path;    // the file concerned
    std::string reason;  // plain words for the user when status is not Ok
    int error = 0;       // with ReadFailed, the system's error number; else 0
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
// The same for a settings file at any path, under any name.
SettingsFileResult ReadSettingsFileAt(const std::string& path, SettingsRecord& record);
// Writes the whole record at offset 0, creating the file when missing, never
// truncating it, flushed to the disk before it counts as written. A write
// that fails part-way puts the earlier bytes back (and the earlier length),
// so the file never holds a record that is part new and part old.
SettingsFileResult WriteSettingsFile(const std::string& folder, const SettingsRecord& record);
// Missing when the file is not there (nothing written); otherwise WriteSettingsFile.
// Both refuse anything but a regular file in the file's place.
SettingsFileResult SaveSettingsFile(const std::string& folder, const SettingsRecord& record);

// What lies at a path, for messages: empty for a regular file (or a link to
// one) and for nothing at all, else words such as "一个文件夹".
std::string NonFileKindAt(const std::string& path);
// Plain Chinese words for an errno value; never the system's English text.
std::string FileErrorReason(int error);
