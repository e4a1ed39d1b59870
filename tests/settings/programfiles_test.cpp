// Where the program's files lie: beside a portable program, split between
// the user's data folder and the program folder for an installed one.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "settings/programfilepath.h"
#include "settings/userdatafolder.h"
#include "tests/common/scopedenvironment.h"
#include "tests/settings/tempfolder.h"

namespace fs = std::filesystem;

namespace {

// A program folder with the shipped default settings, a home folder, and the
// environment pointing at that home.
struct Installation {
    explicit Installation(bool marked)
    {
        program = root.File("program");
        home = root.File("home");
        fs::create_directories(program);
        fs::create_directories(home);
        WriteBytes(program + "/Cini.dat", Default());
        // The marker file is the one difference between an installed and a portable program folder
        // here.
        if (marked)
            std::ofstream(program + "/" + InstallMarkerFileName) << "installed\n";
    }
    static std::vector<std::uint8_t> Default() { return {1, 2, 3, 4, 5}; }
    // Spelled out instead of asking UserDataFolderFor, so that a change of the folder rule makes
    // the tests fail.
    std::string UserFolder() const { return home + "/.local/share/volmira"; }

    // Must stay the first member: homeVariable below calls root.File() while the members are being
    // initialised, and members are built in the order of declaration.
    TempFolder root;
    std::string program;
    std::string home;
    // Uses root.File("home") and not the member home, which is still empty at this point because
    // the constructor body assigns it later.
    ScopedEnvironment homeVariable{"HOME", root.File("home").c_str()};
    // A value left over from the session running the tests would move the user folder away from
    // UserFolder().
    ScopedEnvironment dataHome{"XDG_DATA_HOME", nullptr};
};

}  // namespace

// The function takes both variables as arguments, so the table needs no change to the real
// environment. A data home counts only when it is an absolute path; otherwise the folder below the
// home is used.
TEST(ProgramFiles, UserDataFolderFollowsTheBaseDirectoryRules)
{
    struct Row {
        const char* name;
        const char* xdgDataHome;
        const char* home;
        std::string expected;
    };
    const Row rows[] = {
        {"data home set", "/data", "/home/u", "/data/volmira"},
        {"data home with a trailing slash", "/data/", "/home/u", "/data/volmira"},
        {"data home unset", nullptr, "/home/u", "/home/u/.local/share/volmira"},
        {"data home empty", "", "/home/u", "/home/u/.local/share/volmira"},
        {"relative data home is ignored", "data", "/home/u", "/home/u/.local/share/volmira"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UserDataFolderFor(row.xdgDataHome, row.home), row.expected);
    }
}

TEST(ProgramFiles, OnlyAnInstalledProgramKeepsItsWrittenFilesPerUser)
{
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "installed" : "portable");
        Installation installation(marked);
        const std::string& program = installation.program;
        // For a portable program the written files share the folder with the read-only ones, so
        // both expectations use the program folder.
        const std::string user = marked ? installation.UserFolder() : program;
        EXPECT_EQ(IsInstalledProgramFolder(program), marked);
        EXPECT_EQ(ProgramFilePath(program, "Cini.dat"), user + "/Cini.dat");
        EXPECT_EQ(ProgramFilePath(program, "Protocol.dat"), user + "/Protocol.dat");
        // Read-only files stay with the program either way.
        EXPECT_EQ(ProgramFilePath(program, "VmHelp.chm"), program + "/VmHelp.chm");
        // The shipped default is looked up beside the program whether or not the marker is there,
        // because the first start copies from it.
        EXPECT_EQ(ShippedFilePath(program, "Cini.dat"), program + "/Cini.dat");
    }
}

TEST(ProgramFiles, DataHomeMovesTheUserFilesOfAnInstalledProgram)
{
    Installation installation(true);
    const std::string dataHome = installation.root.File("data");
    // Replaces the setting made inside the installation. It is declared later and so destroyed
    // first, which keeps the two scopes nested.
    ScopedEnvironment set("XDG_DATA_HOME", dataHome.c_str());
    EXPECT_EQ(ProgramFilePath(installation.program, "Cini.dat"), dataHome + "/volmira/Cini.dat");
}

TEST(ProgramFiles, APortableProgramPreparesNothing)
{
    Installation installation(false);
    EXPECT_EQ(PrepareUserDataFolder(installation.program), UserDataFolderState::Portable);
    // Looks at .local and not just at the last folder, so that parent folders made on the way
    // would show too.
    EXPECT_FALSE(fs::exists(installation.home + "/.local"));
}

TEST(ProgramFiles, FirstStartMakesThePrivateFolderWithTheDefaultSettings)
{
    Installation installation(true);
    EXPECT_EQ(PrepareUserDataFolder(installation.program), UserDataFolderState::Created);
    EXPECT_EQ(ReadBytes(installation.UserFolder() + "/Cini.dat"), Installation::Default());
    // Exactly 0700: group and others get no access at all.
    EXPECT_EQ(fs::status(installation.UserFolder()).permissions(), fs::perms::owner_all);

    // Later starts leave what the user has, even a changed file.
    WriteBytes(installation.UserFolder() + "/Cini.dat", {9});
    EXPECT_EQ(PrepareUserDataFolder(installation.program), UserDataFolderState::Present);
    // One byte 9 differs from the five default bytes, so a second copy of the defaults would be
    // seen.
    EXPECT_EQ(ReadBytes(installation.UserFolder() + "/Cini.dat"), std::vector<std::uint8_t>{9});
}

TEST(ProgramFiles, AnExistingFolderWithoutSettingsGetsNoCopy)
{
    // The user moved Cini.dat away: that is reported, not silently undone.
    Installation installation(true);
    // The folder being there is what makes the state Present; its contents are not completed from
    // the shipped files.
    fs::create_directories(installation.UserFolder());
    std::ofstream(installation.UserFolder() + "/Protocol.dat") << "\"accepted\"\r\n";
    EXPECT_EQ(PrepareUserDataFolder(installation.program), UserDataFolderState::Present);
    EXPECT_FALSE(fs::exists(installation.UserFolder() + "/Cini.dat"));
}

TEST(ProgramFiles, AFailedFirstCopyLeavesNoFolderBehind)
{
    Installation installation(true);
    // Without the shipped file there is nothing to copy, which makes the preparation fail after
    // the marker has been found.
    fs::remove(installation.program + "/Cini.dat");
    EXPECT_EQ(PrepareUserDataFolder(installation.program), UserDataFolderState::Failed);
    // A folder left behind would count as Present at the next start and get no copy, so the user
    // would stay without settings.
    EXPECT_FALSE(fs::exists(installation.UserFolder()));

    // The next start, with the default back, succeeds.
    WriteBytes(installation.program + "/Cini.dat", Installation::Default());
    EXPECT_EQ(PrepareUserDataFolder(installation.program), UserDataFolderState::Created);
}
