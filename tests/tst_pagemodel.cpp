// SPDX-License-Identifier: GPL-3.0-or-later
// The page without a window: linked with the text library alone, so nothing here can reach a
// widget.
#include "text/pages/OpenPages.h"
#include "text/pages/PageModel.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

class TestPageModel : public QObject
{
    Q_OBJECT
private slots:
    void typingGroupsIntoUndoSteps_data();
    void typingGroupsIntoUndoSteps();
    void pathTextAndList();
};

void TestPageModel::typingGroupsIntoUndoSteps_data()
{
    // Steps on the page: a letter is typed at the cursor, "<" moves it left, "#" removes the
    // character before it as Backspace does, "!" marks the page saved. Then the text after each
    // undo until none is left.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("afterUndo");
    QTest::newRow("typing in a row") << QStringLiteral("ab cd") << QStringList{QString()};
    QTest::newRow("after a removal")
        << QStringLiteral("ab#c") << QStringList{QStringLiteral("a"), QStringLiteral("ab"), {}};
    QTest::newRow("somewhere else")
        << QStringLiteral("ab<<x") << QStringList{QStringLiteral("ab"), QString()};
    QTest::newRow("after saving") << QStringLiteral("ab!c")
                                  << QStringList{QStringLiteral("ab"), QString()};
}

void TestPageModel::typingGroupsIntoUndoSteps()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, afterUndo);
    pages::PageModel page;
    QTextCursor cursor(page.document());
    for (const QChar c : steps) {
        if (c == u'<') {
            cursor.movePosition(QTextCursor::Left);
        } else if (c == u'#') {
            cursor.deletePreviousChar();
            page.endTypingStep();
        } else if (c == u'!') {
            page.setModified(false);
        } else {
            page.typeText(cursor, QString(c));
        }
    }
    QStringList texts;
    while (page.document()->isUndoAvailable()) {
        page.document()->undo(&cursor);
        texts << page.document()->toPlainText();
    }
    QCOMPARE(texts, afterUndo);
}

void TestPageModel::pathTextAndList()
{
    pages::OpenPages open;
    int added = 0;
    connect(&open, &pages::OpenPages::pageAdded, this, [&] { ++added; });
    auto* page = new pages::PageModel;
    QVERIFY(page->isUntitled());
    QSignalSpy renamed(page, &pages::PageModel::pathChanged);
    open.add(page);
    open.add(page); // listed once
    QCOMPARE(added, 1);
    QCOMPARE(open.list(), QList<pages::PageModel*>{page});

    // The saved text has CR LF line ends whatever the document holds.
    QTextCursor(page->document()).insertText(QStringLiteral("a\nb"));
    QCOMPARE(page->text(), QStringLiteral("a\r\nb"));
    QVERIFY(page->isModified());
    page->setPath(QStringLiteral("/site/a.htm"));
    page->setPath(QStringLiteral("/site/a.htm"));
    QCOMPARE(renamed.size(), 1);
    QVERIFY(!page->isUntitled());

    delete page;
    QVERIFY(open.list().isEmpty());
}

QTEST_MAIN(TestPageModel)
#include "tst_pagemodel.moc"
