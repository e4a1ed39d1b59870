#pragma once
#include <span>
#include <string_view>

#include "settings/settingsrecord.h"

// What tells one value-list editor from another; the editor itself is one
// class for all eight.
struct ValueListEditorEntry {
    const char* windowName;     // objectName of the editor window
    const char* heading;        // drawn in the title block
    ValueList SettingsRecord::*list;
    const char* unit;
    int capacity;               // presets it may hold: elements 1..capacity
    const char* defaultText;    // put in place of a text that is no number
    const char* caption;        // window title
    const char* menuName;  // objectName of the main window's menu entry
    const char* menuCaption;
};

// The eight editors in the order of the "数据管理" submenu.
std::span<const ValueListEditorEntry> ValueListEditorEntries();
// nullptr when no editor has that window name.
const ValueListEditorEntry* FindValueListEditorEntry(std::string_view windowName);
