// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/tools/frmSite.h"

#include "core/pages/DocumentFile.h"
#include "core/platform/Files.h"
#include "gui/documents/ActiveText.h"
#include "gui/documents/FileCommands.h"
#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"
#include "gui/frame/MainFrame.h"
#include "gui/frame/Module1.h"
#include "gui/platform/Dialogs.h"
#include "gui/tools/ToolControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

constexpr int PathRole = Qt::UserRole;
constexpr int PositionRole = Qt::UserRole + 1;
constexpr int LengthRole = Qt::UserRole + 2;
constexpr int MarkStartRole = Qt::UserRole + 3;
constexpr int MarkLengthRole = Qt::UserRole + 4;
// Beyond this many, matches are counted but not listed: the list stays quick.
constexpr int MaxListed = 20000;

// The line's text with the match on the selection's colours.
class MarkedLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const QVariant start = index.data(MarkStartRole);
        if (!start.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString text = o.text;
        o.text.clear();
        QWidget* widget = const_cast<QWidget*>(option.widget);
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
        const int from = start.toInt();
        const int length = index.data(MarkLengthRole).toInt();
        const QRect r =
            style->subElementRect(QStyle::SE_ItemViewItemText, &o, widget).adjusted(2, 0, -2, 0);
        const QFontMetrics fm(o.font);
        const QString before = text.left(from);
        const QString match = text.mid(from, length);
        const QString after = text.mid(from + length);
        const bool selected = o.state & QStyle::State_Selected;
        const QColor normal =
            o.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        painter->save();
        painter->setFont(o.font);
        painter->setClipRect(r);
        int x = r.left();
        const int baseline = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
        painter->setPen(normal);
        painter->drawText(x, baseline, before);
        x += fm.horizontalAdvance(before);
        const int w = fm.horizontalAdvance(match);
        QFont bold = o.font;
        bold.setBold(true);
        painter->fillRect(QRect(x, r.top() + 1, w, r.height() - 2),
                          selected ? o.palette.color(QPalette::Base)
                                   : o.palette.color(QPalette::Highlight));
        painter->setPen(selected ? o.palette.color(QPalette::Text)
                                 : o.palette.color(QPalette::HighlightedText));
        painter->drawText(x, baseline, match);
        x += w;
        painter->setPen(normal);
        painter->drawText(x, baseline, after);
        painter->restore();
    }
};

QString canonical(const QString& path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? path : real;
}

QString statusReason(tools::FileStatus status)
{
    switch (status) {
    case tools::FileStatus::Read:
        break;
    case tools::FileStatus::TooLarge:
        return tools::SkipReasonText(tools::SkipReason::TooLarge);
    case tools::FileStatus::NotText:
        return tools::SkipReasonText(tools::SkipReason::NotText);
    case tools::FileStatus::Unreadable:
        return tools::SkipReasonText(tools::SkipReason::Unreadable);
    }
    return {};
}

const QString NotKeptReason =
    QStringLiteral("置換えると一致した部分のほかのバイトも変わるため、置換えませんでした");

// Each replacement in an open page's document, as one undo step; the number made.
int replaceInDocument(pages::PageModel& page, const tools::SiteMatcher& matcher,
                      const QString& with)
{
    struct Edit {
        int start;
        int length;
        QString text;
    };
    QList<Edit> edits;
    QTextDocument* doc = page.document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        // A lone LF of the page is a soft line break in its block: no match goes across it.
        qsizetype piece = 0;
        while (piece <= text.size()) {
            qsizetype end = text.indexOf(QChar::LineSeparator, piece);
            if (end < 0)
                end = text.size();
            for (const tools::SiteMatcher::Replacement& r :
                 matcher.replacements(QStringView(text).mid(piece, end - piece), with))
                edits.append({int(block.position() + piece + r.start), int(r.length), r.text});
            piece = end + 1;
        }
    }
    if (edits.isEmpty())
        return 0;
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (auto it = edits.crbegin(); it != edits.crend(); ++it) {
        cursor.setPosition(it->start);
        cursor.setPosition(it->start + it->length, QTextCursor::KeepAnchor);
        cursor.insertText(it->text);
    }
    cursor.endEditBlock();
    return int(edits.size());
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QLineEdit* makeBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

