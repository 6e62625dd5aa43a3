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
    void editsGroupAsQtGroupsThem_data();
    void editsGroupAsQtGroupsThem();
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

void TestPageModel::editsGroupAsQtGroupsThem_data()
{
    // The same steps on two pages, one editing through the page, the other through Qt's own
    // QTextCursor::deletePreviousChar, deleteChar and insertText: the texts, cursors and the
    // texts after each undo must be the same. "#" is Backspace, "~" Delete, "%" pastes "P",
    // "=" pastes "Q" and a line break, "<" and ">" move the cursor, "[" selects the character
    // before it, "u" undoes, "!" marks the page saved; other characters are typed. Where Qt
    // would also look at its text buffer, the undo texts are given.
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("afterUndo");
    const QString plain = QStringLiteral("abcdefgh");
    QTest::newRow("Backspaces in typed text")
        << plain << 4 << QStringLiteral("xyz###") << QStringList();
    QTest::newRow("Delete then Backspace")
        << plain << 4 << QStringLiteral("~~##~") << QStringList();
    QTest::newRow("Backspace then Delete")
        << plain << 4 << QStringLiteral("##~~#") << QStringList();
    QTest::newRow("moved away and back") << plain << 4 << QStringLiteral("##<>##") << QStringList();
    QTest::newRow("moved away") << plain << 6 << QStringLiteral("##<<##") << QStringList();
    QTest::newRow("Delete before the gap")
        << plain << 6 << QStringLiteral("##<~<~") << QStringList();
    QTest::newRow("Backspace after the gap")
        << plain << 4 << QStringLiteral("~>#>>#") << QStringList();
    QTest::newRow("after saving") << plain << 6 << QStringLiteral("##!##") << QStringList();
    QTest::newRow("over line breaks")
        << QStringLiteral("ab\ncd\nef") << 5 << QStringLiteral("####<~~~~") << QStringList();
    QTest::newRow("after an undo")
        << plain << 4 << QStringLiteral("##u##>>~~uu~~") << QStringList();
    QTest::newRow("surrogate pairs") << QStringLiteral("a\U0001F600\U0001F600b") << 5
                                     << QStringLiteral("#<<~~") << QStringList();
    QTest::newRow("combining marks")
        << QStringLiteral("e\u0301e\u0301\u0323x") << 0 << QStringLiteral("~>~#") << QStringList();
    QTest::newRow("emoji sequences")
        << QStringLiteral("x\U0001F469\u200D\U0001F4BB\U0001F1EF\U0001F1F5\U0001F1EF") << 1
        << QStringLiteral("~~~") << QStringList();
    QTest::newRow("Hangul jamo") << QStringLiteral("\u1100\u1161\u11A8\uAC00\u11A8z") << 0
                                 << QStringLiteral("~~#") << QStringList();
    QTest::newRow("Delete at the end") << plain << 8 << QStringLiteral("~~#") << QStringList();
    QTest::newRow("typing around pastes")
        << plain << 4 << QStringLiteral("x%y%%z") << QStringList();
    QTest::newRow("a paste elsewhere") << plain << 4 << QStringLiteral("x%<%y") << QStringList();
    QTest::newRow("a paste after Backspace")
        << plain << 4 << QStringLiteral("x#%y") << QStringList();
    QTest::newRow("a paste over a selection")
        << plain << 4 << QStringLiteral("x[%y") << QStringList();
    QTest::newRow("a paste with a line break")
        << plain << 4 << QStringLiteral("x=y%") << QStringList();
    QTest::newRow("a paste after saving") << plain << 4 << QStringLiteral("x!%y") << QStringList();
    // A run of removals is one step even where it reaches text that stands elsewhere in Qt's
    // buffer: typed at another time, or beside text removed in an earlier step.
    QTest::newRow("Backspaces past typed text")
        << plain << 4 << QStringLiteral("xy####")
        << QStringList{QStringLiteral("abcdxyefgh"), QStringLiteral("abcdefgh")};
    QTest::newRow("Deletes past typed text")
        << plain << 4 << QStringLiteral("xy<<~~~~")
        << QStringList{QStringLiteral("abcdxyefgh"), QStringLiteral("abcdefgh")};
    QTest::newRow("Delete after a saved run")
        << plain << 6 << QStringLiteral("##!##~")
        << QStringList{QStringLiteral("abcdgh"), QStringLiteral("abcdefgh")};
    QTest::newRow("a mark typed apart")
        << QStringLiteral("ae") << 2 << QStringLiteral("\u0301<~")
        << QStringList{QStringLiteral("ae\u0301"), QStringLiteral("ae")};
}

void TestPageModel::editsGroupAsQtGroupsThem()
{
    QFETCH(QString, start);
    QFETCH(int, caret);
    QFETCH(QString, steps);
    QFETCH(QStringList, afterUndo);
    pages::PageModel ours;
    pages::PageModel qts;
    QTextCursor a(ours.document());
    QTextCursor b(qts.document());
    for (auto [page, cursor] : {std::pair(&ours, &a), std::pair(&qts, &b)}) {
        page->document()->setPlainText(start);
        cursor->setPosition(caret);
    }
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QChar c = steps[i];
        const qsizetype n = c.isHighSurrogate() ? 2 : 1;
        for (auto [page, cursor] : {std::pair(&ours, &a), std::pair(&qts, &b)}) {
            if (c == u'#' && page == &ours)
                page->removePrevious(*cursor);
            else if (c == u'#')
                cursor->deletePreviousChar();
            else if (c == u'~' && page == &ours)
                page->removeNext(*cursor);
            else if (c == u'~')
                cursor->deleteChar();
            else if ((c == u'%' || c == u'=') && page == &ours)
                page->insertText(*cursor, c == u'%' ? QStringLiteral("P") : QStringLiteral("Q\n"));
            else if (c == u'%' || c == u'=')
                cursor->insertText(c == u'%' ? QStringLiteral("P") : QStringLiteral("Q\n"));
            else if (c == u'[')
                cursor->movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
            else if (c == u'<' || c == u'>')
                cursor->movePosition(c == u'<' ? QTextCursor::Left : QTextCursor::Right);
            else if (c == u'u')
                page->document()->undo(cursor);
            else if (c == u'!')
                page->setModified(false);
            else
                page->typeText(*cursor, steps.mid(i, n));
        }
        i += n - 1;
        QCOMPARE(ours.document()->toPlainText(), qts.document()->toPlainText());
        QCOMPARE(a.position(), b.position());
    }
    QStringList ourUndos;
    QStringList qtUndos;
    for (auto [page, texts] : {std::pair(&ours, &ourUndos), std::pair(&qts, &qtUndos)}) {
        while (page->document()->isUndoAvailable() && texts->size() < 50) {
            page->document()->undo();
            *texts << page->document()->toPlainText();
        }
    }
    QCOMPARE(ourUndos, afterUndo.isEmpty() ? qtUndos : afterUndo);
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
