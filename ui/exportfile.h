#pragma once
#include <functional>

#include <QString>

class MessageBoxes;
class QSettings;
class QWidget;

// Asks where to save an export, in the folder the last export went to (kept
// in the window's own store), and writes it there; a failed write is told
// with its reason. Nothing happens when the user cancels.
void ExportTo(QWidget* parent, MessageBoxes& messages, QSettings& store, const QString& title,
              const QString& fileName, const QString& filter,
              const std::function<bool(const QString&, QString&)>& write);
