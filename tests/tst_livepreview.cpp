// SPDX-License-Identifier: GPL-3.0-or-later
// Live preview's server, spoken to through real sockets on 127.0.0.1 as a browser would: the page
// the opener gets and the login it leads to, the bytes of a page, its change notices as the
// text changes, the files beside it, the requests it refuses (a table), connections of another
// user, the end of a preview when its document closes, and the menu command.
#include "core/app/PreviewRules.h"
#include "core/app/PreviewServer.h"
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
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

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

// A request as a browser sends it: extra header lines end with CR LF each.
QByteArray requestBytes(const QByteArray& method, const QByteArray& target, const QByteArray& host,
                        const QByteArray& extra = {})
{
    QByteArray raw = method + ' ' + target + " HTTP/1.1\r\n";
    if (!host.isNull())
        raw += "Host: " + host + "\r\n";
    return raw + extra + "\r\n";
}

// What a browser holds for one preview: its host and the cookie its login gave.
struct Visit {
    quint16 port = 0;
    QByteArray host;
    QByteArray cookie; // "quillmere=..."
    QByteArray loginTarget;
    Response login;

    Response get(const QByteArray& target, const QByteArray& extra = {},
                 const QByteArray& method = "GET") const
    {
        const QByteArray headers =
            (cookie.isEmpty() ? QByteArray() : "Cookie: " + cookie + "\r\n") + extra;
        return exchange(port, requestBytes(method, target, host, headers), {method != "HEAD"})
            .value(0);
    }
};

// Follows the page the opener gets to the login, as the browser does.
Visit visit(const QUrl& opened)
{
    Visit v;
    const QByteArray page = readFileBytes(opened.toLocalFile());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("url=http://([a-z0-9.]+):([0-9]+)(/[^\"]+)\""))
            .match(QString::fromUtf8(page));
    if (!m.hasMatch())
        return v;
    v.port = quint16(m.captured(2).toUInt());
    v.host = (m.captured(1) + u':' + m.captured(2)).toLatin1();
    v.loginTarget = m.captured(3).toLatin1();
    v.login = exchange(v.port, requestBytes("GET", v.loginTarget, v.host), {true}).value(0);
    v.cookie = v.login.header("Set-Cookie").split(';').value(0);
    return v;
}

// An event stream held open, read as the browser's EventSource reads it.
class Events
{
public:
    explicit Events(const Visit& v)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, v.port);
        if (QTest::qWaitFor([&] { return m_socket.state() == QAbstractSocket::ConnectedState; }))
            m_socket.write(
                requestBytes("GET", preview::EventsPath, v.host,
                             "Cookie: " + v.cookie + "\r\nAccept: text/event-stream\r\n"));
    }
    // The next event's lines, "" when none came.
    QByteArray next()
    {
        QByteArray event;
        (void)QTest::qWaitFor([&] {
            m_data += m_socket.readAll();
            for (;;) {
                const qsizetype end = m_data.indexOf("\n\n");
                if (end < 0)
                    return m_socket.state() != QAbstractSocket::ConnectedState;
                QByteArray block = m_data.left(end);
                m_data.remove(0, end + 2);
                if (!m_headersDone) {
                    // The answer's headers end with an empty line too.
                    if (const qsizetype body = block.indexOf("\r\n\r\n"); body >= 0) {
                        m_headersDone = true;
                        m_status = block.mid(9, 3).toInt();
                        block = block.mid(body + 4);
                    }
                }
                // Chunk sizes between the pieces of a chunked answer.
                QList<QByteArray> lines;
                for (const QByteArray& line : block.split('\n')) {
                    const QByteArray bare = line.trimmed();
                    if (bare.startsWith("data:") || bare.startsWith("event:"))
                        lines << bare;
                }
                if (!lines.isEmpty()) {
                    event = lines.join('\n');
                    return true;
                }
            }
        });
        return event;
    }
    int status() const { return m_status; }

private:
    QTcpSocket m_socket;
    QByteArray m_data;
    bool m_headersDone = false;
    int m_status = 0;
};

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

// The request line and headers of a shell's script, as a browser sends them.
QByteArray pagePath(const QString& name)
{
    return '/' + QUrl::toPercentEncoding(name, "/");
}

} // namespace

class TestLivePreview : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openerGetsAPrivatePage_data();
    void openerGetsAPrivatePage();
    void pageIsWhatSaveWrites_data();
    void pageIsWhatSaveWrites();
    void changesAreTold();
    void filesBesideThePage_data();
    void filesBesideThePage();
    void relativeNamesResolve_data();
    void relativeNamesResolve();
    void refused_data();
    void refused();
    void onlyThisUsersConnections_data();
    void onlyThisUsersConnections();
    void headGivesTheHeadersAlone();
    void idleAndSlowClientsAreClosed();
    void closingEndsThePreview();
    void commandOpensTheBrowser();

