// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/tools/frmColor.h"

#include "core/tools/ColorCode.h"
#include "gui/documents/ActiveText.h"
#include "gui/frame/ToolWindows.h"
#include "gui/platform/Clipboard.h"
#include "gui/platform/Fonts.h"
#include "gui/platform/Pictures.h"
#include "gui/platform/Twips.h"
#include "gui/tools/ToolControls.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>

namespace
{

using platform::twips;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QColor& colour,
                  double top)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    QFont font = platform::PGothicFont(15.75);
    font.setBold(true);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    label->setGeometry(twips(360, top, 375, 375));
    return label;
}

QSlider* makeSlider(QWidget* parent, const char* name, double top)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setRange(0, 255);
    slider->setValue(0);
    slider->setSingleStep(1);
    slider->setPageStep(16);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setGeometry(twips(840, top, 3495, 375));
    return slider;
}

} // namespace

frmColor::frmColor(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmColor"));
    setWindowTitle(tools::ColorCaption);
    QIcon icon = platform::Picture(QStringLiteral(":/pictures/mixer.png"));
    icon.addFile(QStringLiteral(":/pictures/mixer16.png"));
    setWindowIcon(icon);
    setFont(platform::PGothicFont(9));
    // The client area; the child window's border comes on top of it.
    setFixedSize(twips(0, 0, 5070, 3810).size());

    // Made in the tab order, so the focus chain starts at cmdOK.
    // Neither button is the default: Enter in the code box presses nothing.
    cmdOK = tools::makeButton(this, QStringLiteral("cmdOK"), QStringLiteral("コピー"),
                              twips(2520, 3240, 1095, 375), tools::Enter::PressesFocused);
    cmdCancel = tools::makeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("ｷｬﾝｾﾙ"),
                                  twips(3720, 3240, 1095, 375), tools::Enter::PressesFocused);
    Label1 = makeLabel(this, "Label1", QStringLiteral("赤"), QColor(255, 0, 0), 240);
    Slider1 = makeSlider(this, "Slider1", 240);
    Label2 = makeLabel(this, "Label2", QStringLiteral("緑"), QColor(0, 255, 0), 960);
    Slider2 = makeSlider(this, "Slider2", 960);
    Label3 = makeLabel(this, "Label3", QStringLiteral("青"), QColor(0, 0, 255), 1680);
    Slider3 = makeSlider(this, "Slider3", 1680);

    txtText = new QLineEdit(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->setAlignment(Qt::AlignCenter);
    txtText->setFont(platform::PGothicFont(20.25));
    txtText->setGeometry(twips(960, 2400, 3135, 495));

    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, Slider1);
    setTabOrder(Slider1, Slider2);
    setTabOrder(Slider2, Slider3);
    setTabOrder(Slider3, txtText);

    connect(Slider1, &QSlider::valueChanged, this, &frmColor::Slider1_Change);
    connect(Slider2, &QSlider::valueChanged, this, &frmColor::Slider2_Change);
    connect(Slider3, &QSlider::valueChanged, this, &frmColor::Slider3_Change);
    connect(cmdOK, &QPushButton::clicked, this, &frmColor::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmColor::cmdCancel_Click);
    // cmdCancel is the window's cancel button.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, cmdCancel, &QPushButton::click);

    Form_Load();
}

void frmColor::Form_Load()
{
    RedValue = GreenValue = BlueValue = QStringLiteral("0");
    RedHex = GreenHex = BlueHex = QStringLiteral("00");
    txtText->setText(QStringLiteral("#000000"));
    QPalette pal = txtText->palette();
    pal.setColor(QPalette::Base, QColor(0, 0, 0));
    txtText->setPalette(pal);
}

void frmColor::channelChange(const QSlider* slider, QString& value, QString& hex)
{
    const int v = slider->value();
    value = QString::number(v);
    hex = tools::ChannelHex(v);
    const int red = RedValue.toInt();
    const int green = GreenValue.toInt();
    const int blue = BlueValue.toInt();
    txtText->setText(tools::ColorCode(red, green, blue));
    // Only the background: the text keeps the system's window-text colour.
    QPalette pal = txtText->palette();
    pal.setColor(QPalette::Base, QColor(red, green, blue));
    txtText->setPalette(pal);
}

void frmColor::Slider1_Change()
{
    channelChange(Slider1, RedValue, RedHex);
}

void frmColor::Slider2_Change()
{
    channelChange(Slider2, GreenValue, GreenHex);
}

void frmColor::Slider3_Change()
{
    channelChange(Slider3, BlueValue, BlueHex);
}

void frmColor::cmdOK_Click()
{
    platform::ClipboardClear();
    platform::ClipboardSetText(txtText->text());
    closeWindow();
}

void frmColor::cmdCancel_Click()
{
    closeWindow();
}

void frmColor::closeWindow()
{
    if (QMdiSubWindow* sub = documents::ChildWindowOf(this))
        sub->close();
}

namespace tools
{

void ColorCommand(frame::MainFrame& main)
{
    if (frmColor* open = frame::FindToolWindow<frmColor>(main)) {
        frame::RaiseToolWindow(main, open);
        return;
    }
    auto* mixer = new frmColor;
    QMdiSubWindow* sub = frame::AddToolWindow(main, mixer);
    // Placed by the MDI area at its final size before cmdOK takes the focus, so that an input
    // method's window opens where the box really is.
    sub->setFixedSize(sub->size());
    mixer->cmdOK->setFocus(Qt::OtherFocusReason);
}

void CloseColorMixer(frame::MainFrame& main)
{
    if (frmColor* open = frame::FindToolWindow<frmColor>(main)) {
        if (QMdiSubWindow* sub = documents::ChildWindowOf(open))
            sub->close();
    }
}

} // namespace tools
