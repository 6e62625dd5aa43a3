// SPDX-License-Identifier: GPL-3.0-or-later
// Searching, replacing and checking links in every page of a folder, on a small site of real
// files in three encodings.
#include "support/CoreSupport.h"

#include "core/pages/DocumentFile.h"
#include "core/platform/Files.h"
#include "core/tools/SiteSearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using tools::SiteMatcher;
using tools::SiteQuery;
using tools::SkipReason;

class tst_SiteSearch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_state;
    QTemporaryDir m_outside;
    std::unique_ptr<QTemporaryDir> m_site;
    QHash<QString, QByteArray> m_bytes; // each fixture file as written

    QString site(const QString& name = {}) const
    {
        return name.isEmpty() ? m_site->path() : m_site->path() + u'/' + name;
    }
    void put(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(site(name)).absolutePath());
        QVERIFY(writeFileBytes(site(name), bytes));
        m_bytes.insert(name, bytes);
    }

private slots:
    void initTestCase();
    void init();

    void listsTheFilesAndWhyOthersAreNotTaken();
    void findsMatchesWhereTheOpenedPageHasThem_data();
    void findsMatchesWhereTheOpenedPageHasThem();
    void replacesByteForByte_data();
    void replacesByteForByte();
    void refusesAReplaceThatWouldChangeOtherBytes();
    void undoRestoresOnlyFilesUnchangedSince();
    void streamsResultsInOrderAndStopsWhenTold();
    void badQueriesAreRefused_data();
    void badQueriesAreRefused();
    void listsBrokenLinksCaseSensitively();
};

void tst_SiteSearch::initTestCase()
{
    QVERIFY(m_state.isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
}

void tst_SiteSearch::init()
{
    // A fresh site for each test: replaces change it.
    m_site = std::make_unique<QTemporaryDir>();
    QVERIFY(m_site->isValid());
    m_bytes.clear();
    // Code page 932, CR LF, a kept byte (0x81 before a space reads as nothing), no line end at
    // the end.
    put(QStringLiteral("index.htm"),
        cp932Of("<HTML>\r\n<BODY>\r\n<P>みどり町の案内</P>\r\n") + "<P>\x81 " +
            cp932Of("住所：みどり町1-2 みどり町役場</P>\r\n<A href=\"sub/page.html\">次</A>\r\n"
                    "<IMG src=\"logo.gif\"><IMG src=\"Photo.JPG\">\r\n</BODY></HTML>"));
    // EUC-JP, LF, declared.
    put(QStringLiteral("sub/page.html"),
        eucJpOf(
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=EUC-JP\"></head>\n<body>\n<p>みどり町へようこそ</p>\n"
            "<a href=\"../index.htm\">戻る</a> <a href=\"gone.htm\">古い</a>\n</body></html>\n"));
    // UTF-8 with its byte-order mark, CR LF, a kept byte (0xFF).
    put(QStringLiteral("sub/utf8.htm"),
        QByteArray("\xEF\xBB\xBF") + "<p>Midori みどり町\xFF です</p>\r\n<p>MIDORI</p>\r\n");
    // LF, ASCII only.
    put(QStringLiteral("style.css"), "/* Midori */\nbody { color: #000 }\n");
    put(QStringLiteral("logo.gif"), "GIF89a");
    put(QStringLiteral("photo.jpg"), "\xFF\xD8");
    put(QStringLiteral("notes.txt"), "みどり町");
    put(QStringLiteral("binary.htm"), QByteArray("<p>Midori\0</p>", 14));
    put(QStringLiteral("large.htm"), QByteArray(documents::MaxDocumentBytes + 1, 'a'));
    put(QStringLiteral(".git/config.htm"), "Midori");
    // Links: back up to the site (a loop), out of it, and a second way to a page.
    QVERIFY(QFile::link(QStringLiteral(".."), site(QStringLiteral("sub/up"))));
    QVERIFY(writeFileBytes(m_outside.path() + QStringLiteral("/other.htm"), "Midori"));
    QVERIFY(QFile::link(m_outside.path() + QStringLiteral("/other.htm"),
                        site(QStringLiteral("other.htm"))));
    QVERIFY(QFile::link(m_outside.path(), site(QStringLiteral("elsewhere"))));
    QVERIFY(QFile::link(QStringLiteral("index.htm"), site(QStringLiteral("same.htm"))));
}

void tst_SiteSearch::listsTheFilesAndWhyOthersAreNotTaken()
{
    const tools::SiteFiles files =
        tools::ListSiteFiles(site(), tools::ParseSiteFileKinds(tools::SiteFileKinds));
    // The link to index.htm comes after it and is the same file: taken once.
    QCOMPARE(
        files.files,
        QStringList({site(QStringLiteral("binary.htm")), site(QStringLiteral("index.htm")),
                     site(QStringLiteral("large.htm")), site(QStringLiteral("style.css")),
                     site(QStringLiteral("sub/page.html")), site(QStringLiteral("sub/utf8.htm"))}));
    QCOMPARE(files.skipped, QList<tools::SkippedFile>(
                                {{site(QStringLiteral("elsewhere")), SkipReason::LinkOutside},
                                 {site(QStringLiteral("other.htm")), SkipReason::LinkOutside},
                                 {site(QStringLiteral("sub/up")), SkipReason::Loop}}));
    // Other kinds, any case.
    const tools::SiteFiles pictures =
        tools::ListSiteFiles(site(), tools::ParseSiteFileKinds(QStringLiteral("*.GIF; *.jpg")));
    QCOMPARE(pictures.files,
             QStringList({site(QStringLiteral("logo.gif")), site(QStringLiteral("photo.jpg"))}));
    QCOMPARE(tools::ListSiteFiles(site(QStringLiteral("none")), {}).skipped.size(), 1);
}

void tst_SiteSearch::findsMatchesWhereTheOpenedPageHasThem_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("regex");
    // file:line for each match, in order
    QTest::addColumn<QStringList>("where");
    QTest::addColumn<QStringList>("found");

    const QStringList japanese = {
        QStringLiteral("index.htm:3"),    QStringLiteral("index.htm:4"),
        QStringLiteral("index.htm:4"),    QStringLiteral("sub/page.html:3"),
        QStringLiteral("sub/utf8.htm:1"),
    };
    QTest::newRow("Japanese") << QStringLiteral("みどり町") << true << false << japanese
                              << QStringList(5, QStringLiteral("みどり町"));
    QTest::newRow("ASCII, case matters")
        << QStringLiteral("Midori") << true << false
        << QStringList{QStringLiteral("style.css:1"), QStringLiteral("sub/utf8.htm:1")}
        << QStringList(2, QStringLiteral("Midori"));
    QTest::newRow("any case") << QStringLiteral("midori") << false << false
                              << QStringList{QStringLiteral("style.css:1"),
                                             QStringLiteral("sub/utf8.htm:1"),
                                             QStringLiteral("sub/utf8.htm:2")}
                              << QStringList{QStringLiteral("Midori"), QStringLiteral("Midori"),
                                             QStringLiteral("MIDORI")};
    QTest::newRow("regular expression")
        << QStringLiteral("町\\d-\\d") << true << true << QStringList{QStringLiteral("index.htm:4")}
        << QStringList{QStringLiteral("町1-2")};
    // Next to a kept byte, and never across the line end.
    QTest::newRow("after a kept byte") << QStringLiteral("町\\W*で") << true << true
                                       << QStringList{QStringLiteral("sub/utf8.htm:1")}
                                       << QStringList{QString::fromUtf16(u"町\xDCFF で")};
    QTest::newRow("no match across lines")
        << QStringLiteral("</P>.*<P>") << true << true << QStringList() << QStringList();
}