private:
    // A site folder with a page open in a document window; the secret lies outside it.
    frmDocument* makeSite(MainFixture& f, const QString& pageText = QStringLiteral("PAGE-TEXT"));
    QString m_site;
    QString m_secret;
    QByteArray m_path;
    QByteArray m_home;
    QByteArray m_runtime;
    std::unique_ptr<QTemporaryDir> m_temp;
};

void TestLivePreview::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    m_path = qgetenv("PATH");
    m_home = qgetenv("HOME");
    m_runtime = qgetenv("XDG_RUNTIME_DIR");
    QVERIFY(QDir().mkpath(m_temp->filePath(QStringLiteral("home"))));
    qputenv("HOME", QFile::encodeName(m_temp->filePath(QStringLiteral("home"))));
    const QString runtime = m_temp->filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

void TestLivePreview::cleanup()
{
    qputenv("PATH", m_path);
    qputenv("HOME", m_home);
    if (m_runtime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", m_runtime);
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

void TestLivePreview::openerGetsAPrivatePage_data()
{
    QTest::addColumn<QString>("runtime"); // "ok", "none", "open to others", "a link"
    QTest::newRow("private runtime folder") << QStringLiteral("ok");
    QTest::newRow("no runtime folder") << QStringLiteral("none");
    QTest::newRow("runtime folder open to others") << QStringLiteral("open to others");
    QTest::newRow("runtime folder is a link") << QStringLiteral("a link");
}

void TestLivePreview::openerGetsAPrivatePage()
{
    QFETCH(QString, runtime);
    const QString real = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime == u"none")
        qunsetenv("XDG_RUNTIME_DIR");
    if (runtime == u"open to others")
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther));
    if (runtime == u"a link") {
        const QString link = m_temp->filePath(QStringLiteral("runtime-link"));
        QVERIFY(QFile::link(real, link));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(link));
    }
    const QString tmp = m_temp->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));
    qputenv("TMPDIR", QFile::encodeName(tmp));

    MainFixture f;
    frmDocument* doc = makeSite(f);
    LivePreview preview(*f.main);
    const QUrl opened = preview.open(doc);
    qunsetenv("TMPDIR");
    QVERIFY(opened.isLocalFile());
    const QString file = opened.toLocalFile();
    const QFileInfo info(file);
    QCOMPARE(info.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    const QFileInfo folder(info.path());
    QVERIFY(!folder.isSymLink());
    QCOMPARE(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(folder.ownerId(), ::getuid());
    QVERIFY(info.path().startsWith(runtime == u"ok" ? real + u'/' : tmp + u'/'));

    // It leads the browser to the login; the login trades its key, once, for a cookie of the
    // page's own host and sends the browser on to an address without a secret.
    const QByteArray page = readFileBytes(file);
    QVERIFY(page.contains("<title>ライブプレビュー</title>"));
    const Visit v = visit(opened);
    QVERIFY(v.host.endsWith(".localhost:" + QByteArray::number(preview.port())));
    QCOMPARE(v.host, preview.hostOf(&doc->page()));
    QCOMPARE(v.login.status, 200);
    const QByteArray cookie = v.login.header("Set-Cookie");
    QVERIFY(cookie.startsWith(preview::CookieName + QByteArray("=")));
    for (const QByteArray attribute : {"HttpOnly", "SameSite=Strict", "Path=/"})
        QVERIFY2(cookie.contains("; " + attribute), cookie.constData());
    QVERIFY(!cookie.contains("Domain"));
    QVERIFY(v.login.body.contains(QByteArray("data-next=\"") + preview::ShellPath + '"'));
    QVERIFY(v.login.header("Content-Security-Policy").contains("default-src 'none'"));
    QCOMPARE(v.login.header("Referrer-Policy"), "no-referrer");
    const QByteArray secret = cookie.split(';').value(0).split('=').value(1);
    QVERIFY(!page.contains(secret));
    QCOMPARE(exchange(v.port, requestBytes("GET", v.loginTarget, v.host), {true}).value(0).status,
             403);

    const Response shell = v.get(preview::ShellPath);
    QCOMPARE(shell.status, 200);
    QVERIFY(shell.body.contains("data-page=\"/page.htm\""));
    QVERIFY(!shell.body.contains(secret));
    QVERIFY(shell.header("Content-Security-Policy").contains("frame-ancestors 'none'"));
    QVERIFY(!shell.body.contains("PAGE-TEXT")); // nothing of the page is put into the shell

    // Opened again: a new page and key for the same origin.
    const QUrl again = preview.open(doc);
    QVERIFY(again != opened);
    QVERIFY(!QFile::exists(file));
    const Visit second = visit(again);
    QCOMPARE(second.host, v.host);
    QCOMPARE(second.login.status, 200);
}

void TestLivePreview::pageIsWhatSaveWrites_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("lfLineEnds");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QString>("name");

    const QString japanese = QStringLiteral("<HTML><BODY>日本語ｶﾅ～①\r\n</BODY></HTML>\r\n");
    QTest::newRow("code page 932") << japanese << int(platform::PageEncoding::Cp932) << false
                                   << QByteArray("Shift_JIS") << QStringLiteral("page.htm");
    const QString doctype = QStringLiteral("<!DOCTYPE html>\r\n<html><p>日本語 ✓</p></html>\r\n");
    QTest::newRow("UTF-8, LF line ends, doctype")
        << doctype << int(platform::PageEncoding::Utf8) << true << QByteArray("UTF-8")
        << QStringLiteral("page.htm");
    const QString commented = QStringLiteral("<!-- top -->\r\n<!doctype html><p>日本語</p>\r\n");
    QTest::newRow("UTF-8 with BOM, comment and doctype")
        << commented << int(platform::PageEncoding::Utf8WithBom) << false << QByteArray("UTF-8")
        << QStringLiteral("page.htm");
    QTest::newRow("EUC-JP") << QStringLiteral("<HTML><BODY>日本語のページ</BODY></HTML>\r\n")
                            << int(platform::PageEncoding::EucJp) << false << QByteArray("EUC-JP")
                            << QStringLiteral("page.htm");
    QTest::newRow("a name without an extension is still a page")
        << japanese << int(platform::PageEncoding::Cp932) << false << QByteArray("Shift_JIS")
        << QStringLiteral("index");
    QTest::newRow("page.php is shown, not downloaded")
        << japanese << int(platform::PageEncoding::Cp932) << false << QByteArray("Shift_JIS")
        << QStringLiteral("page.php");
    QTest::newRow("page.asp") << japanese << int(platform::PageEncoding::Cp932) << false
                              << QByteArray("Shift_JIS") << QStringLiteral("page.asp");
}

