#include <string>

#include <QFontInfo>
#include <QFontMetrics>

#include "app/volmira.h"
#include "options/optionsdialog.h"
#include "tests/options/optionsfixture.h"
#include "pages/powerpage.h"
#include "pages/regulatedpage.h"
#include "ui/captionlabel.h"
#include "ui/pagewidgets.h"

// Captions as drawn in the faces here, against the boxes beside them.

namespace {

// The main window and the options dialog, both open.
using CaptionsTest = OptionsDialogFixture;

// Where a caption's text ends, in its parent's pixels.
int TextEnd(const CaptionLabel* caption)
{
    return caption->x() + caption->AdvanceOf(static_cast<int>(caption->text().size()));
}

TEST_F(CaptionsTest, EveryCaptionEndsClearOfTheBoxesOfItsRow)
{
    OpenDialog();
    // These ran under their boxes; they now end clear of them. The others
    // may end right at a box: the last letter's own margin keeps it clear.
    const std::pair<QWidget*, QStringList> fitted[] = {
        {window.get(), {"Label1(27)", "Label1(55)", "Label1(54)"}},
        {dialog, {"Label1(8)"}},
    };
    int checked = 0;
    for (QWidget* root : {static_cast<QWidget*>(window.get()), static_cast<QWidget*>(dialog)}) {
        for (const CaptionLabel* caption : root->findChildren<CaptionLabel*>()) {
            const int middle = caption->geometry().center().y();
            const int end = TextEnd(caption);
            for (const QWidget* sibling : caption->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const bool box = qobject_cast<const QComboBox*>(sibling) ||
                                 (sibling->objectName().startsWith(QLatin1String("Label")) &&
                                  !sibling->objectName().startsWith(QLatin1String("Label1(")));
                const QRect place = sibling->geometry();
                // Boxes of the caption's row, right of its start.
                if (!box || middle < place.top() || middle > place.bottom() || caption->x() > place.right())
                    continue;
                SCOPED_TRACE(caption->objectName().toStdString() + " \"" + caption->text().toStdString() +
                             "\" before " + sibling->objectName().toStdString());
                ++checked;
                EXPECT_FALSE(end > place.left() + 1 && end <= place.right()) << end << " vs " << place.left();
            }
        }
    }
    for (const auto& [root, names] : fitted) {
        for (const QString& name : names) {
            const auto* caption = Find<CaptionLabel>(root, name);
            ASSERT_NE(caption, nullptr);
            SCOPED_TRACE(name.toStdString());
            const QWidget* next = caption->parentWidget()->childAt(TextEnd(caption) + 2, caption->geometry().center().y());
            EXPECT_TRUE(next == nullptr || next == caption) << "clear by two pixels at least";
            // Fitted within its face: the family and the weight stay those
            // of the captions around it.
            const QFont around = caption->parentWidget()->font();
            EXPECT_EQ(QFontInfo(caption->font()).family(), QFontInfo(around).family());
            EXPECT_EQ(caption->font().bold(), around.bold());
        }
    }
    EXPECT_GT(checked, 30);
}

// The small "1" of U1 stands between the U and "(V)" on the pages and in the
// options dialog, whose caption text has no blank there.
TEST_F(CaptionsTest, SubscriptOneStandsBeforeTheParenthesis)
{
    OpenDialog();
    const struct {
        QWidget* root;
        const char* caption;
        const char* subscript;
    } pairs[] = {
        {window.get(), "Label1(2)", "Label1(19)"},
        {window.get(), "Label1(52)", "Label1(53)"},
        {dialog, "Label1(8)", "Label1(9)"},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.caption);
        auto* caption = Find<CaptionLabel>(pair.root, QString::fromLatin1(pair.caption));
        auto* subscript = Find<QLabel>(pair.root, QString::fromLatin1(pair.subscript));
        ASSERT_TRUE(caption && subscript);
        const int letterEnd = caption->x() + caption->AdvanceOf(static_cast<int>(caption->text().indexOf('U')) + 1);
        // Where "(" is drawn: after any room kept before it.
        const int parenthesis = caption->x() + caption->AdvanceOf(static_cast<int>(caption->text().indexOf('(')) + 1) -
                                QFontMetrics(caption->font()).horizontalAdvance(QLatin1Char('('));
        const int subscriptEnd = subscript->x() + QFontMetrics(subscript->font()).horizontalAdvance(subscript->text());
        EXPECT_GE(subscript->x(), letterEnd);
        EXPECT_LE(subscriptEnd, parenthesis);
    }
    EXPECT_EQ(Find<QLabel>(dialog, QStringLiteral("Label1(8)"))->text(), QStringLiteral("额定输入电压U(V)"))
        << "the text itself is as it was";
}

}  // namespace

namespace {

// The pages' and the dialog's own face reaches every caption and box that
// sets none of its own (a style sheet on the container would stop it).
TEST_F(CaptionsTest, CaptionsAndBoxesTakeTheirWindowsFace)
{
    OpenDialog();
    const QString song = QFontInfo(PageFont()).family();
    int checked = 0;
    for (QWidget* root : {static_cast<QWidget*>(window->Power()), static_cast<QWidget*>(window->Regulated()),
                          static_cast<QWidget*>(dialog)}) {
        for (QWidget* control : root->findChildren<QWidget*>()) {
            const bool caption = qobject_cast<CaptionLabel*>(control) != nullptr;
            if (!(caption || qobject_cast<QComboBox*>(control)) || control->testAttribute(Qt::WA_SetFont))
                continue;
            ++checked;
            EXPECT_EQ(QFontInfo(control->font()).family(), song) << control->objectName().toStdString();
        }
    }
    EXPECT_GT(checked, 40);
}

}  // namespace
