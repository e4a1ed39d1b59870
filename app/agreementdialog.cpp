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

constexpr int OkLeft = 4440, OkTop = 5040, ButtonWidth = 1095, ButtonHeight = 375;
// Where the working OK button waits while the agreement is declined.
constexpr int OutOfView = -10000;

QLabel* AddTitle(QWidget* parent, const char* name, const QString& text, const QFont& font, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->move(Px(left), Px(top));
    label->adjustSize();
    return label;
}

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
    return QString::fromUtf8(R"(Volmira 整流变压器计算器 最终用户许可协议

使用本软件之前，请仔细阅读本协议。选择“接受”并单击“确定”，即表示您同意本协议的全部条款；如果您不同意，请单击“退出”，不要使用本软件。

一、软件性质
Volmira 整流变压器计算器（以下简称“本软件”）是一款免费的计算工具，供小型线性电源的设计人员估算整流变压器的次级电压、次级电流和容量，以及滤波电路的纹波、临界电感等参数。

二、许可
您可以免费安装、使用和复制本软件，也可以把未经修改的完整程序文件转送他人。您不得出售本软件或借本软件收取费用，也不得删除或修改其中的版权说明。

三、计算结果
本软件的计算结果只是设计参考。计算基于简化的电路模型和典型的元件参数，与实际电路可能有出入。请您对照元件资料、有关标准和实际测试，自行核对每一项结果；采用这些结果完成的设计由您自己负责。电源电路接触市电，请遵守电气安全规范。

四、不提供担保
本软件按“现状”提供，不附带任何明示或默示的担保，包括但不限于适销性、适用于特定用途以及计算结果准确无误的担保。

五、责任限制
在适用法律允许的最大范围内，作者和版权所有者对因使用或无法使用本软件而造成的任何直接或间接损失（包括设备损坏、数据丢失、停工或利润损失）不承担责任。

六、隐私
本软件不连接网络，不收集、不发送任何个人信息或使用数据。您的设置只保存在程序所在文件夹的 Cini.dat 文件里，您接受本协议的记录保存在同一文件夹的 Protocol.dat 文件里。

七、协议的终止
如果您违反本协议，许可随即终止，您应当删除本软件的全部副本。删除 Protocol.dat 文件后，下次启动程序时会再次显示本协议。

八、其他
本软件的版权归其所有者所有。本协议未尽事宜，依照适用的法律处理。)");
}

UserMessage AgreementDialog::MarkerNotWrittenMessage()
{
    return {MessageIcon::Warning, "Volmira 提示",
            "无法保存您接受本协议的记录（Protocol.dat）。\n"
            "本次可以照常使用程序，下次启动时将再次显示本协议。"};
}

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

    auto* picture1 = new QWidget(this);
    picture1->setObjectName(QStringLiteral("Picture1"));
    picture1->setGeometry(TwipsRect(240, 5040, 2895, 300));
    option1_ = new QRadioButton(QStringLiteral(" 接受"), picture1);
    option1_->setObjectName(QStringLiteral("Option1"));
    option1_->setGeometry(TwipsRect(120, 0, 855, 255));
    option2_ = new QRadioButton(QStringLiteral(" 不接受"), picture1);
    option2_->setObjectName(QStringLiteral("Option2"));
    option2_->setGeometry(TwipsRect(1800, 0, 975, 255));
    option2_->setChecked(true);

    // The visible OK is a button that is never enabled; the working one lies
    // out of view until the agreement is accepted and then covers it.
    command1_ = AddButton(this, "Command1", OkLeft, OkTop);
    command1_->setEnabled(false);
    bftTG_ = AddButton(this, "bftTG", OkLeft, OkTop);
    command2_ = new QPushButton(QStringLiteral("退  出"), this);
    command2_->setObjectName(QStringLiteral("Command2"));
    command2_->setGeometry(TwipsRect(5760, 5040, ButtonWidth, ButtonHeight));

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
    PlaceOkButton(option1_->isChecked());
}

void AgreementDialog::PlaceOkButton(bool usable)
{
    if (usable) {
        bftTG_->move(Px(OkLeft), Px(OkTop));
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
    if (openMainWindow_)
        openMainWindow_();
    close();
}

void AgreementDialog::Command2_Click()
{
    context_.program.EndProgram();
}
