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

// At start-up: a file that cannot be read (a permission, the disk) is never
// called damaged, and a damaged one never merely unreadable; both say the
// file was left alone.
TEST(SettingsFileMessages, TellAnUnreadableFileFromADamagedOne)
{
    struct Row {
        SettingsFileStatus status;
        const char* reason;
        const char* says;
        const char* never;
    };
    const Row rows[] = {
        {SettingsFileStatus::ReadFailed, "没有访问该文件的权限", "无法读取设置文件：", "损坏"},
        {SettingsFileStatus::Damaged, "文件只有 100 字节，不足一个完整记录的 2360 字节", "设置文件已经损坏：", "无法读取"},
    };
    const std::string path = "/程序/Cini.dat";
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.status));
        const UserMessage told = SettingsFileFailureMessage({row.status, path, row.reason}, true);
        EXPECT_EQ(told.title, "文件错误");
        EXPECT_EQ(told.icon, MessageIcon::Warning);
        EXPECT_NE(told.text.find(std::string(row.says) + path + "\n" + row.reason + "\n"), std::string::npos)
            << told.text;
        EXPECT_NE(told.text.find("没有改动"), std::string::npos) << told.text;
        EXPECT_EQ(told.text.find(row.never), std::string::npos) << told.text;
    }
}

}  // namespace
