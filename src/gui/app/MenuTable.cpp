// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/MenuTable.h"

#include "gui/app/frmMain.h"

#include <array>

namespace
{
constexpr QKeyCombination none{};
constexpr QKeyCombination ctrl(Qt::Key key)
{
    return Qt::CTRL | key;
}
constexpr QKeyCombination shift(Qt::Key key)
{
    return Qt::SHIFT | key;
}
} // namespace

std::span<const MenuEntry> MenuTable()
{
    using F = frmMain;
    static const std::array table = std::to_array<MenuEntry>({
        {0, "mnuFile", "ﾌｧｲﾙ(&F)", none, nullptr},
        {1, "mnuFileNew", "新規作成(&N)", ctrl(Qt::Key_N), &F::mnuFileNew_Click},
        {1, "mnuFileOpen", "開く(&O)", ctrl(Qt::Key_O), &F::mnuFileOpen_Click},
        {1, "mnuFileClose", "閉じる(&C)", none, &F::mnuFileClose_Click},
        {1, "mnuFileBar1", "-", none, nullptr},
        {1, "mnuFileSave", "保存(&S)", ctrl(Qt::Key_S), &F::mnuFileSave_Click},
        {1, "mnuFileSaveOver", "上書き保存(&L)", ctrl(Qt::Key_L), &F::mnuFileSaveOver_Click},
        {1, "mnuFileBar6", "-", none, nullptr},
        {1, "mnuFileExit", "終了(&X)", none, &F::mnuFileExit_Click},
        {0, "mnuEdit", "編集(&E)", none, nullptr},
        {1, "mnuEditUndo", "元に戻す(&U)", ctrl(Qt::Key_Z), &F::mnuEditUndo_Click},
        {1, "mnuEditBar1", "-", none, nullptr},
        {1, "mnuEditCut", "切り取り(&T)", ctrl(Qt::Key_X), &F::mnuEditCut_Click},
        {1, "mnuEditCopy", "ｺﾋﾟｰ(&C)", ctrl(Qt::Key_C), &F::mnuEditCopy_Click},
        {1, "mnuEditPaste", "貼り付け(&P)", ctrl(Qt::Key_V), &F::mnuEditPaste_Click},
        {1, "mnuEditBar2", "-", none, nullptr},
        {1, "mnuSearch", "検索・置換え", none, &F::mnuSearch_Click},
        {1, "mnuSiteSearch", "フォルダー内の検索・置換え", none, &F::mnuSiteSearch_Click},
        {0, "mnuView", "表示(&V)", none, nullptr},
        {1, "mnuViewToolbar", "ﾂｰﾙ ﾊﾞｰ(&T)", none, &F::mnuViewToolbar_Click, true},
        {1, "mnuViewStatusBar", "ｽﾃｰﾀｽ ﾊﾞｰ(&B)", none, &F::mnuViewStatusBar_Click, true},
        {1, "mnuViewBar2", "-", none, nullptr},
        {1, "mnuBrowser", "ブラウザ表示", none, &F::mnuBrowser_Click},
        {1, "mnuLivePreview", "ライブプレビュー(&P)", none, &F::mnuLivePreview_Click},
        {1, "mnuViewBar3", "-", none, nullptr},
        {1, "mnuViewTagColor", "タグに色を付ける(&H)", none, &F::mnuViewTagColor_Click, true},
        {1, "mnuViewCompletion", "入力補完(&C)", none, &F::mnuViewCompletion_Click, true},
        {0, "mnuTAG", "タグ挿入", none, nullptr},
        {1, "TAGLink", "リンク", Qt::Key_F1, Tag("TAGLink")},
        {1, "TAGImage", "画像", Qt::Key_F2, Tag("TAGImage")},
        {1, "TAGMail", "メール", Qt::Key_F3, Tag("TAGMail")},
        {1, "mnuTagBar1", "-", none, nullptr},
        {1, "TAGH1", "見出し", Qt::Key_F4, Tag("TAGH1")},
        {1, "TAGFont", "フォント", Qt::Key_F5, Tag("TAGFont")},
        {1, "TAGBold", "太字", Qt::Key_F6, Tag("TAGBold")},
        {1, "TAGItalic", "斜体", Qt::Key_F7, Tag("TAGItalic")},
        {1, "TAGUnderline", "下線", Qt::Key_F8, Tag("TAGUnderline")},
        {1, "mnuTagBar2", "-", none, nullptr},
        {1, "TAGbr", "改行", Qt::Key_F9, Tag("TAGbr")},
        {1, "TAGhr", "仕切り線", Qt::Key_F11, Tag("TAGhr")},
        {1, "TAGli", "箇条書き", Qt::Key_F12, Tag("TAGli")},
        {1, "mnuTagBar3", "-", none, nullptr},
        {1, "TAGLeft", "左寄せ", ctrl(Qt::Key_F4), Tag("TAGLeft")},
        {1, "TAGCenter", "中央揃え", ctrl(Qt::Key_F5), Tag("TAGCenter")},
        {1, "TAGRight", "右寄せ", ctrl(Qt::Key_F6), Tag("TAGRight")},
        {1, "mnuTagBar4", "", none, nullptr, false, true},
        {0, "mnuTool", "ツール", none, nullptr},
        {1, "color", "色の調合", shift(Qt::Key_F1), &F::color_Click},
        {1, "mnuBar1", "-", none, nullptr},
        {1, "table", "表の作成", shift(Qt::Key_F2), &F::table_Click},
        {1, "excel", "CSVﾌｧｲﾙを表に変換", shift(Qt::Key_F3), &F::excel_Click},
        {1, "mnuBar2", "-", none, nullptr},
        {1, "frameC", "フレーム（垂直分割）", shift(Qt::Key_F5), &F::frameC_Click},
        {1, "frameR", "フレーム（水平分割）", shift(Qt::Key_F6), &F::frameR_Click},
        {1, "mnuBar3", "-", none, nullptr},
        {1, "check", "ページの検査", shift(Qt::Key_F7), &F::check_Click},
        {0, "mnuWindow", "ｳｨﾝﾄﾞｳ(&W)", none, nullptr},
        {1, "mnuWindowCascade", "重ねて表示(&C)", none, &F::mnuWindowCascade_Click},
        {1, "mnuWindowTileHorizontal", "上下に並べて表示(&H)", none,
         &F::mnuWindowTileHorizontal_Click},
        {1, "mnuWindowTileVertical", "左右に並べて表示(&V)", none, &F::mnuWindowTileVertical_Click},
        {1, "mnuWindowArrangeIcons", "ｱｲｺﾝの整列(&A)", none, &F::mnuWindowArrangeIcons_Click},
        {0, "mnuHelp", "ﾍﾙﾌﾟ(&H)", none, nullptr},
        {1, "mnuHelpContents", "ヘルプ(&C)", none, &F::mnuHelpContents_Click},
        {1, "mnuHelpBar1", "-", none, nullptr},
        {1, "mnuHelpAbout", "ﾊﾞｰｼﾞｮﾝ情報(&A)Lorvane...", none, &F::mnuHelpAbout_Click},
    });
    return table;
}

