/*
 * Takes an export from the save dialog through the caller's write function to a message if that
 * fails.
 */
#include "ui/exportfile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include "ui/messageboxes.h"

void ExportTo(QWidget* parent, MessageBoxes& messages, QSettings& store, const QString& title,
              const QString& fileName, const QString& filter,
              const std::function<bool(const QString&, QString&)>& write)
{
    const QString folder = store.value(QStringLiteral("saveFolder")).toString();
    // A remembered folder that no longer exists is passed over, and the bare file name is
    // suggested.
    const QString suggested = folder.isEmpty() || !QDir(folder).exists() ? fileName : QDir(folder).filePath(fileName);
    const QString path = QFileDialog::getSaveFileName(parent, title, suggested, filter);
    if (path.isEmpty())
        return;
    // Stored before writing, so the chosen folder is remembered even if the write fails.
    store.setValue(QStringLiteral("saveFolder"), QFileInfo(path).absolutePath());
    QString error;
    if (!write(path, error))
        messages.Show(parent, UserMessage{MessageIcon::Exclamation, "Volmira 提示",
                                          QStringLiteral("  无法写入文件 %1：%2 ").arg(path, error).toStdString()});
}
