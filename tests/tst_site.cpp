// SPDX-License-Identifier: GPL-3.0-or-later
// The window that searches and replaces in every page of a folder, on a real main window and
// real files: open pages searched and replaced in their unsaved text, closed files written
// byte for byte and put back by the undo, a file changed by another program meanwhile.
#include "support/TestSupport.h"

#include "core/pages/DocumentFile.h"
#include "gui/app/frmMain.h"
#include "gui/documents/FileCommands.h"
#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"
#include "gui/tools/frmSite.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>

class tst_Site : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_site;
    QTemporaryDir m_outside;
    QHash<QString, QByteArray> m_bytes;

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
    // The window, aimed at the active page's folder.
    frmSite* openWindow(MainFixture& f)
    {
        f.trigger("mnuSiteSearch");
        return f.main->findChild<frmSite*>();
    }
    // Runs a command of the window and waits until it says it is over.
    bool runAndWait(frmSite* window, void (frmSite::*command)())
    {
        QSignalSpy over(window, &frmSite::finished);
        (window->*command)();
        return !over.isEmpty() || over.wait(20000);
    }
    // The rows: file, line and content.
    static QStringList rows(frmSite* window)
    {
        QStringList out;
        for (int i = 0; i < window->lstResults->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = window->lstResults->topLevelItem(i);
            out.append(item->text(0) + u'|' + item->text(1) + u'|' + item->text(2));
        }
        return out;
    }
    frmDocument* open(MainFixture& f, const QString& name)
    {
        documents::OpenFiles(*f.main, {site(name)});
        QMdiSubWindow* sub = f.activeChild();
        return sub ? qobject_cast<frmDocument*>(sub->widget()) : nullptr;
    }

private slots:
    void init();
    void cleanup();

    void startsAtTheActivePagesFolderOrTheOneChosen();
    void searchesOpenPagesInTheirUnsavedText();
    void enterOpensTheFileWithTheMatchSelected_data();
    void enterOpensTheFileWithTheMatchSelected();
    void replacesFilesByteForByteAndOpenPagesAsOneUndoStep();
    void aFileChangedByAnotherProgramDuringTheReplace_data();
    void aFileChangedByAnotherProgramDuringTheReplace();
    void undoLeavesFilesChangedSinceAndSaysWhich();
    void listsBrokenLinksAndTheFilesNotTaken();
    void aPatternThatDoesNotCompileIsRefused_data();
    void aPatternThatDoesNotCompileIsRefused();
};

void tst_Site::init()
{
    dialogs().reset();
    m_site = std::make_unique<QTemporaryDir>();
    QVERIFY(m_site->isValid());
    m_bytes.clear();
    // Code page 932, CR LF, a kept byte, no line end at its end.
    put(QStringLiteral("index.htm"),
        cp932Of("<HTML>\r\n<BODY>\r\n<P>みどり町の案内</P>\r\n") + "<P>\x81 " +
            cp932Of(
                "みどり町役場</P>\r\n<A href=\"sub/page.html\">次</A><IMG src=\"Photo.JPG\">\r\n"
                "</BODY></HTML>"));
    // EUC-JP, LF.
    put(QStringLiteral("sub/page.html"),
        eucJpOf(
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=EUC-JP\"></head>\n<body>\n<p>みどり町へようこそ</p>\n"
            "<a href=\"../index.htm\">戻る</a> <a href=\"gone.htm\">古い</a>\n</body></html>\n"));
    // UTF-8 with its mark, CR LF, a kept byte.
    put(QStringLiteral("sub/utf8.htm"),
        QByteArray("\xEF\xBB\xBF") + "<p>みどり町\xFF です</p>\r\n<p>end</p>\r\n");
    put(QStringLiteral("photo.jpg"), "\xFF\xD8");
    put(QStringLiteral("large.htm"), QByteArray(documents::MaxDocumentBytes + 1, 'a'));
    QVERIFY(QFile::link(QStringLiteral(".."), site(QStringLiteral("sub/up"))));
    QVERIFY(QFile::link(m_outside.path(), site(QStringLiteral("elsewhere"))));
}

void tst_Site::cleanup()
{
    QCOMPARE(dialogs().pending(), 0);
}

