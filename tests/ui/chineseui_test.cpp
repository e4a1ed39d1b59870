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