void TestLivePreview::pageIsWhatSaveWrites()
{
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(bool, lfLineEnds);
    QFETCH(QByteArray, charset);
    QFETCH(QString, name);

    MainFixture f;
    const QString path = m_temp->filePath(name);
    frmDocument* doc = documents::CreateDocumentWindow(*f.main, path, text);
    doc->page().format = {platform::PageEncoding(encoding), lfLineEnds};
    putCaretAtEnd(doc);
    typeText(doc->txtText, QStringLiteral("追記"));

    LivePreview preview(*f.main);
    const Visit v = visit(preview.open(doc));
    const Response page = v.get(pagePath(name), "Sec-Fetch-Dest: iframe\r\n");
    QCOMPARE(page.status, 200);
    QCOMPARE(page.header("Content-Type"), "text/html; charset=" + charset);

    f.trigger("mnuFileSaveOver");
    const QByteArray saved = readFileBytes(path);
    const documents::PageFormat bare = {encoding == int(platform::PageEncoding::Utf8WithBom)
                                            ? platform::PageEncoding::Utf8
                                            : platform::PageEncoding(encoding)};
    QVERIFY(saved.contains(documents::EncodePage(QStringLiteral("追記"), bare)));
    // Byte for byte what Save wrote: nothing is put into the page.
    QCOMPARE(page.body, saved);
}

void TestLivePreview::changesAreTold()
{
    MainFixture f;
    frmDocument* doc = f.newDocument(QStringLiteral("<TITLE>最初の題</TITLE><P>first</P>\r\n"));
    LivePreview preview(*f.main);
    const Visit v = visit(preview.open(doc));
    const QByteArray page = pagePath(documents::UntitledName);
    QVERIFY(v.get(page).body.contains("<P>first</P>"));

    Events events(v);
    const QByteArray first = events.next();
    QCOMPARE(events.status(), 200);
    QVERIFY2(first.startsWith("data: {"), first.constData());
    QVERIFY(QString::fromUtf8(first).contains(u"最初の題"));

    putCaretAtEnd(doc);
    typeText(doc->txtText, QStringLiteral("second"));
    const QByteArray after = events.next();
    QVERIFY2(after.startsWith("data: {") && after != first, after.constData());
    QVERIFY(v.get(page).body.contains("second"));
    QVERIFY(!doc->txtText->toPlainText().contains(u"script"));
}

