#include "ui/settingsfileui.h"

#include "settings/programfilepath.h"
#include "settings/settingsfile.h"

UserMessage MissingSettingsFileMessage(const std::string& programFolder)
{
    std::string text = "Cini.dat文件被改名或移走，请恢复该文件后重新启动！";
    // An installed program keeps the file in the user's data folder, which
    // the user cannot guess from the program's place.
    if (IsInstalledProgramFolder(programFolder))
        text += "\n" + ProgramFilePath(programFolder, SettingsFileName);
    return {MessageIcon::Information, "文件丢失错误", text};
}

namespace {

UserMessage FailureMessage(const SettingsFileResult& result, bool reading)
{
    std::string text = reading ? "无法读取设置文件：" : "设置文件没有保存：";
    text += result.path;
    if (!result.reason.empty())
        text += "\n" + result.reason;
    return {MessageIcon::Warning, "文件错误", text};
}

// Shared tail of every operation: the message and, where the program cannot
// go on, its end.
bool Report(UiContext& context, QWidget* parent, const SettingsFileResult& result, bool reading)
{
    if (result.ok())
        return true;
    if (result.status == SettingsFileStatus::Missing) {
        context.messages.Show(parent, MissingSettingsFileMessage(context.state.ProgramFolder));
        context.program.EndProgram();
        return false;
    }
    context.messages.Show(parent, FailureMessage(result, reading));
    if (reading)
        context.program.EndProgram();
    return false;
}

}  // namespace

bool ReadSettingsWithMessages(UiContext& context, QWidget* parent)
{
    return Report(context, parent,
                  ReadSettingsFile(context.state.ProgramFolder, context.state.Settings), true);
}

bool SaveSettingsWithMessages(UiContext& context, QWidget* parent)
{
    return Report(context, parent,
                  SaveSettingsFile(context.state.ProgramFolder, context.state.Settings), false);
}

bool WriteSettingsWithMessages(UiContext& context, QWidget* parent)
{
    return Report(context, parent,
                  WriteSettingsFile(context.state.ProgramFolder, context.state.Settings), false);
}
