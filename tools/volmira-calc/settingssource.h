#pragma once
#include <string>
#include <string_view>

#include "settings/settingsrecord.h"

// The folder of the running executable (from /proc/self/exe), where the
// default Cini.dat lies.
std::string ProgramFolder();

// A settings file named directly or by its folder (then its Cini.dat).
std::string SettingsFilePath(std::string_view fileOrFolder);

// Reads and decodes the record; throws UsageError with the reason when the
// file is missing, unreadable or damaged.
SettingsRecord ReadSettingsRecord(const std::string& path);