void TestLivePreview::filesBesideThePage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("bytes"); // empty: the open style sheet "style.css"

    QTest::newRow("picture in a subfolder")
        << QStringLiteral("img/dot.png") << QByteArray("image/png") << pngBytes(5);
    QTest::newRow("style sheet") << QStringLiteral("site.css") << QByteArray("text/css")
                                 << QByteArray("p { color: red }\n");
    QTest::newRow("Japanese names")
        << QStringLiteral("画像/点.png") << QByteArray("image/png") << pngBytes(7);
    QTest::newRow("script") << QStringLiteral("site.js") << QByteArray("application/javascript")
                            << QByteArray("var a = 1;\n");
    QTest::newRow("a name without an extension, as itself")
        << QStringLiteral("notes") << QByteArray("application/octet-stream")
        << QByteArray("<p>not the page</p>\n");
    QTest::newRow("style sheet open in another window")
        << QStringLiteral("style.css") << QByteArray("text/css; charset=Shift_JIS") << QByteArray();
}

void TestLivePreview::filesBesideThePage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, bytes);

    MainFixture f;
    frmDocument* page = makeSite(f);
    const QString sheet = m_site + QStringLiteral("/style.css");
    writeFileBytes(sheet, "p { color: blue }\r\n");
    frmDocument* sheetDoc =
        documents::CreateDocumentWindow(*f.main, sheet, QStringLiteral("p { color: blue }\r\n"));
    putCaretAtEnd(sheetDoc);
    typeText(sheetDoc->txtText, QStringLiteral("/* 未保存 */"));
    if (!bytes.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(m_site + u'/' + name).absolutePath()));
        QVERIFY(writeFileBytes(m_site + u'/' + name, bytes));
    }

    LivePreview preview(*f.main);
    const Visit v = visit(preview.open(page));
    Events events(v);
    const QByteArray first = events.next();
    const Response r =
        v.get(pagePath(name), "Sec-Fetch-Dest: image\r\nSec-Fetch-Site: same-origin\r\n");
    QCOMPARE(r.status, 200);
    QCOMPARE(r.header("Content-Type"), type);
    QCOMPARE(r.header("X-Content-Type-Options"), "nosniff");
    QCOMPARE(r.header("Cache-Control"), "no-store");
    QCOMPARE(r.header("Cross-Origin-Resource-Policy"), "same-origin");
    // Shown in a frame, it is an origin of its own: the page cannot read it through the frame.
    QVERIFY(r.header("Content-Security-Policy").startsWith("sandbox;"));
    if (bytes.isEmpty()) {
        QCOMPARE(r.body, documents::EncodePage(TextArea(sheetDoc->txtText).text(),
                                               sheetDoc->page().format));
        // The page that uses it follows its edits.
        typeText(sheetDoc->txtText, QStringLiteral("x"));
        const QByteArray changed = events.next();
        QVERIFY2(changed.startsWith("data: {") && changed != first, changed.constData());
    } else {
        QCOMPARE(r.body, bytes);
    }
}

void TestLivePreview::relativeNamesResolve_data()
{
    QTest::addColumn<QString>("caption");     // relative to the temporary folder; "" untitled
    QTest::addColumn<QString>("currentPath"); // relative to the temporary folder; "" none
    QTest::addColumn<QString>("servedFrom");  // "" nothing served

    QTest::newRow("untitled, a file used before: nothing beside it")
        << QString() << QStringLiteral("last/used.htm") << QString();
    QTest::newRow("untitled, no file used yet: not the home folder")
        << QString() << QString() << QString();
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
    if (!caption.isEmpty() && QFileInfo(m_temp->filePath(caption)).dir().exists())
        QVERIFY(writeFileBytes(m_temp->filePath(caption), "<IMG src=\"pic.png\">\r\n"));
    MainFixture f;
    f.module.CurrentPath = currentPath.isEmpty() ? QString() : m_temp->filePath(currentPath);
    const QString text = QStringLiteral("<IMG src=\"pic.png\">\r\n");
    frmDocument* doc =
        caption.isEmpty()
            ? f.newDocument(text)
            : documents::CreateDocumentWindow(*f.main, m_temp->filePath(caption), text);
    LivePreview preview(*f.main);
    const Visit v = visit(preview.open(doc));
    const QString name = caption.isEmpty() ? documents::UntitledName : QStringLiteral("page.htm");
    QCOMPARE(v.get(pagePath(name)).status, 200);
    const Response r = v.get("/pic.png");
    QCOMPARE(r.status, servedFrom.isEmpty() ? 404 : 200);
    if (!servedFrom.isEmpty())
        QCOMPARE(r.body, servedFrom.toLatin1());
}

