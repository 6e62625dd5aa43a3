// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/frmAbout.h"

#include "core/platform/AppTitle.h"
#include "gui/frame/MainFrame.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/Fonts.h"
#include "gui/platform/Pictures.h"
#include "gui/platform/Shell.h"
#include "gui/platform/Twips.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace
{

using platform::twips;

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& place, const QFont& font)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setFont(font);
    label->setGeometry(place);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

// The faces that stand in for the designed ones draw taller lines; a label keeps its place
// and width and grows to show its text whole rather than cut it off.
void fitHeight(QLabel* label)
{
    const int needed = label->heightForWidth(label->width());
    if (needed > label->height())
        label->resize(label->width(), needed);
}

// One half of the etched separator.
void makeLine(QWidget* parent, int index, const QRect& place, const QColor& colour)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("Line1"));
    line->setProperty("index", index);
    line->setGeometry(place);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& place)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    return button;
}

// Desktop system-information programs, in the order they are tried: hardinfo is a profiler
// for any desktop with a summary of hardware and software, kinfocenter is KDE's, cpu-x shows
// processor, memory and system details on any desktop. Each starts without arguments.
constexpr const char* SysInfoPrograms[] = {"hardinfo", "kinfocenter", "cpu-x"};

} // namespace

frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報 Lorvane"));
    setWindowModality(Qt::ApplicationModal);
    // The forms' default face, ＭＳ Ｐゴシック at 9 points.
    setFont(platform::PGothicFont(9));
    setFixedSize(platform::twipsToPixelsSize(5655, 3630));
    // Placed before it is shown, so it never takes the focus anywhere else first.
    const QScreen* screen = owner ? owner->screen() : this->screen();
    move(screen->geometry().topLeft() + platform::twipsToPixels(2640, 1665));

    auto* picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picIcon->setLineWidth(2);
    picIcon->setAlignment(Qt::AlignCenter);
    // From the icon in all its sizes, so that it is sharp on a scaled screen too.
    picIcon->setPixmap(platform::AppIcon().pixmap(QSize(32, 32)));
    picIcon->setAutoFillBackground(true);
    QPalette grey = picIcon->palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    picIcon->setPalette(grey);
    picIcon->setGeometry(twips(240, 240, 540, 540));

    QFont titleFont = platform::MinchoFont(20.25);
    titleFont.setBold(true);
    lblTitle = makeLabel(this, "lblTitle", twips(1080, 240, 3885, 480), titleFont);
    lblVersion =
        makeLabel(this, "lblVersion", twips(1050, 720, 3885, 225), platform::PGothicFont(12));
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblDescription = makeLabel(this, "lblDescription", twips(1050, 1080, 3885, 1170),
                               platform::PGothicFont(11.25));
    makeLine(this, 1, twips(225, 2430, 5450 - 225, 15), QColor(0x80, 0x80, 0x80));
    makeLine(this, 0, twips(240, 2445, 5450 - 240, 30), Qt::white);
    lblDisclaimer = makeLabel(this, "lblDisclaimer", twips(240, 2505, 3870, 945), font());

    cmdOK = makeButton(this, "cmdOK", QStringLiteral("OK"), twips(4245, 2625, 1260, 345));
    cmdOK->setDefault(true);
    cmdSysInfo = makeButton(this, "cmdSysInfo", QStringLiteral("ｼｽﾃﾑ情報(&S)..."),
                            twips(4260, 3075, 1245, 345));
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    cmdOK->setFocus();

    Form_Load();
}

void frmAbout::Form_Load()
{
    lblVersion->setText(VersionLine());
    lblTitle->setText(platform::AppTitle);
    lblDescription->setText(
        QStringLiteral("　このソフトは、Velmoraのホームページを後輩に託すにあたって、彼等がＨＴＭＬ"
                       "をより簡単に入力できるようにと作成したものです。\n"
                       "作成：Quillmere 開発チーム（2026年）"));
    lblDisclaimer->setText(QStringLiteral(
        "　フリーウェアという性質上、このソフトによって損害が発生したとしても、作者は"
        "一切の責任を負いません。\n"
        "　また、バグがあった場合、作者へ連絡してくださるようお願いします。"));
    for (QLabel* label : {lblTitle, lblVersion, lblDescription, lblDisclaimer})
        fitHeight(label);
}

void frmAbout::cmdOK_Click()
{
    accept();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo(this);
}

QString VersionLine()
{
    return QStringLiteral("Version %1.%2.%3")
        .arg(QUILLMERE_VERSION_MAJOR)
        .arg(QUILLMERE_VERSION_MINOR)
        .arg(QUILLMERE_VERSION_PATCH);
}

void StartSysInfo(QWidget* owner)
{
    for (const char* name : SysInfoPrograms) {
        const QString program = platform::FindProgram(QString::fromLatin1(name));
        if (program.isEmpty())
            continue;
        if (platform::StartProgram(program))
            return;
        break;
    }
    platform::MsgBox(owner, QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません"));
}

void ShowAbout(frame::MainFrame& frame)
{
    frmAbout about(frame.dialogOwner());
    platform::ShowModal(about);
}
