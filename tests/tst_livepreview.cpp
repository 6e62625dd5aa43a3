// SPDX-License-Identifier: GPL-3.0-or-later
// Live preview's server, spoken to through real sockets on 127.0.0.1: the bytes of a page, its
// version as the text changes, the files beside it, the requests it refuses, the end of a
// preview when its document closes, and the menu command that hands the address on.
#include "core/pages/DocumentFile.h"
#include "gui/app/LivePreview.h"
#include "gui/documents/ActiveText.h"
#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

namespace
{

struct Response {
    int status = 0; // 0: no answer
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

// Takes the answers in order off what the server sent; withBody says, for each, whether a
// body follows its headers (not for HEAD). False until all of them are complete.
bool parseResponses(const QByteArray& data, const QList<bool>& withBody, QList<Response>& out)
{
    out.clear();
    qsizetype at = 0;
    for (const bool body : withBody) {
        const qsizetype end = data.indexOf("\r\n\r\n", at);
        if (end < 0)
            return false;
        const QList<QByteArray> lines = data.mid(at, end - at).split('\n');
        Response r;
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/1."))
            return false;
        r.status = statusLine[1].toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.append(
                    {lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        const qsizetype length = body ? r.header("Content-Length").toLongLong() : 0;
        if (data.size() < end + 4 + length)
            return false;
        r.body = data.mid(end + 4, length);
        at = end + 4 + length;
        out.append(r);
    }
    return true;
}

// Sends raw bytes on one connection and reads the answers, while the server (on this thread's
// event loop) answers.
QList<Response> exchange(quint16 port, const QByteArray& raw, const QList<bool>& withBody)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return {};
    socket.write(raw);
    QByteArray data;
    QList<Response> answers;
    (void)QTest::qWaitFor([&] {
        data += socket.readAll();
        return parseResponses(data, withBody, answers) ||
               socket.state() != QAbstractSocket::ConnectedState;
    });
    return answers;
}

QByteArray requestBytes(const QByteArray& method, const QByteArray& target, const QByteArray& host)
{
    QByteArray raw = method + ' ' + target + " HTTP/1.1\r\n";
    if (!host.isNull())
        raw += "Host: " + host + "\r\n";
    return raw + "\r\n";
}

Response request(quint16 port, const QByteArray& target, QByteArray host = {},
                 const QByteArray& method = "GET")
{
    if (host.isNull())
        host = "127.0.0.1:" + QByteArray::number(port);
    const QList<Response> answers = exchange(port, requestBytes(method, target, host), {true});
    return answers.value(0);
}

// The path and query of an address, as a browser sends them.
QByteArray target(const QUrl& url, const QString& query = {})
{
    QUrl copy = url;
    if (!query.isEmpty())
        copy.setQuery(query);
    return copy.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
}

QByteArray versionAt(const QUrl& url)
{
    const Response r = request(url.port(), target(url, LivePreview::VersionQuery));
    return r.status == 200 ? r.body : "(status " + QByteArray::number(r.status) + ")";
}

// The page as served, with the script the server adds taken out; its place in `place`.
QByteArray withoutScript(QByteArray page, qsizetype* place = nullptr)
{
    const qsizetype start = page.indexOf("<script>");
    const qsizetype end = page.indexOf("</script>", start);
    if (place)
        *place = start;
    if (start < 0 || end < 0)
        return page;
    return page.remove(start, end + 9 - start);
}

void putCaretAtEnd(frmDocument* doc)
{
    TextArea area(doc->txtText);
    area.setSelStart(int(area.text().size()));
}

QByteArray pngBytes(int width)
{
    QImage image(width, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestLivePreview : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pageIsWhatSaveWrites_data();
    void pageIsWhatSaveWrites();
    void versionFollowsEdits();
    void filesBesideThePage_data();
    void filesBesideThePage();
    void relativeNamesResolve_data();
    void relativeNamesResolve();
    void refused_data();
    void refused();
    void headGivesTheHeadersAlone();
    void closingEndsThePreview();
    void commandOpensTheBrowser();

private:
    // A site folder with a page open in a document window; the secret lies outside it.
    frmDocument* makeSite(MainFixture& f, const QString& pageText = QStringLiteral("PAGE-TEXT"));
    QString m_site;
    QString m_secret;
    QByteArray m_path;
    QByteArray m_home;
    std::unique_ptr<QTemporaryDir> m_temp;
};

void TestLivePreview::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    m_path = qgetenv("PATH");
    m_home = qgetenv("HOME");
    QVERIFY(QDir().mkpath(m_temp->filePath(QStringLiteral("home"))));
    qputenv("HOME", QFile::encodeName(m_temp->filePath(QStringLiteral("home"))));
}

void TestLivePreview::cleanup()
{
    qputenv("PATH", m_path);
    qputenv("HOME", m_home);
    m_temp.reset();
}

frmDocument* TestLivePreview::makeSite(MainFixture& f, const QString& pageText)
{
    m_site = m_temp->filePath(QStringLiteral("site"));
    m_secret = m_temp->filePath(QStringLiteral("secret.txt"));
    QDir().mkpath(m_site + QStringLiteral("/img"));
    writeFileBytes(m_secret, "SECRET-BYTES");
    const QString page = m_site + QStringLiteral("/page.htm");
    writeFileBytes(page, documents::EncodeDocumentText(pageText));
    return documents::CreateDocumentWindow(*f.main, page, pageText);
}

void TestLivePreview::pageIsWhatSaveWrites_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("lfLineEnds");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<int>("scriptPlace"); // in the saved bytes
    QTest::addColumn<QString>("name");

    const QString japanese = QStringLiteral("<HTML><BODY>日本語ｶﾅ～①\r\n</BODY></HTML>\r\n");
    QTest::newRow("code page 932") << japanese << int(platform::PageEncoding::Cp932) << false
                                   << QByteArray("Shift_JIS") << 0 << QStringLiteral("page.htm");
    const QString doctype = QStringLiteral("<!DOCTYPE html>\r\n<html><p>日本語 ✓</p></html>\r\n");
    QTest::newRow("UTF-8, LF line ends, doctype")
        << doctype << int(platform::PageEncoding::Utf8) << true << QByteArray("UTF-8") << 15
        << QStringLiteral("page.htm");
    const QString commented = QStringLiteral("<!-- top -->\r\n<!doctype html><p>日本語</p>\r\n");
    QTest::newRow("UTF-8 with BOM, comment and doctype")
        << commented << int(platform::PageEncoding::Utf8WithBom) << false << QByteArray("UTF-8")
        << 3 + 29 << QStringLiteral("page.htm");
    QTest::newRow("EUC-JP") << QStringLiteral("<HTML><BODY>日本語のページ</BODY></HTML>\r\n")
                            << int(platform::PageEncoding::EucJp) << false << QByteArray("EUC-JP")
                            << 0 << QStringLiteral("page.htm");
    QTest::newRow("frameset page without doctype")
        << QStringLiteral("<HTML><FRAMESET cols=\"50%,*\"><FRAME src=\"a.htm\"></FRAMESET></HTML>")
        << int(platform::PageEncoding::Cp932) << false << QByteArray("Shift_JIS") << 0
        << QStringLiteral("page.htm");
    QTest::newRow("a name without an extension is still a page")
        << japanese << int(platform::PageEncoding::Cp932) << false << QByteArray("Shift_JIS") << 0
        << QStringLiteral("index");
}

void TestLivePreview::pageIsWhatSaveWrites()
{
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(bool, lfLineEnds);
    QFETCH(QByteArray, charset);
    QFETCH(int, scriptPlace);
    QFETCH(QString, name);

    MainFixture f;
    const QString path = m_temp->filePath(name);
    frmDocument* doc = documents::CreateDocumentWindow(*f.main, path, text);
    doc->page().format = {platform::PageEncoding(encoding), lfLineEnds};
    putCaretAtEnd(doc);
    typeText(doc->txtText, QStringLiteral("追記"));

    LivePreview preview(*f.main);
    const QUrl url = preview.open(doc);
    QVERIFY(url.isValid());
    const Response page = request(url.port(), target(url));
    QCOMPARE(page.status, 200);
    QCOMPARE(page.header("Content-Type"), "text/html; charset=" + charset);

    f.trigger("mnuFileSaveOver");
    const QByteArray saved = readFileBytes(path);
    // The typed text alone, without a byte-order mark.
    const documents::PageFormat bare = {encoding == int(platform::PageEncoding::Utf8WithBom)
                                            ? platform::PageEncoding::Utf8
                                            : platform::PageEncoding(encoding)};
    QVERIFY(saved.contains(documents::EncodePage(QStringLiteral("追記"), bare)));
    QVERIFY(!saved.contains("<script"));
    qsizetype place = -1;
    QCOMPARE(withoutScript(page.body, &place), saved);
    QCOMPARE(place, scriptPlace);
}

void TestLivePreview::versionFollowsEdits()
{
    MainFixture f;
    frmDocument* doc = f.newDocument(QStringLiteral("<P>first</P>\r\n"));
    LivePreview preview(*f.main);
    const QUrl url = preview.open(doc);
    QCOMPARE(preview.open(doc), url); // the same document, the same page

    const QByteArray before = versionAt(url);
    QVERIFY(!before.startsWith('('));
    QCOMPARE(versionAt(url), before);
    const Response first = request(url.port(), target(url));
    QVERIFY(first.body.contains("<P>first</P>"));
    QVERIFY(first.body.contains("var v=\"" + before + '"'));

    putCaretAtEnd(doc);
    typeText(doc->txtText, QStringLiteral("second"));
    const QByteArray after = versionAt(url);
    QVERIFY(after != before);
    const Response second = request(url.port(), target(url));
    QVERIFY(second.body.contains("second"));
    QVERIFY(second.body.contains("var v=\"" + after + '"'));
    QVERIFY(!doc->txtText->toPlainText().contains(u"script"));
}

void TestLivePreview::filesBesideThePage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("bytes"); // empty: the open page "other.htm"

