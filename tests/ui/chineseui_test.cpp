#include <QCoreApplication>
#include <QFont>
#include <QFontInfo>

#include <gtest/gtest.h>

// The test main installs the same Chinese interface as the program.
TEST(ChineseUi, MessageBoxButtonsSpeakChinese)
{
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("是(&Y)"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("否(&N)"));
}

TEST(ChineseUi, SongNameResolvesToASongFace)
{
    const QString family = QFontInfo(QFont(QStringLiteral("宋体"), 9)).family();
    EXPECT_TRUE(family.contains(QStringLiteral("Serif CJK")) || family.contains(QStringLiteral("UMing")))
        << family.toStdString();
}

// Named Latin faces that this system lacks are mapped at start-up to faces
// it has, whatever the font fallback of the machine would pick.
TEST(ChineseUi, MissingLatinFacesAreMapped)
{
    for (const char* face : {"Arial Black", "News Gothic MT"}) {
        SCOPED_TRACE(face);
        // Qt keeps the names of substitutes in lower case.
        EXPECT_EQ(QFont::substitute(QString::fromLatin1(face)).toStdString(), "dejavu sans");
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(face), 9)).family(), QStringLiteral("DejaVu Sans"));
    }
}
