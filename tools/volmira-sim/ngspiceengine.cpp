/*
 * Runs circuits in the ngspice shared library behind the TransientEngine calls. Load hands over
 * the cards, RunUntil starts or resumes ngspice's background thread and waits for it to stop,
 * Vector reads what was computed, and Unload drops the circuit with its results. ngspice answers
 * through the plain functions below, which pass its lines and thread state to the engine in
 * TheEngine. Error lines gather in errors_, and Load and RunUntil return false when they find some
 * there.
 */
#include "ngspiceengine.h"

#include <ngspice/sharedspice.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

NgspiceEngine* TheEngine = nullptr;

int TakeOutput(char* line, int, void*)
{
    TheEngine->TakeLine(line);
    return 0;
}

int TakeStatus(char*, int, void*)
{
    return 0;
}

// ngspice asks its caller to end the process; the worker ends after its reply.
int TakeExit(int, NG_BOOL, NG_BOOL, int, void*)
{
    return 0;
}

// The flag is true when the background thread has ended (its header says the opposite).
int TakeThread(NG_BOOL ended, int, void*)
{
    TheEngine->TakeThreadState(ended);
    return 0;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Lines on stderr that tell of trouble; the rest (the stop condition met, a
// pause, gmin stepping) are notes.
bool IsError(const std::string& line)
{
    const std::string text = Lower(line);
    // The harmless phrases are tried first and win: "Note: cannot ..." also holds "cannot", yet
    // counts as a note.
    for (const char* harmless : {"condition met", "pause requested", "simulation interrupted", "note:"})
        if (text.find(harmless) != std::string::npos)
            return false;
    for (const char* bad : {"error", "too small", "abort", "fatal", "singular", "unable", "fail", "cannot",
                            "can't", "unknown", "not found", "no such", "could not"})
        if (text.find(bad) != std::string::npos)
            return true;
    return false;
}

int Command(const std::string& text)
{
    std::string copy = text;
    return ngSpice_Command(copy.data());
}

}  // namespace

NgspiceEngine::NgspiceEngine()
{
    // Set before ngSpice_Init, since the callbacks go through this pointer as soon as ngspice
    // prints.
    TheEngine = this;
    ngSpice_Init(TakeOutput, TakeStatus, TakeExit, nullptr, nullptr, TakeThread, nullptr);
}

void NgspiceEngine::TakeLine(const char* line)
{
    std::lock_guard lock(mutex_);
    const std::string text = line;
    // ngspice puts the stream's name before a line: "stderr Error: x" is kept as "Error: x", and
    // stdout lines are dropped.
    if (text.rfind("stderr ", 0) == 0) {
        const std::string body = text.substr(7);
        if (IsError(body))
            errors_.push_back(body);
    }
}

void NgspiceEngine::TakeThreadState(bool ended)
{
    std::lock_guard lock(mutex_);
    threadEnded_ = ended;
    changed_.notify_all();
}

std::string NgspiceEngine::TakeErrors()
{
    std::lock_guard lock(mutex_);
    std::string joined;
    for (const std::string& error : errors_) {
        if (!joined.empty())
            joined += "; ";
        joined += error;
    }
    errors_.clear();
    return joined;
}

bool NgspiceEngine::Load(const std::vector<std::string>& deck, std::string& message)
{
    {
        std::lock_guard lock(mutex_);
        errors_.clear();
    }
    // ngSpice_Circ takes writable char pointers, so it gets copies of the cards, and a null
    // pointer ends the list.
    std::vector<std::string> cards = deck;
    std::vector<char*> lines;
    for (std::string& card : cards)
        lines.push_back(card.data());
    lines.push_back(nullptr);
    ngSpice_Circ(lines.data());
    loaded_ = true;
    started_ = false;
    message = TakeErrors();
    return message.empty();
}

bool NgspiceEngine::RunUntil(double stopTime, double timeLimit, std::string& message)
{
    char stop[64];
    std::snprintf(stop, sizeof stop, "stop when time > %.12g", stopTime);
    Command("delete all");
    Command(stop);
    {
        std::lock_guard lock(mutex_);
        // Cleared before the command goes out; left true from the last run, it would end the wait
        // below at once.
        threadEnded_ = false;
    }
    Command(started_ ? "bg_resume" : "bg_run");
    started_ = true;
    std::unique_lock lock(mutex_);
    const bool ended = changed_.wait_for(lock, std::chrono::duration<double>(timeLimit), [this] { return threadEnded_; });
    // mutex_ is not recursive, and both the callbacks and TakeErrors lock it, so it must be free
    // before either can run.
    lock.unlock();
    if (!ended) {
        // A pathological step can stall the run; halting leaves the library usable.
        Command("bg_halt");
        lock.lock();
        changed_.wait_for(lock, std::chrono::seconds(5), [this] { return threadEnded_; });
        lock.unlock();
        message = TakeErrors();
        // The limit is cut to whole seconds: 2.5 reads "no result within 2 s", followed by
        // ngspice's errors if it gave some.
        message = "no result within " + std::to_string(static_cast<int>(timeLimit)) + " s" +
                  (message.empty() ? "" : ": " + message);
        return false;
    }
    message = TakeErrors();
    return message.empty();
}

std::span<const double> NgspiceEngine::Vector(const std::string& name)
{
    std::string copy = name;
    const pvector_info info = ngGet_Vec_Info(copy.data());
    if (info == nullptr || info->v_realdata == nullptr || info->v_length <= 0)
        return {};
    // The span views ngspice's own memory without copying it, so read it before Unload destroys
    // the vectors.
    return {info->v_realdata, static_cast<std::size_t>(info->v_length)};
}

void NgspiceEngine::Unload()
{
    if (!loaded_)
        return;
    Command("destroy all");
    Command("remcirc");
    loaded_ = false;
    started_ = false;
    TakeErrors();
}