    QTest::newRow("picture in a subfolder")
        << QStringLiteral("img/dot.png") << QByteArray("image/png") << pngBytes(5);
    QTest::newRow("style sheet") << QStringLiteral("style.css") << QByteArray("text/css")
                                 << QByteArray("p { color: red }\n");
    QTest::newRow("Japanese names")
        << QStringLiteral("画像/点.png") << QByteArray("image/png") << pngBytes(7);
    QTest::newRow("script") << QStringLiteral("site.js") << QByteArray("application/javascript")
                            << QByteArray("var a = 1;\n");
    QTest::newRow("page open in another window")
        << QStringLiteral("other.htm") << QByteArray("text/html; charset=Shift_JIS")
        << QByteArray();
}

void TestLivePreview::filesBesideThePage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, bytes);

    MainFixture f;
    frmDocument* page = makeSite(f);
    const QString other = m_site + QStringLiteral("/other.htm");
    writeFileBytes(other, "<P>on disk</P>\r\n");
    frmDocument* otherDoc =
        documents::CreateDocumentWindow(*f.main, other, QStringLiteral("<P>on disk</P>\r\n"));
    putCaretAtEnd(otherDoc);
    typeText(otherDoc->txtText, QStringLiteral("未保存"));
    if (!bytes.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(m_site + u'/' + name).absolutePath()));
        QVERIFY(writeFileBytes(m_site + u'/' + name, bytes));
    }

    LivePreview preview(*f.main);
    const QUrl url = preview.open(page);
    const QUrl file = url.resolved(QUrl(name));
    const Response r = request(file.port(), target(file));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.header("Content-Type"), type);
    QCOMPARE(r.header("X-Content-Type-Options"), "nosniff");
    QCOMPARE(r.header("Cache-Control"), "no-store");
    if (bytes.isEmpty()) {
        QCOMPARE(withoutScript(r.body), documents::EncodePage(TextArea(otherDoc->txtText).text(),
                                                              otherDoc->page().format));
        // It follows its own document.
        const QByteArray version = versionAt(file);
        typeText(otherDoc->txtText, QStringLiteral("x"));
        QVERIFY(versionAt(file) != version);
    } else {
        QCOMPARE(r.body, bytes);
        QCOMPARE(versionAt(file), "file");
    }
}

