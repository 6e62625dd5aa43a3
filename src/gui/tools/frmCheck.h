// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/markup/PageCheck.h"
#include "text/pages/PageModel.h"

#include <QDockWidget>
#include <QFutureWatcher>
#include <QPointer>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
namespace frame
{
class MainFrame;
}

// The list of a page's problems, kept beside the pages: line, column, kind and message.
// Enter or a double click on a row brings the page forward with the caret there. A text larger
// than the program opens is checked off the window's thread on a copy, so that typing goes on
// meanwhile.
class frmCheck : public QDockWidget
{
    Q_OBJECT
public:
    frmCheck(frame::MainFrame& frame, QWidget* parent);
    ~frmCheck() override;

    // Checks the page whose text area this is; another widget (or none): the page checked
    // last, when it is still open. Returns false when there is no page to check.
    bool CheckPage(QWidget* textWidget);
    // The page the list is about, or null.
    pages::PageModel* page() const { return m_page; }
    bool busy() const { return m_running; }

    QTreeWidget* lstProblems = nullptr;
    QLabel* lblStatus = nullptr;

signals:
    // The list shows the result of a check.
    void checked();

private:
    void check(pages::PageModel* page);
    void start();
    void checkDone();
    void showResult(const markup::PageCheckResult& result);
    void lstProblems_ItemActivated(QTreeWidgetItem* item);
    void pageChanged();

    frame::MainFrame& m_frame;
    QPointer<pages::PageModel> m_page;
    QPointer<pages::PageModel> m_next; // asked for while a check was running
    QPointer<QWidget> m_focusFrom;     // where the keyboard was when the check was asked for
    QFutureWatcher<markup::PageCheckResult> m_watcher;
    QMetaObject::Connection m_changed;
    bool m_unsaved = false;
    bool m_stale = false;   // the page changed since the list was made
    bool m_running = false; // from the start of a check to its result shown
};
