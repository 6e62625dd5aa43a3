// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/LivePreview.h"

#include "core/pages/DocumentFile.h"
#include "core/platform/Files.h"
#include "core/platform/Utf8.h"
#include "gui/documents/frmDocument.h"
#include "gui/frame/MainFrame.h"
#include "gui/frame/Module1.h"
#include "gui/platform/Shell.h"
#include "text/pages/PageModel.h"

#include <QAbstractHttpServer>
#include <QDir>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonValue>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QTextDocument>

#include <functional>

namespace
{

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// Pictures and style sheets of a personal site; the bound keeps one request from filling memory.
constexpr qint64 MaxServedBytes = 32 * 1024 * 1024;

const QString ClosedTitle = QStringLiteral("ライブプレビュー");
const QString ClosedText = QStringLiteral("この文書は閉じられたため、プレビューを終了しました。");

// The inside of the page a closed preview shows, served by the server and drawn by the script
// when the server is gone.
QString closedInner()
{
    return QStringLiteral("<head><meta charset=\"UTF-8\"><title>%1</title></head>"
                          "<body><p>%2</p></body>")
        .arg(ClosedTitle, ClosedText);
}

QByteArray closedPage()
{
    return "<!DOCTYPE html>\n<html lang=\"ja\">" + closedInner().toUtf8() + "</html>\n";
}

// A JavaScript string literal in ASCII alone, so that it reads the same in every encoding.
QByteArray scriptString(const QString& text)
{
    QByteArray out = "\"";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != u'"' && u != u'\\' && u != u'<' && u != u'>')
            out += char(u);
        else
            out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
    }
    return out + '"';
}

// Polls the page's version every 300 ms and reloads once it has changed and then held still
// for one poll, so the page follows the text about 300 ms after typing stops.
QByteArray reloadScript(const QByteArray& version)
{
    return "<script>(function(){var v=" + scriptString(QString::fromLatin1(version)) +
           ",seen=v,key=\"quillmere-scroll:\"+location.pathname,"
           "s=sessionStorage.getItem(key);"
           "if(s!==null){sessionStorage.removeItem(key);var p=s.split(\" \");"
           "addEventListener(\"load\",function(){scrollTo(+p[0],+p[1]);});}"
           "function closed(){document.documentElement.innerHTML=" +
           scriptString(closedInner()) +
           ";}"
           "function poll(){fetch(location.pathname+\"?" +
           LivePreview::VersionQuery.toLatin1() +
           "\",{cache:\"no-store\"}).then(function(r){return r.text();}).then(function(t){"
           "if(t===\"closed\"){closed();return;}"
           "if(t!==v&&t===seen){sessionStorage.setItem(key,scrollX+\" \"+scrollY);"
           "location.reload();return;}"
           "seen=t;setTimeout(poll,300);},closed);}"
           "setTimeout(poll,300);})();</script>";
}

