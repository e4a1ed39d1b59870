#pragma once
#include <QString>
#include <QStringList>

// The report's Chinese faces lie in the program folder, derived at build time
// from the installed Noto Sans CJK SC: there each glyph has one code point,
// so that a PDF reader gives back the characters that were drawn (in the
// installed face 入 shares its glyph with the radical ⼊, and the PDF's text
// would read the radical). Registers them once; false when one of them is
// missing or unreadable, and the report then falls back to the installed face.
bool RegisterReportFonts(const QString& programFolder);

// The families the report's text asks for: Latin letters and digits from a
// Latin face, Chinese from the derived faces when they were registered.
QStringList ReportFontFamilies();
