#include "settings/userdatafolder.h"

#include <filesystem>
#include <system_error>

#include "settings/programfilepath.h"
#include "settings/settingsfile.h"

namespace fs = std::filesystem;

UserDataFolderState PrepareUserDataFolder(const std::string& programFolder)
{
    if (!IsInstalledProgramFolder(programFolder))
        return UserDataFolderState::Portable;
    const fs::path folder = UserDataFolder();
    std::error_code error;
    if (fs::exists(folder, error) || error)
        return error ? UserDataFolderState::Failed : UserDataFolderState::Present;

    if (!fs::create_directories(folder, error))
        return UserDataFolderState::Failed;
    // The presets and the agreement are the user's own business.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    const fs::path settings = folder / SettingsFileName;
    if (!fs::copy_file(ShippedFilePath(programFolder, SettingsFileName), settings, error)) {
        // Leave no folder behind, so the next start tries again.
        fs::remove(settings, error);
        fs::remove(folder, error);
        return UserDataFolderState::Failed;
    }
    // The user saves into the copy even when the shipped file is read-only.
    fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
    return UserDataFolderState::Created;
}
