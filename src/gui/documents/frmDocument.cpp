// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/documents/frmDocument.h"

#include "core/documents/DocumentFonts.h"
#include "gui/documents/ActiveText.h"
#include "gui/documents/FileCommands.h"
#include "gui/documents/Recovery.h"
#include "gui/documents/TextArea.h"
#include "gui/frame/MainFrame.h"
#include "gui/frame/Module1.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/Pictures.h"
#include "gui/platform/SystemColors.h"
#include "gui/platform/Twips.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QMdiArea>
#include <QMdiSubWindow>

frmDocument::frmDocument(Module1& module, QWidget* parent) : QWidget(parent), m(module)
{
    setObjectName(QStringLiteral("frmDocument"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(platform::Picture(QStringLiteral(":/pictures/document.png")));
    txtText = new DocumentTextEdit(this, new pages::PageModel);
    setWindowTitle(page().path());
    connect(&page(), &pages::PageModel::pathChanged, this, &QWidget::setWindowTitle);
    QPalette pal = txtText->palette();
    pal.setColor(QPalette::Base, QColor(238, 255, 238));
    pal.setColor(QPalette::Text, platform::appWorkspaceColor());
    txtText->setPalette(pal);
    txtText->setFont(documentFont());
    txtText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Form_Resize();
}

QFont frmDocument::documentFont()
{
    static const QFont font = [] {
        const QString family = documents::PickDocumentFamily(QFontDatabase::families());
        if (!family.isEmpty()) {
            QFont f(family);
            f.setPointSizeF(13.5);
            f.setStyleHint(QFont::TypeWriter);
            return f;
        }
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setPointSizeF(13.5);
        return f;
    }();
    return font;
}

QSize frmDocument::sizeHint() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QMdiArea*>(w))
            return area->viewport()->size() * 3 / 4;
    }
    return platform::twipsToPixelsSize(4800, 3600);
}

void frmDocument::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmDocument::Form_Resize()
{
    const int margin = platform::twipsToPixelsX(100);
    const int marginY = platform::twipsToPixelsY(100);
    const int width = this->width() - 2 * margin;
    const int height = this->height() - 2 * marginY;
    // Too small to lay out (minimized, say): keep the last place and size.
    if (width < 0 || height < 0)
        return;
    txtText->setGeometry(margin, marginY, width, height);
}

void frmDocument::closeEvent(QCloseEvent* event)
{
    // Changed text is never thrown away without asking.
    frame::MainFrame* main = m.MainForm;
    if (!main || !page().isModified()) {
        event->accept();
        return;
    }
    QMdiSubWindow* child = documents::ChildWindowOf(this);
    if (child)
        main->mdiArea()->setActiveSubWindow(child);
    const QString question =
        QStringLiteral("「%1」は変更されています。\r\n保存しますか？").arg(page().path());
    switch (platform::AskYesNoCancel(main->dialogOwner(), question)) {
    case platform::Answer::Yes:
        if (!documents::SaveChildOver(*main, child)) {
            event->ignore();
            return;
        }
        break;
    case platform::Answer::No:
        break;
    case platform::Answer::Cancel:
        event->ignore();
        return;
    }
    event->accept();
}

namespace documents
{

frmDocument* CreateDocumentWindow(frame::MainFrame& main, const QString& path, const QString& text)
{
    Module1& m = main.module();
    auto* doc = new frmDocument(m);
    doc->page().setPath(path);
    main.AddChild(doc);
    TextArea(doc->txtText).initText(text);
    m.Pages.add(&doc->page());
    emit m.Windows.documentWindowCreated(doc);
    return doc;
}

} // namespace documents