void TestLivePreview::refused_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("host");   // HOST: this preview's; OTHER: another's; "-": none
    QTest::addColumn<QByteArray>("cookie"); // COOKIE: this preview's; OTHERCOOKIE; "-": none
    QTest::addColumn<QByteArray>("extra");  // more header lines, and a body after them
    QTest::addColumn<int>("status");        // 0: closed without an answer

    const QByteArray get = "GET", h = "HOST", c = "COOKIE", none;
    QTest::newRow("no cookie") << get << QByteArray("/page.htm") << h << QByteArray("-") << none
                               << 403;
    QTest::newRow("wrong cookie") << get << QByteArray("/page.htm") << h
                                  << QByteArray("quillmere=0123456789abcdef0123456789abcdef")
                                  << none << 403;
    QTest::newRow("another preview's cookie")
        << get << QByteArray("/page.htm") << h << QByteArray("OTHERCOOKIE") << none << 403;
    QTest::newRow("another preview's address, this cookie")
        << get << QByteArray("/page.htm") << QByteArray("OTHER") << c << none << 403;
    QTest::newRow("the home folder behind an untitled page")
        << get << QByteArray("/secret.txt") << QByteArray("OTHER") << QByteArray("OTHERCOOKIE")
        << none << 404;
    QTest::newRow("a full path behind an untitled page")
        << get << QByteArray("SECRETPATH") << QByteArray("OTHER") << QByteArray("OTHERCOOKIE")
        << none << 404;
    QTest::newRow("the home folder's hidden files behind an untitled page")
        << get << QByteArray("/.ssh/id_rsa") << QByteArray("OTHER") << QByteArray("OTHERCOOKIE")
        << none << 404;
    QTest::newRow("hidden file") << get << QByteArray("/.env") << h << c << none << 404;
    QTest::newRow("hidden folder") << get << QByteArray("/.git/config") << h << c << none << 404;
    QTest::newRow("hidden file deeper")
        << get << QByteArray("/img/.hidden.png") << h << c << none << 404;
    QTest::newRow("hidden file, encoded") << get << QByteArray("/%2eenv") << h << c << none << 404;
    QTest::newRow("link to a hidden folder")
        << get << QByteArray("/pub/config") << h << c << none << 404;
    QTest::newRow("..") << get << QByteArray("/../secret.txt") << h << c << none << 404;
    QTest::newRow("%2e%2e") << get << QByteArray("/%2e%2e/secret.txt") << h << c << none << 404;
    QTest::newRow("%2E%2E%2F") << get << QByteArray("/%2E%2E%2Fsecret.txt") << h << c << none
                               << 404;
    QTest::newRow("broken escape") << get << QByteArray("/%zzpage.htm") << h << c << none << 400;
    QTest::newRow("NUL") << get << QByteArray("/page.htm%00.png") << h << c << none << 400;
    QTest::newRow("symlink out of the folder")
        << get << QByteArray("/out.txt") << h << c << none << 404;
    QTest::newRow("through a symlinked folder")
        << get << QByteArray("/outside/secret.txt") << h << c << none << 404;
    QTest::newRow("sibling folder whose name starts with the folder's")
        << get << QByteArray("/private/secret.txt") << h << c << none << 404;
    QTest::newRow("a name longer than a file system allows")
        << get << "/img/" + QByteArray(300, 'a') + "/dot.png" << h << c << none << 404;
    QTest::newRow("a path longer than a file system allows, through a link")
        << get << "/" + QByteArray("outside/site/").repeated(400) + "private/secret.txt" << h << c
        << none << 404;
    QTest::newRow("FIFO") << get << QByteArray("/pipe") << h << c << none << 404;
    QTest::newRow("folder") << get << QByteArray("/img") << h << c << none << 404;
    QTest::newRow("folder with a slash") << get << QByteArray("/img/") << h << c << none << 404;
    QTest::newRow("the site's folder") << get << QByteArray("/") << h << c << none << 404;
    QTest::newRow("another Host") << get << QByteArray("/page.htm")
                                  << QByteArray("evil.example:PORT") << c << none << 403;
    QTest::newRow("the address itself")
        << get << QByteArray("/page.htm") << QByteArray("127.0.0.1:PORT") << c << none << 403;
    QTest::newRow("localhost") << get << QByteArray("/page.htm") << QByteArray("localhost:PORT")
                               << c << none << 403;
    QTest::newRow("this host on another port")
        << get << QByteArray("/page.htm") << QByteArray("HOSTNAME:1") << c << none << 403;
    QTest::newRow("no Host") << get << QByteArray("/page.htm") << QByteArray("-") << c << none
                             << 403;
    QTest::newRow("POST") << QByteArray("POST") << QByteArray("/page.htm") << h << c << none << 405;
    QTest::newRow("PUT") << QByteArray("PUT") << QByteArray("/page.htm") << h << c << none << 405;
    QTest::newRow("DELETE") << QByteArray("DELETE") << QByteArray("/page.htm") << h << c << none
                            << 405;
    QTest::newRow("a body") << get << QByteArray("/page.htm") << h << c
                            << QByteArray("Content-Length: 1048576000\r\n") << 413;
    QTest::newRow("a chunked body") << get << QByteArray("/page.htm") << h << c
                                    << QByteArray("Transfer-Encoding: chunked\r\n") << 413;
    QTest::newRow("a huge header") << get << QByteArray("/page.htm") << h << c
                                   << "X-Filler: " + QByteArray(256 * 1024, 'a') + "\r\n"
                                   << 431;
    QTest::newRow("many headers") << get << QByteArray("/page.htm") << h << c
                                  << QByteArray("X-A: b\r\n").repeated(8000) << 431;
    QTest::newRow("read by the page's script (fetch)")
        << get << QByteArray("/img/dot.png") << h << c
        << QByteArray("Sec-Fetch-Dest: empty\r\nSec-Fetch-Mode: cors\r\n"
                      "Sec-Fetch-Site: same-origin\r\n")
        << 403;
    QTest::newRow("a service worker")
        << get << QByteArray("/site.js") << h << c
        << QByteArray("Sec-Fetch-Dest: serviceworker\r\nSec-Fetch-Site: same-origin\r\n") << 403;
    QTest::newRow("a worker") << get << QByteArray("/site.js") << h << c
                              << QByteArray(
                                     "Sec-Fetch-Dest: worker\r\nSec-Fetch-Site: same-origin\r\n")
                              << 403;
    QTest::newRow("from another site")
        << get << QByteArray("/img/dot.png") << h << c
        << QByteArray("Sec-Fetch-Dest: image\r\nSec-Fetch-Site: cross-site\r\n") << 403;
    QTest::newRow("from another preview")
        << get << QByteArray("/img/dot.png") << h << c
        << QByteArray("Sec-Fetch-Dest: image\r\nSec-Fetch-Site: same-site\r\n") << 403;
    QTest::newRow("another preview's page read from this one")
        << get << pagePath(documents::UntitledName) << QByteArray("OTHER")
        << QByteArray("OTHERCOOKIE")
        << QByteArray(
               "Sec-Fetch-Dest: empty\r\nSec-Fetch-Mode: cors\r\nSec-Fetch-Site: same-site\r\n")
        << 403;
    QTest::newRow("login with a wrong key")
        << get << QByteArray(preview::LoginPath) + "?k=0123456789abcdef0123456789abcdef" << h
        << QByteArray("-") << none << 403;
    QTest::newRow("login with the key used already")
        << get << QByteArray("LOGIN") << h << QByteArray("-") << none << 403;
    QTest::newRow("login with another preview's key")
        << get << QByteArray("OTHERLOGIN") << h << QByteArray("-") << none << 403;
    QTest::newRow("the shell without a cookie")
        << get << QByteArray(preview::ShellPath) << h << QByteArray("-") << none << 403;
    QTest::newRow("the events without a cookie")
        << get << QByteArray(preview::EventsPath) << h << QByteArray("-") << none << 403;
}

