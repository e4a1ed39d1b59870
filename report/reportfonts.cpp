#include "report/reportfonts.h"

#include <QDir>
#include <QFontDatabase>

namespace {

// As resources/fonts/fonts.cmake names them. Every code point of the
// installed face is in exactly one of these faces, so their order is free.
const char* const FontFiles[] = {"VolmiraReportSans-Regular.otf", "VolmiraReportSans-Regular-Alternates.ttc",
                                 "VolmiraReportSans-Bold.otf", "VolmiraReportSans-Bold-Alternates.ttc"};

QStringList& RegisteredFamilies()
{
    static QStringList families;
    return families;
}

}  // namespace

bool RegisterReportFonts(const QString& programFolder)
{
    if (!RegisteredFamilies().isEmpty())
        return true;
    QStringList families;
    for (const char* file : FontFiles) {
        const int id = QFontDatabase::addApplicationFont(QDir(programFolder).filePath(QString::fromLatin1(file)));
        if (id < 0)
            return false;
        for (const QString& family : QFontDatabase::applicationFontFamilies(id))
            if (!families.contains(family))
                families << family;
    }
    RegisteredFamilies() = families;
    return true;
}

QStringList ReportFontFamilies()
{
    // The digits of the CJK face are shaped into glyph forms whose text a
    // PDF reader cannot recover: the Latin face comes first.
    return QStringList{QStringLiteral("DejaVu Sans")} + RegisteredFamilies() +
           QStringList{QStringLiteral("Noto Sans CJK SC")};
}
