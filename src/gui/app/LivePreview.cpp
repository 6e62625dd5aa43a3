// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/LivePreview.h"

#include "core/app/PreviewRules.h"
#include "core/app/PreviewServer.h"
#include "core/pages/DocumentFile.h"
#include "core/platform/Files.h"
#include "gui/documents/frmDocument.h"
#include "gui/frame/MainFrame.h"
#include "gui/frame/Module1.h"
#include "gui/platform/Shell.h"
#include "text/pages/OpenPages.h"
#include "text/pages/PageModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QByteArray charsetOf(const documents::PageFormat& format)
{
    switch (format.encoding) {
    case platform::PageEncoding::Cp932:
        break;
    case platform::PageEncoding::Utf8:
    case platform::PageEncoding::Utf8WithBom:
        return "UTF-8";
    case platform::PageEncoding::EucJp:
        return "EUC-JP";
    }
    return "Shift_JIS";
}

// The page's title for the browser's tab; tags and runs of blanks inside it made one space.
QString titleOf(const QString& text)
{
    static const QRegularExpression title(QStringLiteral("<title[^>]*>(.*?)</title\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    const QRegularExpressionMatch match = title.match(QStringView(text).left(65536));
    return match.hasMatch() ? match.captured(1).remove(tag).simplified() : QString();
}

// The canonical path of a page's file; empty for a page never saved or a file gone.
QString canonicalPathOf(const pages::PageModel* page)
{
    return page->isUntitled() ? QString() : QFileInfo(page->path()).canonicalFilePath();
}

bool isPrivateFolder(const QByteArray& path)
{
    struct stat info {
    };
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// A folder for the pages the opener gets, that only this user may enter: in the runtime
// folder, or made anew in the temporary folder.
QString privateFolder()
{
    const QString runtime = platform::PrivateRuntimeFolder();
    if (!runtime.isEmpty()) {
        const QByteArray folder = QFile::encodeName(runtime + QStringLiteral("/quillmere-preview"));
        ::mkdir(folder.constData(), 0700);
        if (isPrivateFolder(folder))
            return QFile::decodeName(folder);
    }
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/quillmere-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return {};
    return QFile::decodeName(pattern);
}

QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
    return raw.toHex();
}

} // namespace

LivePreview::LivePreview(frame::MainFrame& frame, QObject* parent) : QObject(parent), m_frame(frame)
{
}

LivePreview::~LivePreview()
{
    stop();
}

quint16 LivePreview::port() const
{
    return m_server ? m_server->port() : 0;
}

QByteArray LivePreview::hostOf(const pages::PageModel* page) const
{
    for (const Preview& preview : m_previews) {
        if (preview.page == page)
            return preview.host;
    }
    return {};
}

QUrl LivePreview::open(frmDocument* document)
{
    return open(document ? &document->page() : nullptr);
}

QUrl LivePreview::open(pages::PageModel* page)
{
    if (!page)
        return {};
    if (!m_server) {
        auto server = std::make_unique<PreviewServer>();
        if (!server->start())
            return {};
        m_server = std::move(server);
        connect(&m_frame.module().Pages, &pages::OpenPages::pageAdded, this, &LivePreview::watch,
                Qt::UniqueConnection);
    }
    if (m_folder.isEmpty())
        m_folder = privateFolder();
    if (m_folder.isEmpty())
        return {};

    int id = 0;
    for (auto it = m_previews.cbegin(); it != m_previews.cend(); ++it) {
        if (it->page == page)
            id = it.key();
    }
    if (id == 0) {
        id = m_nextId++;
        const QString path = canonicalPathOf(page);
        const QString name =
            page->isUntitled() ? documents::UntitledName : QFileInfo(page->path()).fileName();
        Preview preview;
        preview.page = page;
        preview.key = page;
        preview.textKey = path.isEmpty() ? QStringLiteral("untitled:%1").arg(id) : path;
        preview.folder = path.isEmpty() ? QString() : QFileInfo(path).path();
        preview.host =
            m_server->addSite(id, preview.folder, name.isEmpty() ? documents::UntitledName : name,
                              path, preview.textKey);
        m_previews.insert(id, preview);
        // Watched, and handed over, before the browser can ask.
        watchPages();
        snapshot(page);
    }
    Preview& preview = m_previews[id];
    const QString login = writeLoginPage(preview, m_server->newLoginKey(id));
    if (login.isEmpty())
        return {};
    if (!preview.loginPage.isEmpty())
        QFile::remove(preview.loginPage);
    preview.loginPage = login;
    return QUrl::fromLocalFile(login);
}

QString LivePreview::writeLoginPage(const Preview& preview, const QByteArray& key)
{
    const QByteArray login = "http://" + preview.host + preview::LoginPath + "?k=" + key;
    const QByteArray page = "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"UTF-8\">"
                            "<meta http-equiv=\"refresh\" content=\"0;url=" +
                            login + "\"><title>ライブプレビュー</title></head><body><p><a href=\"" +
                            login + "\">ライブプレビューを開く</a></p></body></html>\n";
    const QString path = m_folder + QStringLiteral("/preview-%1.html").arg(randomHex(8));
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    const bool written = ::write(fd, page.constData(), size_t(page.size())) == page.size();
    ::close(fd);
    if (!written) {
        QFile::remove(path);
        return {};
    }
    return path;
}

QStringList LivePreview::keysOf(const pages::PageModel* page) const
{
    QStringList keys;
    const QString path = canonicalPathOf(page);
    for (const Preview& preview : m_previews) {
        if (preview.page == page && !keys.contains(preview.textKey))
            keys << preview.textKey;
        if (!path.isEmpty() && !preview.folder.isEmpty() &&
            path.startsWith(preview.folder + u'/') && !keys.contains(path))
            keys << path;
    }
    return keys;
}

void LivePreview::watchPages()
{
    if (!m_server)
        return;
    for (pages::PageModel* page : m_frame.module().Pages.list())
        watch(page);
}

void LivePreview::watch(pages::PageModel* page)
{
    if (!m_server || m_watched.contains(page))
        return;
    m_watched.insert(page, {});
    // One hand-over for a burst of edits (a replace-all), after it. A page saved under another
    // name may come into a previewed folder or leave it.
    const auto later = [this, page] {
        const auto watched = m_watched.find(page);
        if (watched == m_watched.end() || watched->pending)
            return;
        watched->pending = true;
        QTimer::singleShot(0, this, [this, page = QPointer<pages::PageModel>(page)] {
            if (page)
                snapshot(page);
        });
    };
    connect(page->document(), &QTextDocument::contentsChanged, this, later);
    connect(page, &pages::PageModel::pathChanged, this, later);
    connect(page, &QObject::destroyed, this, &LivePreview::pageGone);
    snapshot(page);
}

void LivePreview::snapshot(pages::PageModel* page)
{
    if (!m_server)
        return;
    Watched& watched = m_watched[page];
    watched.pending = false;
    const QStringList keys = keysOf(page);
    for (const QString& old : std::as_const(watched.keys)) {
        if (!keys.contains(old))
            m_server->dropText(old);
    }
    watched.keys = keys;
    // Neither previewed nor in a previewed folder: nothing is encoded.
    if (keys.isEmpty())
        return;
    const QString text = page->text();
    const PreviewServer::Text handed{documents::EncodePage(text, page->format),
                                     charsetOf(page->format), titleOf(text)};
    for (const QString& key : keys)
        m_server->setText(key, handed);
}

void LivePreview::pageGone(QObject* page)
{
    const auto watched = m_watched.constFind(page);
    if (watched != m_watched.cend() && m_server) {
        for (const QString& key : watched->keys)
            m_server->dropText(key);
    }
    m_watched.remove(page);
    bool open = false;
    for (auto it = m_previews.begin(); it != m_previews.end(); ++it) {
        // An object tells of its end before the pointers to it read as null.
        if (it->key == page) {
            if (m_server)
                m_server->closeSite(it.key());
            it->page = nullptr;
        } else if (!it->page.isNull()) {
            open = true;
        }
    }
    if (!open)
        stop();
}

void LivePreview::stop()
{
    m_server.reset();
    for (const Preview& preview : std::as_const(m_previews)) {
        if (!preview.loginPage.isEmpty())
            QFile::remove(preview.loginPage);
    }
    m_previews.clear();
    for (auto it = m_watched.cbegin(); it != m_watched.cend(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
    m_watched.clear();
    // Only a folder of our own making in the temporary folder; the runtime one may serve again.
    const QString runtime = platform::PrivateRuntimeFolder();
    if (!m_folder.isEmpty() && (runtime.isEmpty() || !m_folder.startsWith(runtime + u'/')))
        QDir().rmdir(m_folder);
    m_folder.clear();
}

void ShowLivePreview(frame::MainFrame& frame, LivePreview& preview)
{
    QMdiSubWindow* child = frame.ActiveChild();
    auto* document = qobject_cast<frmDocument*>(child ? child->widget() : nullptr);
    if (!document)
        return;
    const QUrl url = preview.open(document);
    if (!url.isEmpty())
        platform::OpenUrl(url);
}
