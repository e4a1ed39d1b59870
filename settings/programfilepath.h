#pragma once
#include <string>
#include <string_view>

// Every file of the program is found through ProgramFilePath.
//
// A program folder without the install marker (the build folder, a portable
// copy) holds all of the program's files. A folder with the marker is a
// system installation that no user may write to: there the files the program
// writes live in the user's own data folder, and everything else (help,
// default settings) is read from the program folder.

// Shipped beside an installed program; its presence, not a probe for a
// writable folder, decides where the written files live.
inline constexpr const char* InstallMarkerFileName = "installed";

bool IsInstalledProgramFolder(std::string_view folder);

// The written files: the settings and the agreement marker.
bool IsUserFileName(std::string_view name);

// $XDG_DATA_HOME/volmira, or ~/.local/share/volmira when it is unset, empty
// or not absolute. Read only for an installed program.
std::string UserDataFolder();
std::string UserDataFolderFor(const char* xdgDataHome, const char* home);

// The full path of a file of the program in `folder`: exactly one separator
// between the folder and the name. For an installed program a written file
// lies in UserDataFolder() instead.
std::string ProgramFilePath(std::string_view folder, std::string_view name);

// The file as shipped in the program folder itself, wherever the program
// keeps its own copy (the default Cini.dat of an installation).
std::string ShippedFilePath(std::string_view folder, std::string_view name);
