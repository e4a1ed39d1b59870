#include "ui/chineseui.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// Outside any namespace: the macro declares the resource's own function.
static void LoadCompiledResources()
{
    Q_INIT_RESOURCE(resources);
}

void InstallChineseUi(QApplication& application)
{
    LoadCompiledResources();
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);

    // On Linux "宋体" would fall back to a Latin face; map it to the
    // installed Song face.
    const QStringList song{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), song);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), song);
    // Nor are the Latin faces of the agreement title and the About box's web
    // label here. The title asks for Arial Black's own black weight, which
    // DejaVu Sans gives as its bold.
    QFont::insertSubstitutions(QStringLiteral("Arial Black"), {QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("News Gothic MT"), {QStringLiteral("DejaVu Sans")});
}