void TestLivePreview::refused()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, cookie);
    QFETCH(QByteArray, extra);
    QFETCH(int, status);

    MainFixture f;
    frmDocument* doc = makeSite(f);
    writeFileBytes(m_site + QStringLiteral("/img/dot.png"), pngBytes(3));
    writeFileBytes(m_site + QStringLiteral("/site.js"), "var a = 1;\n");
    writeFileBytes(m_site + QStringLiteral("/.env"), "SECRET-BYTES");
    writeFileBytes(m_site + QStringLiteral("/img/.hidden.png"), "SECRET-BYTES");
    QVERIFY(QDir().mkpath(m_site + QStringLiteral("/.git")));
    writeFileBytes(m_site + QStringLiteral("/.git/config"), "SECRET-BYTES");
    QVERIFY(QFile::link(QStringLiteral(".git"), m_site + QStringLiteral("/pub")));
    QVERIFY(QFile::link(QStringLiteral("../secret.txt"), m_site + QStringLiteral("/out.txt")));
    QVERIFY(QFile::link(m_temp->path(), m_site + QStringLiteral("/outside")));
    const QString priv = m_site + QStringLiteral("-private");
    QVERIFY(QDir().mkpath(priv));
    writeFileBytes(priv + QStringLiteral("/secret.txt"), "SECRET-BYTES");
    QVERIFY(QFile::link(QStringLiteral("../site-private"), m_site + QStringLiteral("/private")));
    QCOMPARE(::mkfifo(QFile::encodeName(m_site + QStringLiteral("/pipe")).constData(), 0600), 0);
    writeFileBytes(m_temp->filePath(QStringLiteral("home/secret.txt")), "SECRET-BYTES");
    QVERIFY(QDir().mkpath(m_temp->filePath(QStringLiteral("home/.ssh"))));
    writeFileBytes(m_temp->filePath(QStringLiteral("home/.ssh/id_rsa")), "SECRET-BYTES");
    frmDocument* untitled = f.newDocument(QStringLiteral("<P>OTHER-PAGE</P>\r\n"));

    LivePreview preview(*f.main);
    const Visit v = visit(preview.open(doc));
    const QUrl otherOpened = preview.open(untitled);
    const QByteArray otherPage = readFileBytes(otherOpened.toLocalFile());
    const Visit other = visit(otherOpened);
    const QByteArray port = QByteArray::number(v.port);
    const QByteArray hostName = v.host.left(v.host.indexOf(':'));
    const QByteArray otherLogin =
        QRegularExpression(QStringLiteral("url=http://[^/]+(/[^\"]+)\""))
            .match(QString::fromLatin1(readFileBytes(preview.open(untitled).toLocalFile())))
            .captured(1)
            .toLatin1();
    (void)otherPage;
    // Sanity: the same address with the right host and cookie is served.
    QCOMPARE(v.get("/page.htm").status, 200);
    QCOMPARE(other.get(pagePath(documents::UntitledName)).status, 200);

    if (host == "HOST")
        host = v.host;
    else if (host == "OTHER")
        host = other.host;
    else if (host == "-")
        host = QByteArray();
    host.replace("HOSTNAME", hostName).replace("PORT", port);
    if (target == "LOGIN")
        target = v.loginTarget;
    else if (target == "OTHERLOGIN")
        target = otherLogin;
    else if (target == "SECRETPATH")
        target = QUrl::toPercentEncoding(m_secret, "/");
    QByteArray headers = extra;
    if (cookie == "COOKIE")
        headers += "Cookie: " + v.cookie + "\r\n";
    else if (cookie == "OTHERCOOKIE")
        headers += "Cookie: " + other.cookie + "\r\n";
    else if (cookie != "-")
        headers += "Cookie: " + cookie + "\r\n";

    QByteArray raw = requestBytes(method, target, host, headers);
    if (extra.startsWith("Content-Length"))
        raw += QByteArray(64 * 1024, 'x'); // the start of the body it promises
    const QList<Response> answers = exchange(v.port, raw, {true});
    QCOMPARE(answers.value(0).status, status);
    QVERIFY(!answers.value(0).body.contains("SECRET-BYTES"));
    QVERIFY(!answers.value(0).body.contains("PAGE-TEXT"));
    QVERIFY(!answers.value(0).body.contains("OTHER-PAGE"));
    // The server goes on answering.
    QCOMPARE(v.get("/page.htm").status, 200);
}

