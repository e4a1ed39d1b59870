#include <QFontInfo>
#include <QLabel>
#include <gtest/gtest.h>

#include "app/aboutbox.h"
#include "app/agreementdialog.h"
#include "tests/common/testcontext.h"

// Latin faces the windows name that this system lacks are drawn with faces
// it has, not with whatever the font fallback picks.

namespace {

QFontInfo ShownFace(QWidget& window, const char* label)
{
    auto* found = window.findChild<QLabel*>(QString::fromLatin1(label));
    EXPECT_NE(found, nullptr) << label;
    return QFontInfo(found ? found->font() : window.font());
}

TEST(Faces, AgreementTitleIsHeavyDejaVuSans)
{
    TestContext test;
    AgreementDialog dialog(test.context, [] {});
    const QFontInfo shown = ShownFace(dialog, "lblTitle(0)");
    EXPECT_EQ(shown.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(shown.bold());
    EXPECT_EQ(shown.style(), QFont::StyleNormal);
}

TEST(Faces, AboutWebCaptionIsDejaVuSans)
{
    TestContext test;
    AboutBox box(test.context);
    const QFontInfo shown = ShownFace(box, "lblTitle(7)");
    EXPECT_EQ(shown.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_FALSE(shown.bold());
}

}  // namespace
