// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/tools/frmCheck.h"

#include "gui/documents/ActiveText.h"
#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"
#include "gui/frame/MainFrame.h"
#include "gui/tools/ToolControls.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPromise>
#include <QScrollBar>
#include <QThreadPool>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace
{

constexpr int PositionRole = Qt::UserRole;
constexpr qsizetype SynchronousCharacters = 200000;
const QString StaleText =
    QStringLiteral("検査の後でページが変わりました。もう一度検査してください。");

// Where a page's links are looked for: its file's folder; none for a page never saved.
QString folderOf(const pages::PageModel* page)
{
    if (page->isUntitled() || !QFileInfo(page->path()).isAbsolute())
        return {};
    return QFileInfo(page->path()).absolutePath();
}

pages::PageModel* pageOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* window = qobject_cast<frmDocument*>(w))
            return &window->page();
    }
    return nullptr;
}

QString pageName(const pages::PageModel* page)
{
    return QFileInfo(page->path()).fileName();
}

} // namespace

frmCheck::frmCheck(frame::MainFrame& frame, QWidget* parent) : QDockWidget(parent), m_frame(frame)
{
    QWidget* body =
        tools::makePanel(this, QStringLiteral("frmCheck"), QStringLiteral("ページの検査"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 2, 4, 4);
    lblStatus = new QLabel(body);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lstProblems = new QTreeWidget(body);
    lstProblems->setObjectName(QStringLiteral("lstProblems"));
    lstProblems->setRootIsDecorated(false);
    lstProblems->setUniformRowHeights(true);
    lstProblems->setAlternatingRowColors(true);
    lstProblems->setAllColumnsShowFocus(true);
    lstProblems->setHeaderLabels({QStringLiteral("行"), QStringLiteral("列"),
                                  QStringLiteral("種類"), QStringLiteral("内容")});
    QHeaderView* header = lstProblems->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // A long message scrolls into view rather than end in "…".
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    // Room for the header, four rows and a scroll bar, however small the main window.
    const int row = lstProblems->fontMetrics().height() + 4;
    lstProblems->setMinimumHeight(6 * row +
                                  lstProblems->horizontalScrollBar()->sizeHint().height());
    layout->addWidget(lblStatus);
    layout->addWidget(lstProblems);
    setWidget(body);

    // Enter and a double click both activate a row.
    connect(lstProblems, &QTreeWidget::itemActivated, this, &frmCheck::lstProblems_ItemActivated);
    connect(&m_watcher, &QFutureWatcher<markup::PageCheckResult>::finished, this,
            &frmCheck::checkDone);
}

frmCheck::~frmCheck()
{
    // The check owns copies of what it reads; its result is dropped.
    m_watcher.disconnect(this);
}

bool frmCheck::CheckPage(QWidget* textWidget)
{
    pages::PageModel* page = pageOf(textWidget);
    if (!page)
        page = m_page;
    if (!page)
        return false;
    m_focusFrom = QApplication::focusWidget();
    check(page);
    return true;
}

void frmCheck::check(pages::PageModel* page)
{
    if (m_running) {
        m_next = page; // once the running check is done
        return;
    }
    if (page != m_page) {
        disconnect(m_changed);
        m_page = page;
        m_changed = connect(page->document(), &QTextDocument::contentsChanged, this,
                            &frmCheck::pageChanged);
    }
    start();
}

void frmCheck::start()
{
    const QString text = m_page->text();
    const QString folder = folderOf(m_page);
    const platform::PageEncoding encoding = m_page->format.encoding;
    m_unsaved = folder.isEmpty();
    m_stale = false;
    // A page as large as the program opens is checked in a few milliseconds; a larger text
    // could keep the window from the keys for a noticeable time.
    if (text.size() <= SynchronousCharacters) {
        showResult(markup::CheckPage(text, folder, encoding));
        return;
    }
    lblStatus->setText(QStringLiteral("「%1」を検査しています…").arg(pageName(m_page)));
    m_running = true;
    auto promise = std::make_shared<QPromise<markup::PageCheckResult>>();
    m_watcher.setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, text, folder, encoding] {
        promise->start();
        promise->addResult(markup::CheckPage(text, folder, encoding));
        promise->finish();
    });
}