void tst_SiteSearch::findsMatchesWhereTheOpenedPageHasThem()
{
    QFETCH(QString, find);
    QFETCH(bool, matchCase);
    QFETCH(bool, regex);
    QFETCH(QStringList, where);
    QFETCH(QStringList, found);
    const SiteMatcher matcher(SiteQuery{find, matchCase, regex});
    QVERIFY(matcher.isValid());
    QStringList gotWhere, gotFound;
    for (const QString& path :
         tools::ListSiteFiles(site(), tools::ParseSiteFileKinds(tools::SiteFileKinds)).files) {
        const tools::FileHits hits = tools::SearchSiteFile(path, matcher);
        // The page as opening reads it: the positions select the match there.
        const QString text = documents::ReadDocumentFile(path).text;
        for (const tools::SiteHit& hit : hits.hits) {
            gotWhere.append(QDir(site()).relativeFilePath(path) + u':' + QString::number(hit.line));
            gotFound.append(text.mid(hit.position, hit.length));
            QCOMPARE(text.left(hit.position).count(u"\r\n") + 1, hit.line);
            QCOMPARE(hit.lineText.mid(hit.lineStart, hit.length).size(), hit.length);
        }
    }
    QCOMPARE(gotWhere, where);
    QCOMPARE(gotFound, found);

    QCOMPARE(tools::SearchSiteFile(site(QStringLiteral("binary.htm")), matcher).status,
             tools::FileStatus::NotText);
    QCOMPARE(tools::SearchSiteFile(site(QStringLiteral("large.htm")), matcher).status,
             tools::FileStatus::TooLarge);
    QCOMPARE(tools::SearchSiteFile(site(QStringLiteral("gone.htm")), matcher).status,
             tools::FileStatus::Unreadable);
}

