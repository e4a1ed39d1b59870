#pragma once
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QString>

#include "app/singleinstance.h"
#include "settings/agreementmarker.h"
#include "settings/programfilepath.h"
#include "settings/settingsfile.h"
#include "verify/verifysetup.h"

// The names and folders of what the program writes, taken from the code that
// writes there and spelled as the user-facing texts spell them (~ for the
// home folder, $NAME for a variable), so that a text describing the
// program's files cannot drift from where they really are.
inline std::vector<QString> PlacesTheProgramWrites()
{
    const QString home = QStringLiteral("/home/someone");
    const QString dataHome = QStringLiteral("/data/home");
    const QString userData = QString::fromStdString(UserDataFolderFor(nullptr, home.toUtf8().constData()));
    const QString userDataSet = QString::fromStdString(UserDataFolderFor(dataHome.toUtf8().constData(), nullptr));
    // The store's own folder under whichever configuration folder Qt chose.
    const QFileInfo store(VerifyStore().fileName());
    return {
        QString::fromLatin1(SettingsFileName),
        QString::fromLatin1(AgreementMarkerFileName),
        QStringLiteral("~") + userData.mid(home.size()),
        QStringLiteral("$XDG_DATA_HOME") + userDataSet.mid(dataHome.size()),
        QStringLiteral("~/.config/") + store.dir().dirName(),
        QStringLiteral("$XDG_CONFIG_HOME/") + store.dir().dirName(),
        store.fileName(),
        QFileInfo(SingleInstance::DefaultLockPath()).fileName(),
    };
}
