#include <string>

#include <gtest/gtest.h>

#include "settings/settingsfile.h"
#include "ui/settingsfileui.h"

namespace {

// What the user is told after each kind of failed write: the file, the
// reason, and what became of the file, never more alarm or comfort than is due.
TEST(SettingsFileMessages, SayWhatBecameOfTheFile)
{
    struct Row {
        SettingsFileStatus status;
        const char* says;
        const char* never;  // words that would be untrue here
    };
    const Row rows[] = {
        {SettingsFileStatus::WriteFailed, "文件保持原来的内容", "损坏"},
        {SettingsFileStatus::WriteDamaged, "可能已经损坏", "保持原来的内容"},
        {SettingsFileStatus::WriteUnconfirmed, "可能没有存到磁盘上", "没有保存"},
    };
    const std::string path = "/程序/Cini.dat";
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.status));
        const SettingsFileResult result{row.status, path, "磁盘空间已满"};
        const UserMessage told = SettingsFileFailureMessage(result, false);
        EXPECT_EQ(told.title, "文件错误");
        EXPECT_NE(told.text.find(path), std::string::npos) << told.text;
        EXPECT_NE(told.text.find(result.reason), std::string::npos) << told.text;
        EXPECT_NE(told.text.find(row.says), std::string::npos) << told.text;
        EXPECT_EQ(told.text.find(row.never), std::string::npos) << told.text;
    }
}

}  // namespace
