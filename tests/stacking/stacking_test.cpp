// Message boxes on a real X server with a real window manager: the box of the
// main window must come out above the program's stay-on-top windows and take
// the keyboard, and a question must stay open on Escape and on the window
// manager's close. The server, the window manager and the program's windows
// run in processes of their own, started only when a test runs.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A child process with optional pipes to its stdin and from its stdout.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    // Extra is "NAME=value" put into this process's environment; keepFd, when
    // not -1, stays open in the child under its own number.
    bool Start(const std::vector<std::string>& arguments, const std::vector<std::string>& extra = {},
               bool pipes = false, int keepFd = -1)
    {
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // An extra setting replaces the inherited one (getenv finds the first).
        std::vector<std::string> env = extra;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view inherited(*e);
            const std::string_view name = inherited.substr(0, inherited.find('=') + 1);
            if (std::none_of(extra.begin(), extra.end(), [&](const std::string& x) { return x.starts_with(name); }))
                env.emplace_back(inherited);
        }
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        int in[2] = {-1, -1};
        int out[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (pipes) {
            if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
                return false;
            posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
            posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        }
        if (keepFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, keepFd, keepFd);  // clears close-on-exec
        const int spawned = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (pipes) {
            close(in[0]);
            close(out[1]);
            toChild_ = in[1];
            fromChild_ = out[0];
        }
        if (spawned != 0)
            pid_ = -1;
        return spawned == 0;
    }

    // The next line of the child's stdout, or nothing by the deadline or at its end.
    std::optional<std::string> ReadLine(Clock::duration wait)
    {
        const auto deadline = Clock::now() + wait;
        for (;;) {
            if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd p{fromChild_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            char chunk[512];
            const ssize_t n = read(fromChild_, chunk, sizeof chunk);
            if (n <= 0)
                return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    void WriteLine(const std::string& line)
    {
        const std::string text = line + "\n";
        [[maybe_unused]] const ssize_t n = write(toChild_, text.data(), text.size());
    }

    // The exit status, or nothing when the child is still running after the wait.
    std::optional<int> Wait(Clock::duration wait)
    {
        const auto deadline = Clock::now() + wait;
        while (pid_ > 0) {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (Clock::now() >= deadline)
                return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            if (!Wait(5s)) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
            pid_ = -1;
        }
        for (int* fd : {&toChild_, &fromChild_})
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string buffer_;
};

// What a command prints on stdout.
std::string Output(const std::vector<std::string>& arguments)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return {};
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char chunk[512];
    for (ssize_t n; spawned == 0 && (n = read(out[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    close(out[0]);
    if (spawned == 0)
        waitpid(pid, nullptr, 0);
    return text;
}

// The window ids of an xprop WINDOW property line ("... # 0x400004, 0x600003").
std::vector<unsigned long> WindowIds(const std::string& line)
{
    std::vector<unsigned long> ids;
    const std::size_t hash = line.find('#');
    if (hash == std::string::npos)
        return ids;
    std::istringstream rest(line.substr(hash + 1));
    for (std::string word; std::getline(rest, word, ',');)
        ids.push_back(std::stoul(word, nullptr, 16));
    return ids;
}

// An X server and a window manager of the test's own.
class RealDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A probe that ended early must fail the case, not kill the test
        // binary when the next line is written to it (and leave the server).
        signal(SIGPIPE, SIG_IGN);
        home_ = std::filesystem::temp_directory_path() / ("volmira-stacking-" + std::to_string(getpid()));
        std::filesystem::create_directories(home_ / "program");
        std::filesystem::copy_file(std::filesystem::path(VOLMIRA_BUILD_DIR) / "Cini.dat", home_ / "program" / "Cini.dat");

        int ready[2];
        ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
        ASSERT_TRUE(server_.Start({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp"},
                                  {}, false, ready[1]))
            << "Xvfb is not installed (scripts/setup.sh installs it)";
        close(ready[1]);
        std::string number;
        pollfd p{ready[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 20000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb gave no display number";
        display_ = ":" + number;

        const std::string home = home_.string();
        ASSERT_TRUE(manager_.Start({"openbox", "--sm-disable"},
                                   {"DISPLAY=" + display_, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                    "XDG_CACHE_HOME=" + home + "/cache", "XDG_DATA_HOME=" + home + "/data"}))
            << "openbox is not installed (scripts/setup.sh installs it)";
        const auto deadline = Clock::now() + 20s;
        while (Root("_NET_SUPPORTING_WM_CHECK").find('#') == std::string::npos) {
            ASSERT_LT(Clock::now(), deadline) << "openbox did not start on " << display_
                                              << " (xprop comes with x11-utils)";
            std::this_thread::sleep_for(50ms);
        }
    }

    void TearDown() override
    {
        manager_.Stop();
        server_.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    std::string Root(const std::string& property)
    {
        return Output({"xprop", "-display", display_, "-root", property});
    }

    // Runs the probe's scenario and checks its box against the server's
    // stacking order; the box is left open.
    void ExpectTheBoxOnTopWithTheKeyboard(Child& probe, const std::string& scenario, const std::string& text)
    {
        ASSERT_TRUE(probe.Start({STACKING_PROBE, scenario, (home_ / "program").string()},
                                {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "HOME=" + home_.string()}, true));
        const std::optional<std::string> windows = probe.ReadLine(30s);
        ASSERT_TRUE(windows && windows->starts_with("windows ")) << windows.value_or("(nothing)");
        std::istringstream windowWords(windows->substr(8));
        unsigned long mainWindow = 0;
        unsigned long onTop = 0;
        windowWords >> mainWindow >> onTop;

        const std::optional<std::string> shown = probe.ReadLine(30s);
        ASSERT_TRUE(shown && shown->starts_with("box ")) << shown.value_or("(no message box)");
        std::istringstream boxWords(shown->substr(4));
        unsigned long box = 0;
        std::string focusWord;
        int focused = 0;
        boxWords >> box >> focusWord >> focused;
        EXPECT_THAT(*shown, ::testing::HasSubstr(text));

        // The window manager restacks as it maps; give it a moment to settle.
        std::vector<unsigned long> stacking;
        std::vector<unsigned long> active;
        const auto deadline = Clock::now() + 10s;
        auto settled = [&] {
            return !stacking.empty() && stacking.back() == box && active.size() == 1 && active[0] == box;
        };
        do {
            std::this_thread::sleep_for(50ms);
            stacking = WindowIds(Root("_NET_CLIENT_LIST_STACKING"));
            active = WindowIds(Root("_NET_ACTIVE_WINDOW"));
        } while (!settled() && Clock::now() < deadline);

        // Bottom to top; only the program's windows are mapped on this display.
        EXPECT_THAT(stacking, ::testing::Contains(mainWindow));
        EXPECT_THAT(stacking, ::testing::Contains(onTop));
        ASSERT_FALSE(stacking.empty());
        EXPECT_EQ(stacking.back(), box) << "the message box is not the topmost window: main " << mainWindow
                                        << ", on top " << onTop << ", stacking " << ::testing::PrintToString(stacking);
        EXPECT_THAT(active, ::testing::ElementsAre(box)) << "the message box is not the active window";
        EXPECT_EQ(focused, 1) << "the keyboard focus is not in the message box";
    }

    // The probe answers its box with a click; everything closes.
    void AnswerAndEnd(Child& probe)
    {
        probe.WriteLine("close");
        ExpectTheProbeToEnd(probe);
    }

    void ExpectTheProbeToEnd(Child& probe)
    {
        EXPECT_EQ(probe.ReadLine(20s).value_or("(nothing)"), "closed");
        EXPECT_EQ(probe.Wait(20s), std::optional<int>(0));
    }

    // Keys typed on the server's keyboard, as a user types them, into the
    // active window; the window manager acts on its own (Alt+F4 closes).
    void Type(const std::string& keys)
    {
        Child tool;
        ASSERT_TRUE(tool.Start({"xdotool", "key", keys}, {"DISPLAY=" + display_}))
            << "xdotool is not installed (scripts/setup.sh installs it)";
        ASSERT_EQ(tool.Wait(20s), std::optional<int>(0)) << "xdotool key " << keys;
    }

    std::filesystem::path home_;
    std::string display_;
    Child server_;
    Child manager_;
};

TEST_F(RealDisplay, ClosePromptComesAboveTheAboutBox)
{
    Child probe;
    ASSERT_NO_FATAL_FAILURE(ExpectTheBoxOnTopWithTheKeyboard(probe, "about", "数据未保存，需要保存吗？"));
    AnswerAndEnd(probe);
}

TEST_F(RealDisplay, InputMessageComesAboveTheOptionsDialog)
{
    Child probe;
    ASSERT_NO_FATAL_FAILURE(ExpectTheBoxOnTopWithTheKeyboard(probe, "options", "滤波电容太小！"));
    AnswerAndEnd(probe);
}

TEST_F(RealDisplay, OptionsBoxMessageComesAboveTheOptionsDialog)
{
    Child probe;
    ASSERT_NO_FATAL_FAILURE(ExpectTheBoxOnTopWithTheKeyboard(probe, "options-box", "频率不能为负值。"));
    AnswerAndEnd(probe);
}

// No on the close prompt quits without saving: neither Escape nor the window
// manager's close may answer it, only a button.
TEST_F(RealDisplay, ClosePromptIgnoresEscapeAndTheCloseBox)
{
    Child probe;
    ASSERT_NO_FATAL_FAILURE(ExpectTheBoxOnTopWithTheKeyboard(probe, "about", "数据未保存，需要保存吗？"));
    ASSERT_NO_FATAL_FAILURE(Type("Escape"));
    EXPECT_EQ(probe.ReadLine(20s).value_or("(nothing)"), "after escape open");
    ASSERT_NO_FATAL_FAILURE(Type("alt+F4"));
    EXPECT_EQ(probe.ReadLine(20s).value_or("(nothing)"), "after close open");
    AnswerAndEnd(probe);
}

// A box with OK alone still goes away with Escape or its close box.
TEST_F(RealDisplay, OkMessagesTakeEscapeAndTheCloseBoxAsOk)
{
    struct Case {
        const char* scenario;
        const char* text;
        const char* keys;
        const char* after;
    };
    const Case cases[] = {
        {"options", "滤波电容太小！", "Escape", "after escape answered"},
        {"options-box", "频率不能为负值。", "alt+F4", "after close answered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        Child probe;
        ASSERT_NO_FATAL_FAILURE(ExpectTheBoxOnTopWithTheKeyboard(probe, c.scenario, c.text));
        ASSERT_NO_FATAL_FAILURE(Type(c.keys));
        EXPECT_EQ(probe.ReadLine(20s).value_or("(nothing)"), c.after);
        ExpectTheProbeToEnd(probe);
    }
}

}  // namespace