void TestLivePreview::relativeNamesResolve_data()
{
    QTest::addColumn<QString>("caption");     // relative to the temporary folder; "" untitled
    QTest::addColumn<QString>("currentPath"); // relative to the temporary folder; "" none
    QTest::addColumn<QString>("servedFrom");  // "" nothing served

    QTest::newRow("last file used")
        << QString() << QStringLiteral("last/used.htm") << QStringLiteral("last");
    QTest::newRow("no file used yet") << QString() << QString() << QStringLiteral("home");
    QTest::newRow("last file's folder is gone")
        << QString() << QStringLiteral("gone/used.htm") << QStringLiteral("home");
    QTest::newRow("saved page: its own folder")
        << QStringLiteral("home/page.htm") << QStringLiteral("last/used.htm")
        << QStringLiteral("home");
    QTest::newRow("saved page whose folder is gone")
        << QStringLiteral("gone/page.htm") << QString() << QString();
}

void TestLivePreview::relativeNamesResolve()
{
    QFETCH(QString, caption);
    QFETCH(QString, currentPath);
    QFETCH(QString, servedFrom);

    for (const QString& folder : {QStringLiteral("last"), QStringLiteral("home")}) {
        QVERIFY(QDir().mkpath(m_temp->filePath(folder)));
        QVERIFY(writeFileBytes(m_temp->filePath(folder + QStringLiteral("/pic.png")),
                               folder.toLatin1()));
    }
    MainFixture f;
    f.module.CurrentPath = currentPath.isEmpty() ? QString() : m_temp->filePath(currentPath);
    const QString text = QStringLiteral("<IMG src=\"pic.png\">\r\n");
    frmDocument* doc =
        caption.isEmpty()
            ? f.newDocument(text)
            : documents::CreateDocumentWindow(*f.main, m_temp->filePath(caption), text);
    LivePreview preview(*f.main);
    const QUrl url = preview.open(doc);
    QVERIFY(url.path().endsWith(caption.isEmpty() ? QStringLiteral("/新規作成.htm")
                                                  : QStringLiteral("/page.htm")));
    const QUrl pic = url.resolved(QUrl(QStringLiteral("pic.png")));
    const Response r = request(pic.port(), target(pic));
    QCOMPARE(r.status, servedFrom.isEmpty() ? 404 : 200);
    if (!servedFrom.isEmpty())
        QCOMPARE(r.body, servedFrom.toLatin1());
}

