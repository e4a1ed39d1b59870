#include "tests/common/testcontext.h"

#include <fstream>
#include <iterator>

#include <QFile>
#include <gtest/gtest.h>

#include "settings/programfilepath.h"
#include "settings/settingsfile.h"

std::string DefaultSettingsFilePath()
{
    // The pristine copy: the one beside the built program is the user's.
    return std::string(VOLMIRA_BUILD_DIR) + "/default/Cini.dat";
}

TestContext::TestContext() : context{state, messages, program, urls}
{
    state.ProgramFolder = folder.path().toStdString();
}

void TestContext::InstallDefaultSettings()
{
    const QString target = QString::fromStdString(FilePath("Cini.dat"));
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(DefaultSettingsFilePath()), target));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(ReadSettingsFile(state.ProgramFolder, state.Settings).ok());
}

std::string TestContext::FilePath(const std::string& name) const
{
    return ProgramFilePath(state.ProgramFolder, name);
}

std::vector<unsigned char> TestContext::ReadFileBytes(const std::string& name) const
{
    std::ifstream in(FilePath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TestContext::FileExists(const std::string& name) const
{
    return QFile::exists(QString::fromStdString(FilePath(name)));
}