std::span<const ToolButtonEntry> ToolbarTable()
{
    using F = frmMain;
    static const std::array table = std::to_array<ToolButtonEntry>({
        {"New", "新規", "新規作成", ":/pictures/new.png", &F::mnuFileNew_Click},
        {"Open", "開く", "開く", ":/pictures/open.png", &F::mnuFileOpen_Click},
        {"Save", "保存", "保存", ":/pictures/save.png", &F::mnuFileSave_Click},
        {"", "", "", "", nullptr},
        {"Link", "ﾘﾝｸ", "リンク", ":/pictures/link.png", Tag("TAGLink")},
        {"Image", "画像", "画像", ":/pictures/image.png", Tag("TAGImage")},
        {"Mail", "ﾒｰﾙ", "メール", ":/pictures/mail.png", Tag("TAGMail")},
        {"", "", "", "", nullptr},
        {"H1", "見出", "見出し", ":/pictures/h1.png", Tag("TAGH1")},
        {"Font", "ﾌｫﾝﾄ", "フォント", ":/pictures/font.png", Tag("TAGFont")},
        {"Bold", "太字", "太字", ":/pictures/bold.png", Tag("TAGBold")},
        {"Italic", "斜体", "斜体", ":/pictures/italic.png", Tag("TAGItalic")},
        {"Underline", "下線", "下線", ":/pictures/underline.png", Tag("TAGUnderline")},
        {"", "", "", "", nullptr},
        {"br", "改行", "改行", ":/pictures/br.png", Tag("TAGbr")},
        {"hr", "平線", "仕切り線", ":/pictures/hr.png", Tag("TAGhr")},
        {"li", "箇条", "箇条書き", ":/pictures/li.png", Tag("TAGli")},
        {"", "", "", "", nullptr},
        {"Left", "左寄", "左揃え", ":/pictures/left.png", Tag("TAGLeft")},
        {"Center", "中央", "中央揃え", ":/pictures/center.png", Tag("TAGCenter")},
        {"Right", "右寄", "右揃え", ":/pictures/right.png", Tag("TAGRight")},
        {"", "", "", "", nullptr},
        {"color", "色", "色の合成", ":/pictures/color.png", &F::color_Click},
        {"TableMaker", "表", "表作成", ":/pictures/table.png", &F::table_Click},
    });
    return table;
}