void TestLivePreview::refused_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path"); // TOKEN, ID and PORT stand for the preview's
    QTest::addColumn<QByteArray>("host"); // null: the right one; "-": none
    QTest::addColumn<int>("status");

    const QByteArray right;
    QTest::newRow("no token") << QByteArray("GET") << QByteArray("/ID/page.htm") << right << 404;
    QTest::newRow("no token, the secret")
        << QByteArray("GET") << QByteArray("/secret.txt") << right << 404;
    QTest::newRow("wrong token") << QByteArray("GET")
                                 << QByteArray("/0123456789abcdef0123456789abcdef/ID/page.htm")
                                 << right << 404;
    QTest::newRow("token in capitals")
        << QByteArray("GET") << QByteArray("/UPPERTOKEN/ID/page.htm") << right << 404;
    QTest::newRow("unknown preview")
        << QByteArray("GET") << QByteArray("/TOKEN/999/page.htm") << right << 404;
    QTest::newRow("..") << QByteArray("GET") << QByteArray("/TOKEN/ID/../secret.txt") << right
                        << 404;
    QTest::newRow("%2e%2e") << QByteArray("GET") << QByteArray("/TOKEN/ID/%2e%2e/secret.txt")
                            << right << 404;
    QTest::newRow("%2E%2E%2F") << QByteArray("GET") << QByteArray("/TOKEN/ID/%2E%2E%2Fsecret.txt")
                               << right << 404;
    QTest::newRow("symlink out of the folder")
        << QByteArray("GET") << QByteArray("/TOKEN/ID/out.txt") << right << 404;
    QTest::newRow("through a symlinked folder")
        << QByteArray("GET") << QByteArray("/TOKEN/ID/outside/secret.txt") << right << 404;
    QTest::newRow("FIFO") << QByteArray("GET") << QByteArray("/TOKEN/ID/pipe") << right << 404;
    QTest::newRow("folder") << QByteArray("GET") << QByteArray("/TOKEN/ID/img") << right << 404;
    QTest::newRow("folder with a slash")
        << QByteArray("GET") << QByteArray("/TOKEN/ID/img/") << right << 404;
    QTest::newRow("the site's folder")
        << QByteArray("GET") << QByteArray("/TOKEN/ID/") << right << 404;
    QTest::newRow("another Host") << QByteArray("GET") << QByteArray("/TOKEN/ID/page.htm")
                                  << QByteArray("evil.example:PORT") << 403;
    QTest::newRow("another port") << QByteArray("GET") << QByteArray("/TOKEN/ID/page.htm")
                                  << QByteArray("127.0.0.1:1") << 403;
    QTest::newRow("Host without port")
        << QByteArray("GET") << QByteArray("/TOKEN/ID/page.htm") << QByteArray("localhost") << 403;
    QTest::newRow("no Host") << QByteArray("GET") << QByteArray("/TOKEN/ID/page.htm")
                             << QByteArray("-") << 403;
    QTest::newRow("POST") << QByteArray("POST") << QByteArray("/TOKEN/ID/page.htm") << right << 405;
    QTest::newRow("PUT") << QByteArray("PUT") << QByteArray("/TOKEN/ID/page.htm") << right << 405;
    QTest::newRow("DELETE") << QByteArray("DELETE") << QByteArray("/TOKEN/ID/page.htm") << right
                            << 405;
}