void TestLivePreview::onlyThisUsersConnections_data()
{
    QTest::addColumn<bool>("otherUser");
    QTest::newRow("this user") << false;
    QTest::newRow("another user, with the cookie") << true;
}

void TestLivePreview::onlyThisUsersConnections()
{
    QFETCH(bool, otherUser);
    if (otherUser && (::getuid() != 0 || QStandardPaths::findExecutable("runuser").isEmpty()))
        QSKIP("runs as root, with runuser, to be another user");

    MainFixture f;
    frmDocument* doc = makeSite(f);
    LivePreview preview(*f.main);
    const Visit v = visit(preview.open(doc));
    QCOMPARE(v.login.status, 200);
    // bash's own /dev/tcp: a client of another user that knows every secret.
    const QString script =
        QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1 || exit 3; "
                       "printf 'GET /page.htm HTTP/1.1\\r\\nHost: %2\\r\\nCookie: %3\\r\\n"
                       "Connection: close\\r\\n\\r\\n' >&3; timeout 20 cat <&3")
            .arg(v.port)
            .arg(QString::fromLatin1(v.host), QString::fromLatin1(v.cookie));
    QProcess client;
    if (otherUser)
        client.start(QStringLiteral("runuser"),
                     {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                      QStringLiteral("bash"), QStringLiteral("-c"), script});
    else
        client.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    QVERIFY(client.waitForFinished(30000));
    const QByteArray answer = client.readAllStandardOutput();
    if (otherUser) {
        QVERIFY2(answer.isEmpty(), answer.constData());
    } else {
        QVERIFY(answer.startsWith("HTTP/1.1 200"));
        QVERIFY(answer.contains("PAGE-TEXT"));
    }
}

