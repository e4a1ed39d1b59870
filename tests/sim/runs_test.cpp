// The runs around the simulator: retries, failures, cancelling, the private
// folder, and a sizing checked by simulating its transformer again.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/sizing.h"
#include "sim/verification.h"
#include "simhelpers.h"
#include "tests/common/scopedenvironment.h"
#include "tests/settings/tempfolder.h"

namespace {

using ::testing::HasSubstr;

PointRequest BridgeCorner(const DesignSetup& setup)
{
    return setup.CornerRequest(setup.Transformer(TransformerType::Toroidal, 30, 12, std::nullopt, std::nullopt),
                               Corner::Rated);
}

TEST(Retries, AFailedTryIsRetriedInTheOrderOfTheTable)
{
    const DesignSetup setup(PowerDesign(4, 12.0, 1.0, 4700.0), DefaultSimDefaults());
    const PointRequest request = BridgeCorner(setup);
    // The first two tries load a deck ngspice refuses.
    WorkerPool pool(FaultyWorkers({"VOLMIRA_TESTWORKER_FAILED_LOADS=2"}));
    const PointResult r = pool.Run({request}).front();
    ASSERT_TRUE(r.completed) << r.messages.back();
    const RetryStep& third = DefaultSimDefaults().retries[2];
    EXPECT_EQ(r.model.retries, 2);
    EXPECT_EQ(r.model.method, third.method);
    EXPECT_DOUBLE_EQ(r.model.maxStep, request.model.maxStep * third.stepFactor);
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_THAT(r.messages[0], HasSubstr("try 1 (trap"));
    EXPECT_THAT(r.messages[1], HasSubstr("try 2 (gear"));
    EXPECT_THAT(r.messages[1], HasSubstr("nosuchsubcircuit"));  // ngspice's own words

    WorkerPool plain(TestWorkers());
    const PointResult clean = plain.Run({request}).front();
    ASSERT_TRUE(clean.completed);
    EXPECT_EQ(clean.model.retries, 0);
    EXPECT_TRUE(clean.messages.empty());
    EXPECT_LT(Relative(*r.figures.outputDc, *clean.figures.outputDc), 1e-3);
}

TEST(Retries, ARunThatFailsEveryTryIsAFailureWithNgspicesMessage)
{
    const DesignSetup setup(PowerDesign(4, 12.0, 1.0, 4700.0), DefaultSimDefaults());
    WorkerPool pool(FaultyWorkers({"VOLMIRA_TESTWORKER_FAILED_LOADS=99"}));
    const VerificationResult v = RunVerification(
        setup, GivenTransformer{TransformerType::Toroidal, 30, 12, std::nullopt, std::nullopt}, pool, false);
    EXPECT_TRUE(v.failed);
    EXPECT_FALSE(v.ratings);
    ASSERT_EQ(v.corners.size(), 3u);
    for (const PointResult& c : v.corners) {
        EXPECT_FALSE(c.completed);
        EXPECT_EQ(c.messages.size(), DefaultSimDefaults().retries.size());
        EXPECT_THAT(c.messages.back(), HasSubstr("nosuchsubcircuit"));
    }
    const Json document = VerificationJson(setup, v);
    for (const Json& corner : document.at("corners")) {
        EXPECT_EQ(corner.at("status"), "failed");
        EXPECT_FALSE(corner.contains("figures"));
    }
    EXPECT_TRUE(document.at("ratings").is_null());
}

// Shooting capped at no Newton step: the corner falls back to one run in
// chunks, says so, and settles to the same figures by the same measure.
TEST(Settling, ACornerWhoseShootingFailsIsRunInChunksAndSaysSo)
{
    // Without leakage and on ideal mains the capacitor is the one state: one Jacobian period.
    DesignInputs in = PowerDesign(4, 12.0, 1.0, 4700.0);
    in.leakageInductance = 0.0;
    in.switchOn.idealMains = true;
    const DesignSetup setup(in, DefaultSimDefaults());
    const PointRequest request = BridgeCorner(setup);
    WorkerPool shooting(TestWorkers());
    const PointResult shot = shooting.Run({request}).front();
    ASSERT_TRUE(shot.completed) << shot.messages.back();
    EXPECT_EQ(shot.model.settling, Settling::Shooting);
    EXPECT_GE(shot.model.iterations, 1);

    WorkerPool capped(FaultyWorkers({"VOLMIRA_TESTWORKER_SHOOTING_ITERATIONS=0"}));
    const PointResult chunked = capped.Run({request}).front();
    ASSERT_TRUE(chunked.completed) << chunked.messages.back();
    EXPECT_EQ(chunked.model.settling, Settling::Chunked);
    EXPECT_EQ(chunked.model.iterations, 0);
    EXPECT_LE(chunked.model.imbalance, 1.0);
    // The first period and the Jacobian's, then whole chunks.
    EXPECT_EQ((chunked.model.cycles - 2) % DefaultSimDefaults().chunkPeriods, 0);
    EXPECT_EQ(ToJson(chunked.model).at("settling"), "chunked");
    for (const char* figure : {"outputDc", "secondaryRms", "diodePeak", "capacitorRippleRms"})
        EXPECT_LT(Relative(*FigureNamed(chunked.figures, figure), *FigureNamed(shot.figures, figure)), 2e-4) << figure;
}

TEST(Workers, AMissingWorkerIsSaidInOneMessage)
{
    WorkerPool pool(WorkerOptions{"/nonexistent/volmira-sim", 1, 10.0, {}});
    EXPECT_THAT(pool.Unavailable(), HasSubstr("volmira-sim was not found at /nonexistent/volmira-sim"));
    const DesignSetup setup(PowerDesign(4, 12.0, 1.0, 4700.0), DefaultSimDefaults());
    const PointResult r = pool.Run({BridgeCorner(setup)}).front();
    EXPECT_FALSE(r.completed);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_THAT(r.messages[0], HasSubstr("could not be started"));
}

// What the dynamic loader says when the library is not installed, from a
// stand-in worker that fails the same way.
TEST(Workers, AMissingNgspiceLibraryIsSaidInOneMessage)
{
    TempFolder folder;
    const std::string worker = folder.File("volmira-sim");
    {
        std::ofstream script(worker);
        script << "#!/bin/sh\necho 'volmira-sim: error while loading shared libraries: libngspice.so.0: cannot "
                  "open shared object file: No such file or directory' >&2\nexit 127\n";
    }
    std::filesystem::permissions(worker, std::filesystem::perms::owner_all);
    WorkerPool pool(WorkerOptions{worker, 1, 10.0, {}});
    EXPECT_EQ(pool.Unavailable(), "");
    const DesignSetup setup(PowerDesign(4, 12.0, 1.0, 4700.0), DefaultSimDefaults());
    const PointResult r = pool.Run({BridgeCorner(setup)}).front();
    EXPECT_FALSE(r.completed);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_THAT(r.messages[0], HasSubstr("the ngspice shared library (Debian package libngspice0) is missing"));
}

// A start-up file of the caller's folder or home would run in a worker that
// inherited them; the control run shows that this one would.
TEST(Workers, ASpiceinitInTheCallersFolderHasNoEffect)
{
    TempFolder folder;
    const std::string marker = folder.File("ran");
    {
        std::ofstream init(folder.File(".spiceinit"));
        init << "* a start-up file that leaves a trace\nshell touch " << marker << "\n";
    }
    const DesignSetup setup(PowerDesign(4, 12.0, 1.0, 4700.0), DefaultSimDefaults());
    const PointRequest request = BridgeCorner(setup);
    {
        std::ofstream file(folder.File("request.json"));
        file << ToJson(request).dump();
    }

    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    const PointResult r = [&] {
        const ScopedEnvironment home("HOME", folder.Path().c_str());
        WorkerPool pool(TestWorkers());
        return pool.Run({request}).front();
    }();
    std::filesystem::current_path(before);
    EXPECT_TRUE(r.completed);
    EXPECT_FALSE(std::filesystem::exists(marker));

    // Started by hand in that folder, the worker still reads no start-up
    // file: it moves into a private folder of its own, removed at its end.
    const std::string command = "cd '" + folder.Path() + "' && HOME='" + folder.Path() + "' TMPDIR='" +
                                folder.Path() + "' '" + VOLMIRA_SIM_PROGRAM + "' request.json > reply.json";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(marker));
    std::ifstream reply(folder.File("reply.json"));
    EXPECT_TRUE(PointResultFromJson(Json::parse(reply)).completed);
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("volmira-sim-")) << entry.path();

    // Control: plain ngspice started in that folder runs the file.
    const std::string plain = "cd '" + folder.Path() + "' && echo quit | HOME='" + folder.Path() +
                              "' ngspice -p > /dev/null 2>&1";
    ASSERT_EQ(std::system(plain.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(marker));
}