void TestLivePreview::refused()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, host);
    QFETCH(int, status);

    MainFixture f;
    frmDocument* doc = makeSite(f);
    QVERIFY(QFile::link(QStringLiteral("../secret.txt"), m_site + QStringLiteral("/out.txt")));
    QVERIFY(QFile::link(m_temp->path(), m_site + QStringLiteral("/outside")));
    QCOMPARE(::mkfifo(QFile::encodeName(m_site + QStringLiteral("/pipe")).constData(), 0600), 0);

    LivePreview preview(*f.main);
    const QUrl url = preview.open(doc);
    const QStringList parts = url.path().split(u'/');
    const QByteArray token = parts.value(1).toLatin1();
    const QByteArray port = QByteArray::number(url.port());
    path.replace("UPPERTOKEN", token.toUpper())
        .replace("TOKEN", token)
        .replace("ID", parts.value(2).toLatin1());
    host.replace("PORT", port);
    if (host == "-")
        host = QByteArray();
    else if (host.isNull())
        host = "127.0.0.1:" + port;

    // Sanity: the same address with the right method and Host is served.
    QCOMPARE(request(url.port(), target(url)).status, 200);

    const QList<Response> answers = exchange(url.port(), requestBytes(method, path, host), {true});
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0].status, status);
    QVERIFY(!answers[0].body.contains("SECRET-BYTES"));
    QVERIFY(!answers[0].body.contains("PAGE-TEXT"));
}

void TestLivePreview::headGivesTheHeadersAlone()
{
    MainFixture f;
    frmDocument* doc = makeSite(f);
    LivePreview preview(*f.main);
    const QUrl url = preview.open(doc);
    const QByteArray host = "localhost:" + QByteArray::number(url.port());
    // Two requests on one connection: after HEAD's headers the next answer follows at once.
    const QList<Response> answers =
        exchange(url.port(),
                 requestBytes("HEAD", target(url), host) + requestBytes("GET", target(url), host),
                 {false, true});
    QCOMPARE(answers.size(), 2);
    const Response& head = answers[0];
    const Response& get = answers[1];
    QCOMPARE(head.status, 200);
    QCOMPARE(get.status, 200);
    QVERIFY(get.body.contains("PAGE-TEXT"));
    QCOMPARE(head.header("Content-Length"), QByteArray::number(get.body.size()));
    QCOMPARE(head.header("Content-Type"), get.header("Content-Type"));
    QCOMPARE(head.header("X-Content-Type-Options"), "nosniff");
    QCOMPARE(head.header("Cache-Control"), "no-store");
}