void tst_Site::startsAtTheActivePagesFolderOrTheOneChosen()
{
    MainFixture f;
    f.showActive();
    QVERIFY(open(f, QStringLiteral("sub/page.html")));
    frmSite* window = openWindow(f);
    QVERIFY(window);
    QCOMPARE(window->txtFolder->text(), site(QStringLiteral("sub")));
    QCOMPARE(QApplication::focusWidget(), window->txtFind);
    dialogs().chooseFile(site());
    QTest::mouseClick(window->cmdFolder, Qt::LeftButton);
    QCOMPARE(dialogs().shown.size(), 1);
    QCOMPARE(dialogs().shown[0].request.kind, platform::FileDialogKind::Folder);
    QCOMPARE(dialogs().shown[0].request.initialPath, site(QStringLiteral("sub")));
    QCOMPARE(window->txtFolder->text(), site());
    dialogs().cancelFile();
    QTest::mouseClick(window->cmdFolder, Qt::LeftButton);
    QCOMPARE(window->txtFolder->text(), site());
    // Another page in front: the command aims the window at its folder.
    QVERIFY(open(f, QStringLiteral("sub/utf8.htm")));
    QVERIFY(open(f, QStringLiteral("index.htm")));
    QCOMPARE(openWindow(f), window);
    QCOMPARE(window->txtFolder->text(), site());
}

void tst_Site::searchesOpenPagesInTheirUnsavedText()
{
    MainFixture f;
    f.showActive();
    frmDocument* doc = open(f, QStringLiteral("sub/utf8.htm"));
    QVERIFY(doc);
    TextArea(doc->txtText).setText(QStringLiteral("<p>まだ保存していない みどり町</p>\r\n"));
    frmSite* window = openWindow(f);
    QVERIFY(window);
    QCOMPARE(window->txtFolder->text(), site(QStringLiteral("sub")));
    window->txtFolder->setText(site());
    window->txtFind->setText(QStringLiteral("みどり町"));
    QVERIFY(runAndWait(window, &frmSite::Find));
    QCOMPARE(rows(window), QStringList({
                               QStringLiteral("elsewhere||フォルダーの外を指すリンクです"),
                               QStringLiteral("sub/up||上のフォルダーを指すリンクです (ループ)"),
                               QStringLiteral("index.htm|3|<P>みどり町の案内</P>"),
                               QString::fromUtf16(u"index.htm|4|<P>\xDC81 みどり町役場</P>"),
                               QStringLiteral("large.htm||ﾌｧｲﾙｻｲｽﾞが120Kﾊﾞｲﾄ以上あります"),
                               QStringLiteral("sub/page.html|3|<p>みどり町へようこそ</p>"),
                               QStringLiteral("sub/utf8.htm|1|<p>まだ保存していない みどり町</p>"),
                           }));
    QVERIFY(window->lblStatus->text().contains(QStringLiteral("4 件見つかりました")));
    QCOMPARE(readFileBytes(site(QStringLiteral("sub/utf8.htm"))),
             m_bytes[QStringLiteral("sub/utf8.htm")]);
}

void tst_Site::enterOpensTheFileWithTheMatchSelected_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("openBefore");
    QTest::newRow("closed, code page 932") << QStringLiteral("index.htm") << false;
    QTest::newRow("closed, EUC-JP") << QStringLiteral("sub/page.html") << false;
    QTest::newRow("open") << QStringLiteral("sub/utf8.htm") << true;
}

void tst_Site::enterOpensTheFileWithTheMatchSelected()
{
    QFETCH(QString, file);
    QFETCH(bool, openBefore);
    MainFixture f;
    f.showActive();
    frmDocument* before = openBefore ? open(f, file) : nullptr;
    if (openBefore)
        f.newDocument(QStringLiteral("another page")); // in front of it
    frmSite* window = openWindow(f);
    window->txtFolder->setText(site());
    window->txtFind->setText(QStringLiteral("みどり町"));
    QVERIFY(runAndWait(window, &frmSite::Find));
    QTreeWidgetItem* row = nullptr;
    for (int i = window->lstResults->topLevelItemCount() - 1; i >= 0; --i) {
        if (window->lstResults->topLevelItem(i)->text(0) == file)
            row = window->lstResults->topLevelItem(i);
    }
    QVERIFY(row);
    window->lstResults->setCurrentItem(row);
    window->lstResults->setFocus();
    QTest::keyClick(window->lstResults, Qt::Key_Return);
    QMdiSubWindow* sub = f.activeChild();
    QVERIFY(sub);
    auto* doc = qobject_cast<frmDocument*>(sub->widget());
    QVERIFY(doc);
    QCOMPARE(QFileInfo(doc->page().path()).canonicalFilePath(),
             QFileInfo(site(file)).canonicalFilePath());
    if (openBefore)
        QCOMPARE(doc, before);
    const TextArea text(doc->txtText);
    QCOMPARE(text.selectedText(), QStringLiteral("みどり町"));
    QCOMPARE(text.text().left(text.selStart()).count(u"\r\n") + 1, row->text(1).toInt());
}

