// A Cini.dat that is there and cannot be read stops the start with a
// message that says so and why, never that the file is damaged, and the
// file stays as it was.

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/volmira.h"
#include "tests/common/testcontext.h"
#include "tests/common/windowtesting.h"

namespace {

// File accesses of this thread as nobody (65534) while it lives, for a
// superuser whom permissions never stop: the kernel checks files against
// the thread's own filesystem ids.
class FilesAsNobody {
public:
    FilesAsNobody() : switched_(geteuid() == 0)
    {
        if (switched_) {
            setfsgid(65534);
            setfsuid(65534);
        }
    }
    ~FilesAsNobody()
    {
        if (switched_) {
            setfsuid(0);
            setfsgid(0);
        }
    }
    FilesAsNobody(const FilesAsNobody&) = delete;
    FilesAsNobody& operator=(const FilesAsNobody&) = delete;

private:
    bool switched_;
};

TEST(UnreadableSettingsWindow, StartSaysTheFileCannotBeReadAndWhy)
{
    TestContext test;
    test.InstallDefaultSettings();
    const std::string path = test.FilePath("Cini.dat");
    const std::vector<unsigned char> before = test.ReadFileBytes("Cini.dat");
    chmod(test.state.ProgramFolder.c_str(), 0755);
    chmod(path.c_str(), 0200);
    std::unique_ptr<Volmira> window;
    {
        const FilesAsNobody nobody;
        if (const int probe = open(path.c_str(), O_RDONLY); probe >= 0) {
            close(probe);
            GTEST_SKIP() << "the file stays readable (the superuser's reads are never refused)";
        }
        window = std::make_unique<Volmira>(test.context);
        EXPECT_FALSE(window->Load(QStringLiteral("[Unknown]")));
    }
    ASSERT_EQ(test.messages.shown.size(), 1u);
    const UserMessage& told = test.messages.shown[0];
    EXPECT_EQ(told.title, "文件错误");
    EXPECT_EQ(told.icon, MessageIcon::Warning);
    EXPECT_EQ(told.text, "无法读取设置文件：" + path + "\n没有访问该文件的权限\n文件没有改动。请排除上述原因后重新启动程序。");
    EXPECT_TRUE(test.program.Ended());
    window->close();
    chmod(path.c_str(), 0600);
    EXPECT_EQ(test.ReadFileBytes("Cini.dat"), before);
}

}  // namespace
