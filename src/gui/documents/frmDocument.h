// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/pages/DocumentFile.h"
#include "gui/view/DocumentTextEdit.h"
#include "text/pages/PageModel.h"

#include <QWidget>

struct Module1;
namespace frame
{
class MainFrame;
}

// A document window: shows one page as plain text; its caption follows the page's path (the
// file's full path or the untitled name).
class frmDocument : public QWidget
{
    Q_OBJECT
public:
    frmDocument(Module1& module, QWidget* parent = nullptr);

    DocumentTextEdit* txtText = nullptr;
    // The page shown, owned by the window's view.
    pages::PageModel& page() const { return *txtText->page(); }

    static QFont documentFont();
    // Like a new MDI child on other systems: three quarters of the frame's client area.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Resize();
    Module1& m;
};

namespace documents
{

// Creates and shows a document window (it becomes the active child) for a new page at path
// (a full path or UntitledName), fills it with the text, which counts as unchanged, and lists
// the page among the open ones. The features that attach themselves to pages and windows hear
// of both.
frmDocument* CreateDocumentWindow(frame::MainFrame& main, const QString& path, const QString& text);

} // namespace documents
