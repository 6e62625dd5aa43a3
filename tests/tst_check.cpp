// SPDX-License-Identifier: GPL-3.0-or-later
// The page check from the main window: Shift+F7 lists the active page's problems beside the
// pages, Enter or a double click puts the caret at one, and the command again refreshes the
// list, also from the list itself or another tool window.
#include "support/TestSupport.h"

#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"
#include "gui/tools/frmCheck.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace
{

// Line 7: a picture that is not there; line 8: <B> closed by </I>.
const QString Page = QStringLiteral("<HTML>\r\n<HEAD>\r\n<TITLE>日記</TITLE>\r\n</HEAD>\r\n"
                                    "<BODY>\r\n<P>今日は晴れ。\r\n"
                                    "<P><IMG SRC=\"sora.jpg\" alt=\"空\">\r\n"
                                    "<P>明日は<B>雨</I>らしい。\r\n</BODY>\r\n</HTML>\r\n");

frmCheck* checkWindow(MainFixture& f)
{
    return f.main->findChild<frmCheck*>();
}

// Presses Shift+F7 in the widget and waits for the list to show the check's result.
void runCheck(MainFixture& f, QWidget* where)
{
    frmCheck* before = checkWindow(f);
    const QString status = before ? before->lblStatus->text() : QString();
    QTest::keyClick(where, Qt::Key_F7, Qt::ShiftModifier);
    frmCheck* check = checkWindow(f);
    QVERIFY(check);
    QTRY_VERIFY(!check->busy() && check->lblStatus->text() != status &&
                !check->lblStatus->text().contains(QStringLiteral("しています")));
}

QStringList row(frmCheck* check, int index)
{
    QTreeWidgetItem* item = check->lstProblems->topLevelItem(index);
    if (!item)
        return {};
    return {item->text(0), item->text(1), item->text(2), item->text(3)};
}

} // namespace

class TestCheck : public QObject
{
    Q_OBJECT
private slots:
    void listsTheProblemsAndJumps();
    void commandAgainRefreshesFromAnywhere();
    void unsavedAndClosedPages();
    void largeTextIsCheckedOffTheWindowThread();
    void noPageNoWindow();
};

void TestCheck::listsTheProblemsAndJumps()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("nikki.htm");
    QVERIFY(writeFileBytes(path, iconvFromUtf8("CP932", Page)));
    MainFixture f(path);
    f.showActive();
    DocumentTextEdit* edit = f.activeEdit();
    QVERIFY(edit);
    runCheck(f, edit);
    frmCheck* check = checkWindow(f);
    QVERIFY(check->isVisible());
    QCOMPARE(check->windowTitle(), QStringLiteral("ページの検査"));
    QCOMPARE(check->lstProblems->topLevelItemCount(), 2);
    QCOMPARE(row(check, 0).mid(0, 3), (QStringList{"7", "14", "エラー"}));
    QVERIFY(row(check, 0)[3].contains(QStringLiteral("画像のファイル \"sora.jpg\" がありません")));
    QCOMPARE(row(check, 1).mid(0, 3), (QStringList{"8", "7", "警告"}));
    QVERIFY(check->lblStatus->text().contains(QStringLiteral("エラー 1 件、警告 1 件")));
    QCOMPARE(TextArea(edit).text(), Page); // checking changed nothing

    // The keyboard is in the list, on the first row: one key more leads there.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(check->lstProblems));
    QCOMPARE(check->lstProblems->currentItem(), check->lstProblems->topLevelItem(0));

    // Enter on the second row: the page in front, the caret before "<B>".
    check->lstProblems->setCurrentItem(check->lstProblems->topLevelItem(1));
    QTest::keyClick(check->lstProblems, Qt::Key_Return);
    const int bold = int(Page.indexOf(QStringLiteral("<B>")));
    QCOMPARE(TextArea(edit).selStart(), bold);
    QCOMPARE(TextArea(edit).selLength(), 0);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
    QCOMPARE(f.activeChild()->widget()->findChild<DocumentTextEdit*>(), edit);

    // A double click on the first row: the caret at the picture's name.
    QTreeWidgetItem* first = check->lstProblems->topLevelItem(0);
    const QRect rect = check->lstProblems->visualItemRect(first);
    QTest::mouseClick(check->lstProblems->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(check->lstProblems->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(TextArea(edit).selStart(), int(Page.indexOf(QStringLiteral("sora.jpg"))));
}

void TestCheck::commandAgainRefreshesFromAnywhere()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("nikki.htm");
    QVERIFY(writeFileBytes(path, iconvFromUtf8("CP932", Page)));
    QVERIFY(writeFileBytes(dir.filePath("Sora.jpg"), "JFIF"));
    MainFixture f(path);
    f.showActive();
    DocumentTextEdit* edit = f.activeEdit();
    runCheck(f, edit);
    frmCheck* check = checkWindow(f);
    QCOMPARE(check->lstProblems->topLevelItemCount(), 2);
    QVERIFY(row(check, 0)[3].contains(QStringLiteral("\"Sora.jpg\"")));

    // The user mends the end tag, unsaved: the list says it is out of date.
    TextArea text(edit);
    text.setText(text.text().replace(QStringLiteral("</I>"), QStringLiteral("</B>")));
    QVERIFY(check->lblStatus->text().contains(QStringLiteral("もう一度検査してください")));

    // Shift+F7 with the list in front checks the same page again, as the editor holds it.
    check->lstProblems->setFocus();
    runCheck(f, check->lstProblems);
    QCOMPARE(check->lstProblems->topLevelItemCount(), 1);
    QCOMPARE(check->page(), &qobject_cast<frmDocument*>(f.activeChild()->widget())->page());

    // With the colour mixer in front (a text area of its own, no page), the page checked last.
    f.trigger("color");
    QWidget* mixerBox = QApplication::focusWidget();
    QVERIFY(mixerBox && mixerBox != edit);
    text.setText(text.text().replace(QStringLiteral("sora.jpg"), QStringLiteral("Sora.jpg")));
    runCheck(f, mixerBox);
    QCOMPARE(check->lstProblems->topLevelItemCount(), 0);
    QVERIFY(check->lblStatus->text().contains(QStringLiteral("問題は見つかりませんでした")));
}