void tst_SiteSearch::replacesByteForByte_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<QString>("with");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QByteArray>("own"); // the file's bytes, when it is not of the site

    QTest::newRow("code page 932, kept byte, no last line end")
        << QStringLiteral("index.htm") << QStringLiteral("みどり町") << false
        << QStringLiteral("緑ヶ丘") << 3 << cp932Of("みどり町") << cp932Of("緑ヶ丘")
        << QByteArray();
    QTest::newRow("EUC-JP, LF") << QStringLiteral("sub/page.html") << QStringLiteral("みどり町")
                                << false << QStringLiteral("緑ヶ丘") << 1 << eucJpOf("みどり町")
                                << eucJpOf("緑ヶ丘") << QByteArray();
    QTest::newRow("UTF-8 with its mark, kept byte")
        << QStringLiteral("sub/utf8.htm") << QStringLiteral("みどり町") << false
        << QStringLiteral("緑ヶ丘") << 1 << QByteArray("みどり町") << QByteArray("緑ヶ丘")
        << QByteArray();
    QTest::newRow("groups of a regular expression")
        << QStringLiteral("index.htm") << QStringLiteral("町(\\d)-(\\d)") << true
        << QStringLiteral("町\\2の\\1") << 1 << cp932Of("町1-2") << cp932Of("町2の1")
        << QByteArray();
    // 纊 in its NEC code and in its IBM code, before the line with the match and in it.
    QTest::newRow("a character in two codes")
        << QStringLiteral("twocodes.htm") << QStringLiteral("みどり町") << false
        << QStringLiteral("緑ヶ丘") << 1 << cp932Of("みどり町") << cp932Of("緑ヶ丘")
        << QByteArray("<p>\xED\x40\xFA\x5C</p>\r\n<p>\xFA\x5C\xED\x40 ") + cp932Of("みどり町") +
               "</p>\r\n";
    QTest::newRow("what the encoding cannot hold")
        << QStringLiteral("sub/page.html") << QStringLiteral("ようこそ") << false
        << QStringLiteral("😀") << 1 << eucJpOf("ようこそ") << QByteArray("&#128512;")
        << QByteArray();
}

void tst_SiteSearch::replacesByteForByte()
{
    QFETCH(QString, file);
    QFETCH(QString, find);
    QFETCH(bool, regex);
    QFETCH(QString, with);
    QFETCH(int, count);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QByteArray, own);
    QVERIFY(!from.isEmpty() && !to.isEmpty());
    if (!own.isEmpty())
        put(file, own);
    const SiteMatcher matcher(SiteQuery{find, true, regex});
    const tools::FileReplace replace = tools::ReplaceInSiteFile(site(file), matcher, with);
    QCOMPARE(replace.status, tools::FileStatus::Read);
    QVERIFY(replace.result.kept);
    QCOMPARE(replace.result.count, count);
    QCOMPARE(replace.oldBytes, m_bytes[file]);
    QByteArray expected = m_bytes[file];
    expected.replace(from, to);
    QCOMPARE(replace.result.bytes, expected);
    // Searching the new bytes finds the replacement where the old text was.
    QCOMPARE(tools::ReplaceInPageBytes(replace.result.bytes, matcher, with).count, 0);
}

void tst_SiteSearch::refusesAReplaceThatWouldChangeOtherBytes()
{
    // 0x81 kept before a space; a full-width letter's second byte after it would make "、".
    const QByteArray bytes = "<p>a\x81 b</p>\r\n";
    const tools::BytesReplace replace = tools::ReplaceInPageBytes(
        bytes, SiteMatcher(SiteQuery{QStringLiteral(" b"), true, false}), QStringLiteral("A"));
    QVERIFY(!replace.kept);
    QCOMPARE(replace.bytes, bytes);
    QCOMPARE(replace.count, 0);
    // Farther from it, the same replace is made.
    const tools::BytesReplace apart = tools::ReplaceInPageBytes(
        bytes, SiteMatcher(SiteQuery{QStringLiteral("b"), true, false}), QStringLiteral("A"));
    QVERIFY(apart.kept);
    QCOMPARE(apart.bytes, QByteArray("<p>a\x81 A</p>\r\n"));
}

