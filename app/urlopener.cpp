#include "app/urlopener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

void DesktopUrlOpener::Open(const QString& target)
{
    // The result is not examined, as with the shell's own Open.
    QDesktopServices::openUrl(QUrl(target));
}
