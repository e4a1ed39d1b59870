// volmira-calc verify against workers that misbehave (the scripts under
// tests/sim/fakeworkers) and against faults around them: its parent killed
// outright, descriptors running short, a relative worker path. Every run
// ends by its deadline and leaves no process of a worker's group and no
// folder in its private TMPDIR.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "clirunner.h"
#include "sim/simmodel.h"
#include "tests/common/runningprocess.h"
#include "tests/common/scopedenvironment.h"
#include "tests/settings/tempfolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Clock = std::chrono::steady_clock;

// Whatever the machine's load, a process killed or a run stopped is gone
// within this beyond its limit.
constexpr auto Margin = std::chrono::seconds(5);

const std::vector<std::string> Design = {
    "verify",         "power", "--circuit",          "4",  "--rated-voltage", "220", "--frequency",   "50",
    "--diode-drop",   "0.7",   "--output-voltage",   "12", "--output-current", "1",  "--capacitance", "4700",
    "--va",           "30",    "--secondary",        "12", "--jobs",           "4"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& extra)
{
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

std::string FakeWorker(const std::string& name) { return std::string(VOLMIRA_FAKE_WORKERS) + "/" + name; }

// The living processes (zombies are dead) of these groups, waiting up to the
// margin for the killed ones to go.
std::vector<pid_t> LiveMembers(const std::vector<pid_t>& groups)
{
    const auto until = Clock::now() + Margin;
    for (;;) {
        std::vector<pid_t> live;
        for (const ProcessState& p : Processes())
            if (p.state != 'Z' && std::find(groups.begin(), groups.end(), p.group) != groups.end())
                live.push_back(p.pid);
        if (live.empty() || Clock::now() > until)
            return live;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A test's own folders: `temp` is the program's TMPDIR, `groups` the fake
// workers' record of their process groups.
struct Scene {
    TempFolder root;
    std::string temp = root.File("tmp");
    std::string groupsFile = root.File("groups");
    Scene() { fs::create_directory(temp); }

    std::vector<pid_t> Groups() const
    {
        std::ifstream file(groupsFile);
        std::vector<pid_t> groups;
        for (pid_t g; file >> g;)
            groups.push_back(g);
        return groups;
    }
};

struct FaultCase {
    const char* name;
    const char* script;
    const char* edit;         // sed program for edited.sh
    const char* timeLimit;    // --time-limit
    bool waveforms;           // the run asks for waveforms
    int exitCode;
    const char* message;      // in stderr
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultyWorker : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultyWorker, EndsByItsDeadlineWithItsMessageAndLeavesNothing)
{
    const FaultCase& c = GetParam();
    Scene scene;
    std::vector<std::string> args = With(Design, {"--worker", FakeWorker(c.script), "--time-limit", c.timeLimit});
    if (c.waveforms)
        args = With(args, {"--waveforms", "rated:" + scene.root.File("rated.csv")});
    const auto started = Clock::now();
    const CliRun run = [&] {
        const ScopedEnvironment temp("TMPDIR", scene.temp.c_str());
        const ScopedEnvironment groups("VOLMIRA_FAKE_GROUPS", scene.groupsFile.c_str());
        const ScopedEnvironment real("VOLMIRA_FAKE_REAL", VOLMIRA_SIM_PROGRAM);
        const ScopedEnvironment edit("VOLMIRA_FAKE_EDIT", c.edit);
        return RunCli(args);
    }();
    const auto took = Clock::now() - started;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (*c.message != '\0') {
        EXPECT_THAT(run.err, HasSubstr(c.message));
    }
    EXPECT_THAT(run.err, Not(HasSubstr("internal error")));
    EXPECT_LT(took, std::chrono::duration<double>(std::stod(c.timeLimit)) + Margin);
    const std::vector<pid_t> groups = scene.Groups();
    EXPECT_EQ(groups.size(), 5u);  // three corners and the two switch-on runs
    EXPECT_THAT(LiveMembers(groups), ::testing::IsEmpty());
    EXPECT_THAT(EntryNames(scene.temp), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, FaultyWorker,
    ::testing::Values(
        FaultCase{"Garbage", "garbage.sh", "", "10", false, 4, "the simulation worker's reply cannot be read"},
        FaultCase{"ClosesItsPipesAndSleeps", "silent.sh", "", "1", false, 4,
                  "the simulation worker did not finish within 1 s and was stopped"},
        FaultCase{"LeavesAChildHoldingThePipes", "background.sh", "", "10", false, 0, ""},
        FaultCase{"WritesWithoutEnd", "huge.sh", "", "20", false, 4, "reply too large"},
        FaultCase{"KilledBySignal", "killed.sh", "", "10", false, 4, "the simulation worker ended by signal 9"},
        FaultCase{"StopsItself", "stopped.sh", "", "1", false, 4,
                  "the simulation worker did not finish within 1 s and was stopped"},
        FaultCase{"NegativeInrush", "edited.sh", "s/\"inrushPeak\":/\"inrushPeak\":-/", "10", false, 4,
                  "damaged: the inrush peak is negative"},
        // JSON has no NaN: the worker writes one as null.
        FaultCase{"NaNInWaveforms", "edited.sh", "s/\"capacitorVoltage\":\\[[^],]*/\"capacitorVoltage\":[null/",
                  "10", true, 4, "cannot be read"},
        FaultCase{"WaveformsOfUnequalLength", "edited.sh", "s/\"capacitorVoltage\":\\[[^],]*,/\"capacitorVoltage\":[/",
                  "10", true, 4, "damaged: the waveforms differ in length"},
        FaultCase{"FiguresMissingOnACompletedRun", "edited.sh", "s/\"figures\":{[^}]*}/\"figures\":{}/", "10", false, 4,
                  "damaged: the figure inputPower is missing"},
        FaultCase{"ReversedWindow", "edited.sh", "s/\"window\":\\[\\([^],]*\\),\\([^]]*\\)\\]/\"window\":[\\2,\\1]/",
                  "10", false, 4, "damaged: its window runs from"},
        FaultCase{"HeadroomOnThePowerPage", "edited.sh", "s/\"figures\":{\"/\"figures\":{\"headroom\":0.5,\"/", "10",
                  false, 4, "damaged: the figure headroom does not belong to this circuit"}),
    [](const auto& info) { return std::string(info.param.name); });

std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    for (const ProcessState& p : Processes())
        if (p.parent == parent && p.state != 'Z')
            children.push_back(p.pid);
    return children;
}

// A sweep of two points whose corners take the worker tens of seconds each
// (a huge capacitor filling through a light load, settled by the chunked run
// because the shooting is capped); its parent killed
// outright, the workers end at the hang-up of the pipe only the parent held,
// not at their own end. Their private folders go with them; the parent's
// own, empty ones stay until a later run finds them a day old.
TEST(ParentKilled, TheWorkersEndWithItAndALaterRunRemovesItsDayOldFolders)
{
    Scene scene;
    std::vector<std::string> slow = Design;
    *(std::find(slow.begin(), slow.end(), "--output-current") + 1) = "0.01";
    *(std::find(slow.begin(), slow.end(), "--capacitance") + 1) = "470000:480000:10000";
    RunningProcess cli(With({VOLMIRA_CALC_PROGRAM}, With(slow, {"--worker", VOLMIRA_SIM_TEST_PROGRAM})),
                       {"TMPDIR=" + scene.temp, "VOLMIRA_TESTWORKER_SHOOTING_ITERATIONS=0"}, scene.root.Path());
    const pid_t calc = cli.Pid();
    ASSERT_GT(calc, 0);
    // Each point's pool runs two of its corners at once (--jobs 4 shared by
    // two points), all of them slow; on a machine of fewer cores than four,
    // fewer run at once.
    const std::size_t slowRuns = std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<pid_t> workers;
    for (const auto until = Clock::now() + std::chrono::seconds(30);
         workers.size() < slowRuns && Clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        workers = ChildrenOf(calc);
    }
    // Still running a while later: these runs are slow of their own.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    workers = ChildrenOf(calc);
    ASSERT_EQ(workers.size(), slowRuns);
    ASSERT_EQ(kill(calc, SIGKILL), 0);
    ASSERT_TRUE(cli.WaitUntil(Clock::now() + std::chrono::seconds(10)));
    EXPECT_THAT(LiveMembers(workers), ::testing::IsEmpty());

    const std::vector<std::string> left = EntryNames(scene.temp);
    EXPECT_EQ(left.size(), slowRuns);
    for (const std::string& name : left) {
        EXPECT_THAT(name, ::testing::StartsWith("volmira-sim-"));
        EXPECT_THAT(EntryNames(scene.temp + "/" + name), ::testing::IsEmpty()) << name;
    }
    // A day and an hour later, as far as their times go; one fresh folder and
    // a link to an old folder outside stay.
    const fs::path outside = scene.root.File("outside");
    fs::create_directory(outside);
    const fs::path link = fs::path(scene.temp) / "volmira-sim-link";
    fs::create_directory_symlink(outside, link);
    const fs::path fresh = fs::path(scene.temp) / "volmira-sim-fresh";
    fs::create_directory(fresh);
    const timespec old[2] = {{time(nullptr) - 25 * 3600, 0}, {time(nullptr) - 25 * 3600, 0}};
    for (const std::string& name : left)
        ASSERT_EQ(utimensat(AT_FDCWD, (scene.temp + "/" + name).c_str(), old, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, outside.c_str(), old, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, link.c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
    const CliRun later = [&] {
        const ScopedEnvironment temp("TMPDIR", scene.temp.c_str());
        return RunCli(With(Design, {"--worker", VOLMIRA_SIM_PROGRAM}));
    }();
    EXPECT_EQ(later.exitCode, 0) << later.err;
    EXPECT_THAT(EntryNames(scene.temp), ::testing::UnorderedElementsAre("volmira-sim-link", "volmira-sim-fresh"));
    EXPECT_TRUE(fs::is_directory(outside));
}

struct DescriptorCase {
    const char* name;
    const char* limit;  // ulimit -n
    const char* capacitance;
    std::size_t points;
    bool completes;     // every run, on fewer workers; else every run fails
};

void PrintTo(const DescriptorCase& c, std::ostream* os) { *os << c.name; }

class Descriptors : public ::testing::TestWithParam<DescriptorCase> {};

// Points side by side on up to 15 workers under few descriptors: the runs
// wait for descriptors while another worker holds them; a run that can never
// have one fails alone with the reason; nothing is left behind.
TEST_P(Descriptors, RunningShortFailsRunsNotTheProgram)
{
    const DescriptorCase& c = GetParam();
    Scene scene;
    std::vector<std::string> sweep = Design;
    *(std::find(sweep.begin(), sweep.end(), "--capacitance") + 1) = c.capacitance;
    *(std::find(sweep.begin(), sweep.end(), "--jobs") + 1) = "15";
    std::vector<std::string> shell = {"/bin/sh", "-c", std::string("ulimit -n ") + c.limit + " && exec \"$0\" \"$@\"",
                                      VOLMIRA_CALC_PROGRAM};
    shell = With(shell, With(sweep, {"--worker", FakeWorker("background.sh"), "--json"}));
    RunningProcess cli(shell,
                       {"TMPDIR=" + scene.temp, "VOLMIRA_FAKE_GROUPS=" + scene.groupsFile,
                        std::string("VOLMIRA_FAKE_REAL=") + VOLMIRA_SIM_PROGRAM},
                       scene.root.Path());
    const std::optional<int> status = cli.WaitUntil(Clock::now() + std::chrono::minutes(5));
    ASSERT_TRUE(status);
    const std::string err = cli.Err();
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), c.completes ? 0 : 4) << err;
    EXPECT_THAT(err, Not(HasSubstr("internal error")));
    std::istringstream outFile(cli.Out());
    std::size_t points = 0;
    for (std::string line; std::getline(outFile, line); ++points) {
        const Json point = Json::parse(line);
        std::vector<Json> runs(point.at("corners").begin(), point.at("corners").end());
        runs.push_back(point.at("switchOn"));
        for (const Json& r : runs)
            if (c.completes)
                EXPECT_EQ(r.at("status"), "completed") << r.at("messages").dump();
            else
                EXPECT_THAT(r.at("messages").back().get<std::string>(),
                            ::testing::StartsWith(
                                "the simulation worker could not be started: too few file descriptors are left"));
    }
    EXPECT_EQ(points, c.points);
    EXPECT_THAT(LiveMembers(scene.Groups()), ::testing::IsEmpty());
    EXPECT_THAT(EntryNames(scene.temp), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Limits, Descriptors,
                         ::testing::Values(DescriptorCase{"FortyEight", "48", "1000:15000:1000", 15, true},
                                           DescriptorCase{"Twelve", "12", "1000:3000:1000", 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The worker is looked for where the caller stands, not in its private folder.
TEST(WorkerPath, ARelativePathIsTheCallersOwn)
{
    const std::string relative = fs::relative(VOLMIRA_SIM_PROGRAM, fs::current_path()).string();
    ASSERT_FALSE(fs::path(relative).is_absolute());
    const CliRun run = RunCli(With(Design, {"--worker", relative, "--json"}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Json::parse(run.out).at("corners")[1].at("status"), "completed");
}

struct LimitCase {
    const char* name;
    const char* value;
    const char* message;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class TimeLimitUsage : public ::testing::TestWithParam<LimitCase> {};

TEST_P(TimeLimitUsage, IsRefusedBeforeAnySimulation)
{
    const CliRun run = RunCli(With(Design, {"--time-limit", GetParam().value}));
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_THAT(run.err, HasSubstr(GetParam().message));
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeLimitUsage,
    ::testing::Values(LimitCase{"BelowOne", "0.5", "--time-limit: '0.5' is out of range"},
                      LimitCase{"AboveAnHour", "3601", "--time-limit: '3601' is out of range (1 to 3600)"},
                      LimitCase{"NotANumber", "soon", "--time-limit: 'soon' is not a number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimeLimit, TheHelpGivesItsRangeAndDefault)
{
    const CliRun help = RunCli({"verify", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("--time-limit S"));
    EXPECT_THAT(help.out, HasSubstr("1 to 3600 s; default 120"));
}

}  // namespace
