/*
 * Shows the licence agreement dialog and checks its layout, its text and what its buttons do. The
 * fixture hands the dialog a callback that merely counts, so a test can tell that the main window
 * would be opened without building one. Outcomes are read from three places: the marker file
 * Protocol.dat in the context's folder, that counter, and the count of requests to end the
 * program. Accepting and pressing OK must change the first two, Exit the third, and the close box
 * none of them.
 */
#include "app/agreementdialog.h"

#include <cstdio>
#include <string>
#include <vector>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/common/testcontext.h"
#include "tests/common/writtenplaces.h"

namespace {

// The whole content Protocol.dat must have after OK. It is compared byte for byte and in length,
// so remains of an older, longer file make the test fail.
const std::vector<unsigned char> MarkerBytes = {0x22, 0xBD, 0xD3, 0xCA, 0xDC, 0x22, 0x0D, 0x0A};

class AgreementDialogTest : public ::testing::Test {
protected:
    AgreementDialogTest() : dialog(test.context, [this] { ++mainWindowOpened; })
    {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    // findChild searches the whole tree, so the options inside Picture1 are found as well. With
    // QWidget as T a control is matched by name whatever its class.
    template <typename T>
    T* Find(const char* name)
    {
        T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // What lies at the OK button's place: the button a user would press.
    QPushButton* OkButtonAtItsPlace()
    {
        // The rectangle is that of Command1, with its centre at (332, 348). Command1 and bftTG
        // carry the same text, so the tests ask which one lies on top here instead of naming one.
        // Null comes back if something other than a push button is there.
        const QPoint centre = QRect(296, 336, 73, 25).center();
        return qobject_cast<QPushButton*>(dialog.childAt(centre));
    }

    // A failed ASSERT leaves this helper but not the test that called it.
    void Choose(const char* option)
    {
        auto* button = Find<QRadioButton>(option);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        ASSERT_TRUE(button->isChecked()) << option;
    }

    void ClickOk()
    {
        QPushButton* ok = OkButtonAtItsPlace();
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    }

    TestContext test;
    // Must stay before the dialog, whose callback increments it through the captured fixture
    // pointer.
    int mainWindowOpened = 0;
    AgreementDialog dialog;
};

TEST_F(AgreementDialogTest, ShowsTheAgreementWithItsControlsInPlace)
{
    EXPECT_EQ(dialog.objectName(), "frmOffRead");
    EXPECT_EQ(dialog.windowTitle(), " Volmira 最终用户许可协议 ");
    EXPECT_EQ(dialog.size(), QSize(489, 371));

    struct Place {
        const char* name;
        // For the options the parent is Picture1 at (16, 336), so Option1 at (8, 0) appears at
        // (24, 336) in the dialog.
        QRect geometry;  // pixels, within the parent
    };
    const std::vector<Place> places = {
        {"Image1", {344, 8, 130, 52}},     {"Text2", {16, 72, 457, 257}},    {"Picture1", {16, 336, 193, 20}},
        {"Option1", {8, 0, 57, 17}},       {"Option2", {120, 0, 65, 17}},    {"Command1", {296, 336, 73, 25}},
        {"Command2", {384, 336, 73, 25}},
    };
    for (const Place& place : places) {
        // A missing widget has already been reported by Find, so the loop goes on to the next one.
        if (QWidget* widget = Find<QWidget>(place.name)) {
            EXPECT_EQ(widget->geometry(), place.geometry) << place.name;
        }
    }
    // The option coordinates above hold only with Picture1 as parent.
    EXPECT_EQ(Find<QRadioButton>("Option1")->parent(), Find<QWidget>("Picture1"));
    EXPECT_EQ(Find<QRadioButton>("Option2")->parent(), Find<QWidget>("Picture1"));

    // Its left edge is at 344 and QRect::right() is the last column inside, so a title may reach
    // column 343 at most.
    const QWidget* logo = Find<QWidget>("Image1");
    struct Title {
        const char* name;
        QPoint place;
        QString text;
        QString family;
        qreal points;
        bool bold;
    };
    const std::vector<Title> titles = {
        {"lblTitle(1)", {16, 8}, AgreementDialog::ChineseTitle(), "宋体", 10.5, true},
        {"lblTitle(0)", {16, 28}, AgreementDialog::EnglishTitle(), "Arial Black", 9, true},  // a black face
        {"lblTitle(2)", {16, 48}, "最终用户许可协议", "宋体", 10.5, true},
    };
    for (const Title& title : titles) {
        const QLabel* label = Find<QLabel>(title.name);
        if (label == nullptr)
            continue;
        SCOPED_TRACE(title.name);
        EXPECT_EQ(label->pos(), title.place);
        EXPECT_EQ(label->text(), title.text);
        EXPECT_EQ(label->font().family(), title.family);
        EXPECT_EQ(label->font().pointSizeF(), title.points);
        EXPECT_EQ(label->font().bold(), title.bold);
        // The titles must not run into the logo.
        EXPECT_LT(label->geometry().right(), logo->geometry().left());
    }

    EXPECT_EQ(Find<QRadioButton>("Option1")->text(), " 接受");
    EXPECT_EQ(Find<QRadioButton>("Option2")->text(), " 不接受");
    EXPECT_EQ(Find<QPushButton>("Command1")->text(), "确  定");
    EXPECT_EQ(Find<QPushButton>("bftTG")->text(), "确  定");
    EXPECT_EQ(Find<QPushButton>("Command2")->text(), "退  出");
}

// The notice states the licence the program is under and tells the truth
// about the files it writes, wherever the code puts them.
TEST_F(AgreementDialogTest, ShowsTheLicenceNoticeAndWhereTheProgramWrites)
{
    // The list of places comes from a shared helper, so a place added there must also be named in
    // the notice for this test to pass.
    const QString text = Find<QPlainTextEdit>("Text2")->toPlainText();
    EXPECT_EQ(text, AgreementDialog::AgreementText());
    EXPECT_TRUE(text.contains(QStringLiteral("GPL-3.0-or-later")));
    for (const QString& place : PlacesTheProgramWrites())
        EXPECT_TRUE(text.contains(place)) << place.toStdString();
}

TEST_F(AgreementDialogTest, OkIsUsableOnlyWhileAcceptIsChosen)
{
    // Declining is the initial choice, so OK starts out disabled.
    EXPECT_TRUE(Find<QRadioButton>("Option2")->isChecked());
    ASSERT_NE(OkButtonAtItsPlace(), nullptr);
    EXPECT_FALSE(OkButtonAtItsPlace()->isEnabled());
    // Nor can the keyboard reach a working OK while declined.
    QTest::keyClick(Find<QPushButton>("bftTG"), Qt::Key_Space);
    EXPECT_FALSE(test.FileExists("Protocol.dat"));

    // The second round proves that going back to accept enables OK again after it has been
    // disabled once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Choose("Option1");
        ASSERT_NE(OkButtonAtItsPlace(), nullptr);
        EXPECT_TRUE(OkButtonAtItsPlace()->isEnabled());
        EXPECT_EQ(OkButtonAtItsPlace()->text(), "确  定");

        Choose("Option2");
        ASSERT_NE(OkButtonAtItsPlace(), nullptr);
        EXPECT_FALSE(OkButtonAtItsPlace()->isEnabled());
    }
    // Switching the options by itself must leave no marker and open nothing; that is left to the
    // OK click.
    EXPECT_FALSE(test.FileExists("Protocol.dat"));
    EXPECT_EQ(mainWindowOpened, 0);
}

TEST_F(AgreementDialogTest, OkWritesTheMarkerOpensTheMainWindowAndCloses)
{
    // Any earlier content is replaced, however long.
    {
        // Longer than the eight bytes of the marker, so writing over the start without truncating
        // would leave a tail and be noticed.
        std::FILE* old = std::fopen(test.FilePath("Protocol.dat").c_str(), "wb");
        ASSERT_NE(old, nullptr);
        std::fputs("\"an old and much longer line than the marker\"\r\nsecond line\r\n", old);
        std::fclose(old);
    }
    Choose("Option1");
    ClickOk();

    EXPECT_EQ(test.ReadFileBytes("Protocol.dat"), MarkerBytes);
    EXPECT_EQ(mainWindowOpened, 1);
    EXPECT_FALSE(dialog.isVisible());
    // OK closes the dialog but must not ask for the program to end, since the main window takes
    // over.
    EXPECT_EQ(test.program.endCount, 0);
}

TEST_F(AgreementDialogTest, ExitAndCloseBoxWriteNothing)
{
    // Exit ends the program even after accept was chosen.
    Choose("Option1");
    QTest::mouseClick(Find<QPushButton>("Command2"), Qt::LeftButton);
    EXPECT_EQ(test.program.endCount, 1);
    EXPECT_FALSE(test.FileExists("Protocol.dat"));
    EXPECT_EQ(mainWindowOpened, 0);

    // The close box only closes; the program ends because no window is left.
    TestContext other;
    // A separate context and counter, because the Exit click above has already raised the first
    // context's end count to 1.
    int opened = 0;
    AgreementDialog second(other.context, [&opened] { ++opened; });
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    // Accept is chosen here too, so closing is shown to write nothing even when OK would have been
    // usable.
    second.findChild<QRadioButton*>("Option1")->click();
    EXPECT_TRUE(second.close());
    EXPECT_FALSE(second.isVisible());
    EXPECT_FALSE(other.FileExists("Protocol.dat"));
    EXPECT_EQ(other.program.endCount, 0);
    EXPECT_EQ(opened, 0);
}

}  // namespace