void TestLivePreview::closingEndsThePreview()
{
    MainFixture f;
    frmDocument* first = f.newDocument(QStringLiteral("<P>first</P>\r\n"));
    frmDocument* second = f.newDocument(QStringLiteral("<P>second</P>\r\n"));
    LivePreview preview(*f.main);
    const QUrl firstUrl = preview.open(first);
    const QUrl secondUrl = preview.open(second);
    QVERIFY(firstUrl != secondUrl);
    const quint16 port = preview.port();
    QCOMPARE(quint16(secondUrl.port()), port);

    documents::ChildWindowOf(first)->close();
    QTRY_COMPARE(versionAt(firstUrl), "closed");
    const Response closed = request(port, target(firstUrl));
    QCOMPARE(closed.status, 410);
    QCOMPARE(closed.header("Content-Type"), "text/html; charset=UTF-8");
    QVERIFY(QString::fromUtf8(closed.body).contains(u"閉じられた"));
    QVERIFY(!closed.body.contains("first"));
    // The other preview goes on.
    QVERIFY(request(port, target(secondUrl)).body.contains("<P>second</P>"));

    // The last one closed: the server is gone.
    documents::ChildWindowOf(second)->close();
    QTRY_COMPARE(preview.port(), quint16(0));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);

    // A new preview starts a new server, on a new token.
    frmDocument* third = f.newDocument(QStringLiteral("<P>third</P>\r\n"));
    const QUrl thirdUrl = preview.open(third);
    QVERIFY(thirdUrl.path().section(u'/', 1, 1) != firstUrl.path().section(u'/', 1, 1));
    QVERIFY(request(thirdUrl.port(), target(thirdUrl)).body.contains("<P>third</P>"));
}

void TestLivePreview::commandOpensTheBrowser()
{
    const QString record = m_temp->filePath(QStringLiteral("opened.txt"));
    const QString fakes = m_temp->filePath(QStringLiteral("fakes"));
    writeRecorder(fakes, QStringLiteral("xdg-open"), record);
    qputenv("PATH", QFile::encodeName(fakes) + ':' + m_path);

    MainFixture f;
    // Right after "ブラウザ表示" in 表示.
    QAction* item = f.main->action(QStringLiteral("mnuLivePreview"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("ライブプレビュー(&P)"));
    QMenu* menu = nullptr;
    for (QObject* owner : item->associatedObjects()) {
        if (auto* m = qobject_cast<QMenu*>(owner))
            menu = m;
    }
    QVERIFY(menu);
    const QList<QAction*> siblings = menu->actions();
    const qsizetype at = siblings.indexOf(item);
    QVERIFY(at > 0);
    QCOMPARE(siblings[at - 1], f.main->action(QStringLiteral("mnuBrowser")));

    f.newDocument(QStringLiteral("<P>typed, never saved</P>\r\n"));
    f.trigger("mnuLivePreview");
    QTRY_COMPARE(recordedLines(record).size(), 2);
    const QUrl url = QUrl::fromEncoded(recordedLines(record).at(1).toLatin1());
    QCOMPARE(url.scheme(), QStringLiteral("http"));
    QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
    const QStringList parts = url.path().split(u'/');
    QCOMPARE(parts.size(), 4);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(parts[1]).hasMatch());
    QCOMPARE(parts[3], QStringLiteral("新規作成.htm"));
    const Response page = request(url.port(), target(url));
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains("<P>typed, never saved</P>"));
}

QUILLMERE_TEST_MAIN(TestLivePreview)
#include "tst_livepreview.moc"