void tst_Site::replacesFilesByteForByteAndOpenPagesAsOneUndoStep()
{
    MainFixture f;
    f.showActive();
    frmDocument* doc = open(f, QStringLiteral("sub/utf8.htm"));
    QVERIFY(doc);
    TextArea(doc->txtText).setSelStart(0);
    TextArea(doc->txtText).setSelectedText(QStringLiteral("<p>追記 みどり町</p>\r\n"));
    const QString unsaved = doc->page().text();
    frmSite* window = openWindow(f);
    window->txtFolder->setText(site());
    window->txtFind->setText(QStringLiteral("みどり町"));
    window->txtReplace->setText(QStringLiteral("緑ヶ丘"));
    dialogs().answerQuestion(platform::Answer::Yes);
    QVERIFY(runAndWait(window, &frmSite::ReplaceAll));
    // Each file's count first.
    QCOMPARE(dialogs().shown.size(), 1);
    const QString question = dialogs().shown.first().text;
    QVERIFY2(question.contains(QStringLiteral("3 個のファイルで、合計 5 か所")),
             qPrintable(question));
    QVERIFY(question.contains(QStringLiteral("index.htm: 2 か所")));
    QVERIFY(question.contains(QStringLiteral("sub/utf8.htm: 2 か所 (開いているページ)")));

    QByteArray index = m_bytes[QStringLiteral("index.htm")];
    index.replace(cp932Of("みどり町"), cp932Of("緑ヶ丘"));
    QCOMPARE(readFileBytes(site(QStringLiteral("index.htm"))), index);
    QByteArray page = m_bytes[QStringLiteral("sub/page.html")];
    page.replace(eucJpOf("みどり町"), eucJpOf("緑ヶ丘"));
    QCOMPARE(readFileBytes(site(QStringLiteral("sub/page.html"))), page);
    // The open page got the change in its document, not in its file; one undo takes it back.
    QCOMPARE(readFileBytes(site(QStringLiteral("sub/utf8.htm"))),
             m_bytes[QStringLiteral("sub/utf8.htm")]);
    QString replaced = unsaved;
    replaced.replace(QStringLiteral("みどり町"), QStringLiteral("緑ヶ丘"));
    QCOMPARE(doc->page().text(), replaced);
    doc->page().document()->undo();
    QCOMPARE(doc->page().text(), unsaved);
    QCOMPARE(window->replacedFiles(), QStringList({site(QStringLiteral("index.htm")),
                                                   site(QStringLiteral("sub/page.html"))}));

    // The undo of the whole replace for the closed files.
    QVERIFY(window->cmdUndo->isEnabled());
    dialogs().expectMessage();
    QVERIFY(runAndWait(window, &frmSite::UndoReplace));
    QCOMPARE(readFileBytes(site(QStringLiteral("index.htm"))),
             m_bytes[QStringLiteral("index.htm")]);
    QCOMPARE(readFileBytes(site(QStringLiteral("sub/page.html"))),
             m_bytes[QStringLiteral("sub/page.html")]);
    QVERIFY(!window->cmdUndo->isEnabled());
}

void tst_Site::aFileChangedByAnotherProgramDuringTheReplace_data()
{
    QTest::addColumn<platform::Answer>("answer");
    QTest::newRow("overwritten") << platform::Answer::Yes;
    QTest::newRow("left alone") << platform::Answer::No;
}

void tst_Site::aFileChangedByAnotherProgramDuringTheReplace()
{
    QFETCH(platform::Answer, answer);
    MainFixture f;
    f.showActive();
    frmSite* window = openWindow(f);
    window->txtFolder->setText(site());
    window->txtFind->setText(QStringLiteral("みどり町"));
    window->txtReplace->setText(QStringLiteral("緑ヶ丘"));
    const QString path = site(QStringLiteral("sub/page.html"));
    const QByteArray theirs = eucJpOf("<p>みどり町 (ほかのプログラムが書きました)</p>\n");
    // While the counts are shown, another program writes the page.
    dialogs().answerQuestionAfter(platform::Answer::Yes,
                                  [&] { QVERIFY(writeFileBytes(path, theirs)); });
    dialogs().answerQuestion(answer);
    QVERIFY(runAndWait(window, &frmSite::ReplaceAll));
    QCOMPARE(dialogs().shown.size(), 2);
    QCOMPARE(dialogs().shown[1].text, documents::ChangedOnDiskQuestion(path));
    QByteArray expected = theirs;
    if (answer == platform::Answer::Yes)
        expected.replace(eucJpOf("みどり町"), eucJpOf("緑ヶ丘"));
    QCOMPARE(readFileBytes(path), expected);
    QCOMPARE(window->replacedFiles().contains(path), answer == platform::Answer::Yes);
    QCOMPARE(rows(window).contains(QStringLiteral("sub/page.html||ほかのプログラムによって変更"
                                                  "されたため、置換えませんでした")),
             answer == platform::Answer::No);
    // The others were replaced either way.
    QByteArray index = m_bytes[QStringLiteral("index.htm")];
    index.replace(cp932Of("みどり町"), cp932Of("緑ヶ丘"));
    QCOMPARE(readFileBytes(site(QStringLiteral("index.htm"))), index);
}

