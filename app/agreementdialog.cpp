/*
 * Shows the licence text with a choice between accepting and declining, and lets the user go on
 * only after accepting. The two radio buttons drive PlaceOkButton, which brings the working OK
 * button into place or takes it away. A click on it records the acceptance, calls the function
 * given to the constructor to open the main window, and closes the dialog. The exit button instead
 * asks the program control to end the program.
 */
#include "app/agreementdialog.h"

#include <utility>

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "settings/agreementmarker.h"
#include "ui/twips.h"
#include "ui/windowplacement.h"

namespace {

// In twips. Both OK buttons use this place and size, so that the working one covers the disabled
// one exactly.
constexpr int OkLeft = 4440, OkTop = 5040, ButtonWidth = 1095, ButtonHeight = 375;
// Where the working OK button waits while the agreement is declined.
constexpr int OutOfView = -10000;

QLabel* AddTitle(QWidget* parent, const char* name, const QString& text, const QFont& font, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // The font must be set before adjustSize below, or the label would be measured for the
    // inherited font and could cut off the title.
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->move(Px(left), Px(top));
    label->adjustSize();
    return label;
}

// Both OK buttons come from here with the same text and size, so swapping them looks like one
// button being enabled.
QPushButton* AddButton(QWidget* parent, const char* name, int left, int top)
{
    auto* button = new QPushButton(QStringLiteral("确  定"), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(TwipsRect(left, top, ButtonWidth, ButtonHeight));
    return button;
}

}  // namespace

QString AgreementDialog::ChineseTitle()
{
    return QStringLiteral("Volmira 整流变压器计算器");
}

QString AgreementDialog::EnglishTitle()
{
    return QStringLiteral("Volmira Transformer Calculator");
}

QString AgreementDialog::AgreementText()
{
    // A raw string: line breaks in the source are line breaks on screen, so a paragraph must stay
    // on one source line and is wrapped by the text box. A closing parenthesis directly followed
    // by a double quote would end the string. The third section names the files the program writes
    // and has to be kept in step with the code that writes them.
    return QString::fromUtf8(R"(Volmira 整流变压器计算器 最终用户许可协议

使用本软件之前，请阅读以下说明。选择“接受”并单击“确定”，表示您已阅读并了解这些说明；如果不想继续，请单击“退出”。

一、许可
本软件是自由软件，按照自由软件基金会发布的 GNU 通用公共许可证第 3 版或（由您选择）任何更新的版本（GPL-3.0-or-later）授权。在这一许可证的条件下，您可以使用、复制和修改本软件，也可以免费或收费地转送原样的或修改过的副本。转送副本时须保留版权说明和许可证，修改过的版本也须按这一许可证授权；转送可执行程序时须同时提供相应的源代码。许可证的全文在源代码的 LICENSE 文件中，也可以在 https://www.gnu.org/licenses/ 找到。

二、不提供担保
在适用法律允许的范围内，本软件不提供任何担保，包括适销性和适用于特定用途的默示担保；除适用法律另有要求外，作者和版权所有者对使用或无法使用本软件造成的任何损失不承担责任。详见许可证第 15 条和第 16 条。
计算结果只是设计参考，基于简化的电路模型和典型的元件参数。请对照元件资料、有关标准和实际测试核对每一项结果。电源电路接触市电，请遵守电气安全规范。

三、程序写入的文件
本软件不连接网络，不收集、不发送任何信息，只在本机写入以下文件：
1. 设定 Cini.dat 和您接受本协议的记录 Protocol.dat：从构建文件夹（或复制出来的程序文件夹）运行时，在程序所在的文件夹里；从软件包安装的程序在 $XDG_DATA_HOME/volmira 里，没有设置 XDG_DATA_HOME 时为 ~/.local/share/volmira。
2. 仿真校核窗口（包括设计曲线页）的选择和上次导出的文件夹：~/.config/Volmira/verify.conf（设置了 XDG_CONFIG_HOME 时为 $XDG_CONFIG_HOME/Volmira/verify.conf）。
3. 报告和导出的数据：只写到您在保存对话框中选定的位置。Qt 自带的保存对话框还会在 ~/.config/QtProject.conf 中记下最近访问的文件夹。
4. 运行期间的临时文件：$XDG_RUNTIME_DIR 中防止重复启动的 volmira.lock，程序结束时删除；$TMPDIR（默认 /tmp）中每个仿真点一个的 volmira-sim-…… 文件夹，这一点算完即删除。
删除 Protocol.dat 后，下次启动时会再次显示本协议。卸载软件包不会删除每个用户的这些文件。如何恢复默认设定、卸载后留下哪些文件，见帮助中的“程序读写的文件”和 man volmira。)");
}

UserMessage AgreementDialog::MarkerNotWrittenMessage()
{
    return {MessageIcon::Warning, "Volmira 提示",
            "无法保存您接受本协议的记录（Protocol.dat）。\n"
            "本次可以照常使用程序，下次启动时将再次显示本协议。"};
}

// The hints name the title bar parts wanted, which leaves out minimise and maximise buttons. The
// context is kept by reference and must outlive the dialog; the function is moved in and may be
// empty.
AgreementDialog::AgreementDialog(UiContext& context, std::function<void()> openMainWindow, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      context_(context),
      openMainWindow_(std::move(openMainWindow))
{
    setObjectName(QStringLiteral("frmOffRead"));
    setWindowTitle(QStringLiteral(" Volmira 最终用户许可协议 "));
    setWindowIcon(QIcon(QStringLiteral(":/art/icon.png")));
    setFont(QFont(QStringLiteral("宋体"), 9));
    // Fixes the size on all platforms; the fixed-size hint in the window flags matters on Windows
    // only.
    setFixedSize(Px(7335), Px(5565));

    QFont songBold(QStringLiteral("宋体"));
    songBold.setPointSizeF(10.5);
    songBold.setBold(true);
    AddTitle(this, "lblTitle(1)", ChineseTitle(), songBold, 240, 120);
    // Arial Black is a face of black weight only; asking for that weight
    // keeps the title heavy where the face is mapped to another one.
    AddTitle(this, "lblTitle(0)", EnglishTitle(), QFont(QStringLiteral("Arial Black"), 9, QFont::Black), 240, 420);
    AddTitle(this, "lblTitle(2)", QStringLiteral("最终用户许可协议"), songBold, 240, 720);

    auto* image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setGeometry(TwipsRect(5160, 120, 1950, 780));
    image1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    image1->setScaledContents(true);
    image1->setPixmap(QPixmap(QStringLiteral(":/art/logo.png")));

    auto* text2 = new QPlainTextEdit(this);
    text2->setObjectName(QStringLiteral("Text2"));
    text2->setGeometry(TwipsRect(240, 1080, 6855, 3855));
    text2->setReadOnly(true);
    text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text2->setPlainText(AgreementText());

    // The common parent of the two radio buttons. Qt makes radio buttons with the same parent
    // exclusive, so choosing one clears the other.
    auto* picture1 = new QWidget(this);
    picture1->setObjectName(QStringLiteral("Picture1"));
    picture1->setGeometry(TwipsRect(240, 5040, 2895, 300));
    option1_ = new QRadioButton(QStringLiteral(" 接受"), picture1);
    option1_->setObjectName(QStringLiteral("Option1"));
    option1_->setGeometry(TwipsRect(120, 0, 855, 255));
    option2_ = new QRadioButton(QStringLiteral(" 不接受"), picture1);
    option2_->setObjectName(QStringLiteral("Option2"));
    option2_->setGeometry(TwipsRect(1800, 0, 975, 255));
    // Declined is the starting choice. It is set before the signals are connected, because the
    // handler would reach PlaceOkButton while bftTG_ is still null.
    option2_->setChecked(true);

    // The visible OK is a button that is never enabled; the working one lies
    // out of view until the agreement is accepted and then covers it.
    command1_ = AddButton(this, "Command1", OkLeft, OkTop);
    command1_->setEnabled(false);
    bftTG_ = AddButton(this, "bftTG", OkLeft, OkTop);
    command2_ = new QPushButton(QStringLiteral("退  出"), this);
    command2_->setObjectName(QStringLiteral("Command2"));
    command2_->setGeometry(TwipsRect(5760, 5040, ButtonWidth, ButtonHeight));

    // Switching the choice makes both buttons emit toggled. On accepting, option1_ sends true and
    // option2_ sends false; the test on checked lets just the newly chosen side act.
    connect(option1_, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            Option1_Click();
    });
    connect(option2_, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            Option2_Click();
    });
    connect(bftTG_, &QPushButton::clicked, this, &AgreementDialog::bftTG_Click);
    connect(command2_, &QPushButton::clicked, this, &AgreementDialog::Command2_Click);

