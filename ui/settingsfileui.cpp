/*
 * Runs the settings file operations on the record in the shared state and turns a failed result
 * into a message for the user. The three entry points pass their result to Report, which stays
 * silent on success. They also say whether it was a read, because a failed read ends the program
 * while a failed write ends it only when the file is missing.
 */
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

UserMessage SettingsFileFailureMessage(const SettingsFileResult& result, bool reading)
{
    std::string text;
    std::string advice;
    switch (result.status) {
    case SettingsFileStatus::WriteDamaged:
        text = "设置文件没有保存，而且可能已经损坏：";
        advice = "写入中途出错，原来的内容也没能写回。请检查磁盘后再保存一次。";
        break;
    case SettingsFileStatus::WriteUnconfirmed:
        text = "设置已经写入，但可能没有存到磁盘上：";
        advice = "请检查磁盘后再保存一次。";
        break;
    case SettingsFileStatus::WriteFailed:
        text = "设置文件没有保存：";
        advice = "文件保持原来的内容。";
        break;
    case SettingsFileStatus::ReadFailed:
        // The file may be whole: only the access to it failed.
        text = "无法读取设置文件：";
        advice = "文件没有改动。请排除上述原因后重新启动程序。";
        break;
    case SettingsFileStatus::Damaged:
        text = "设置文件已经损坏：";
        advice = "程序没有改动这个文件。请换上完好的 Cini.dat 后重新启动程序。";
        break;
    // A status without a case of its own still gets a heading, chosen by the kind of operation,
    // and no advice line.
    default:
        text = reading ? "无法读取设置文件：" : "设置文件没有保存：";
        break;
    }
    // The path follows the heading's colon on the same line; reason and advice each add a line
    // only when there is one.
    text += result.path;
    if (!result.reason.empty())
        text += "\n" + result.reason;
    if (!advice.empty())
        text += "\n" + advice;
    return {MessageIcon::Warning, "文件错误", text};
}

namespace {

// Shared tail of every operation: the message and, where the program cannot
// go on, its end.
bool Report(UiContext& context, QWidget* parent, const SettingsFileResult& result, bool reading)
{
    if (result.ok())
        return true;
    // Tested before the general failure, since a missing file has its own message and ends the
    // program after a write too.
    if (result.status == SettingsFileStatus::Missing) {
        context.messages.Show(parent, MissingSettingsFileMessage(context.state.ProgramFolder));
        // EndProgram returns, so the caller must take false as the sign to stop.
        context.program.EndProgram();
        return false;
    }
    context.messages.Show(parent, SettingsFileFailureMessage(result, reading));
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
