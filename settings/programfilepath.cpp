/*
 * Builds the paths of the program's files and picks the folder each belongs in. ProgramFilePath
 * sends the names that IsUserFileName knows to the user's data folder when the install marker lies
 * in the program folder; otherwise the file stays in the given folder. ShippedFilePath does the
 * joining in both cases, and no folder is created here.
 */
#include "settings/programfilepath.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

#include "settings/agreementmarker.h"
#include "settings/settingsfile.h"

namespace {

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

// HOME unset (a service, a cleaned environment): the account's own entry.
std::string AccountHome()
{
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && IsAbsolute(entry->pw_dir) ? entry->pw_dir : "";
}

}  // namespace

bool IsInstalledProgramFolder(std::string_view folder)
{
    std::error_code error;
    // The empty folder is refused first, because ShippedFilePath would turn it into "/installed".
    return !folder.empty() && std::filesystem::is_regular_file(ShippedFilePath(folder, InstallMarkerFileName), error);
}

bool IsUserFileName(std::string_view name)
{
    return name == SettingsFileName || name == AgreementMarkerFileName;
}

std::string UserDataFolderFor(const char* xdgDataHome, const char* home)
{
    if (IsAbsolute(xdgDataHome))
        return ShippedFilePath(xdgDataHome, "volmira");
    const std::string base = IsAbsolute(home) ? std::string(home) : AccountHome();
    return ShippedFilePath(ShippedFilePath(base.empty() ? "/" : base, ".local/share"), "volmira");
}

std::string UserDataFolder()
{
    return UserDataFolderFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::string ProgramFilePath(std::string_view folder, std::string_view name)
{
    if (IsUserFileName(name) && IsInstalledProgramFolder(folder))
        return ShippedFilePath(UserDataFolder(), name);
    return ShippedFilePath(folder, name);
}

std::string ShippedFilePath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    // "/opt/x" and "/opt/x/" both give "/opt/x/a" for the name "a"; an empty folder gives "/a".
    if (path.empty() || (path.back() != '/' && path.back() != '\\'))
        path += '/';
    path += name;
    return path;
}