namespace tools
{

QString SiteReplaceQuestion(const QStringList& lines, int files, int count)
{
    constexpr qsizetype Shown = 20;
    QString text = QStringLiteral("%1 個のファイルで、合計 %2 か所を置換えます。\r\n\r\n")
                       .arg(files)
                       .arg(count);
    text += lines.mid(0, Shown).join(QStringLiteral("\r\n"));
    if (lines.size() > Shown)
        text += QStringLiteral("\r\nほか %1 個のファイル").arg(lines.size() - Shown);
    text += QStringLiteral("\r\n\r\n開いているページは編集中の内容を置換えます (保存はしません)。"
                           "\r\n置換えますか?");
    return text;
}

} // namespace tools

frmSite::frmSite(frame::MainFrame& frame, QWidget* parent) : QDockWidget(parent), m_frame(frame)
{
    QWidget* body = tools::makePanel(this, QStringLiteral("frmSite"),
                                     QStringLiteral("フォルダー内の検索・置換え"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(3);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(3);
    txtFind = makeBox(body, "txtFind");
    txtReplace = makeBox(body, "txtReplace");
    txtFolder = makeBox(body, "txtFolder");
    txtKinds = makeBox(body, "txtKinds");
    txtKinds->setText(tools::SiteFileKinds);
    auto label = [body](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, body);
        l->setBuddy(buddy);
        return l;
    };
    fields->addWidget(label(QStringLiteral("検索する文字列(&N)"), txtFind), 0, 0);
    fields->addWidget(txtFind, 0, 1);
    fields->addWidget(label(QStringLiteral("置換後の文字列(&P)"), txtReplace), 0, 2);
    fields->addWidget(txtReplace, 0, 3);
    fields->addWidget(label(QStringLiteral("フォルダー(&D)"), txtFolder), 1, 0);
    cmdFolder = makeButton(body, "cmdFolder", QStringLiteral("参照(&B)..."));
    auto* folderRow = new QHBoxLayout;
    folderRow->setSpacing(4);
    folderRow->addWidget(txtFolder, 1);
    folderRow->addWidget(cmdFolder);
    fields->addLayout(folderRow, 1, 1);
    fields->addWidget(label(QStringLiteral("ファイルの種類(&T)"), txtKinds), 1, 2);
    fields->addWidget(txtKinds, 1, 3);
    fields->setColumnStretch(1, 3);
    fields->setColumnStretch(3, 2);
    layout->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    chkCase = new QCheckBox(QStringLiteral("大文字と小文字を区別する(&C)"), body);
    chkCase->setObjectName(QStringLiteral("chkCase"));
    chkRegex = new QCheckBox(QStringLiteral("正規表現(&R)"), body);
    chkRegex->setObjectName(QStringLiteral("chkRegex"));
    cmdFind = makeButton(body, "cmdFind", QStringLiteral("検索(&F)"));
    cmdReplace = makeButton(body, "cmdReplace", QStringLiteral("すべて置換(&A)"));
    cmdUndo = makeButton(body, "cmdUndo", QStringLiteral("置換えを元に戻す(&U)"));
    cmdLinks = makeButton(body, "cmdLinks", QStringLiteral("リンク切れの検査(&L)"));
    cmdStop = makeButton(body, "cmdStop", QStringLiteral("中止(&S)"));
    cmdUndo->setEnabled(false);
    cmdStop->setEnabled(false);
    buttons->addWidget(chkCase);
    buttons->addWidget(chkRegex);
    buttons->addStretch(1);
    for (QPushButton* b : {cmdFind, cmdReplace, cmdUndo, cmdLinks, cmdStop})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    auto* state = new QHBoxLayout;
    prgFiles = new QProgressBar(body);
    prgFiles->setObjectName(QStringLiteral("prgFiles"));
    prgFiles->setMaximumWidth(160);
    prgFiles->setTextVisible(false);
    prgFiles->setRange(0, 1);
    prgFiles->setValue(0);
    lblStatus = new QLabel(body);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    state->addWidget(prgFiles);
    state->addWidget(lblStatus, 1);
    layout->addLayout(state);

    lstResults = new QTreeWidget(body);
    lstResults->setObjectName(QStringLiteral("lstResults"));
    lstResults->setRootIsDecorated(false);
    lstResults->setUniformRowHeights(true);
    lstResults->setAlternatingRowColors(true);
    lstResults->setAllColumnsShowFocus(true);
    lstResults->setHeaderLabels(
        {QStringLiteral("ファイル"), QStringLiteral("行"), QStringLiteral("内容")});
    lstResults->setItemDelegateForColumn(2, new MarkedLineDelegate(lstResults));
    QHeaderView* header = lstResults->header();
    header->setStretchLastSection(true);
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->resizeSection(0, lstResults->fontMetrics().horizontalAdvance(u'あ') * 16);
    const int row = lstResults->fontMetrics().height() + 4;
    lstResults->setMinimumHeight(5 * row + lstResults->horizontalScrollBar()->sizeHint().height());
    layout->addWidget(lstResults, 1);
    setWidget(body);

    connect(cmdFolder, &QPushButton::clicked, this, &frmSite::ChooseFolder);
    connect(cmdFind, &QPushButton::clicked, this, &frmSite::Find);
    connect(cmdReplace, &QPushButton::clicked, this, &frmSite::ReplaceAll);
    connect(cmdUndo, &QPushButton::clicked, this, &frmSite::UndoReplace);
    connect(cmdLinks, &QPushButton::clicked, this, &frmSite::CheckLinks);
    connect(cmdStop, &QPushButton::clicked, this, &frmSite::Stop);
    connect(txtFind, &QLineEdit::returnPressed, this, &frmSite::Find);
    // Enter and a double click both activate a row.
    connect(lstResults, &QTreeWidget::itemActivated, this, &frmSite::lstResults_ItemActivated);
}

frmSite::~frmSite()
{
    // The work stops at the next file; what it would still tell is dropped with the window.
    if (m_job)
        m_job->stop = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void frmSite::aimAt(pages::PageModel* page)
{
    if (busy() || !page || page->isUntitled() || !QFileInfo(page->path()).isAbsolute())
        return;
    txtFolder->setText(QDir::toNativeSeparators(QFileInfo(page->path()).absolutePath()));
}

void frmSite::ChooseFolder()
{
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::Folder;
    request.initialPath = txtFolder->text().trimmed();
    platform::ModalScope modal;
    if (const std::optional<QString> folder = platform::dialogHost().fileDialog(this, request))
        txtFolder->setText(QDir::toNativeSeparators(*folder));
}

bool frmSite::readQuery(tools::SiteQuery& query, QString& folder)
{
    if (busy())
        return false;
    query = {txtFind->text(), chkCase->isChecked(), chkRegex->isChecked()};
    folder = QDir::cleanPath(txtFolder->text().trimmed());
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        platform::MsgBox(this, QStringLiteral("フォルダーが見つかりません。\r\n") + folder);
        return false;
    }
    return true;
}

// A query that searches for something: the link check reads the folder alone.
bool frmSite::readSearch(tools::SiteQuery& query, QString& folder)
{
    if (!readQuery(query, folder))
        return false;
    if (const tools::SiteMatcher matcher(query); !matcher.isValid()) {
        platform::MsgBox(this, matcher.errorText());
        emit finished();
        return false;
    }
    return true;
}

void frmSite::run(std::function<void(Job&)> work, std::function<void()> done)
{
    m_job = std::make_shared<Job>();
    m_done = std::move(done);
    std::shared_ptr<Job> job = m_job;
    m_thread = QThread::create([job, work = std::move(work)] { work(*job); });
    connect(m_thread, &QThread::finished, this, &frmSite::jobDone);
    setRunning(true);
    m_thread->start();
}

void frmSite::jobDone()
{
    // Results the work posted before it ended are all in: they came first.
    m_thread->deleteLater();
    m_thread = nullptr;
    const bool stopped = m_job && m_job->stop;
    m_job.reset();
    setRunning(false);
    std::function<void()> done = std::move(m_done);
    m_done = {};
    if (stopped) {
        lblStatus->setText(lblStatus->text() + QStringLiteral(" 中止しました。"));
        emit finished();
        return;
    }
    if (done)
        done();
    else
        emit finished();
}

void frmSite::setRunning(bool running)
{
    for (QWidget* w : {static_cast<QWidget*>(cmdFind), static_cast<QWidget*>(cmdReplace),
                       static_cast<QWidget*>(cmdLinks), static_cast<QWidget*>(txtFolder),
                       static_cast<QWidget*>(cmdFolder), static_cast<QWidget*>(txtKinds)})
        w->setEnabled(!running);
    cmdUndo->setEnabled(!running && !m_backups.isEmpty());
    cmdStop->setEnabled(running);
    if (running) {
        prgFiles->setRange(0, 0); // busy until the files are counted
    } else if (prgFiles->maximum() == 0) {
        prgFiles->setRange(0, 1);
        prgFiles->setValue(0);
    }
}

void frmSite::Stop()
{
    if (m_job)
        m_job->stop = true;
}

void frmSite::clearResults(const QString& folder)
{
    lstResults->clear();
    m_folder = folder;
    m_shown = 0;
    m_found = 0;
}

QString frmSite::shownPath(const QString& path) const
{
    const QString relative = QDir(m_folder).relativeFilePath(path);
    return relative.startsWith(QStringLiteral("..")) ? path : relative;
}

void frmSite::addSkipped(const QString& path, const QString& reason)
{
    auto* item = new QTreeWidgetItem({shownPath(path), QString(), reason});
    item->setData(0, PathRole, path);
    item->setForeground(2, palette().brush(QPalette::Disabled, QPalette::Text));
    item->setToolTip(0, path);
    lstResults->addTopLevelItem(item);
}

void frmSite::addHits(const QString& path, const QList<tools::SiteHit>& hits)
{
    m_found += int(hits.size());
    QList<QTreeWidgetItem*> items;
    const QString shown = shownPath(path);
    for (const tools::SiteHit& hit : hits) {
        if (m_shown >= MaxListed)
            break;
        ++m_shown;
        auto* item = new QTreeWidgetItem({shown, QString::number(hit.line), hit.lineText});
        item->setData(0, PathRole, path);
        item->setData(0, PositionRole, hit.position);
        item->setData(0, LengthRole, hit.length);
        item->setData(2, MarkStartRole, hit.lineStart);
        item->setData(2, MarkLengthRole, hit.length);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(0, path);
        items.append(item);
    }
    const bool first = lstResults->topLevelItemCount() == 0;
    lstResults->addTopLevelItems(items);
    if (first && !items.isEmpty())
        lstResults->setCurrentItem(items.first());
}

void frmSite::addBrokenLinks(const QList<tools::BrokenLink>& links)
{
    QList<QTreeWidgetItem*> items;
    for (const tools::BrokenLink& link : links) {
        ++m_found;
        auto* item =
            new QTreeWidgetItem({shownPath(link.page), QString::number(link.line), link.message});
        item->setData(0, PathRole, link.page);
        item->setData(0, PositionRole, link.position);
        item->setData(0, LengthRole, 0);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(0, link.page);
        item->setToolTip(2, link.message);
        items.append(item);
    }
    const bool first = lstResults->topLevelItemCount() == 0;
    lstResults->addTopLevelItems(items);
    if (first && !items.isEmpty())
        lstResults->setCurrentItem(items.first());
}

void frmSite::progress(qsizetype done, qsizetype total)
{
    prgFiles->setRange(0, int(std::max<qsizetype>(total, 1)));
    prgFiles->setValue(int(done));
}

QHash<QString, QString> frmSite::openTexts() const
{
    QHash<QString, QString> out;
    for (pages::PageModel* page : m_frame.module().Pages.list()) {
        if (!page->isUntitled() && QFileInfo(page->path()).isAbsolute())
            out.insert(canonical(page->path()), page->text());
    }
    return out;
}

pages::PageModel* frmSite::openPage(const QString& path) const
{
    const QString wanted = canonical(path);
    for (pages::PageModel* page : m_frame.module().Pages.list()) {
        if (!page->isUntitled() && canonical(page->path()) == wanted)
            return page;
    }
    return nullptr;
}

void frmSite::Find()
{
    tools::SiteQuery query;
    QString folder;
    if (!readSearch(query, folder))
        return;
    clearResults(folder);
    lblStatus->setText(QStringLiteral("検索しています…"));
    const QHash<QString, QString> open = openTexts();
    const QStringList kinds = tools::ParseSiteFileKinds(txtKinds->text());
    auto files = std::make_shared<qsizetype>(0);
    run(
        [this, folder, kinds, open, query, files](Job& job) {
            const tools::SiteFiles listed = tools::ListSiteFiles(folder, kinds, &job.stop);
            *files = listed.files.size();
            QHash<QString, QString> texts;
            for (const QString& path : listed.files) {
                const auto page = open.constFind(canonical(path));
                if (page != open.constEnd())
                    texts.insert(path, *page);
            }
            QMetaObject::invokeMethod(this, [this, listed] {
                for (const tools::SkippedFile& s : listed.skipped)
                    addSkipped(s.path, tools::SkipReasonText(s.reason));
                progress(0, listed.files.size());
            });
            const qsizetype total = listed.files.size();
            tools::SearchSiteFiles(
                listed.files, texts, query, job.stop,
                [this, &listed, total](qsizetype index, const tools::FileHits& found) {
                    const QString path = listed.files[index];
                    const QList<tools::SiteHit> hits = found.hits;
                    const tools::FileStatus status = found.status;
                    QMetaObject::invokeMethod(this, [this, path, hits, status, index, total] {
                        if (status != tools::FileStatus::Read)
                            addSkipped(path, statusReason(status));
                        if (!hits.isEmpty())
                            addHits(path, hits);
                        progress(index + 1, total);
                        lblStatus->setText(QStringLiteral("検索しています… %1 / %2 ファイル、"
                                                          "%3 件")
                                               .arg(index + 1)
                                               .arg(total)
                                               .arg(m_found));
                    });
                });
        },
        [this, files] {
            QString text =
                m_found == 0
                    ? QStringLiteral("%1 個のファイルを検索しました。見つかりませんでした。")
                          .arg(*files)
                    : QStringLiteral("%1 個のファイルを検索しました。%2 件見つかりました。")
                          .arg(*files)
                          .arg(m_found);
            if (m_found > m_shown)
                text += QStringLiteral("初めの %1 件を表示しています。").arg(m_shown);
            lblStatus->setText(text);
            emit finished();
        });
}

void frmSite::ReplaceAll()
{
    tools::SiteQuery query;
    QString folder;
    if (!readSearch(query, folder))
        return;
    const QString with = txtReplace->text();
    clearResults(folder);
    lblStatus->setText(QStringLiteral("置換える箇所を数えています…"));
    const QHash<QString, QString> open = openTexts();
    const QStringList kinds = tools::ParseSiteFileKinds(txtKinds->text());
    auto counted = std::make_shared<QList<Counted>>();
    run(
        [this, folder, kinds, open, query, with, counted](Job& job) {
            const tools::SiteFiles listed = tools::ListSiteFiles(folder, kinds, &job.stop);
            QMetaObject::invokeMethod(this, [this, listed] {
                for (const tools::SkippedFile& s : listed.skipped)
                    addSkipped(s.path, tools::SkipReasonText(s.reason));
            });
            const tools::SiteMatcher matcher(query);
            for (qsizetype i = 0; i < listed.files.size() && !job.stop; ++i) {
                const QString& path = listed.files[i];
                Counted c;
                c.path = path;
                const auto page = open.constFind(canonical(path));
                if (page != open.constEnd()) {
                    c.open = true;
                    c.count = int(tools::SearchPageText(*page, matcher).size());
                } else {
                    const tools::FileReplace r = tools::ReplaceInSiteFile(path, matcher, with);
                    c.status = r.status;
                    c.count = r.result.count;
                    c.kept = r.result.kept;
                    c.stamp = r.stamp;
                }
                counted->append(c);
                QMetaObject::invokeMethod(
                    this, [this, i, total = listed.files.size()] { progress(i + 1, total); });
            }
        },
        [this, counted, query, with] { countDone(*counted, query, with); });
}

void frmSite::countDone(const QList<Counted>& counted, const tools::SiteQuery& query,
                        const QString& with)
{
    QStringList lines;
    int files = 0, count = 0;
    for (const Counted& c : counted) {
        if (c.status != tools::FileStatus::Read) {
            addSkipped(c.path, statusReason(c.status));
        } else if (!c.kept) {
            addSkipped(c.path, NotKeptReason);
        } else if (c.count > 0) {
            ++files;
            count += c.count;
            lines.append(QStringLiteral("%1: %2 か所%3")
                             .arg(shownPath(c.path))
                             .arg(c.count)
                             .arg(c.open ? QStringLiteral(" (開いているページ)") : QString()));
        }
    }
    if (count == 0) {
        lblStatus->setText(QStringLiteral("置換える文字列は見つかりませんでした。"));
        emit finished();
        return;
    }
    if (platform::AskYesNo(this, tools::SiteReplaceQuestion(lines, files, count)) !=
        platform::Answer::Yes) {
        lblStatus->setText(QStringLiteral("置換えませんでした。"));
        emit finished();
        return;
    }
    // A new replace: the old one's backups go, and with them its undo.
    m_backups.clear();
    const tools::SiteMatcher matcher(query);
    int replaced = 0, pagesReplaced = 0;
    QList<Counted> closed;
    for (const Counted& c : counted) {
        if (c.count == 0 || !c.kept || c.status != tools::FileStatus::Read)
            continue;
        if (!c.open) {
            closed.append(c);
            continue;
        }
        if (pages::PageModel* page = openPage(c.path)) {
            const int n = replaceInDocument(*page, matcher, with);
            replaced += n;
            pagesReplaced += n > 0;
        }
    }
    lblStatus->setText(QStringLiteral("置換えています…"));
    auto deferred = std::make_shared<QList<Counted>>();
    auto failed = std::make_shared<QStringList>();
    auto written = std::make_shared<std::pair<int, int>>(pagesReplaced, replaced);
    run(
        [this, closed, query, with, deferred, failed, written](Job& job) {
            const tools::SiteMatcher matcher(query);
            for (qsizetype i = 0; i < closed.size() && !job.stop; ++i) {
                const Counted& c = closed[i];
                // Changed by another program since it was counted: the user is asked after.
                if (platform::CompareWithDisk(c.stamp, c.path) != platform::DiskChange::Same) {
                    deferred->append(c);
                    continue;
                }
                int n = 0;
                QString failure;
                if (writeFile(c.path, matcher, with, &n, &failure)) {
                    written->first += n > 0;
                    written->second += n;
                } else {
                    failed->append(c.path + u'\t' + failure);
                }
                QMetaObject::invokeMethod(
                    this, [this, i, total = closed.size()] { progress(i + 1, total); });
            }
        },
        [this, deferred, query, with, failed, written] {
            writeDone(*deferred, query, with, written->first, written->second, *failed);
        });
}

bool frmSite::writeFile(const QString& path, const tools::SiteMatcher& matcher, const QString& with,
                        int* count, QString* failure)
{
    const tools::FileReplace r = tools::ReplaceInSiteFile(path, matcher, with);
    *count = 0;
    if (r.status != tools::FileStatus::Read) {
        *failure = statusReason(r.status);
        return false;
    }
    if (!r.result.kept) {
        *failure = NotKeptReason;
        return false;
    }
    if (r.result.count == 0)
        return true;
    if (!m_backups.keep(path, r.oldBytes)) {
        *failure = QStringLiteral("元に戻すための控えを作れないため、置換えませんでした");
        return false;
    }
    platform::SaveReport report;
    if (!platform::SaveFileBytes(path, r.result.bytes, &report)) {
        m_backups.drop(path);
        *failure = documents::SaveFailedMessage(path, report).section(QStringLiteral("\r\n"), 2);
        if (failure->isEmpty())
            *failure = QStringLiteral("保存できませんでした");
        return false;
    }
    m_backups.written(path, report.stamp);
    *count = r.result.count;
    return true;
}

void frmSite::writeDone(const QList<Counted>& deferred, const tools::SiteQuery& query,
                        const QString& with, int files, int replaced, const QStringList& failed)
{
    const tools::SiteMatcher matcher(query);
    QStringList notReplaced = failed;
    for (const Counted& c : deferred) {
        if (platform::AskYesNo(this, documents::ChangedOnDiskQuestion(c.path)) !=
            platform::Answer::Yes) {
            notReplaced.append(c.path + u'\t' +
                               QStringLiteral("ほかのプログラムによって変更されたため、"
                                              "置換えませんでした"));
            continue;
        }
        int n = 0;
        QString failure;
        if (writeFile(c.path, matcher, with, &n, &failure)) {
            files += n > 0;
            replaced += n;
        } else {
            notReplaced.append(c.path + u'\t' + failure);
        }
    }
    for (const QString& line : notReplaced)
        addSkipped(line.section(u'\t', 0, 0), line.section(u'\t', 1));
    QString text =
        QStringLiteral("%1 個のファイルで %2 か所を置換えました。").arg(files).arg(replaced);
    if (!notReplaced.isEmpty())
        text += QStringLiteral("%1 個のファイルは置換えていません (一覧を参照)。")
                    .arg(notReplaced.size());
    lblStatus->setText(text);
    cmdUndo->setEnabled(!m_backups.isEmpty());
    emit finished();
}

void frmSite::UndoReplace()
{
    if (busy() || m_backups.isEmpty())
        return;
    const tools::ReplaceBackups::Undone undone = m_backups.undo();
    cmdUndo->setEnabled(!m_backups.isEmpty());
    QString text =
        QStringLiteral("%1 個のファイルを置換えの前に戻しました。").arg(undone.restored.size());
    if (!undone.changed.isEmpty())
        text += QStringLiteral("\r\n\r\n次のファイルは置換えの後で変更されているため、"
                               "元に戻しませんでした。\r\n") +
                undone.changed.join(QStringLiteral("\r\n"));
    if (!undone.failed.isEmpty())
        text += QStringLiteral("\r\n\r\n次のファイルは書き戻せませんでした。\r\n") +
                undone.failed.join(QStringLiteral("\r\n"));
    lblStatus->setText(text.section(QStringLiteral("\r\n"), 0, 0));
    platform::MsgBox(this, text);
    emit finished();
}

void frmSite::CheckLinks()
{
    tools::SiteQuery query;
    QString folder;
    if (!readQuery(query, folder))
        return;
    clearResults(folder);
    lblStatus->setText(QStringLiteral("リンクを調べています…"));
    const QHash<QString, QString> open = openTexts();
    const QStringList kinds = tools::ParseSiteFileKinds(txtKinds->text());
    auto pagesChecked = std::make_shared<int>(0);
    run(
        [this, folder, kinds, open, pagesChecked](Job& job) {
            const tools::SiteFiles listed = tools::ListSiteFiles(folder, kinds, &job.stop);
            QMetaObject::invokeMethod(this, [this, listed] {
                for (const tools::SkippedFile& s : listed.skipped)
                    addSkipped(s.path, tools::SkipReasonText(s.reason));
            });
            for (qsizetype i = 0; i < listed.files.size() && !job.stop; ++i) {
                const QString& path = listed.files[i];
                if (!tools::IsPageName(path))
                    continue;
                QString text;
                const auto page = open.constFind(canonical(path));
                tools::FileStatus status = tools::FileStatus::Read;
                if (page != open.constEnd()) {
                    text = *page;
                } else {
                    const documents::DocumentRead read = documents::ReadDocumentFile(path);
                    text = read.text;
                    if (read.result == documents::ReadResult::TooLarge)
                        status = tools::FileStatus::TooLarge;
                    else if (read.result != documents::ReadResult::Read)
                        status = tools::FileStatus::Unreadable;
                    else if (text.contains(QChar(0)))
                        status = tools::FileStatus::NotText;
                }
                ++*pagesChecked;
                const QList<tools::BrokenLink> links = status == tools::FileStatus::Read
                                                           ? tools::BrokenLinksOf(path, text)
                                                           : QList<tools::BrokenLink>();
                QMetaObject::invokeMethod(
                    this, [this, path, links, status, i, total = listed.files.size()] {
                        if (status != tools::FileStatus::Read)
                            addSkipped(path, statusReason(status));
                        addBrokenLinks(links);
                        progress(i + 1, total);
                    });
            }
        },
        [this, pagesChecked] {
            lblStatus->setText(
                m_found == 0
                    ? QStringLiteral("%1 ページのリンクを調べました。リンク切れはありません。")
                          .arg(*pagesChecked)
                    : QStringLiteral("%1 ページのリンクを調べました。リンク切れが %2 件あります。")
                          .arg(*pagesChecked)
                          .arg(m_found));
            emit finished();
        });
}

void frmSite::lstResults_ItemActivated(QTreeWidgetItem* item)
{
    if (!item || !item->data(0, PositionRole).isValid())
        return;
    const QString path = item->data(0, PathRole).toString();
    pages::PageModel* page = openPage(path);
    if (!page) {
        documents::OpenFiles(m_frame, {path});
        page = openPage(path);
    }
    if (!page)
        return;
    DocumentTextEdit* edit = nullptr;
    for (QMdiSubWindow* sub : m_frame.mdiArea()->subWindowList()) {
        auto* window = qobject_cast<frmDocument*>(sub->widget());
        if (window && &window->page() == page)
            edit = window->txtText;
    }
    if (!edit)
        return;
    TextArea text(edit);
    const int size = int(text.text().size());
    const int position = std::min(item->data(0, PositionRole).toInt(), size);
    documents::FocusAndActivate(m_frame.mdiArea(), edit);
    text.setSelStart(position);
    text.setSelLength(std::min(item->data(0, LengthRole).toInt(), size - position));
    edit->ensureCursorVisible();
}