// Only our own folders are ever removed: one of another user, as old as the
// rest, stays. Needs root to make a folder another user owns.
TEST(Workers, DayOldFoldersOfAnotherUserStay)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    TempFolder folder;
    const std::string worker = folder.File("worker.sh");
    {
        std::ofstream script(worker);
        script << "#!/bin/sh\nexit 1\n";
    }
    std::filesystem::permissions(worker, std::filesystem::perms::owner_all);
    const std::string temp = folder.File("tmp");
    std::filesystem::create_directory(temp);
    const std::string ours = temp + "/volmira-sim-ours", theirs = temp + "/volmira-sim-theirs";
    std::filesystem::create_directory(ours);
    std::filesystem::create_directory(theirs);
    ASSERT_EQ(chown(theirs.c_str(), 4321, 4321), 0);
    const timespec old[2] = {{time(nullptr) - 25 * 3600, 0}, {time(nullptr) - 25 * 3600, 0}};
    for (const std::string& path : {ours, theirs})
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    const ScopedEnvironment tmp("TMPDIR", temp.c_str());
    WorkerPool pool(WorkerOptions{worker, 1, 10.0, {}});
    const DesignSetup setup(PowerDesign(4, 12.0, 1.0, 4700.0), DefaultSimDefaults());
    EXPECT_FALSE(pool.Run({BridgeCorner(setup)}).front().completed);
    EXPECT_FALSE(std::filesystem::exists(ours));
    EXPECT_TRUE(std::filesystem::exists(theirs));
}

