#include "ui/urlopener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

void DesktopUrlOpener::Open(const QString& target)
{
    // The result is not examined, as with the shell's own Open; like the
    // shell, a web address without "http://" is still a web address.
    QDesktopServices::openUrl(QUrl::fromUserInput(target));
}
