#pragma once
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "tests/common/recordingmessageboxes.h"
#include "ui/uicontext.h"

// A program folder of its own, the recording services and a fresh state:
// what a window test builds its windows with.
struct TestContext {
    TestContext();
    // Puts the built default Cini.dat into the folder and reads it into the state.
    void InstallDefaultSettings();
    std::string FilePath(const std::string& name) const;
    std::vector<unsigned char> ReadFileBytes(const std::string& name) const;
    bool FileExists(const std::string& name) const;

    QTemporaryDir folder;
    ApplicationState state;
    RecordingMessageBoxes messages;
    RecordingProgramControl program;
    RecordingUrlOpener urls;
    UiContext context;
};

// The default Cini.dat produced by the build.
std::string DefaultSettingsFilePath();
