#include <cstdlib>

#include <QApplication>
#include <gtest/gtest.h>

#include "report/reportfonts.h"
#include "ui/chineseui.h"

int main(int argc, char** argv)
{
    // The build runs this binary to list its tests, without the test
    // environment; without a platform Qt would abort there.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    InstallChineseUi(application);
    RegisterReportFonts(QStringLiteral(VOLMIRA_BUILD_DIR));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
