/*
 * Drives an about box with simulated mouse input and checks its look, link underlining, link
 * targets, closing and dragging. The fixture shows a fresh box for each test and waits until it is
 * exposed, since pointer events need a window on the screen. Tests reach the links by object name
 * and the bare background through one fixed point. What a click opened is read from the URL list
 * of the TestContext the box was built with, so a test clears that list before the click it
 * judges.
 */
#include "app/aboutbox.h"

#include <vector>

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "app/ownercontact.h"
#include "tests/common/testcontext.h"

namespace {

const char* const Links[] = {"Lblhttp", "LblEmail", "LblfEmail", "LblSEmail"};

class AboutBoxTest : public ::testing::Test {
protected:
    AboutBoxTest() : box(test.context)
    {
        box.show();
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
    }

    // A wrong name is recorded as a failure here, with the name in the message, and null is
    // returned.
    QLabel* Link(const char* name)
    {
        auto* label = box.findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_NE(label, nullptr) << name;
        return label;
    }

    // A point of the box where nothing but the background is.
    QPoint Background() const
    {
        // Near the middle of the 361 x 211 box. Should a label ever be laid over this point, the
        // childAt check reports it instead of letting the background tests hit that label.
        const QPoint point(180, 100);
        EXPECT_EQ(box.childAt(point), nullptr);
        return point;
    }

    // The real pointer moves there; the window system picks the receiver.
    void PointAt(const char* name)
    {
        QWidget* target = name ? static_cast<QWidget*>(Link(name)) : nullptr;
        // geometry() is relative to the parent, and the move is sent to the box, so the link
        // labels must be direct children of the box for this centre to lie on them.
        const QPoint point = target ? target->geometry().center() : Background();
        QTest::mouseMove(&box, point);
    }

    // Names come back in the order of Links, and two links underlined at once give a longer list,
    // so comparing with a one-name list also proves that the others are plain.
    std::vector<const char*> Underlined()
    {
        std::vector<const char*> names;
        for (const char* name : Links)
            if (Link(name)->font().underline())
                names.push_back(name);
        return names;
    }

    TestContext test;
    // Declared after the context it uses, so it is built later and destroyed earlier.
    AboutBox box;
};

TEST_F(AboutBoxTest, IsAFramelessTopmostToolWindow)
{
    EXPECT_EQ(box.objectName(), "frmAbout");
    EXPECT_EQ(box.windowTitle(), "关于 Volmira");
    const Qt::WindowFlags flags = box.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(box.windowType(), Qt::Tool);
    EXPECT_EQ(box.size(), QSize(361, 211));
    EXPECT_EQ(box.grab().toImage().pixelColor(Background()), QColor(Qt::white));
    EXPECT_EQ(box.findChild<QLabel*>("lblTitle(0)")->text(), "1.00.0048");
}

TEST_F(AboutBoxTest, UnderlineFollowsThePointer)
{
    struct Step {
        const char* pointAt;  // nullptr: the background
        std::vector<const char*> underlined;
    };
    // Some steps go straight from one link to the next, so the old underline must vanish without a
    // visit to the background; others cross the background, which must clear it as well.
    const std::vector<Step> path = {
        {"Lblhttp", {"Lblhttp"}},     {"LblEmail", {"LblEmail"}},   {"LblfEmail", {"LblfEmail"}},
        {nullptr, {}},                {"LblSEmail", {"LblSEmail"}}, {"Lblhttp", {"Lblhttp"}},
        {nullptr, {}},
    };
    EXPECT_TRUE(Underlined().empty());
    for (const Step& step : path) {
        SCOPED_TRACE(step.pointAt ? step.pointAt : "background");
        PointAt(step.pointAt);
        EXPECT_EQ(Underlined(), step.underlined);
    }
}

TEST_F(AboutBoxTest, ClickingALinkOpensItsTarget)
{
    struct Target {
        const char* link;
        QString opened;
        // Whether the cursor over the link differs from the plain arrow; LblfEmail is the one that
        // keeps the arrow.
        bool hand;
    };
    const std::vector<Target> targets = {
        {"Lblhttp", QString::fromUtf8(OwnerContact::WebAddress), true},
        {"LblEmail", "mailto:" + QString::fromUtf8(OwnerContact::FirstMail), true},
        {"LblfEmail", "mailto:" + QString::fromUtf8(OwnerContact::SecondMail), false},
        {"LblSEmail", "mailto:" + QString::fromUtf8(OwnerContact::ThirdMail), true},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.link);
        QLabel* label = Link(target.link);
        // Emptied before the click, so equality with a one-entry list means exactly one address
        // was opened by this link.
        test.urls.opened.clear();
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_EQ(test.urls.opened, QStringList{target.opened});
        EXPECT_EQ(label->cursor().shape() != Qt::ArrowCursor, target.hand);
        // Clicking a link neither closes nor moves the box.
        EXPECT_TRUE(box.isVisible());
    }

    // The right place with the wrong button, and the right button off the links, must both open
    // nothing.
    test.urls.opened.clear();
    QTest::mouseClick(&box, Qt::LeftButton, {}, Background());
    QTest::mouseClick(Link("Lblhttp"), Qt::RightButton);
    EXPECT_TRUE(test.urls.opened.isEmpty());
}

TEST_F(AboutBoxTest, DoubleClickOnTheBackgroundCloses)
{
    // Neither a left double click on a link nor a right one on the background may close the box;
    // it takes the left button and the background together.
    QTest::mouseDClick(Link("LblEmail"), Qt::LeftButton);
    QTest::mouseDClick(&box, Qt::RightButton, {}, Background());
    EXPECT_TRUE(box.isVisible());

    QTest::mouseDClick(&box, Qt::LeftButton, {}, Background());
    EXPECT_FALSE(box.isVisible());
}

TEST_F(AboutBoxTest, DraggingTheBackgroundMovesTheBox)
{
    const QPoint start = box.pos();
    const QPoint grab = Background();

    // Other buttons do nothing.
    QTest::mousePress(&box, Qt::RightButton, {}, grab);
    QTest::mouseMove(&box, grab + QPoint(40, 40));
    QTest::mouseRelease(&box, Qt::RightButton, {}, grab + QPoint(40, 40));
    QCoreApplication::processEvents();
    EXPECT_EQ(box.pos(), start);

    // The pointer travels on the screen while the box moves under it.
    const QPoint pressedAt = box.mapToGlobal(grab);
    // The local point is worked out anew at each call, as the box has moved meanwhile. Once the
    // box has followed by (20, 10), the screen point pressedAt + (50, 30) is grab + (30, 20)
    // inside it; a local point fixed beforehand would overshoot by (20, 10).
    const auto pointerTo = [this](QPoint global) { QTest::mouseMove(&box, box.mapFromGlobal(global)); };
    QTest::mousePress(&box, Qt::LeftButton, {}, grab);
    pointerTo(pressedAt + QPoint(20, 10));
    pointerTo(pressedAt + QPoint(50, 30));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, box.mapFromGlobal(pressedAt + QPoint(50, 30)));
    QCoreApplication::processEvents();
    // The offset is that of the last pointer position from the press, not the sum of the two
    // steps, which would be (70, 40).
    EXPECT_EQ(box.pos(), start + QPoint(50, 30));

    // After the release the pointer moves without dragging.
    QTest::mouseMove(&box, Background() + QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(box.pos(), start + QPoint(50, 30));
}

}  // namespace
