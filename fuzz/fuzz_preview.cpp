// SPDX-License-Identifier: GPL-3.0-or-later
// The live preview's request decision on any method, path, host, cookie and fetch metadata:
// nothing but a login is answered without the site's cookie, never another site's host, never
// a file outside the site's folder or under a hidden name, and nothing beside a page never
// saved. The site's folder holds links out of it, to a hidden folder and to a sibling folder
// whose name starts with the folder's.
#include "core/app/PreviewRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

[[noreturn]] void fail(const char* what, const preview::Request& request)
{
    std::fprintf(stderr, "%s: %s %s host=%s cookie=%s\n", what, request.method.constData(),
                 request.target.toHex().constData(), request.host.constData(),
                 request.cookie.constData());
    std::abort();
}

struct World {
    QTemporaryDir temp;
    QList<preview::Site> sites;
    QString folder;

    World()
    {
        const QString root = temp.path();
        folder = QDir(root + QStringLiteral("/site")).canonicalPath();
        QDir().mkpath(root + QStringLiteral("/site/img"));
        QDir().mkpath(root + QStringLiteral("/site/.git"));
        QDir().mkpath(root + QStringLiteral("/site-private"));
        for (const char* name : {"site/page.htm", "site/img/a.png", "site/.env", "site/.git/config",
                                 "site/img/.hidden", "site-private/secret.txt", "secret.txt"}) {
            QFile file(root + u'/' + QString::fromLatin1(name));
            file.open(QIODevice::WriteOnly);
            file.write(name);
        }
        QFile::link(QStringLiteral("../secret.txt"), root + QStringLiteral("/site/out.txt"));
        QFile::link(QStringLiteral("../site-private"), root + QStringLiteral("/site/private"));
        QFile::link(QStringLiteral(".git"), root + QStringLiteral("/site/pub"));
        QFile::link(root, root + QStringLiteral("/site/up"));
        folder = QDir(root + QStringLiteral("/site")).canonicalPath();
        sites.append({1, "pa.localhost:8000", folder, QStringLiteral("page.htm"),
                      folder + QStringLiteral("/page.htm"), "aaaaaaaaaaaaaaaa", "kkkkkkkk"});
        sites.append({2, "pb.localhost:8000", QString(), QStringLiteral("新規作成.htm"), QString(),
                      "bbbbbbbbbbbbbbbb", QByteArray()});
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size < 1)
        return 0;
    // The first byte picks the host and cookie (a site's own, another's, or bytes of the input);
    // the rest is method, target, host, cookie, Sec-Fetch-Site and Sec-Fetch-Dest, one a line.
    const uint8_t pick = data[0];
    const QList<QByteArray> fields =
        QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)).split('\n');
    preview::Request request;
    request.method = fields.value(0);
    request.target = fields.value(1);
    const preview::Site& a = world.sites[0];
    const preview::Site& b = world.sites[1];
    switch (pick & 3) {
    case 0:
        request.host = a.host;
        break;
    case 1:
        request.host = b.host;
        break;
    default:
        request.host = fields.value(2);
    }
    switch ((pick >> 2) & 3) {
    case 0:
        request.cookie = QByteArray(preview::CookieName) + '=' + a.session;
        break;
    case 1:
        request.cookie = QByteArray(preview::CookieName) + '=' + b.session;
        break;
    default:
        request.cookie = fields.value(3);
    }
    request.fetchSite = fields.value(4);
    request.fetchDest = fields.value(5);
    request.hasBody = (pick & 16) != 0;

    const preview::Decision decision = preview::Decide(request, world.sites);
    if (decision.answer == preview::Answer::Refused) {
        if (decision.status == 200)
            fail("refused with 200", request);
        return 0;
    }
    const auto site = std::find_if(world.sites.cbegin(), world.sites.cend(),
                                   [&](const preview::Site& s) { return s.id == decision.site; });
    if (site == world.sites.cend())
        fail("an answer for no site", request);
    if (request.host.toLower() != site->host)
        fail("an answer for another host", request);
    if (request.method != "GET" && request.method != "HEAD")
        fail("an answer to another method", request);
    if (request.hasBody)
        fail("an answer to a body", request);
    if (decision.answer != preview::Answer::Login &&
        !request.cookie.contains(QByteArray(preview::CookieName) + '=' + site->session))
        fail("an answer without the cookie", request);
    if (decision.answer == preview::Answer::Login &&
        (site->loginKey.isEmpty() || !request.target.endsWith("?k=" + site->loginKey)))
        fail("a login without the key", request);
    if (decision.answer == preview::Answer::File) {
        if (site->folder.isEmpty())
            fail("a file beside a page never saved", request);
        if (!decision.file.startsWith(site->folder + u'/'))
            fail("a file outside the folder", request);
        if (!preview::IsServableName(decision.file.mid(site->folder.size() + 1)))
            fail("a hidden file", request);
        if (!QFileInfo::exists(decision.file))
            fail("a file that is not there", request);
    }
    return 0;
}
