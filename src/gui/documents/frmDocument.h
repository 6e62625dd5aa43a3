// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/pages/DocumentFile.h"
#include "gui/view/DocumentTextEdit.h"

#include <QWidget>

struct Module1;
namespace frame
{
class MainFrame;
}

// A document window: one page as plain text; its caption is its file's full path or the
// untitled name.
class frmDocument : public QWidget
{
    Q_OBJECT
public:
    frmDocument(Module1& module, QWidget* parent = nullptr);

    DocumentTextEdit* txtText = nullptr;
    // How Save writes the page: as its file was, code page 932 for a new page.
    documents::PageFormat pageFormat;
    // The file as it was read or last saved; not known for a page that was never a file.
    platform::FileStamp diskStamp;
    // A change on disk the user has already been told about.
    platform::FileStamp toldStamp;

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

inline const QString UntitledName = QStringLiteral("新規作成.htm");

// Creates and shows a document window (it becomes the active child), sets its caption and
// fills it with the text; the text counts as unchanged.
frmDocument* CreateDocumentWindow(frame::MainFrame& main, const QString& caption,
                                  const QString& text);

} // namespace documents
