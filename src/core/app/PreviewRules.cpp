// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/PreviewRules.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace preview
{

namespace
{

Decision refused(int status, int site = 0)
{
    return {Answer::Refused, status, site, {}};
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decoding that refuses a broken escape, a NUL and bytes that are not UTF-8.
bool decodePath(QByteArrayView raw, QString& out)
{
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '%') {
            const int high = i + 2 < raw.size() ? hexValue(raw[i + 1]) : -1;
            const int low = high < 0 ? -1 : hexValue(raw[i + 2]);
            if (low < 0)
                return false;
            c = char(high * 16 + low);
            i += 2;
        }
        if (c == '\0')
            return false;
        bytes += c;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = utf8(bytes);
    return !utf8.hasError();
}

QByteArray cookieValue(QByteArrayView header, QByteArrayView name)
{
    for (QByteArrayView pair : QByteArray(header.toByteArray()).split(';')) {
        pair = pair.trimmed();
        const qsizetype equals = pair.indexOf('=');
        if (equals > 0 && pair.first(equals).trimmed() == name)
            return pair.sliced(equals + 1).trimmed().toByteArray();
    }
    return {};
}

// What a page may load from its folder: what a file:// page loads too. Reading by fetch or
// XMLHttpRequest ("empty"), workers and service workers (which would read what they fetch) are
// left out.
bool isLoadedByMarkup(QByteArrayView dest)
{
    static const QByteArrayView allowed[] = {"document", "iframe", "frame",    "image", "style",
                                             "script",   "font",   "audio",    "video", "track",
                                             "object",   "embed",  "manifest", "xslt"};
    return std::find(std::begin(allowed), std::end(allowed), dest) != std::end(allowed);
}

} // namespace

bool SameSecret(const QByteArray& a, const QByteArray& b)
{
    if (a.isEmpty() || a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool IsServableName(const QString& relativePath)
{
    if (relativePath.isEmpty())
        return false;
    for (const QStringView segment : QStringView(relativePath).split(u'/')) {
        if (segment.isEmpty() || segment.startsWith(u'.') || segment.contains(QChar(0)))
            return false;
    }
    return true;
}

Decision Decide(const Request& request, const QList<Site>& sites)
{
    // Another name for this address (DNS rebinding), or another page's name, gets nothing.
    const QByteArray host = request.host.toLower();
    const auto site =
        std::find_if(sites.cbegin(), sites.cend(), [&](const Site& s) { return s.host == host; });
    if (host.isEmpty() || site == sites.cend())
        return refused(403);
    if (request.method != "GET" && request.method != "HEAD")
        return refused(405, site->id);
    if (request.hasBody)
        return refused(413, site->id);

    const QByteArrayView target(request.target);
    if (!target.startsWith('/'))
        return refused(400, site->id);
    const qsizetype question = target.indexOf('?');
    const QByteArrayView rawPath = question < 0 ? target : target.first(question);
    const QByteArrayView query = question < 0 ? QByteArrayView() : target.sliced(question + 1);
    QString path;
    if (!decodePath(rawPath, path))
        return refused(400, site->id);

    if (path == QLatin1String(LoginPath)) {
        if (!query.startsWith("k=") || !SameSecret(site->loginKey, query.sliced(2).toByteArray()))
            return refused(403, site->id);
        return {Answer::Login, 200, site->id, {}};
    }
    if (!SameSecret(site->session, cookieValue(request.cookie, CookieName)))
        return refused(403, site->id);
    // Browsers say who asks: only the page's own origin, or the user (an address typed in).
    if (!request.fetchSite.isEmpty() && request.fetchSite != "same-origin" &&
        request.fetchSite != "none")
        return refused(403, site->id);
    if (path == QLatin1String(ShellPath))
        return {Answer::Shell, 200, site->id, {}};
    if (path == QLatin1String(EventsPath))
        return {Answer::Events, 200, site->id, {}};
    if (!request.fetchDest.isEmpty() && !isLoadedByMarkup(request.fetchDest))
        return refused(403, site->id);

    const QString relative = path.mid(1);
    if (relative == site->name)
        return {Answer::Page, 200, site->id, {}};
    // A page never saved has no folder: nothing beside it is served.
    if (site->folder.isEmpty() || !IsServableName(relative))
        return refused(404, site->id);
    // Its real path inside the folder: no link leads out, nor to a hidden name. Qt gives a
    // name it could not resolve (a part or the whole too long) back unresolved, links and
    // all: only a name that is there now was resolved.
    const QString file = QFileInfo(site->folder + u'/' + relative).canonicalFilePath();
    const QString inside = site->folder + u'/';
    if (!file.startsWith(inside) || !IsServableName(file.mid(inside.size())) ||
        !QFileInfo::exists(file))
        return refused(404, site->id);
    if (file == site->page)
        return {Answer::Page, 200, site->id, {}};
    return {Answer::File, 200, site->id, file};
}

} // namespace preview
