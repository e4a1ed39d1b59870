// The window program ended by SIGINT, SIGTERM or SIGHUP while a
// verification or the design curves run on slow fake workers, with an input
// changed and not saved, or while it asks whether to save that input: it
// ends with 128 + the signal, asks nothing (more), leaves Cini.dat as it was,
// and no worker or worker folder outlives it.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "settings/agreementmarker.h"
#include "tests/common/runningprocess.h"
#include "tests/settings/tempfolder.h"

namespace {

namespace fs = std::filesystem;

struct WindowSignalCase {
    const char* name;
    int signal;
    // verify: the verification runs; curves: the design curves run instead;
    // prompt: the question about the unsaved input is open, nothing runs
    const char* hook;
    bool toGroup;  // to the whole process group, as a terminal's Ctrl-C
    int exitStatus;
    friend void PrintTo(const WindowSignalCase& c, std::ostream* os) { *os << c.name; }
};

// Whether stderr came to hold `text` within 20 s.
bool WaitForText(const RunningProcess& process, const std::string& text)
{
    const auto limit = RunningProcess::Clock::now() + std::chrono::seconds(20);
    while (process.Err().find(text) == std::string::npos) {
        if (RunningProcess::Clock::now() >= limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class WindowSignal : public testing::TestWithParam<WindowSignalCase> {};

TEST_P(WindowSignal, StopsTheSimulationsAndEndsWithoutSaving)
{
    const WindowSignalCase& c = GetParam();
    // A program folder of its own: the program, its settings and the agreement
    // beside it, and the slow worker in the place of volmira-sim.
    const TempFolder program, tmpdir, runtime, streams;
    const fs::path build = VOLMIRA_BUILD_DIR;
    fs::copy_file(build / "volmira", program.File("volmira"));
    fs::copy_file(build / "Cini.dat", program.File("Cini.dat"));
    fs::copy_file(VOLMIRA_SLOW_WORKER, program.File("volmira-sim"));
    ASSERT_TRUE(WriteAgreementMarker(program.Path()));
    const std::vector<std::uint8_t> settingsBefore = ReadBytes(program.File("Cini.dat"));

    RunningProcess window({program.File("volmira")},
                          {"TMPDIR=" + tmpdir.Path(), "XDG_RUNTIME_DIR=" + runtime.Path(), "HOME=" + runtime.Path(),
                           "QT_QPA_PLATFORM=offscreen", "LD_PRELOAD=" VOLMIRA_START_HOOK_MODULE,
                           std::string("VOLMIRA_START_HOOK=") + c.hook},
                          streams.Path());
    ASSERT_GT(window.Pid(), 0) << "cannot start volmira";
    // The cancelled verification's folders are gone before the curves start,
    // so the workers found after the hook's word are the curves'.
    const std::string hook = c.hook;
    if (hook == "curves") {
        ASSERT_TRUE(WaitForText(window, "start hook: drawing the curves\n")) << window.Err();
    }
    if (hook == "prompt") {
        ASSERT_TRUE(WaitForText(window, "start hook: asked \"数据未保存，需要保存吗？\"\n")) << window.Err();
    }
    const std::vector<pid_t> workers = hook == "prompt" ? std::vector<pid_t>{} : WaitForSlowWorkers(tmpdir.Path(), 1);
    ASSERT_TRUE(hook == "prompt" || !workers.empty()) << "no simulation started\n" << window.Err();

    // Another message box would end it with 1; the hook gives up after 20 s with 2.
    ASSERT_NO_FATAL_FAILURE(SignalAndExpectACleanEnd(window, c.signal, c.toGroup, c.exitStatus, workers, tmpdir.Path()));
    EXPECT_EQ(ReadBytes(program.File("Cini.dat")), settingsBefore) << "the settings were written";
}

INSTANTIATE_TEST_SUITE_P(App, WindowSignal,
                         testing::Values(WindowSignalCase{"SigintDuringVerification", SIGINT, "verify", false, 130},
                                         WindowSignalCase{"SigtermDuringVerification", SIGTERM, "verify", false, 143},
                                         WindowSignalCase{"SighupDuringVerification", SIGHUP, "verify", false, 129},
                                         WindowSignalCase{"SigtermDuringCurves", SIGTERM, "curves", false, 143},
                                         WindowSignalCase{"SigintToTheGroupDuringCurves", SIGINT, "curves", true, 130},
                                         WindowSignalCase{"SigtermWhileAskingToSave", SIGTERM, "prompt", false, 143}),
                         [](const testing::TestParamInfo<WindowSignalCase>& info) { return std::string(info.param.name); });

}  // namespace