TEST(Workers, CancelEndsTheRunAndEveryLaterRun)
{
    const DesignSetup setup(PowerDesign(4, 12.0, 1.0, 4700.0), DefaultSimDefaults());
    PointRequest slow = BridgeCorner(setup);
    slow.model.maxStep /= 50.0;  // a few seconds each
    const std::vector<PointRequest> requests(6, slow);
    WorkerOptions options = TestWorkers();
    options.jobs = 1;
    WorkerPool pool(options);
    std::vector<int> reported(requests.size(), 0);
    pool.onResult = [&](std::size_t index, const PointResult&) { ++reported[index]; };
    std::thread canceller([&pool] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pool.Cancel();
    });
    const std::vector<PointResult> results = pool.Run(requests);
    canceller.join();
    EXPECT_TRUE(pool.Cancelled());
    ASSERT_EQ(results.size(), requests.size());
    int cancelled = 0;
    for (std::size_t k = 0; k < results.size(); ++k) {
        EXPECT_EQ(reported[k], 1) << "result " << k;
        if (!results[k].completed) {
            ASSERT_EQ(results[k].messages.size(), 1u);
            EXPECT_EQ(results[k].messages[0], CancelledMessage);
            ++cancelled;
        }
    }
    EXPECT_GE(cancelled, 5);
    for (const PointResult& r : pool.Run({slow, slow})) {
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(r.messages, std::vector<std::string>{std::string(CancelledMessage)});
    }
}

// The transformer the sizing picked, simulated on its own at the low corner,
// has headroom; the next lower standard voltage of the same size has not.
TEST(Sizing, TheChosenTransformerMeetsTheRequirementAndTheNextLowerVoltageDoesNot)
{
    const DesignSetup setup(RegulatedDesign(0, 12.0, 1.0, 4700.0), DefaultSimDefaults());
    WorkerPool pool(TestWorkers());
    const SizingResult sizing = SizeTransformer(setup, TransformerType::Toroidal, pool);
    ASSERT_FALSE(sizing.failed);
    ASSERT_TRUE(sizing.meets) << sizing.reason;
    const TransformerChoice& t = sizing.transformer;
    const std::vector<double>& volts = DefaultSimDefaults().standardSecondaryVoltage;
    const auto at = std::find(volts.begin(), volts.end(), t.secondaryVoltage);
    ASSERT_NE(at, volts.end());
    ASSERT_NE(at, volts.begin());
    const TransformerChoice again =
        setup.Transformer(TransformerType::Toroidal, t.va, t.secondaryVoltage, std::nullopt, std::nullopt);
    const TransformerChoice lower =
        setup.Transformer(TransformerType::Toroidal, t.va, *(at - 1), std::nullopt, std::nullopt);
    const std::vector<PointResult> runs =
        pool.Run({setup.CornerRequest(again, Corner::Low), setup.CornerRequest(lower, Corner::Low),
                  setup.CornerRequest(again, Corner::Rated)});
    ASSERT_TRUE(runs[0].completed && runs[1].completed && runs[2].completed);
    EXPECT_GE(*runs[0].figures.headroom, 0.0);
    EXPECT_LT(*runs[1].figures.headroom, 0.0);
    EXPECT_LE(*runs[2].figures.secondaryRms, t.va / t.secondaryVoltage);
}

