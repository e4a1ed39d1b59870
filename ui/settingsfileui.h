#pragma once
#include <string>

#include "ui/uicontext.h"

class QWidget;

// The settings file operations with what the user is told about them.
// Each returns true when the record was read or written. A missing file at a
// read or a guarded save shows the missing-file message and ends the program;
// any other failure is shown plainly and leaves the in-memory record as it is.

// Reading at load; a damaged file is reported and ends the program, so that
// it is never overwritten by a half-read record.
bool ReadSettingsWithMessages(UiContext& context, QWidget* parent);
// SaveSettingsFile: save current input and the list editors.
bool SaveSettingsWithMessages(UiContext& context, QWidget* parent);
// WriteSettingsFile: the options dialog; creates a missing file.
bool WriteSettingsWithMessages(UiContext& context, QWidget* parent);

// Names the file's place when the program is installed.
UserMessage MissingSettingsFileMessage(const std::string& programFolder = {});
// What a failed read or write other than a missing file tells: the file's
// path, the reason and what became of the file.
struct SettingsFileResult;
UserMessage SettingsFileFailureMessage(const SettingsFileResult& result, bool reading);