void TestCheck::unsavedAndClosedPages()
{
    MainFixture f;
    f.showActive();
    f.newDocument(QStringLiteral("<P><A href=\"#mokuji\">目次へ</A> <IMG SRC=\"none.gif\">"));
    DocumentTextEdit* edit = f.activeEdit();
    runCheck(f, edit);
    frmCheck* check = checkWindow(f);
    // A page never saved has no folder: only the anchor is looked for.
    QCOMPARE(check->lstProblems->topLevelItemCount(), 1);
    QVERIFY(row(check, 0)[3].contains(QStringLiteral("\"mokuji\"")));
    QVERIFY(check->lblStatus->text().contains(QStringLiteral("保存していないページ")));

    // The page is closed (its text discarded): a row then leads nowhere, and nothing breaks.
    f.activeChild()->close();
    QTRY_VERIFY(!check->page());
    const QList<QMdiSubWindow*> left = f.children();
    check->lstProblems->setCurrentItem(check->lstProblems->topLevelItem(0));
    QTest::keyClick(check->lstProblems, Qt::Key_Return);
    QCOMPARE(f.children(), left);
}

void TestCheck::largeTextIsCheckedOffTheWindowThread()
{
    MainFixture f;
    f.showActive();
    // More than the program opens (pasted, say), with one problem at its end.
    QString text = QStringLiteral("<HTML><HEAD><TITLE>x</TITLE></HEAD><BODY>\r\n");
    while (text.size() < 400000)
        text += QStringLiteral("<P>みどり町は<B>静かな</B>町です。\r\n");
    text += QStringLiteral("<P><B>終わり</I>\r\n</BODY></HTML>");
    f.newDocument(text);
    DocumentTextEdit* edit = f.activeEdit();
    QTest::keyClick(edit, Qt::Key_F7, Qt::ShiftModifier);
    frmCheck* check = checkWindow(f);
    QVERIFY(check);
    // The result comes through the event loop: keys are still typed meanwhile.
    QVERIFY(check->busy());
    QVERIFY(check->lblStatus->text().contains(QStringLiteral("検査しています")));
    QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
    typeText(edit, QStringLiteral("あ"));
    QTRY_VERIFY(!check->busy());
    // What was checked is the text as it was when asked for; the list says it changed since.
    QVERIFY2(check->lstProblems->topLevelItemCount() == 1, qPrintable(check->lblStatus->text()));
    const int bold = int(text.lastIndexOf(QStringLiteral("<B>")));
    QCOMPARE(check->lstProblems->topLevelItem(0)->data(0, Qt::UserRole).toInt(), bold);
    QVERIFY(check->lblStatus->text().contains(QStringLiteral("もう一度検査してください")));
    QCOMPARE(TextArea(edit).text(), QStringLiteral("あ") + text);
}

void TestCheck::noPageNoWindow()
{
    MainFixture f;
    f.showActive();
    for (QMdiSubWindow* child : f.children())
        child->close();
    QTRY_COMPARE(f.children().size(), 0);
    QTest::keyClick(f.main.get(), Qt::Key_F7, Qt::ShiftModifier);
    QVERIFY(!checkWindow(f));
}

QUILLMERE_TEST_MAIN(TestCheck)
#include "tst_check.moc"