bool startsWithNoCase(QByteArrayView bytes, qsizetype at, QByteArrayView prefix)
{
    return bytes.size() - at >= prefix.size() &&
           bytes.sliced(at, prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// Where the script goes: after a byte-order mark, blanks, comments, an XML declaration and the
// doctype, so that the page keeps its rendering mode and a frameset page stays one.
qsizetype scriptPlace(QByteArrayView page)
{
    qsizetype at = page.startsWith(platform::Utf8Bom) ? platform::Utf8Bom.size() : 0;
    for (;;) {
        while (at < page.size() && QByteArrayView(" \t\r\n\f").contains(page[at]))
            ++at;
        const bool doctype = startsWithNoCase(page, at, "<!doctype");
        qsizetype after = -1;
        if (startsWithNoCase(page, at, "<!--")) {
            const qsizetype end = page.indexOf(QByteArrayView("-->"), at + 4);
            after = end < 0 ? -1 : end + 3;
        } else if (doctype || startsWithNoCase(page, at, "<?")) {
            const qsizetype end = page.indexOf('>', at);
            after = end < 0 ? -1 : end + 1;
        }
        if (after < 0)
            return at;
        at = after;
        if (doctype)
            return at;
    }
}

QByteArray withScript(const QByteArray& page, const QByteArray& version)
{
    QByteArray out = page;
    return out.insert(scriptPlace(page), reloadScript(version));
}

QByteArray typeFromName(const QString& name)
{
    static const QMimeDatabase mimes;
    return mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toLatin1();
}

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

bool isUsableSegment(const QString& segment)
{
    return !segment.isEmpty() && segment != u"." && segment != u".." && !segment.contains(QChar(0));
}

} // namespace

struct LivePreview::Reply {
    Status status = Status::NotFound;
    QByteArray type = "text/plain; charset=UTF-8";
    QByteArray body;
};

// Every request reaches one handler; Qt parses HTTP, we decide what to answer.
class LivePreview::Server final : public QAbstractHttpServer
{
public:
    using Handler = std::function<void(const QHttpServerRequest&, QHttpServerResponder&&)>;
    explicit Server(Handler handler) : m_handler(std::move(handler)) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        m_handler(request, makeResponder(request, socket));
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    Handler m_handler;
};

LivePreview::LivePreview(frame::MainFrame& frame, QObject* parent) : QObject(parent), m_frame(frame)
{
}

LivePreview::~LivePreview() = default;

quint16 LivePreview::port() const
{
    return m_server ? m_port : 0;
}

QUrl LivePreview::open(frmDocument* document)
{
    return open(document ? &document->page() : nullptr);
}

QUrl LivePreview::open(pages::PageModel* document)
{
    if (!document)
        return {};
    if (!m_server) {
        auto server = std::make_unique<Server>(
            [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                answer(request, std::move(responder));
            });
        const quint16 port = server->listen(QHostAddress::LocalHost, 0);
        if (port == 0)
            return {};
        m_server = std::move(server);
        m_port = port;
        quint32 words[4];
        QRandomGenerator::system()->fillRange(words);
        m_token = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
    }

    int id = 0;
    for (auto it = m_previews.cbegin(); it != m_previews.cend(); ++it) {
        if (it->document == document)
            id = it.key();
    }
    if (id == 0) {
        id = m_nextId++;
        const QString caption = document->path();
        const QString name =
            caption == documents::UntitledName ? caption : QFileInfo(caption).fileName();
        m_previews.insert(id,
                          {document, document, name.isEmpty() ? documents::UntitledName : name});
        versionOf(document); // watched from now on
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    url.setPath(QStringLiteral("/%1/%2/%3").arg(m_token).arg(id).arg(m_previews[id].name),
                QUrl::DecodedMode);
    return url;
}

QByteArray LivePreview::versionOf(pages::PageModel* document)
{
    auto it = m_watches.find(document);
    if (it == m_watches.end()) {
        it = m_watches.insert(document, {m_nextSerial++, 0});
        const QObject* key = document;
        connect(document->document(), &QTextDocument::contentsChanged, this, [this, key] {
            const auto watch = m_watches.find(key);
            if (watch != m_watches.end())
                ++watch->edits;
        });
        connect(document, &QObject::destroyed, this, &LivePreview::documentGone);
    }
    return QByteArray::number(it->serial) + '.' + QByteArray::number(it->edits);
}

void LivePreview::documentGone(QObject* document)
{
    m_watches.remove(document);
    // A widget tells of its end before the pointers to it read as null, and it is no longer a
    // document by then.
    for (const Preview& preview : std::as_const(m_previews)) {
        if (!preview.document.isNull() && preview.key != document)
            return;
    }
    stop();
}

void LivePreview::stop()
{
    m_server.reset();
    m_port = 0;
    m_previews.clear();
}

pages::PageModel* LivePreview::openDocumentAt(const QString& canonicalPath) const
{
    for (pages::PageModel* document : m_frame.module().Pages.list()) {
        if (document->isUntitled())
            continue;
        if (QFileInfo(document->path()).canonicalFilePath() == canonicalPath)
            return document;
    }
    return nullptr;
}

LivePreview::Reply LivePreview::documentReply(pages::PageModel* document, const QString& name,
                                              bool versionOnly, bool previewed)
{
    const QByteArray version = versionOf(document);
    if (versionOnly)
        return {Status::Ok, "text/plain; charset=UTF-8", version};
    QByteArray bytes = documents::EncodePage(document->text(), document->format);
    QByteArray type = typeFromName(name);
    // A name without a known extension would make the browser save the page instead of
    // showing it.
    if (previewed && type == "application/octet-stream")
        type = "text/html";
    if (type == "text/html")
        bytes = withScript(bytes, version);
    const QByteArray charset =
        type.startsWith("text/") ? "; charset=" + charsetOf(document->format) : QByteArray();
    return {Status::Ok, type + charset, bytes};
}

LivePreview::Reply LivePreview::decide(const QHttpServerRequest& request)
{
    // Another name for this address (DNS rebinding) gets nothing.
    const QByteArray host = request.value("Host").toLower();
    const QByteArray port = QByteArray::number(m_port);
    if (host != "127.0.0.1:" + port && host != "localhost:" + port)
        return {Status::Forbidden, {}, "forbidden\n"};
    if (request.method() != Method::Get && request.method() != Method::Head)
        return {Status::MethodNotAllowed, {}, "method not allowed\n"};

    // /TOKEN/ID/PATH, judged after decoding: an encoded "/" or "." is what it stands for.
    const QUrl url = request.url();
    const QStringList segments = url.path(QUrl::FullyDecoded).split(u'/');
    if (segments.size() < 4 || !segments[0].isEmpty() || segments[1] != m_token)
        return {Status::NotFound, {}, "not found\n"};
    const auto preview = m_previews.constFind(segments[2].toInt());
    if (preview == m_previews.cend())
        return {Status::NotFound, {}, "not found\n"};
    const bool versionOnly = url.query(QUrl::FullyDecoded) == VersionQuery;
    pages::PageModel* document = preview->document;
    if (!document) {
        if (versionOnly)
            return {Status::Ok, {}, "closed"};
        return {Status::Gone, "text/html; charset=UTF-8", closedPage()};
    }
    const QStringList rest = segments.mid(3);
    if (!std::all_of(rest.cbegin(), rest.cend(), isUsableSegment))
        return {Status::NotFound, {}, "not found\n"};
    if (rest.size() == 1 && rest[0] == preview->name)
        return documentReply(document, preview->name, versionOnly, true);

    // A file under the document's folder, its real path inside it: no link leads out.
    const QString caption = document->path();
    const QString last = m_frame.module().CurrentPath;
    QString folder;
    if (caption != documents::UntitledName)
        folder = QFileInfo(caption).absolutePath();
    else if (!last.isEmpty() && QFileInfo(QFileInfo(last).absolutePath()).isDir())
        folder = QFileInfo(last).absolutePath();
    else
        folder = QDir::homePath();
    folder = QFileInfo(folder).canonicalFilePath();
    const QString file = QFileInfo(folder + u'/' + rest.join(u'/')).canonicalFilePath();
    if (folder.isEmpty() || !file.startsWith(folder + u'/'))
        return {Status::NotFound, {}, "not found\n"};
    if (pages::PageModel* other = openDocumentAt(file))
        return documentReply(other, rest.last(), versionOnly, false);
    const platform::FileBytes bytes = platform::ReadRegularFile(file, MaxServedBytes);
    if (bytes.status != platform::ReadStatus::Read)
        return {Status::NotFound, {}, "not found\n"};
    if (versionOnly)
        return {Status::Ok, {}, "file"};
    return {Status::Ok, typeFromName(rest.last()), bytes.bytes};
}

void LivePreview::answer(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    Reply reply = decide(request);
    if (reply.type.isEmpty())
        reply.type = "text/plain; charset=UTF-8";
    responder.writeStatusLine(reply.status);
    responder.writeHeader("Content-Type", reply.type);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("Cache-Control", "no-store");
    if (reply.status == Status::MethodNotAllowed)
        responder.writeHeader("Allow", "GET, HEAD");
    // HEAD: the headers GET would get, and no body.
    responder.writeBody(request.method() == Method::Head ? QByteArray() : reply.body);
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
