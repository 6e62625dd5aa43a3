// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/EncodingMenu.h"

#include "gui/documents/FileCommands.h"
#include "gui/frame/MainFrame.h"

#include <QMenu>

namespace
{

using platform::PageEncoding;

struct EncodingItem {
    const char* name;
    const char* caption;
    const char* convertName;
    const char* convertCaption;
    PageEncoding encoding;
};

constexpr EncodingItem Encodings[] = {
    {"mnuFileEncodingSjis", "Shift_JIS(&S)", "mnuFileConvertSjis", "Shift_JIS に変換(&1)",
     PageEncoding::Cp932},
    {"mnuFileEncodingEucJp", "EUC-JP(&E)", "mnuFileConvertEucJp", "EUC-JP に変換(&2)",
     PageEncoding::EucJp},
    {"mnuFileEncodingUtf8", "UTF-8(&U)", "mnuFileConvertUtf8", "UTF-8 に変換(&3)",
     PageEncoding::Utf8},
    {"mnuFileEncodingUtf8Bom", "UTF-8 BOM 付き(&B)", "mnuFileConvertUtf8Bom",
     "UTF-8 BOM 付きに変換(&4)", PageEncoding::Utf8WithBom},
};

QAction* addItem(QMenu* menu, const char* name, const char* caption)
{
    QAction* item = menu->addAction(QString::fromUtf8(caption));
    item->setObjectName(QLatin1String(name));
    return item;
}

void rebuild(frame::MainFrame& main, QMenu* menu)
{
    menu->clear();
    const documents::PageFormat* format = documents::ActivePageFormat(main);
    for (const EncodingItem& e : Encodings) {
        QAction* item = addItem(menu, e.name, e.caption);
        item->setCheckable(true);
        item->setChecked(format && format->encoding == e.encoding);
        item->setEnabled(format);
        QObject::connect(item, &QAction::triggered, menu,
                         [&main, e] { documents::ReadAgainAs(main, e.encoding); });
    }
    menu->addSeparator();
    for (const bool lf : {false, true}) {
        QAction* item = lf ? addItem(menu, "mnuFileLineEndsLf", "改行 LF(&L)")
                           : addItem(menu, "mnuFileLineEndsCrLf", "改行 CR+LF(&C)");
        item->setCheckable(true);
        item->setChecked(format && format->lfLineEnds == lf);
        // Code page 932 pages end their lines with CR LF.
        item->setEnabled(format && (!lf || format->encoding != PageEncoding::Cp932));
        QObject::connect(item, &QAction::triggered, menu,
                         [&main, lf] { documents::SetLineEnds(main, lf); });
    }
    menu->addSeparator();
    for (const EncodingItem& e : Encodings) {
        QAction* item = addItem(menu, e.convertName, e.convertCaption);
        item->setEnabled(format && format->encoding != e.encoding);
        QObject::connect(item, &QAction::triggered, menu,
                         [&main, e] { documents::ConvertPage(main, e.encoding); });
    }
}

} // namespace

QMenu* AddEncodingMenu(frame::MainFrame& main, QMenu* fileMenu, QAction* before)
{
    auto* menu = new QMenu(QStringLiteral("文字コード(&K)"), fileMenu);
    menu->setObjectName(QStringLiteral("mnuFileEncoding"));
    menu->menuAction()->setObjectName(QStringLiteral("mnuFileEncoding"));
    fileMenu->insertMenu(before, menu);
    QObject::connect(fileMenu, &QMenu::aboutToShow, menu, [&main, menu] { rebuild(main, menu); });
    rebuild(main, menu);
    return menu;
}
