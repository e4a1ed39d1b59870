#pragma once
#include <string>

enum class UserDataFolderState {
    Portable,  // no install marker: every file stays beside the program
    Present,   // the user's data folder exists and is left as it is
    Created,   // first start: made, with the shipped default Cini.dat in it
    Failed,    // could not be made or filled; nothing half-made is left
};

// The first start of an installed program, when the user's data folder does
// not exist yet, makes it and copies the shipped default Cini.dat into it.
// Once the folder exists nothing is copied again, so a Cini.dat that the
// user moved away stays missing and is reported as such.
UserDataFolderState PrepareUserDataFolder(const std::string& programFolder);
