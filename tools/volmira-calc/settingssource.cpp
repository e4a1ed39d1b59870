#include "settingssource.h"

#include <filesystem>
#include <system_error>

#include "settings/programfilepath.h"
#include "settings/settingsfile.h"
#include "usageerror.h"
#include "utf8text.h"

std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw UsageError("cannot find the program's own folder: " + error.message());
    return self.parent_path().string();
}

std::string DefaultSettingsFilePath(const std::string& programFolder)
{
    const std::string path = ProgramFilePath(programFolder, SettingsFileName);
    std::error_code error;
    if (IsInstalledProgramFolder(programFolder) && !std::filesystem::exists(path, error))
        return ShippedFilePath(programFolder, SettingsFileName);
    return path;
}

std::string SettingsFilePath(std::string_view fileOrFolder)
{
    std::error_code error;
    const std::string path(fileOrFolder);
    // The file in the folder named, even an installed program's folder: there
    // it is the shipped default, not the user's own.
    if (std::filesystem::is_directory(path, error))
        return ShippedFilePath(path, SettingsFileName);
    return path;
}

SettingsRecord ReadSettingsRecord(const std::string& path)
{
    SettingsRecord record;
    const SettingsFileResult read = ReadSettingsFileAt(path, record);
    switch (read.status) {
    case SettingsFileStatus::Ok:
        return record;
    case SettingsFileStatus::Missing: {
        // Something else in its place is named, so it is not taken for a typing error.
        const std::string kind = NonFileKindAt(path);
        if (!kind.empty())
            throw UsageError("settings file " + Echo(path) + " is no regular file but " + kind);
        throw UsageError("settings file " + Echo(path) + " not found");
    }
    case SettingsFileStatus::Damaged:
        throw UsageError("settings file " + Echo(path) + " is damaged (not a " + std::to_string(SettingsRecordBytes) +
                         "-byte record with readable texts)");
    default:
        // There, but unreadable: a permission or the disk, never the file's content.
        throw UsageError("cannot read settings file " + Echo(path) + ": " +
                         std::generic_category().message(read.error));
    }
}
