#pragma once
#include <QPixmap>

// Bitmaps are known by number: diagrams 101-109 and 201-205, toolbar images
// 301-617, separators 701-703.
inline QPixmap ResourceBitmap(int number)
{
    return QPixmap(QStringLiteral(":/bitmaps/%1.png").arg(number));
}
