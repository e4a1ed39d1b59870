#pragma once
#include <string>
#include <string_view>

// A file in the program's own folder: exactly one separator between the
// folder and the name.
std::string ProgramFilePath(std::string_view folder, std::string_view name);