void tst_Site::undoLeavesFilesChangedSinceAndSaysWhich()
{
    MainFixture f;
    f.showActive();
    frmSite* window = openWindow(f);
    window->txtFolder->setText(site());
    window->txtFind->setText(QStringLiteral("みどり町"));
    window->txtReplace->setText(QStringLiteral("緑"));
    dialogs().answerQuestion(platform::Answer::Yes);
    QVERIFY(runAndWait(window, &frmSite::ReplaceAll));
    QCOMPARE(window->replacedFiles().size(), 3);
    const QByteArray theirs = "<p>edited after the replace</p>\r\n";
    QVERIFY(writeFileBytes(site(QStringLiteral("index.htm")), theirs));
    dialogs().expectMessage();
    QVERIFY(runAndWait(window, &frmSite::UndoReplace));
    const QString message = dialogs().messages().value(0);
    QVERIFY2(message.startsWith(QStringLiteral("2 個のファイルを置換えの前に戻しました。")),
             qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("変更されているため、元に戻しませんでした。\r\n") +
                             site(QStringLiteral("index.htm"))));
    QCOMPARE(readFileBytes(site(QStringLiteral("index.htm"))), theirs);
    QCOMPARE(readFileBytes(site(QStringLiteral("sub/page.html"))),
             m_bytes[QStringLiteral("sub/page.html")]);
    QCOMPARE(readFileBytes(site(QStringLiteral("sub/utf8.htm"))),
             m_bytes[QStringLiteral("sub/utf8.htm")]);
}

void tst_Site::listsBrokenLinksAndTheFilesNotTaken()
{
    MainFixture f;
    f.showActive();
    frmSite* window = openWindow(f);
    window->txtFolder->setText(site());
    QVERIFY(runAndWait(window, &frmSite::CheckLinks));
    QCOMPARE(
        rows(window),
        QStringList({
            QStringLiteral("elsewhere||フォルダーの外を指すリンクです"),
            QStringLiteral("sub/up||上のフォルダーを指すリンクです (ループ)"),
            QStringLiteral("index.htm|5|\"Photo.JPG\" はありません。大文字と小文字だけが"
                           "違う \"photo.jpg\" があります (Web サーバーでは別のファイルです)。"),
            QStringLiteral("large.htm||ﾌｧｲﾙｻｲｽﾞが120Kﾊﾞｲﾄ以上あります"),
            QStringLiteral("sub/page.html|4|リンク先のファイル \"gone.htm\" がありません。"),
        }));
    QVERIFY(window->lblStatus->text().contains(QStringLiteral("リンク切れが 2 件")));
}

QUILLMERE_TEST_MAIN(tst_Site)
#include "tst_site.moc"

void tst_Site::aPatternThatDoesNotCompileIsRefused_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("find") << false;
    QTest::newRow("replace in all") << true;
}

// Said once, before any file is read or written, and the window is free again.
void tst_Site::aPatternThatDoesNotCompileIsRefused()
{
    QFETCH(bool, replace);
    MainFixture f;
    f.showActive();
    frmSite* window = openWindow(f);
    QVERIFY(window);
    window->txtFolder->setText(site());
    window->chkRegex->setChecked(true);
    window->txtFind->setText(QStringLiteral("みどり(町"));
    window->txtReplace->setText(QStringLiteral("緑ヶ丘"));
    dialogs().expectMessage();
    QVERIFY(runAndWait(window, replace ? &frmSite::ReplaceAll : &frmSite::Find));
    QCOMPARE(dialogs().shown.size(), 1);
    QVERIFY(!dialogs().shown.first().text.isEmpty());
    QCOMPARE(rows(window), QStringList());
    QVERIFY(window->cmdFind->isEnabled());
    for (auto it = m_bytes.constBegin(); it != m_bytes.constEnd(); ++it)
        QCOMPARE(readFileBytes(site(it.key())), it.value());
}
