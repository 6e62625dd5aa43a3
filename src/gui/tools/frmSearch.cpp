// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/tools/frmSearch.h"

#include "core/tools/SearchReplace.h"
#include "gui/documents/ActiveText.h"
#include "gui/documents/TextArea.h"
#include "gui/frame/Module1.h"
#include "gui/frame/ToolWindows.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/Fonts.h"
#include "gui/platform/Pictures.h"
#include "gui/platform/Twips.h"
#include "gui/tools/ToolControls.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace
{

using platform::twips;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The design's height is one line of a smaller face; never cut the text off.
    QRect r = place;
    r.setHeight(std::max(r.height(), label->fontMetrics().height()));
    r.setWidth(std::max(r.width(), label->fontMetrics().horizontalAdvance(text)));
    label->setGeometry(r);
    return label;
}

} // namespace

frmSearch::frmSearch(Module1& module, QWidget* parent) : QWidget(parent), m(module)
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(tools::SearchCaption);
    setWindowIcon(platform::Picture(QStringLiteral(":/pictures/tool.png")));
    setFont(platform::PGothicFont(9));

    lblKensaku =
        makeLabel(this, "lblKensaku", QStringLiteral("検索する文字列"), twips(240, 480, 1290, 165));
    txtKensaku = tools::makeBox(this, QStringLiteral("txtKensaku"), twips(1560, 360, 3240, 315));
    lblOkikae =
        makeLabel(this, "lblOkikae", QStringLiteral("置換後の文字列"), twips(240, 960, 1290, 165));
    txtOkikae = tools::makeBox(this, QStringLiteral("txtOkikae"), twips(1560, 840, 3240, 315));

    fraOption = new QGroupBox(this);
    fraOption->setObjectName(QStringLiteral("fraOption"));
    fraOption->setGeometry(twips(5040, 120, 2025, 1260));
    cmdTugi = tools::makeButton(fraOption, QStringLiteral("cmdTugi"), QStringLiteral("次を検索"),
                                twips(225, 240, 1575, 390));
    CmdSubete = tools::makeButton(fraOption, QStringLiteral("CmdSubete"),
                                  QStringLiteral("すべて置換"), twips(240, 720, 1575, 390));

    setTabOrder(txtKensaku, txtOkikae);
    setTabOrder(txtOkikae, cmdTugi);
    setTabOrder(cmdTugi, CmdSubete);

    connect(cmdTugi, &QPushButton::clicked, this, &frmSearch::cmdTugi_Click);
    connect(CmdSubete, &QPushButton::clicked, this, &frmSearch::CmdSubete_Click);
}

void frmSearch::Form_Load(QMdiSubWindow* sub)
{
    // The outer size of the child window, in the frame's client area.
    const QRect place = twips(1000, 4500, 7300, 2000);
    sub->setFixedSize(place.size());
    sub->move(place.topLeft());
    SearchStart = 1;
    txtKensaku->clear();
    txtOkikae->clear();
}

bool frmSearch::readTexts()
{
    const TextArea target(m.TargetText.data());
    if (target.isNull())
        return false;
    SourceText = target.text();
    FindText = txtKensaku->text();
    FindLength = int(FindText.size());
    ReplaceText = txtOkikae->text();
    return true;
}

void frmSearch::cmdTugi_Click()
{
    if (!readTexts())
        return;
    if (FindLength == 0) {
        platform::MsgBox(this, QStringLiteral("検索文字列を入力して下さい"));
        return;
    }
    FoundAt = tools::FindFirst(SourceText, FindText, SearchStart);
    if (FoundAt == 0) {
        platform::MsgBox(this, QStringLiteral("検索文字が見つかりませんでした"));
        SearchStart = 1;
        return;
    }
    TextArea target(m.TargetText.data());
    if (m.MainForm)
        documents::FocusAndActivate(m.MainForm->mdiArea(), target.widget());
    target.setSelStart(FoundAt - 1);
    target.setSelLength(FindLength);
    // One past the start of the match, so that overlapping matches are found in turn.
    SearchStart = FoundAt + 1;
}

void frmSearch::CmdSubete_Click()
{
    if (!readTexts())
        return;
    if (FindLength == 0) {
        platform::MsgBox(this, QStringLiteral("検索・置換文字列を入力して下さい"));
        return;
    }
    // One write, one undo step; a text without a match is left alone, caret and all.
    if (const std::optional<QString> result = tools::ReplaceAll(SourceText, FindText, ReplaceText))
        TextArea(m.TargetText.data()).setText(*result);
    if (QMdiSubWindow* sub = documents::ChildWindowOf(this))
        sub->close();
}

namespace tools
{

frmSearch* OpenSearchDialog(frame::MainFrame& main)
{
    return frame::FindToolWindow<frmSearch>(main);
}

void SearchCommand(frame::MainFrame& main)
{
    QWidget* text = documents::ActiveTextWidget(main.mdiArea());
    if (!text)
        return;
    main.module().TargetText = text;

    frmSearch* dialog = OpenSearchDialog(main);
    if (!dialog) {
        dialog = new frmSearch(main.module());
        // Nothing in it takes the focus before it stands in its place: an input method puts its
        // candidate box where the focus came in and does not follow the window when it moves.
        dialog->setEnabled(false);
        QMdiSubWindow* sub = frame::AddToolWindow(main, dialog);
        // After AddChild: the MDI area places a new child itself.
        dialog->Form_Load(sub);
        frame::KeepInArea(main, sub); // in sight in a small area too
        dialog->setEnabled(true);
    } else {
        frame::RaiseToolWindow(main, dialog);
    }
    dialog->txtKensaku->setFocus(Qt::OtherFocusReason);
}

} // namespace tools