    Form_Load();
}

void AgreementDialog::Form_Load()
{
    PlaceOnScreen(this);
    // bftTG_ was made in view and enabled, so this call is what hides it at the start. It needs
    // the buttons and the options to exist already.
    PlaceOkButton(option1_->isChecked());
}

// Sets place and enabled state together, so the button is never usable while hidden. Calling it
// twice with the same value does no harm.
void AgreementDialog::PlaceOkButton(bool usable)
{
    if (usable) {
        bftTG_->move(Px(OkLeft), Px(OkTop));
        // command1_ lies at the same place; raising makes sure that this button is the one seen
        // and clicked.
        bftTG_->raise();
    } else {
        bftTG_->move(Px(OutOfView), Px(OutOfView));
    }
    // Out of view it must not be reachable by the keyboard either.
    bftTG_->setEnabled(usable);
}

void AgreementDialog::Option1_Click()
{
    PlaceOkButton(true);
}

void AgreementDialog::Option2_Click()
{
    PlaceOkButton(false);
}

void AgreementDialog::bftTG_Click()
{
    // The user has accepted, so the program goes on even when that cannot be
    // recorded; the next start then asks again, and the user is told so.
    if (!WriteAgreementMarker(context_.state.ProgramFolder))
        context_.messages.Show(this, MarkerNotWrittenMessage());
    // Calling an empty std::function would throw. The function must not destroy this dialog, which
    // is still used below.
    if (openMainWindow_)
        openMainWindow_();
    // Comes after the main window is opened: by default Qt quits when the last visible window
    // closes. Closing only hides the dialog, which its owner still holds.
    close();
}

// Writes no marker, so leaving this way is not remembered as an acceptance.
void AgreementDialog::Command2_Click()
{
    context_.program.EndProgram();
}
