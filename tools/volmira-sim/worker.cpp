/*
 * Carries one request from JSON text to a JSON result, with ngspice confined to a temporary
 * folder. Run reads and parses the request, enters the folder, starts the watch on the parent and
 * only then makes the engine. The folder's path is shared through privateFolder, so that either
 * the normal end in RunWorker or the watching thread can remove it.
 */
#include "worker.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ngspiceengine.h"
#include "sim/workerpool.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Set once, before the watch below starts.
std::string privateFolder;

void RemovePrivateFolder()
{
    if (privateFolder.empty())
        return;
    std::error_code ignored;
    fs::remove_all(privateFolder, ignored);
}

// Started by a pool, the worker holds one end of a pipe whose other end only
// its parent has: it hangs up when the parent ends, however it ends.
void WatchParent()
{
    const char* text = std::getenv(std::string(ParentFdVariable).c_str());
    if (text == nullptr)
        return;
    const int fd = std::atoi(text);
    std::thread([fd] {
        pollfd watch{fd, POLLIN, 0};
        // A signal may interrupt poll, which is no hang-up, so the wait starts again.
        while (poll(&watch, 1, -1) < 0 && errno == EINTR) {
        }
        RemovePrivateFolder();
        // _exit skips exit handlers and static destructors, which must not run while the main
        // thread may still be computing.
        _exit(75);
    }).detach();
}

// Makes the private folder, moves into it and leaves ngspice nothing of the
// caller's to read; false with the reason.
bool EnterPrivateFolder(std::string& reason)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/volmira-sim-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        reason = "no private folder in " + fs::path(pattern).parent_path().string() + ": " + std::strerror(errno);
        return false;
    }
    // Stored before chdir, so that RunWorker removes the folder even when entering it fails.
    privateFolder = pattern;
    if (chdir(privateFolder.c_str()) != 0) {
        reason = "cannot enter " + privateFolder + ": " + std::strerror(errno);
        return false;
    }
    // The names are collected first because unsetenv changes the list that environ walks.
    // "SPICE_X=1" gives "SPICE_X".
    std::vector<std::string> names;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.starts_with("SPICE_") || entry.starts_with("NGSPICE_"))
            names.push_back(entry.substr(0, entry.find('=')));
    }
    for (const std::string& name : names)
        unsetenv(name.c_str());
    setenv("HOME", privateFolder.c_str(), 1);
    return true;
}

int Run(int argc, char** argv, const EngineRun& run)
{
    std::string text;
    // The request is read before the change of folder, as a relative path in argv[1] would no
    // longer lead to the file afterwards.
    if (argc > 1) {
        std::ifstream file(argv[1], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "volmira-sim: cannot read %s\n", argv[1]);
            return 2;
        }
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } else {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    PointRequest request;
    try {
        request = PointRequestFromJson(Json::parse(text));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "volmira-sim: the request cannot be read: %s\n", error.what());
        return 2;
    }
    if (std::string reason; !EnterPrivateFolder(reason)) {
        std::fprintf(stderr, "volmira-sim: %s\n", reason.c_str());
        return 71;
    }
    WatchParent();
    NgspiceEngine engine;
    const PointResult result = run(request, engine);
    // With the replace handler, invalid UTF-8 in a string becomes a replacement character instead
    // of making dump throw.
    const std::string out = ToJson(result).dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Output is buffered, so a full disk or closed pipe may show only at the flush; status 0 needs
    // both checks to pass.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 74;
}

}  // namespace

int RunWorker(int argc, char** argv, const EngineRun& run)
{
    // Run has returned by now, so its engine is destroyed before the folder goes, whichever status
    // it gave.
    const int status = Run(argc, argv, run);
    RemovePrivateFolder();
    return status;
}