void TestLivePreview::headGivesTheHeadersAlone()
{
    MainFixture f;
    frmDocument* doc = makeSite(f);
    LivePreview preview(*f.main);
    const Visit v = visit(preview.open(doc));
    const QByteArray cookie = "Cookie: " + v.cookie + "\r\n";
    const Response head =
        exchange(v.port, requestBytes("HEAD", "/page.htm", v.host, cookie), {false}).value(0);
    const Response get = v.get("/page.htm");
    QCOMPARE(head.status, 200);
    QCOMPARE(get.status, 200);
    QVERIFY(get.body.contains("PAGE-TEXT"));
    QCOMPARE(head.header("Content-Length"), QByteArray::number(get.body.size()));
    QCOMPARE(head.header("Content-Type"), get.header("Content-Type"));
    QCOMPARE(head.header("X-Content-Type-Options"), "nosniff");
    QCOMPARE(head.header("Cache-Control"), "no-store");

    // Requests sent ahead of their answers, never read: one answer, then the connection ends,
    // so unread answers cannot pile up.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, v.port);
    QVERIFY(socket.waitForConnected());
    socket.write(requestBytes("GET", "/page.htm", v.host, cookie).repeated(2000));
    QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(socket.readAll().count("HTTP/1.1 200"), 1);
}

void TestLivePreview::idleAndSlowClientsAreClosed()
{
    MainFixture f;
    frmDocument* doc = makeSite(f);
    LivePreview preview(*f.main);
    const Visit v = visit(preview.open(doc));
    // One says nothing; one sends a header line now and then, never the end of its request.
    QTcpSocket idle;
    QTcpSocket slow;
    idle.connectToHost(QHostAddress::LocalHost, v.port);
    slow.connectToHost(QHostAddress::LocalHost, v.port);
    QVERIFY(idle.waitForConnected() && slow.waitForConnected());
    slow.write(requestBytes("GET", "/page.htm", v.host).chopped(2));
    int lines = 0;
    const bool closed = QTest::qWaitFor(
        [&] {
            if (slow.state() == QAbstractSocket::ConnectedState)
                slow.write("X-Slow-" + QByteArray::number(lines++) + ": y\r\n");
            QTest::qWait(200);
            return idle.state() == QAbstractSocket::UnconnectedState &&
                   slow.state() == QAbstractSocket::UnconnectedState;
        },
        (PreviewServer::IdleSeconds + PreviewServer::HeaderSeconds + 10) * 1000);
    QVERIFY(closed);
    QVERIFY(idle.readAll().isEmpty());
    QVERIFY(!slow.readAll().contains("PAGE-TEXT"));
    QCOMPARE(v.get("/page.htm").status, 200);
}

void TestLivePreview::closingEndsThePreview()
{
    MainFixture f;
    frmDocument* first = f.newDocument(QStringLiteral("<P>first</P>\r\n"));
    frmDocument* second = f.newDocument(QStringLiteral("<P>second</P>\r\n"));
    LivePreview preview(*f.main);
    const Visit firstVisit = visit(preview.open(first));
    const Visit secondVisit = visit(preview.open(second));
    QVERIFY(firstVisit.host != secondVisit.host);
    const quint16 port = preview.port();
    QCOMPARE(firstVisit.port, port);
    QCOMPARE(secondVisit.port, port);
    const QByteArray page = pagePath(documents::UntitledName);

    Events events(firstVisit);
    QVERIFY(events.next().startsWith("data:"));
    documents::ChildWindowOf(first)->close();
    QCOMPARE(events.next(), "event: closed\ndata:");
    QCOMPARE(firstVisit.get(page).status, 403);
    // The other preview goes on.
    QVERIFY(secondVisit.get(page).body.contains("<P>second</P>"));

    // The last one closed: the server is gone.
    documents::ChildWindowOf(second)->close();
    QTRY_COMPARE(preview.port(), quint16(0));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);

    // A new preview starts a new server, under a new host name and cookie.
    frmDocument* third = f.newDocument(QStringLiteral("<P>third</P>\r\n"));
    const Visit thirdVisit = visit(preview.open(third));
    QVERIFY(thirdVisit.host != firstVisit.host);
    QVERIFY(thirdVisit.cookie != firstVisit.cookie);
    QVERIFY(thirdVisit.get(page).body.contains("<P>third</P>"));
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
    // The opener gets a file's address and nothing secret: the key is inside the file.
    const QUrl url(recordedLines(record).at(1));
    QCOMPARE(url.scheme(), QStringLiteral("file"));
    QVERIFY(url.toLocalFile().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/'));
    QVERIFY(!url.hasQuery());
    const Visit v = visit(url);
    QCOMPARE(v.login.status, 200);
    QVERIFY(!recordedLines(record).join(u' ').contains(QString::fromLatin1(v.loginTarget)));
    const Response page = v.get(pagePath(documents::UntitledName));
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains("<P>typed, never saved</P>"));
}

QUILLMERE_TEST_MAIN(TestLivePreview)
#include "tst_livepreview.moc"