// Fails the runs a rule picks, with the given message; runs the rest.
class PickyRunner : public PointRunner {
public:
    PickyRunner(PointRunner& inner, std::function<bool(const PointRequest&)> fails, std::string message)
        : inner_(inner), fails_(std::move(fails)), message_(std::move(message))
    {
    }

    std::vector<PointResult> Run(const std::vector<PointRequest>& requests) override
    {
        std::vector<PointRequest> passed;
        for (const PointRequest& r : requests)
            if (!fails_(r))
                passed.push_back(r);
        std::vector<PointResult> ran = inner_.Run(passed);
        std::vector<PointResult> results;
        std::size_t next = 0;
        for (const PointRequest& r : requests)
            results.push_back(fails_(r) ? FailedPoint(r, message_) : std::move(ran[next++]));
        return results;
    }

private:
    PointRunner& inner_;
    std::function<bool(const PointRequest&)> fails_;
    std::string message_;
};

// A candidate whose run fails does not meet, and the search goes on: with
// every candidate above the chosen one failing, the same one is chosen. A
// cancel still ends the sizing.
TEST(Sizing, AFailedCandidateDoesNotEndTheSearchButACancelDoes)
{
    const DesignSetup setup(RegulatedDesign(3, 9.0, 0.3, 2200.0), DefaultSimDefaults());
    WorkerPool pool(TestWorkers());
    const SizingResult plain = SizeTransformer(setup, TransformerType::Ei, pool);
    ASSERT_TRUE(plain.meets) << plain.reason;

    const double emf = plain.transformer.emfRms;
    PickyRunner failing(pool, [emf](const PointRequest& r) { return r.model.emfRms > emf * 1.2; },
                        "the run did not settle");
    const SizingResult sized = SizeTransformer(setup, TransformerType::Ei, failing);
    EXPECT_FALSE(sized.failed);
    EXPECT_TRUE(sized.meets) << sized.reason;
    EXPECT_EQ(sized.transformer.va, plain.transformer.va);
    EXPECT_EQ(sized.transformer.secondaryVoltage, plain.transformer.secondaryVoltage);

    PickyRunner cancelled(pool, [](const PointRequest&) { return true; }, std::string(CancelledMessage));
    const SizingResult stopped = SizeTransformer(setup, TransformerType::Ei, cancelled);
    EXPECT_TRUE(stopped.failed);
    // The first batch only: at most three candidates, two runs each.
    EXPECT_GT(stopped.simulations, 0);
    EXPECT_LE(stopped.simulations, 6);
    // Its document names no transformer it never found.
    const VerificationResult result = RunSizing(setup, TransformerType::Ei, cancelled);
    EXPECT_TRUE(result.failed);
    EXPECT_FALSE(VerificationJson(setup, result).contains("transformer"));
}

// When every run fails, nothing meets: the result says so and why, and names
// no transformer that was not simulated.
TEST(Sizing, NothingMeetsWhenEveryRunFails)
{
    const DesignSetup setup(RegulatedDesign(0, 9.0, 0.3, 2200.0), DefaultSimDefaults());
    WorkerPool pool(TestWorkers());
    PickyRunner failing(pool, [](const PointRequest&) { return true; }, "the run did not settle");
    const SizingResult sizing = SizeTransformer(setup, TransformerType::Toroidal, failing);
    EXPECT_FALSE(sizing.failed);
    EXPECT_FALSE(sizing.meets);
    EXPECT_THAT(sizing.reason, HasSubstr("no standard transformer meets"));
    EXPECT_THAT(sizing.reason, HasSubstr("the run did not settle"));
}

}  // namespace