void tst_SiteSearch::undoRestoresOnlyFilesUnchangedSince()
{
    const SiteMatcher matcher(SiteQuery{QStringLiteral("みどり町"), true, false});
    const QStringList names = {QStringLiteral("index.htm"), QStringLiteral("sub/page.html"),
                               QStringLiteral("sub/utf8.htm")};
    QString folder;
    {
        tools::ReplaceBackups backups;
        for (const QString& name : names) {
            const tools::FileReplace replace =
                tools::ReplaceInSiteFile(site(name), matcher, QStringLiteral("緑"));
            QVERIFY(replace.result.count > 0);
            QVERIFY(backups.keep(site(name), replace.oldBytes));
            platform::SaveReport report;
            QVERIFY(platform::SaveFileBytes(site(name), replace.result.bytes, &report));
            backups.written(site(name), report.stamp);
        }
        QCOMPARE(backups.paths(), QStringList({site(names[0]), site(names[1]), site(names[2])}));
        // The backups are private to the user.
        const QFileInfoList kept = QDir(m_state.path() + QStringLiteral("/Quillmere/replace"))
                                       .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(kept.size(), 1);
        folder = kept.first().absoluteFilePath();
        QCOMPARE(QFile::permissions(folder) & 0x0077, QFileDevice::Permissions());
        QVERIFY(QFileInfo(folder).permission(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner));

        // Another program changes one page after the replace.
        const QByteArray theirs = "<p>changed by another program</p>\n";
        QVERIFY(writeFileBytes(site(names[1]), theirs));
        const tools::ReplaceBackups::Undone undone = backups.undo();
        QCOMPARE(undone.restored, QStringList({site(names[0]), site(names[2])}));
        QCOMPARE(undone.changed, QStringList({site(names[1])}));
        QVERIFY(undone.failed.isEmpty());
        QCOMPARE(readFileBytes(site(names[0])), m_bytes[names[0]]);
        QCOMPARE(readFileBytes(site(names[2])), m_bytes[names[2]]);
        QCOMPARE(readFileBytes(site(names[1])), theirs);
        QVERIFY(backups.isEmpty());
    }
    QVERIFY(!QFileInfo::exists(folder));
}

void tst_SiteSearch::streamsResultsInOrderAndStopsWhenTold()
{
    QStringList files;
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("many/%1.htm").arg(i, 3, 10, QLatin1Char('0'));
        put(name, "<p>Midori " + QByteArray::number(i) + "</p>\r\n");
        files.append(site(name));
    }
    // An open page is searched in its text, not its file.
    const QHash<QString, QString> open = {{files[1], QStringLiteral("no match here")}};
    const SiteQuery query{QStringLiteral("Midori"), true, false};
    std::atomic<bool> stop = false;
    QList<qsizetype> order;
    QList<int> hits;
    tools::SearchSiteFiles(files, open, query, stop,
                           [&](qsizetype index, const tools::FileHits& found) {
                               order.append(index);
                               hits.append(int(found.hits.size()));
                           });
    QCOMPARE(order.size(), files.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        QCOMPARE(order[i], i);
    QCOMPARE(hits.count(1), files.size() - 1);
    QCOMPARE(hits[1], 0);

    // Told to stop, it gives no more results.
    order.clear();
    tools::SearchSiteFiles(files, {}, query, stop, [&](qsizetype index, const tools::FileHits&) {
        order.append(index);
        stop = true;
    });
    QCOMPARE(order, QList<qsizetype>({0}));
}

void tst_SiteSearch::badQueriesAreRefused_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("regex");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("a line end") << QStringLiteral("a\r\nb") << false;
    QTest::newRow("a broken expression") << QStringLiteral("(町") << true;
}

void tst_SiteSearch::badQueriesAreRefused()
{
    QFETCH(QString, find);
    QFETCH(bool, regex);
    const SiteMatcher matcher(SiteQuery{find, true, regex});
    QVERIFY(!matcher.isValid());
    QVERIFY(!matcher.errorText().isEmpty());
    QVERIFY(tools::SearchPageText(QStringLiteral("a\r\nb(町\r\n"), matcher).isEmpty());
}

void tst_SiteSearch::listsBrokenLinksCaseSensitively()
{
    QStringList found;
    for (const QString& path :
         tools::ListSiteFiles(site(), tools::ParseSiteFileKinds(tools::SiteFileKinds)).files) {
        if (!tools::IsPageName(path))
            continue;
        const documents::DocumentRead read = documents::ReadDocumentFile(path);
        for (const tools::BrokenLink& link : tools::BrokenLinksOf(path, read.text))
            found.append(QDir(site()).relativeFilePath(link.page) + u':' +
                         QString::number(link.line) + u':' + QString::number(link.column) + u' ' +
                         link.message);
    }
    QCOMPARE(
        found,
        QStringList({
            QStringLiteral("index.htm:6:31 \"Photo.JPG\" はありません。大文字と小文字だけが"
                           "違う \"photo.jpg\" があります (Web サーバーでは別のファイルです)。"),
            QStringLiteral("sub/page.html:4:40 リンク先のファイル \"gone.htm\" がありません。"),
        }));
}

QTEST_GUILESS_MAIN(tst_SiteSearch)
#include "tst_sitesearch.moc"
