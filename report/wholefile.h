#pragma once
#include <QByteArray>
#include <QString>

// Why nothing may be written at the path: empty when it holds a regular file
// (or a link to one) or nothing yet, else a Chinese sentence naming what
// lies there (a folder, a named pipe, a device). Looks, never opens.
QString NonFileTargetReason(const QString& path);

// Puts the bytes into the file whole or not at all: they go to a new file in
// the target's folder, every write checked, flushed to the disk and renamed
// over the target only when all of it arrived, so a failure leaves the old
// file as it was. False with a Chinese reason when the file was not written.
bool SaveWholeFile(const QString& path, const QByteArray& bytes, QString& error);