void frmCheck::checkDone()
{
    m_running = false;
    if (m_next) {
        pages::PageModel* next = m_next;
        m_next = nullptr;
        check(next);
        return;
    }
    showResult(m_watcher.result());
}

void frmCheck::showResult(const markup::PageCheckResult& result)
{
    lstProblems->clear();
    if (!m_page) {
        lblStatus->setText(QStringLiteral("検査したページは閉じられました。"));
        emit checked();
        return;
    }
    const QString name = pageName(m_page);
    QString unchecked; // why the page was not checked
    switch (result.status) {
    case markup::CheckStatus::NotText:
        unchecked =
            QStringLiteral("「%1」は文字ではないデータを含むため、検査できません。").arg(name);
        break;
    case markup::CheckStatus::TooLarge:
        unchecked = QStringLiteral("「%1」は大きすぎるため、検査できません（%2 文字まで）。")
                        .arg(name)
                        .arg(markup::MaxCheckedCharacters);
        break;
    case markup::CheckStatus::Failed:
        unchecked = QStringLiteral("「%1」は HTML として読めないため、検査できません。").arg(name);
        break;
    case markup::CheckStatus::Checked:
        break;
    }
    if (!unchecked.isEmpty()) {
        lblStatus->setText(unchecked);
        emit checked();
        return;
    }
    int errors = 0;
    QList<QTreeWidgetItem*> items;
    items.reserve(result.problems.size());
    for (const markup::PageProblem& p : result.problems) {
        const bool error = p.kind == markup::ProblemKind::Error;
        errors += error;
        auto* item = new QTreeWidgetItem({QString::number(p.line), QString::number(p.column),
                                          error ? QStringLiteral("エラー") : QStringLiteral("警告"),
                                          p.message});
        item->setData(0, PositionRole, p.position);
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(3, p.message);
        items.append(item);
    }
    lstProblems->addTopLevelItems(items);
    QString status;
    if (result.problems.isEmpty())
        status = QStringLiteral("「%1」に問題は見つかりませんでした。").arg(name);
    else
        status = QStringLiteral("「%1」: エラー %2 件、警告 %3 件。")
                     .arg(name)
                     .arg(errors)
                     .arg(result.problems.size() - errors);
    if (result.omitted)
        status += QStringLiteral("ほかに %1 件は表示していません。").arg(result.omitted);
    if (m_unsaved)
        status +=
            QStringLiteral("保存していないページなので、リンク先のファイルは確かめていません。");
    if (m_stale)
        status += StaleText;
    lblStatus->setText(status);
    if (!items.isEmpty()) {
        lstProblems->setCurrentItem(items.first());
        // One key more (Enter) to the first problem; not when the user has gone elsewhere.
        if (QApplication::focusWidget() == m_focusFrom)
            lstProblems->setFocus(Qt::OtherFocusReason);
    }
    emit checked();
}

void frmCheck::lstProblems_ItemActivated(QTreeWidgetItem* item)
{
    if (!item || !m_page)
        return;
    // The window that shows the page.
    DocumentTextEdit* edit = nullptr;
    for (QMdiSubWindow* sub : m_frame.mdiArea()->subWindowList()) {
        auto* window = qobject_cast<frmDocument*>(sub->widget());
        if (window && &window->page() == m_page)
            edit = window->txtText;
    }
    if (!edit)
        return;
    TextArea text(edit);
    const int position = std::min(item->data(0, PositionRole).toInt(), int(text.text().size()));
    documents::FocusAndActivate(m_frame.mdiArea(), edit);
    text.setSelStart(position);
    edit->ensureCursorVisible();
}

void frmCheck::pageChanged()
{
    if (m_stale)
        return;
    m_stale = true;
    if (!m_running)
        lblStatus->setText(lblStatus->text() + StaleText);
}
