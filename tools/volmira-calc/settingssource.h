#pragma once
#include <string>
#include <string_view>

#include "settings/settingsrecord.h"

// The folder of the running executable (from /proc/self/exe), where the
// default Cini.dat lies.
std::string ProgramFolder();

// The settings file that `settings` shows without a file: the one beside the
// program, or for an installed program the user's own, and the shipped
// default while the user has none.
std::string DefaultSettingsFilePath(const std::string& programFolder);

// A settings file named directly or by its folder (then its Cini.dat).
std::string SettingsFilePath(std::string_view fileOrFolder);

// Reads and decodes the record; throws UsageError with the reason when the
// file is missing, unreadable or damaged.
SettingsRecord ReadSettingsRecord(const std::string& path);
