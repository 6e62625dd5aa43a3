// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"

#include "gui/documents/ActiveText.h"
#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"
#include "gui/markup/TableWriter.h"
#include "gui/platform/Twips.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <optional>

class TestDocument : public QObject
{
    Q_OBJECT
private slots:
    void selectionAcrossLineEnds_data();
    void selectionAcrossLineEnds();
    void assignSelectedText_data();
    void assignSelectedText();
    void wholeTextAssignmentIsOneUndo();
    void lineEndsSurviveTheWidget_data();
    void lineEndsSurviveTheWidget();
    void lineEditTextArea();

    void shiftEnterInsertsBreakTag_data();
    void shiftEnterInsertsBreakTag();
    void missedShiftReleaseLeavesEnterPlain();

    void copyAndCut_data();
    void copyAndCut();
    void pasteTakesClipboardLineEnds();
    void pasteWithoutTextDeletesSelection();
    void undoRevertsLastEdit();
    void typedKeysGroupIntoUndoSteps_data();
    void typedKeysGroupIntoUndoSteps();
    void editCommandsFollowActiveChild();

    void marginsAndTooSmallWindow();
    void redirectFromTableMaker();

    void longLineTypingAndClicks();
    void viewScrollsSeldomWhileEditing_data();
    void viewScrollsSeldomWhileEditing();
    void caretKeys_data();
    void caretKeys();
    void editKeysAsQtEditsHaveThem_data();
    void editKeysAsQtEditsHaveThem();
    void pageKeysMoveAPageOfRows_data();
    void pageKeysMoveAPageOfRows();
    void inputMethodComposesAtTheCaret();
    void longRowDrawnAsLaidOutWhole_data();
    void longRowDrawnAsLaidOutWhole();
    void droppedTextGoesWhereDropped();
    void inputMethodSelectsWhatItNamed_data();
    void inputMethodSelectsWhatItNamed();
    void clicksSelectWordsAndRows_data();
    void clicksSelectWordsAndRows();
    void selectionScrollsWhileHeldOutside();
    void autoScrollMovesTheBarsStepByStep_data();
    void autoScrollMovesTheBarsStepByStep();
    void pressOnTheSelectionMayStartADrag_data();
    void pressOnTheSelectionMayStartADrag();
    void screenReaderReadsTheText();
    void screenReaderUnitsAtEveryOffset_data();
    void screenReaderUnitsAtEveryOffset();
    void screenReaderCharacterBoxes_data();
    void screenReaderCharacterBoxes();
    void screenReaderCountsCharacters_data();
    void screenReaderCountsCharacters();
    void screenShowsWhatTheDocumentHolds_data();
    void screenShowsWhatTheDocumentHolds();
};

namespace
{

// About 30,000 characters on one line, half-width and full-width mixed, then a short line.
QString longLine()
{
    QString line;
    while (line.size() < 30000)
        line += QStringLiteral("みどり町は<B>豊かな自然</B>と町並み｜Open 9:00-17:00. ");
    return line + QStringLiteral("\r\ntail");
}

frmDocument* shownDocument(MainFixture& f, const QString& text)
{
    f.showActive();
    frmDocument* doc = f.newDocument(text);
    f.activeChild()->resize(600, 300);
    doc->txtText->setFocus();
    if (!QTest::qWaitFor([doc] { return QApplication::focusWidget() == doc->txtText; }))
        qWarning("the document did not take the focus");
    return doc;
}

// The caret at start, then the first key of keys.
void pressAt(DocumentTextEdit* edit, int start, const QKeySequence& keys)
{
    TextArea(edit).setSelStart(start);
    const QKeyCombination key = keys[0];
    QTest::keyClick(edit, key.key(), key.keyboardModifiers());
}

bool caretShown(DocumentTextEdit* edit)
{
    return edit->viewport()->rect().contains(edit->cursorRect());
}

} // namespace

void TestDocument::selectionAcrossLineEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("selected");
    const QString text = QStringLiteral("ab\r\ncd\r\n\r\nえふ");
    QTest::newRow("first line") << text << 0 << 2 << QStringLiteral("ab");
    QTest::newRow("over one line end") << text << 1 << 4 << QStringLiteral("b\r\nc");
    QTest::newRow("second line") << text << 4 << 2 << QStringLiteral("cd");
    QTest::newRow("empty line and kana") << text << 8 << 4 << QStringLiteral("\r\nえふ");
    QTest::newRow("whole") << text << 0 << 12 << text;
    QTest::newRow("past the end is clamped") << text << 10 << 50 << QStringLiteral("えふ");
}

void TestDocument::selectionAcrossLineEnds()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, selected);
    MainFixture f;
    TextArea area(f.newDocument(text)->txtText);
    area.setSelStart(start);
    area.setSelLength(length);
    QCOMPARE(area.selectedText(), selected);
    QCOMPARE(area.selStart(), start);
    QCOMPARE(area.selLength(), selected.size());
    QCOMPARE(area.text(), text);
}

void TestDocument::assignSelectedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("result");
    QTest::newRow("insert at caret")
        << QStringLiteral("abc") << 1 << 0 << QStringLiteral("XY") << QStringLiteral("aXYbc");
    QTest::newRow("replace selection")
        << QStringLiteral("abc") << 0 << 2 << QStringLiteral("Z") << QStringLiteral("Zc");
    QTest::newRow("insert line break")
        << QStringLiteral("ab\r\ncd") << 5 << 0 << QStringLiteral("1\r\n2")
        << QStringLiteral("ab\r\nc1\r\n2d");
    QTest::newRow("replace across lines")
        << QStringLiteral("ab\r\ncd") << 1 << 4 << QStringLiteral("-") << QStringLiteral("a-d");
    QTest::newRow("delete") << QStringLiteral("ab\r\ncd") << 2 << 2 << QString()
                            << QStringLiteral("abcd");
}

void TestDocument::assignSelectedText()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, insert);
    QFETCH(QString, result);
    MainFixture f;
    TextArea area(f.newDocument(text)->txtText);
    area.setSelStart(start);
    area.setSelLength(length);
    area.setSelectedText(insert);
    QCOMPARE(area.text(), result);
    QCOMPARE(area.selStart(), start + insert.size());
    QCOMPARE(area.selLength(), 0);
}

void TestDocument::wholeTextAssignmentIsOneUndo()
{
    MainFixture f;
    frmDocument* doc = f.newDocument(QStringLiteral("one\r\ntwo"));
    TextArea area(doc->txtText);
    area.setSelStart(5);
    area.setSelectedText(QStringLiteral("2"));
    area.setText(QStringLiteral("new\r\ntext\r\n"));
    QCOMPARE(area.text(), QStringLiteral("new\r\ntext\r\n"));
    QCOMPARE(area.selStart(), 0);
    QCOMPARE(area.selLength(), 0);
    area.undo();
    QCOMPARE(area.text(), QStringLiteral("one\r\n2two"));
}

void TestDocument::lineEndsSurviveTheWidget_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("lone LF stays a LF") << QStringLiteral("a\nb\r\n") << QStringLiteral("a\nb\r\n");
    QTest::newRow("lone CR becomes CR LF") << QStringLiteral("a\rb") << QStringLiteral("a\r\nb");
    QTest::newRow("no-break space") << QStringLiteral("a\u00A0b") << QStringLiteral("a\u00A0b");
    const QString lone = QStringLiteral("a") + QChar(0xDC80) + QStringLiteral("b");
    QTest::newRow("undecodable byte kept as lone surrogate") << lone << lone;
    QTest::newRow("empty") << QString() << QString();
}

void TestDocument::lineEndsSurviveTheWidget()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    MainFixture f;
    TextArea area(f.newDocument(text)->txtText);
    QCOMPARE(area.text(), readBack);
    area.setText(text);
    QCOMPARE(area.text(), readBack);
}

void TestDocument::lineEditTextArea()
{
    QLineEdit edit;
    edit.setText(QStringLiteral("#000000"));
    TextArea area(&edit);
    area.setSelStart(1);
    area.setSelLength(2);
    QCOMPARE(area.selectedText(), QStringLiteral("00"));
    area.setSelectedText(QStringLiteral("FF"));
    QCOMPARE(area.text(), QStringLiteral("#FF0000"));
    QCOMPARE(area.selStart(), 3);
    area.setText(QStringLiteral("x"));
    QCOMPARE(area.selStart(), 0);
    QVERIFY(TextArea(nullptr).isNull());
}

void TestDocument::shiftEnterInsertsBreakTag_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("caret");
    QTest::newRow("at caret") << 2 << 0 << QStringLiteral("ab<br>\r\ncd") << 8;
    QTest::newRow("replaces selection") << 1 << 2 << QStringLiteral("a<br>\r\nd") << 7;
}

void TestDocument::shiftEnterInsertsBreakTag()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, result);
    QFETCH(int, caret);
    MainFixture f;
    frmDocument* doc = f.newDocument(QStringLiteral("abcd"));
    TextArea area(doc->txtText);
    area.setSelStart(start);
    area.setSelLength(length);
    QTest::keyPress(doc->txtText, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyClick(doc->txtText, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyRelease(doc->txtText, Qt::Key_Shift, Qt::NoModifier);
    QCOMPARE(area.text(), result);
    QCOMPARE(area.selStart(), caret);
    // "<br>" and its line break go away together.
    area.undo();
    QCOMPARE(area.text(), QStringLiteral("abcd"));
}

void TestDocument::missedShiftReleaseLeavesEnterPlain()
{
    MainFixture f;
    frmDocument* doc = f.newDocument(QStringLiteral("ab"));
    TextArea area(doc->txtText);
    area.setSelStart(1);
    // Shift went down here and came up while another window had the focus.
    QTest::keyPress(doc->txtText, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyClick(doc->txtText, Qt::Key_Return, Qt::NoModifier);
    QCOMPARE(area.text(), QStringLiteral("a\r\nb"));
}

void TestDocument::copyAndCut_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("textAfter");
    QTest::newRow("copy two lines")
        << QByteArray("mnuEditCopy") << 4 << QStringLiteral("b\nc") << QStringLiteral("ab\r\ncd");
    QTest::newRow("cut two lines")
        << QByteArray("mnuEditCut") << 4 << QStringLiteral("b\nc") << QStringLiteral("ad");
    QTest::newRow("copy nothing") << QByteArray("mnuEditCopy") << 0 << QString()
                                  << QStringLiteral("ab\r\ncd");
    QTest::newRow("cut nothing") << QByteArray("mnuEditCut") << 0 << QString()
                                 << QStringLiteral("ab\r\ncd");
}

void TestDocument::copyAndCut()
{
    QFETCH(QByteArray, action);
    QFETCH(int, length);
    QFETCH(QString, clipboard);
    QFETCH(QString, textAfter);
    MainFixture f;
    TextArea area(f.newDocument(QStringLiteral("ab\r\ncd"))->txtText);
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    area.setSelStart(1);
    area.setSelLength(length);
    f.trigger(action.constData());
    // Linux programs see LF line ends on the clipboard.
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(area.text(), textAfter);
}

void TestDocument::pasteTakesClipboardLineEnds()
{
    MainFixture f;
    TextArea area(f.newDocument(QStringLiteral("xy"))->txtText);
    QGuiApplication::clipboard()->setText(QStringLiteral("1\n2\r\n3"));
    area.setSelStart(1);
    f.trigger("mnuEditPaste");
    QCOMPARE(area.text(), QStringLiteral("x1\r\n2\r\n3y"));
    QCOMPARE(area.selStart(), 8);
}

void TestDocument::pasteWithoutTextDeletesSelection()
{
    MainFixture f;
    TextArea area(f.newDocument(QStringLiteral("abcd"))->txtText);
    auto* image = new QMimeData;
    image->setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
    QGuiApplication::clipboard()->setMimeData(image);
    area.setSelStart(1);
    area.setSelLength(2);
    f.trigger("mnuEditPaste");
    QCOMPARE(area.text(), QStringLiteral("ad"));
}

void TestDocument::undoRevertsLastEdit()
{
    MainFixture f;
    frmDocument* doc = f.newDocument(QStringLiteral("abc"));
    TextArea area(doc->txtText);
    area.setSelStart(3);
    area.setSelectedText(QStringLiteral("d"));
    f.trigger("mnuEditUndo");
    QCOMPARE(area.text(), QStringLiteral("abc"));
}

void TestDocument::typedKeysGroupIntoUndoSteps_data()
{
    // Keys typed into the view, then the text after each Undo until none is left.
    // "<" and ">" move the caret, "#" is Backspace, "~" is Delete, "|" is Enter, "%" pastes
    // "P", "!" marks the document saved.
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("afterUndo");
    QTest::newRow("a word, a space, a word")
        << QString() << 0 << QStringLiteral("ab cd") << QStringList{QString()};
    QTest::newRow("typing after Backspace")
        << QString() << 0 << QStringLiteral("ab cd#e")
        << QStringList{QStringLiteral("ab c"), QStringLiteral("ab cd"), QString()};
    QTest::newRow("typing after a caret move") << QString() << 0 << QStringLiteral("ab cd<<x")
                                               << QStringList{QStringLiteral("ab cd"), QString()};
    QTest::newRow("caret moved away and back")
        << QString() << 0 << QStringLiteral("ab<>c") << QStringList{QString()};
    QTest::newRow("word, space, word, Backspace, move, type")
        << QStringLiteral("<P>tail") << 3 << QStringLiteral("ab cd#<<xy")
        << QStringList{QStringLiteral("<P>ab ctail"), QStringLiteral("<P>ab cdtail"),
                       QStringLiteral("<P>tail")};
    QTest::newRow("Backspaces in a row")
        << QStringLiteral("abcdef") << 6 << QStringLiteral("###g")
        << QStringList{QStringLiteral("abc"), QStringLiteral("abcdef")};
    QTest::newRow("Delete then type")
        << QStringLiteral("abcdef") << 2 << QStringLiteral("~~x")
        << QStringList{QStringLiteral("abef"), QStringLiteral("abcdef")};
    QTest::newRow("Enter between words")
        << QString() << 0 << QStringLiteral("ab|cd")
        << QStringList{QStringLiteral("ab\r\n"), QStringLiteral("ab"), QString()};
    QTest::newRow("typing after a paste")
        << QStringLiteral("ab") << 2 << QStringLiteral("%cd<e")
        << QStringList{QStringLiteral("abPcd"), QStringLiteral("ab")};
    QTest::newRow("typing on after a paste")
        << QStringLiteral("ab") << 2 << QStringLiteral("c%d") << QStringList{QStringLiteral("ab")};
    QTest::newRow("Delete at the end deletes nothing")
        << QStringLiteral("ab") << 2 << QStringLiteral("c~d") << QStringList{QStringLiteral("ab")};
    QTest::newRow("typing on after a save")
        << QStringLiteral("ab") << 2 << QStringLiteral("cd!ef")
        << QStringList{QStringLiteral("abcd"), QStringLiteral("ab")};
    QTest::newRow("kana in a long line")
        << longLine() << 30000 << QStringLiteral("かな") << QStringList{longLine()};
}

void TestDocument::typedKeysGroupIntoUndoSteps()
{
    QFETCH(QString, start);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(QStringList, afterUndo);
    MainFixture f;
    frmDocument* doc = shownDocument(f, start);
    TextArea area(doc->txtText);
    area.setSelStart(caret);
    QGuiApplication::clipboard()->setText(QStringLiteral("P"));
    for (const QChar c : keys) {
        if (c == u'%')
            QTest::keyClick(doc->txtText, Qt::Key_V, Qt::ControlModifier);
        else if (c == u'!')
            doc->txtText->document()->setModified(false);
        else if (c == u'<')
            QTest::keyClick(doc->txtText, Qt::Key_Left);
        else if (c == u'>')
            QTest::keyClick(doc->txtText, Qt::Key_Right);
        else if (c == u'#')
            QTest::keyClick(doc->txtText, Qt::Key_Backspace);
        else if (c == u'~')
            QTest::keyClick(doc->txtText, Qt::Key_Delete);
        else if (c == u'|')
            QTest::keyClick(doc->txtText, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::KeyAction::Click, doc->txtText, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    QStringList texts;
    QTextDocument* text = doc->txtText->document();
    while (text->isUndoAvailable() && texts.size() <= afterUndo.size()) {
        area.undo();
        texts << area.text();
    }
    QCOMPARE(texts, afterUndo);
}

void TestDocument::editCommandsFollowActiveChild()
{
    MainFixture f;
    TextArea doc(f.newDocument(QStringLiteral("doc"))->txtText);
    QMdiSubWindow* mixer = addToolChild(*f.main, QStringLiteral("色の調合"), true);
    auto* code = mixer->widget()->findChild<QLineEdit*>(QStringLiteral("txtText"));
    code->setText(QStringLiteral("#123456"));
    code->selectAll();
    f.trigger("mnuEditCopy");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("#123456"));

    // A child without a text area: the Edit commands do nothing.
    QMdiSubWindow* search = addToolChild(*f.main, QStringLiteral("検索"), false);
    auto* box = search->widget()->findChild<QLineEdit*>();
    box->setText(QStringLiteral("kept"));
    box->selectAll();
    f.trigger("mnuEditCut");
    f.trigger("mnuEditPaste");
    QCOMPARE(box->text(), QStringLiteral("kept"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("#123456"));
    QCOMPARE(doc.text(), QStringLiteral("doc"));

    // No child at all.
    for (QMdiSubWindow* sub : f.children())
        delete sub;
    f.trigger("mnuEditPaste");
    f.trigger("mnuEditUndo");
}

void TestDocument::marginsAndTooSmallWindow()
{
    MainFixture f;
    f.main->show();
    f.main->resize(800, 600);
    frmDocument* doc = f.newDocument(QString());
    QMdiSubWindow* sub = f.activeChild();
    sub->resize(300, 200);
    const int mx = platform::twipsToPixelsX(100);
    const int my = platform::twipsToPixelsY(100);
    QCOMPARE(doc->txtText->geometry(),
             QRect(mx, my, doc->width() - 2 * mx, doc->height() - 2 * my));
    const QRect before = doc->txtText->geometry();
    doc->resize(2 * mx - 1, 100); // narrower than the two margins
    QCOMPARE(doc->txtText->geometry(), before);
    sub->resize(320, 220);
    QCOMPARE(doc->txtText->geometry(),
             QRect(mx, my, doc->width() - 2 * mx, doc->height() - 2 * my));
}

void TestDocument::redirectFromTableMaker()
{
    MainFixture f;
    frmDocument* target = f.newDocument(QStringLiteral("target"));
    f.newDocument(QStringLiteral("other"));
    f.module.TargetText = target->txtText;
    addToolChild(*f.main, documents::TableMakerCaption, false);
    documents::RedirectFromTableMaker(f.module);
    QCOMPARE(f.activeChild()->widget(), target);

    // Not the Table Maker in front: nothing moves.
    f.newDocument(QStringLiteral("third"));
    QMdiSubWindow* third = f.activeChild();
    documents::RedirectFromTableMaker(f.module);
    QCOMPARE(f.activeChild(), third);

    // The remembered window is gone: nothing happens.
    addToolChild(*f.main, documents::TableMakerCaption, false);
    QMdiSubWindow* maker = f.activeChild();
    delete documents::ChildWindowOf(target->txtText);
    QVERIFY(f.module.TargetText.isNull());
    documents::RedirectFromTableMaker(f.module);
    QCOMPARE(f.activeChild(), maker);
}

void TestDocument::longLineTypingAndClicks()
{
    MainFixture f;
    const QString text = longLine();
    frmDocument* doc = shownDocument(f, text);
    DocumentTextEdit* edit = doc->txtText;
    TextArea area(edit);
    const int end = int(text.indexOf(u'\r'));
    for (const int at : {end, end / 2, 3}) {
        area.setSelStart(at);
        QVERIFY(caretShown(edit));
        typeText(edit, QStringLiteral("xy"));
        QCOMPARE(area.selStart(), at + 2);
        QVERIFY(caretShown(edit));
        // A click where the caret stands puts it there again.
        const QPoint caret = edit->cursorRect().center();
        area.setSelStart(at);
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, caret);
        QCOMPARE(area.selStart(), at + 2);
        // Dragging back over the two letters selects them.
        QTest::mousePress(edit->viewport(), Qt::LeftButton, {}, caret);
        QTest::mouseMove(edit->viewport(), caret - QPoint(18, 0));
        QTest::mouseRelease(edit->viewport(), Qt::LeftButton, {}, caret - QPoint(18, 0));
        QCOMPARE(area.selectedText(), QStringLiteral("xy"));
        area.setSelStart(at + 2);
    }
    QString expected = text;
    for (const int at : {end, end / 2, 3})
        expected.insert(at, QStringLiteral("xy"));
    QCOMPARE(area.text(), expected);
    // Letters typed in a row go back in one step, as in the platform's edit control.
    f.trigger("mnuEditUndo");
    QCOMPARE(area.text(), expected.remove(3, 2));
}

void TestDocument::viewScrollsSeldomWhileEditing_data()
{
    // Keys at the end of the long row (or its start), each followed by the caret's check: how
    // often the view may scroll sideways for 40 of them.
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<int>("scrolls");
    QTest::newRow("letters at the end of the longest row") << false << QKeySequence() << 2;
    QTest::newRow("Backspace at its end") << false << QKeySequence(Qt::Key_Backspace) << 2;
    QTest::newRow("Delete at its start") << true << QKeySequence(Qt::Key_Delete) << 2;
    QTest::newRow("Enter at its start") << true << QKeySequence(Qt::Key_Return) << 0;
}

// Each change of the horizontal range repaints both bars and the frame, and each scroll the
// whole view: typing keeps the caret in sight with few of either.
void TestDocument::viewScrollsSeldomWhileEditing()
{
    QFETCH(bool, atStart);
    QFETCH(QKeySequence, key);
    QFETCH(int, scrolls);
    MainFixture f;
    const QString text = longLine();
    DocumentTextEdit* edit = shownDocument(f, text)->txtText;
    TextArea area(edit);
    const int end = int(text.indexOf(u'\r'));
    area.setSelStart(atStart ? 0 : end);
    QScrollBar* bar = edit->horizontalScrollBar();
    // Moved there, the row's end stands at the view's right edge, with no room beyond it.
    if (!atStart)
        QVERIFY(edit->cursorRect().right() > edit->viewport()->width() - 40);
    QSignalSpy ranges(bar, &QScrollBar::rangeChanged);
    QSignalSpy moved(bar, &QScrollBar::valueChanged);
    for (int i = 0; i < 40; ++i) {
        if (key.isEmpty())
            typeText(edit, QStringLiteral("a"));
        else
            QTest::keyClick(edit, key[0].key());
        QVERIFY2(caretShown(edit), qPrintable(QString::number(i)));
    }
    QVERIFY2(moved.size() <= scrolls, qPrintable(QString::number(moved.size())));
    QVERIFY2(ranges.size() <= scrolls, qPrintable(QString::number(ranges.size())));
}

void TestDocument::caretKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selected");
    const QString lines = QStringLiteral("abcd\r\nあい\r\nxyz");
    QTest::newRow("down keeps the column") << lines << 2 << QKeySequence(Qt::Key_Down) << 7 << 0;
    QTest::newRow("down to a shorter line")
        << QStringLiteral("abcdef\r\nxy") << 5 << QKeySequence(Qt::Key_Down) << 10 << 0;
    QTest::newRow("up from the last line") << lines << 12 << QKeySequence(Qt::Key_Up) << 7 << 0;
    QTest::newRow("end of line") << lines << 6 << QKeySequence(Qt::Key_End) << 8 << 0;
    QTest::newRow("home with shift")
        << lines << 8 << QKeySequence(Qt::ShiftModifier | Qt::Key_Home) << 6 << 2;
    QTest::newRow("end with shift")
        << lines << 6 << QKeySequence(Qt::ShiftModifier | Qt::Key_End) << 6 << 2;
    QTest::newRow("lone LF is a row of its own")
        << QStringLiteral("ab\ncd") << 1 << QKeySequence(Qt::Key_Down) << 4 << 0;
    QTest::newRow("end stops at a lone LF")
        << QStringLiteral("ab\ncd") << 0 << QKeySequence(Qt::Key_End) << 2 << 0;
    const char32_t wide = 0x20B9F; // outside the BMP: a surrogate pair
    const QString pair = QStringLiteral("a") + QString::fromUcs4(&wide, 1) + QStringLiteral("b");
    QTest::newRow("right over a surrogate pair")
        << pair << 1 << QKeySequence(Qt::Key_Right) << 3 << 0;
    QTest::newRow("long line end")
        << longLine() << 0 << QKeySequence(Qt::Key_End) << int(longLine().indexOf(u'\r')) << 0;
    // One full-width character in: under the second half-width one of the next line.
    QTest::newRow("down from a long line")
        << longLine() << 1 << QKeySequence(Qt::Key_Down) << int(longLine().indexOf(u'\r')) + 4 << 0;
}

void TestDocument::caretKeys()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(QKeySequence, keys);
    QFETCH(int, selStart);
    QFETCH(int, selected);
    MainFixture f;
    frmDocument* doc = shownDocument(f, text);
    pressAt(doc->txtText, start, keys);
    TextArea area(doc->txtText);
    QCOMPARE(area.selStart(), selStart);
    QCOMPARE(area.selLength(), selected);
    QVERIFY(caretShown(doc->txtText));
}

void TestDocument::editKeysAsQtEditsHaveThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("after"); // null: the text stays as it was
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selected");
    const QString lines = QStringLiteral("abcd\r\nあい\r\nxyz");
    QTest::newRow("shift+up on the first row selects to the start")
        << lines << 2 << QKeySequence(Qt::ShiftModifier | Qt::Key_Up) << QString() << 0 << 2;
    QTest::newRow("shift+down on the last row selects to the end")
        << lines << 11 << QKeySequence(Qt::ShiftModifier | Qt::Key_Down) << QString() << 11 << 2;
    QTest::newRow("up on the first row stays")
        << lines << 2 << QKeySequence(Qt::Key_Up) << QString() << 2 << 0;
    QTest::newRow("ctrl+return types nothing")
        << lines << 2 << QKeySequence(Qt::ControlModifier | Qt::Key_Return) << QString() << 2 << 0;
    QTest::newRow("alt+return types nothing")
        << lines << 2 << QKeySequence(Qt::AltModifier | Qt::Key_Return) << QString() << 2 << 0;
    QTest::newRow("ctrl+enter on the keypad types nothing")
        << lines << 2 << QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Enter)
        << QString() << 2 << 0;
    QTest::newRow("enter on the keypad breaks the line")
        << lines << 2 << QKeySequence(Qt::KeypadModifier | Qt::Key_Enter)
        << QStringLiteral("ab\r\ncd\r\nあい\r\nxyz") << 4 << 0;
    QTest::newRow("ctrl+k deletes to the end of the line")
        << lines << 1 << QKeySequence(Qt::ControlModifier | Qt::Key_K)
        << QStringLiteral("a\r\nあい\r\nxyz") << 1 << 0;
    QTest::newRow("ctrl+k stops at a soft line break")
        << QStringLiteral("ab\ncd") << 0 << QKeySequence(Qt::ControlModifier | Qt::Key_K)
        << QStringLiteral("\ncd") << 0 << 0;
    QTest::newRow("ctrl+k at a line's end deletes nothing")
        << lines << 4 << QKeySequence(Qt::ControlModifier | Qt::Key_K) << QString() << 4 << 0;
    // Delete takes a grapheme cluster whole, however long, and a line end, CR LF and all.
    QTest::newRow("delete joins the lines at a CR LF")
        << lines << 4 << QKeySequence(Qt::Key_Delete) << QStringLiteral("abcdあい\r\nxyz") << 4
        << 0;
    QTest::newRow("delete takes a surrogate pair")
        << QStringLiteral("a\U0001F600b") << 1 << QKeySequence(Qt::Key_Delete)
        << QStringLiteral("ab") << 1 << 0;
    QTest::newRow("backspace takes a surrogate pair")
        << QStringLiteral("a\U0001F600b") << 3 << QKeySequence(Qt::Key_Backspace)
        << QStringLiteral("ab") << 1 << 0;
    QTest::newRow("delete takes a letter with its marks")
        << QStringLiteral("x") + QStringLiteral("e") + QString(40, QChar(0x0301)) +
               QStringLiteral("y")
        << 1 << QKeySequence(Qt::Key_Delete) << QStringLiteral("xy") << 1 << 0;
    QString flags = QStringLiteral("ab");
    for (int i = 0; i < 300; ++i)
        flags += QStringLiteral("\U0001F1EF\U0001F1F5");
    // Position 2 + 4 * 150: between two flags, far from any plain letter.
    QTest::newRow("delete takes a flag far into a row of them")
        << flags << 602 << QKeySequence(Qt::Key_Delete) << QString(flags).remove(602, 4) << 602
        << 0;
}

// Keys that Qt's own text edit handles so, and the view did not.
void TestDocument::editKeysAsQtEditsHaveThem()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, after);
    QFETCH(int, selStart);
    QFETCH(int, selected);
    MainFixture f;
    frmDocument* doc = shownDocument(f, text);
    pressAt(doc->txtText, start, keys);
    TextArea area(doc->txtText);
    QCOMPARE(area.text(), after.isNull() ? text : after);
    QCOMPARE(area.selStart(), selStart);
    QCOMPARE(area.selLength(), selected);
}

void TestDocument::pageKeysMoveAPageOfRows_data()
{
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("lands"); // "a page on", "a page back", "last row", "first row"
    QTest::newRow("page down") << 0 << QKeySequence(Qt::Key_PageDown) << "a page on";
    QTest::newRow("page up") << 55 << QKeySequence(Qt::Key_PageUp) << "a page back";
    QTest::newRow("page down on the last page")
        << 57 << QKeySequence(Qt::Key_PageDown) << "last row";
    QTest::newRow("page up on the first page") << 2 << QKeySequence(Qt::Key_PageUp) << "first row";
    QTest::newRow("page down on the last row")
        << 59 << QKeySequence(Qt::Key_PageDown) << "last row";
    QTest::newRow("page up on the first row") << 0 << QKeySequence(Qt::Key_PageUp) << "first row";
    QTest::newRow("shift+page down on the last page")
        << 57 << QKeySequence(Qt::ShiftModifier | Qt::Key_PageDown) << "last row";
}

// A page of rows, the column kept; the first or last row, not the text's start or end, where
// less than a page is left, as in Qt's edits.
void TestDocument::pageKeysMoveAPageOfRows()
{
    QFETCH(int, startRow);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, lands);
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("abcdef") + (i < 59 ? QStringLiteral("\r\n") : QString());
    MainFixture f;
    DocumentTextEdit* edit = shownDocument(f, text)->txtText;
    const int page = edit->verticalScrollBar()->pageStep();
    QVERIFY(page > 1 && page < 50);
    pressAt(edit, startRow * 8 + 3, keys); // the fourth column
    const bool shift = keys[0].keyboardModifiers() & Qt::ShiftModifier;
    const int row = lands == "a page on"     ? startRow + page
                    : lands == "a page back" ? startRow - page
                    : lands == "last row"    ? 59
                                             : 0;
    const QTextCursor cursor = edit->textCursor();
    QCOMPARE(cursor.blockNumber(), row);
    QCOMPARE(cursor.positionInBlock(), 3);
    QCOMPARE(cursor.hasSelection(), shift);
    QVERIFY(caretShown(edit));
}

void TestDocument::inputMethodComposesAtTheCaret()
{
    MainFixture f;
    const QString text = longLine();
    frmDocument* doc = shownDocument(f, text);
    DocumentTextEdit* edit = doc->txtText;
    TextArea area(edit);
    const int end = int(text.indexOf(u'\r'));
    area.setSelStart(end / 2);
    const QRect before = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();

    // The composition shows at the caret and moves the caret within it; the text waits.
    QInputMethodEvent compose(QStringLiteral("にほんご"), {{QInputMethodEvent::Cursor, 4, 1, {}}});
    QApplication::sendEvent(edit, &compose);
    QCOMPARE(area.text(), text);
    const QRect during = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QVERIFY(edit->viewport()->geometry().contains(during));
    QCOMPARE(during.top(), before.top());
    QVERIFY(during.left() > before.left());
    // The input method sees the text around the caret, not the whole line.
    const QString around = edit->inputMethodQuery(Qt::ImSurroundingText).toString();
    const int at = edit->inputMethodQuery(Qt::ImCursorPosition).toInt();
    QVERIFY(around.size() < 2000);
    QCOMPARE(around.left(at), text.mid(end / 2 - at, at));

    // At the end of the line the composition is still in view.
    area.setSelStart(end);
    QApplication::sendEvent(edit, &compose);
    QVERIFY(edit->viewport()->geometry().contains(
        edit->inputMethodQuery(Qt::ImCursorRectangle).toRect()));
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本語"));
    QApplication::sendEvent(edit, &commit);
    QString expected = text;
    expected.insert(end, QStringLiteral("日本語"));
    QCOMPARE(area.text(), expected);
    QCOMPARE(area.selStart(), end + 3);
    QVERIFY(caretShown(edit));
}

void TestDocument::longRowDrawnAsLaidOutWhole_data()
{
    QTest::addColumn<QString>("line");
    QString mixed;
    while (mixed.size() < 3000)
        mixed += QStringLiteral("みどり町は<B>豊かな自然</B>｜Open 9:00. ");
    QTest::newRow("half and full width") << mixed;
    QString tabs;
    while (tabs.size() < 3000)
        tabs += QStringLiteral("ab\tあい\tx\t");
    QTest::newRow("tabs") << tabs;
}

void TestDocument::longRowDrawnAsLaidOutWhole()
{
    QFETCH(QString, line);
    MainFixture f;
    f.showActive();
    frmDocument* doc = f.newDocument(line);
    f.activeChild()->resize(600, 200);
    DocumentTextEdit* edit = doc->txtText;
    edit->clearFocus(); // no caret in the picture
    QTextLayout whole(line, edit->font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    whole.setTextOption(option);
    whole.beginLayout();
    whole.createLine().setLineWidth(1e7);
    whole.endLayout();
    for (const int scroll : {0, 7001, 20000, edit->horizontalScrollBar()->maximum()}) {
        edit->horizontalScrollBar()->setValue(scroll);
        QImage shown = edit->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage expected(shown.size(), QImage::Format_RGB32);
        expected.setDevicePixelRatio(shown.devicePixelRatio());
        expected.fill(edit->palette().color(QPalette::Base));
        QPainter painter(&expected);
        painter.setPen(edit->palette().color(QPalette::Text));
        const int margin = int(edit->document()->documentMargin());
        whole.draw(&painter, QPointF(margin - edit->horizontalScrollBar()->value(), margin));
        painter.end();
        QCOMPARE(shown, expected);
    }
}

void TestDocument::droppedTextGoesWhereDropped()
{
    MainFixture f;
    const QString text = longLine();
    frmDocument* doc = shownDocument(f, text);
    DocumentTextEdit* edit = doc->txtText;
    TextArea area(edit);
    const int at = int(text.indexOf(u'\r')) / 2;
    area.setSelStart(at);
    const QPoint point = edit->cursorRect().center();
    area.setSelStart(at + 1);
    QMimeData data;
    data.setText(QStringLiteral("1\r\n2"));
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(edit->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(edit->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QString expected = text;
    expected.insert(at, QStringLiteral("1\r\n2"));
    QCOMPARE(area.text(), expected);
    QCOMPARE(area.selStart(), at + 4);
    f.trigger("mnuEditUndo");
    QCOMPARE(area.text(), text);
}

void TestDocument::inputMethodSelectsWhatItNamed_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("caret");
    QString digits;
    for (int i = 0; i < 3000; ++i)
        digits += QChar(u'0' + i % 10);
    QTest::newRow("short line") << QStringLiteral("かな漢字変換") << 4;
    QTest::newRow("long line, caret near its end") << digits << 2990;
    QTest::newRow("long line, caret past the window") << digits << 600;
    const char32_t wide = 0x20B9F;
    QString pairs;
    while (pairs.size() < 1200)
        pairs += QString::fromUcs4(&wide, 1) + QStringLiteral("あ");
    // 513 characters before the caret: the window would start inside a surrogate pair.
    QTest::newRow("window edge at a surrogate pair") << pairs << 513 + 1;
}

void TestDocument::inputMethodSelectsWhatItNamed()
{
    QFETCH(QString, line);
    QFETCH(int, caret);
    MainFixture f;
    frmDocument* doc = shownDocument(f, line + QStringLiteral("\r\nnext"));
    DocumentTextEdit* edit = doc->txtText;
    TextArea area(edit);
    area.setSelStart(caret);
    // Reconversion: the input method selects the two characters before the caret, in the
    // terms of the text it was shown.
    const QString shown = edit->inputMethodQuery(Qt::ImSurroundingText).toString();
    const int at = edit->inputMethodQuery(Qt::ImCursorPosition).toInt();
    QCOMPARE(shown.mid(at - 2, 2), line.mid(caret - 2, 2));
    QInputMethodEvent select(QString(), {{QInputMethodEvent::Selection, at - 2, 2, {}}});
    QApplication::sendEvent(edit, &select);
    QCOMPARE(area.selStart(), caret - 2);
    QCOMPARE(area.selectedText(), line.mid(caret - 2, 2));
}

namespace
{

// A click, a double click or a triple click at a point, as the platform sends them.
void clicks(QWidget* viewport, const QPoint& at, int count)
{
    for (int i = 0; i < count; ++i) {
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        if (i == 1) {
            QMouseEvent twice(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at),
                              Qt::LeftButton, Qt::LeftButton, {});
            QApplication::sendEvent(viewport, &twice);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    }
}

QPoint pointOf(DocumentTextEdit* edit, int position)
{
    TextArea area(edit);
    const int start = area.selStart();
    const int length = area.selLength();
    area.setSelStart(position);
    const QPoint point = edit->cursorRect().center();
    area.setSelStart(start);
    area.setSelLength(length);
    return point;
}

void dragTo(QWidget* viewport, const QPoint& at)
{
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(viewport, &move);
}

} // namespace

void TestDocument::clicksSelectWordsAndRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("clickAt");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("thenClickAt"); // -1: none
    QTest::addColumn<int>("dragTo");      // -1: none
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("caret");
    const QString text = QStringLiteral("abc def\r\nxyz uvw\r\nlast");
    QTest::newRow("double click selects a word") << text << 5 << 2 << -1 << -1 << "def" << 7;
    QTest::newRow("triple click takes the line break")
        << text << 5 << 3 << -1 << -1 << "abc def\r\n"
        << 9;
    QTest::newRow("triple click on the last line") << text << 20 << 3 << -1 << -1 << "last" << 22;
    QTest::newRow("triple click on a soft line")
        << QStringLiteral("ab cd\nef") << 1 << 3 << -1 << -1 << "ab cd\n"
        << 6;
    QTest::newRow("click away after a double click")
        << text << 5 << 2 << 11 << -1 << QString() << 11;
    QTest::newRow("double click then drag on by words")
        << text << 1 << 2 << -1 << 6 << "abc def" << 7;
    QTest::newRow("drag on near a word's start ends before it")
        << text << 1 << 2 << -1 << 10 << "abc def\r\n"
        << 9;
    QTest::newRow("drag on near a word's end takes it")
        << text << 1 << 2 << -1 << 11 << "abc def\r\nxyz" << 12;
    QTest::newRow("drag back near a word's end leaves it")
        << text << 13 << 2 << -1 << 6 << "\r\nxyz uvw" << 7;
    QTest::newRow("double click then drag back by words")
        << text << 13 << 2 << -1 << 5 << "def\r\nxyz uvw" << 4;
    QTest::newRow("triple click then drag down by lines")
        << text << 1 << 3 << -1 << 11 << "abc def\r\nxyz uvw\r\n"
        << 18;
}

void TestDocument::clicksSelectWordsAndRows()
{
    QFETCH(QString, text);
    QFETCH(int, clickAt);
    QFETCH(int, count);
    QFETCH(int, thenClickAt);
    QFETCH(int, dragTo);
    QFETCH(QString, selected);
    QFETCH(int, caret);
    MainFixture f;
    DocumentTextEdit* edit = shownDocument(f, text)->txtText;
    TextArea area(edit);
    QWidget* viewport = edit->viewport();
    const QPoint at = pointOf(edit, clickAt);
    if (dragTo >= 0) {
        // The last click is held while the mouse moves.
        clicks(viewport, at, count - 1);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        if (count == 2) {
            QMouseEvent twice(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at),
                              Qt::LeftButton, Qt::LeftButton, {});
            QApplication::sendEvent(viewport, &twice);
        }
        const QPoint to = pointOf(edit, dragTo);
        ::dragTo(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    } else {
        clicks(viewport, at, count);
    }
    if (thenClickAt >= 0)
        QTest::mouseClick(viewport, Qt::LeftButton, {}, pointOf(edit, thenClickAt));
    QCOMPARE(area.selectedText(), selected);
    const QTextCursor cursor = edit->textCursor();
    QCOMPARE(TextArea(edit).selStart() +
                 (cursor.position() > cursor.anchor() ? area.selLength() : 0),
             caret);
}

void TestDocument::selectionScrollsWhileHeldOutside()
{
    MainFixture f;
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("行 %1\r\n").arg(i);
    DocumentTextEdit* edit = shownDocument(f, text)->txtText;
    QWidget* viewport = edit->viewport();
    QScrollBar* v = edit->verticalScrollBar();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(10, 10));
    // One move to below the area, then the mouse stays there.
    dragTo(viewport, QPoint(10, viewport->height() + 10));
    const int first = v->value();
    QTRY_VERIFY(v->value() >= first + 5);
    QVERIFY(edit->textCursor().position() >= v->value());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(10, viewport->height() + 10));
}

void TestDocument::autoScrollMovesTheBarsStepByStep_data()
{
    QTest::addColumn<bool>("sideways"); // else downwards
    QTest::newRow("sideways") << true;
    QTest::newRow("downwards") << false;
}

// Held outside the view, a selection scrolls it a single step of the bar at a time, as Qt's
// edits do (the pace set by the pointer's distance); never by half a view at once.
void TestDocument::autoScrollMovesTheBarsStepByStep()
{
    QFETCH(bool, sideways);
    MainFixture f;
    QString text;
    for (int i = 0; i < 300; ++i)
        text +=
            QStringLiteral("行 %1 ").arg(i).repeated(sideways ? 40 : 1) + QStringLiteral("\r\n");
    DocumentTextEdit* edit = shownDocument(f, text)->txtText;
    QWidget* viewport = edit->viewport();
    QScrollBar* bar = sideways ? edit->horizontalScrollBar() : edit->verticalScrollBar();
    QVERIFY(bar->maximum() > 10 * bar->singleStep());
    QList<int> values{bar->value()};
    connect(bar, &QScrollBar::valueChanged, edit, [&values](int v) { values << v; });
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(10, 10));
    const QPoint outside =
        sideways ? QPoint(viewport->width() + 20, 10) : QPoint(10, viewport->height() + 20);
    dragTo(viewport, outside);
    QTRY_VERIFY(values.size() >= 4);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, outside);
    for (qsizetype i = 1; i < values.size(); ++i) {
        QVERIFY2(values[i] - values[i - 1] == bar->singleStep(),
                 qPrintable(QStringLiteral("from %1 to %2, a step is %3")
                                .arg(values[i - 1])
                                .arg(values[i])
                                .arg(bar->singleStep())));
    }
}

void TestDocument::pressOnTheSelectionMayStartADrag_data()
{
    QTest::addColumn<int>("pressAt"); // a position of "abc def\r\nxyz"
    QTest::addColumn<int>("nudge");   // pixels from its caret's x
    QTest::addColumn<bool>("kept");
    QTest::newRow("the right half of the last selected character") << 7 << -2 << true;
    QTest::newRow("the left half of the first selected character") << 4 << 2 << true;
    QTest::newRow("past the end of the row") << 7 << 30 << false;
    QTest::newRow("before the selection") << 4 << -6 << false;
}

// A press on the selection (as Qt's hit test has it: at one of its positions, over the text)
// keeps it, for a drag; released without a move, it puts the caret there.
void TestDocument::pressOnTheSelectionMayStartADrag()
{
    QFETCH(int, pressAt);
    QFETCH(int, nudge);
    QFETCH(bool, kept);
    MainFixture f;
    DocumentTextEdit* edit = shownDocument(f, QStringLiteral("abc def\r\nxyz"))->txtText;
    TextArea area(edit);
    QWidget* viewport = edit->viewport();
    area.setSelStart(4);
    area.setSelLength(3);
    QCOMPARE(area.selectedText(), QStringLiteral("def"));
    const QPoint at = pointOf(edit, pressAt) + QPoint(nudge, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QCOMPARE(area.selectedText(), kept ? QStringLiteral("def") : QString());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QCOMPARE(area.selectedText(), QString());
}

namespace
{

// The accessibility events the view sends, as "kind offset text".
QStringList& accessibleEvents()
{
    static QStringList events;
    return events;
}

void recordAccessibleEvent(QAccessibleEvent* event)
{
    QString e;
    switch (event->type()) {
    case QAccessible::TextInserted:
        e = QStringLiteral("insert %1 %2")
                .arg(static_cast<QAccessibleTextInsertEvent*>(event)->changePosition())
                .arg(static_cast<QAccessibleTextInsertEvent*>(event)->textInserted());
        break;
    case QAccessible::TextRemoved:
        e = QStringLiteral("remove %1 %2")
                .arg(static_cast<QAccessibleTextRemoveEvent*>(event)->changePosition())
                .arg(static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved());
        break;
    case QAccessible::TextUpdated: {
        auto* u = static_cast<QAccessibleTextUpdateEvent*>(event);
        e = QStringLiteral("update %1 %2 %3")
                .arg(u->changePosition())
                .arg(u->textRemoved(), u->textInserted());
        break;
    }
    case QAccessible::TextCaretMoved:
        e = QStringLiteral("caret %1")
                .arg(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
        break;
    case QAccessible::TextSelectionChanged: {
        auto* s = static_cast<QAccessibleTextSelectionEvent*>(event);
        e = QStringLiteral("selection %1 %2").arg(s->selectionStart()).arg(s->selectionEnd());
        break;
    }
    default:
        e = QStringLiteral("other %1").arg(int(event->type()));
    }
    accessibleEvents().append(e);
}

} // namespace

void TestDocument::screenReaderReadsTheText()
{
    MainFixture f;
    DocumentTextEdit* edit = shownDocument(f, QStringLiteral("ab\r\nかな"))->txtText;
    // A listener, as a screen reader's bridge would be.
    QAccessible::installRootObjectHandler([](QObject*) {});
    QAccessible::installUpdateHandler(recordAccessibleEvent);
    QAccessible::setActive(true);
    // Events flow only where the platform has an accessibility bridge (not offscreen).
    const bool events = QAccessible::isActive();
    const auto sent = [events](const QString& e) {
        return !events || accessibleEvents().contains(e);
    };
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(edit);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::EditableText);
    QVERIFY(a->state().editable);
    QVERIFY(a->state().multiLine);
    QAccessibleTextInterface* text = a->textInterface();
    QVERIFY(text);
    QVERIFY(a->editableTextInterface());
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("ab\nかな"));

    TextArea(edit).setSelStart(5); // after "ab", CR LF and "か"
    accessibleEvents().clear();
    typeText(edit, QStringLiteral("x"));
    QCOMPARE(text->cursorPosition(), 5);
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("ab\nかxな"));
    QVERIFY2(sent(QStringLiteral("insert 4 x")), qPrintable(accessibleEvents().join('|')));
    QVERIFY(sent(QStringLiteral("caret 5")));
    accessibleEvents().clear();
    QTest::keyClick(edit, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Left, Qt::ShiftModifier);
    int start = -1;
    int end = -1;
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(start, 3);
    QCOMPARE(end, 5);
    QVERIFY(sent(QStringLiteral("selection 3 5")));
    accessibleEvents().clear();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY2(sent(QStringLiteral("remove 3 かx")), qPrintable(accessibleEvents().join('|')));
    // Text by line and a character's place on screen.
    int lineStart = -1;
    int lineEnd = -1;
    QCOMPARE(text->textAtOffset(1, QAccessible::LineBoundary, &lineStart, &lineEnd),
             QStringLiteral("ab\n"));
    const QRect rect = text->characterRect(1);
    QCOMPARE(text->offsetAtPoint(rect.center() - QPoint(rect.width() / 4, 0)), 1);
    // Editing through the interface is one undoable edit.
    a->editableTextInterface()->replaceText(0, 2, QStringLiteral("<P>"));
    QCOMPARE(TextArea(edit).text(), QStringLiteral("<P>\r\nな"));
    QAccessible::setActive(false);
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::installRootObjectHandler(nullptr);
}

void TestDocument::screenReaderUnitsAtEveryOffset_data()
{
    // The text as a file holds it; what a unit should be, as "kind offset text".
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a page starts with <")
        << QStringLiteral("<P>abc</P>\r\n")
        << QStringList{"word 0 <", "word 3 abc", "sentence 0 <P>abc</P>\n", "line 4 <P>abc</P>\n",
                       "line 11 ", "char 11 "};
    QTest::newRow("ends in a letter")
        << QStringLiteral("<P>Open 9:00.</P>\r\nabc")
        << QStringList{"word 21 abc", "sentence 21 abc", "line 21 abc", "char 21 ", "word 7  "};
    QTest::newRow("Japanese with line breaks")
        << QStringLiteral("<P>みどり町は、かな漢字です。\r\n二行目です。</P>\r\n")
        << QStringList{"word 15 。",
                       "word 16 \n",
                       "word 17 二",
                       "sentence 3 <P>みどり町は、かな漢字です。\n",
                       "sentence 20 二行目です。",
                       "sentence 23 </P>\n",
                       "line 17 二行目です。</P>\n"};
    QTest::newRow("empty") << QString() << QStringList{"char 0 ", "word 0 ", "line 0 "};
    QTest::newRow("one character")
        << QStringLiteral("か")
        << QStringList{"char 0 か", "char 1 ", "word 1 か", "sentence 1 か"};
    QTest::newRow("right to left")
        << QStringLiteral("<P>שלום עולם</P>")
        << QStringList{"word 3 שלום", "word 11 עולם", "word 12 <", "char 11 ם"};
    QTest::newRow("a combining mark after a tag")
        << QStringLiteral("<b>か\u3099</b>")
        << QStringList{"char 4 か\u3099", "word 3 か\u3099", "word 5 <"};
    QTest::newRow("a soft line break")
        << QStringLiteral("ab\ncd\r\nef")
        << QStringList{"line 0 ab\n", "line 3 cd\n", "word 2 \n", "line 8 ef", "sentence 1 ab\n"};
}

// Every kind of unit at every offset from 0 to the character count, and the units before
// and after it: each answer comes (Qt's own default loops forever on some of them), the units
// tile the text, none reaches across a line break, and they are QTextBoundaryFinder's.
void TestDocument::screenReaderUnitsAtEveryOffset()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    MainFixture f;
    DocumentTextEdit* edit = shownDocument(f, text)->txtText;
    QAccessibleTextInterface* t = QAccessible::queryAccessibleInterface(edit)->textInterface();
    QVERIFY(t);
    const int n = t->characterCount();
    const QString all = t->text(0, n);
    struct Kind {
        const char* name;
        QAccessible::TextBoundaryType type;
        std::optional<QTextBoundaryFinder::BoundaryType> finder;
    };
    const Kind kinds[] = {
        {"char", QAccessible::CharBoundary, QTextBoundaryFinder::Grapheme},
        {"word", QAccessible::WordBoundary, QTextBoundaryFinder::Word},
        {"sentence", QAccessible::SentenceBoundary, QTextBoundaryFinder::Sentence},
        {"line", QAccessible::LineBoundary, std::nullopt},
        {"paragraph", QAccessible::ParagraphBoundary, std::nullopt},
    };
    using Unit = std::pair<int, int>;
    for (const Kind& kind : kinds) {
        const auto at = [&](int offset) {
            Unit u{-2, -2};
            const QString got = t->textAtOffset(offset, kind.type, &u.first, &u.second);
            return std::pair(u, got);
        };
        Unit previous{0, 0};
        for (int offset = 0; offset <= n; ++offset) {
            const QByteArray where = QByteArray(kind.name) + " at " + QByteArray::number(offset);
            const auto [u, got] = at(offset);
            const auto [s, e] = u;
            QVERIFY2(0 <= s && s <= e && e <= n, where);
            QVERIFY2(got == all.mid(s, e - s), where);
            if (offset < n) {
                QVERIFY2(s <= offset && offset < e, where);
                // The units tile the text.
                QVERIFY2(u == previous || (s == offset && previous.second == offset), where);
                previous = u;
            } else {
                QVERIFY2(e == n && (kind.type != QAccessible::CharBoundary || s == n), where);
            }
            const qsizetype lineBreak = got.indexOf(u'\n');
            QVERIFY2(lineBreak < 0 || lineBreak == got.size() - 1, where);
            if (kind.type == QAccessible::CharBoundary || kind.type == QAccessible::WordBoundary)
                QVERIFY2(lineBreak < 0 || got == QStringLiteral("\n"), where);
            if (kind.finder && s < e) {
                QTextBoundaryFinder finder(*kind.finder, all);
                finder.setPosition(s);
                QVERIFY2(finder.isAtBoundary() && finder.toNextBoundary() == e, where);
            }
            Unit b{-2, -2};
            const QString before = t->textBeforeOffset(offset, kind.type, &b.first, &b.second);
            QVERIFY2(b == (s > 0 ? at(s - 1).first : Unit(0, 0)), where);
            QVERIFY2(before == all.mid(b.first, b.second - b.first), where);
            Unit a{-2, -2};
            const QString after = t->textAfterOffset(offset, kind.type, &a.first, &a.second);
            QVERIFY2(a == (e < n ? at(e).first : Unit(n, n)), where);
            QVERIFY2(after == all.mid(a.first, a.second - a.first), where);
        }
        QVERIFY(at(-1) == at(n)); // -1 is the end
        QCOMPARE(at(n + 1).first, Unit(-1, -1));
        QCOMPARE(at(-2).first, Unit(-1, -1));
    }
    for (const QString& e : expected) {
        const QString kind = e.section(u' ', 0, 0);
        const int offset = e.section(u' ', 1, 1).toInt();
        const auto found = std::find_if(std::begin(kinds), std::end(kinds),
                                        [&](const Kind& k) { return kind == k.name; });
        QVERIFY(found != std::end(kinds));
        int s = -1;
        int end = -1;
        QCOMPARE(t->textAtOffset(offset, found->type, &s, &end), e.section(u' ', 2));
    }
}

void TestDocument::screenReaderCharacterBoxes_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("right to left inside tags") << QStringLiteral("<P>שלום עולם</P>");
    QTest::newRow("right to left at the row's ends") << QStringLiteral("مرحبا <B>بالعالم</B> عربي");
    QTest::newRow("a combining mark") << QStringLiteral("<b>か\u3099</b>x");
}

// A character's box on screen is its own glyph's: boxes of different characters do not
// overlap, and each lies inside the row as drawn.
void TestDocument::screenReaderCharacterBoxes()
{
    QFETCH(QString, text);
    MainFixture f;
    DocumentTextEdit* edit = shownDocument(f, text)->txtText;
    QAccessibleTextInterface* t = QAccessible::queryAccessibleInterface(edit)->textInterface();
    const int n = t->characterCount();
    QList<std::pair<int, QRect>> boxes;
    QRect row;
    for (int i = 0; i < n; ++i) {
        int start = -1;
        int end = -1;
        t->textAtOffset(i, QAccessible::CharBoundary, &start, &end);
        const QRect box = t->characterRect(i);
        QVERIFY2(box.isValid(), qPrintable(QString::number(i)));
        if (start != i) {
            QCOMPARE(box, boxes.back().second); // inside a cluster: the cluster's box
            continue;
        }
        boxes.append({i, box});
        row |= box;
    }
    const int drawn = qCeil(QFontMetricsF(edit->font()).horizontalAdvance(text));
    QVERIFY2(row.width() <= drawn + 2,
             qPrintable(QStringLiteral("%1 > %2").arg(row.width()).arg(drawn)));
    for (const auto& [i, a] : boxes) {
        for (const auto& [j, b] : boxes) {
            if (i < j && (a & b).width() > 1)
                QFAIL(qPrintable(
                    QStringLiteral("the boxes of %1 (%2 to %3) and %4 (%5 to %6) overlap")
                        .arg(i)
                        .arg(a.left())
                        .arg(a.right())
                        .arg(j)
                        .arg(b.left())
                        .arg(b.right())));
        }
    }
}

void TestDocument::screenReaderCountsCharacters_data()
{
    QTest::addColumn<QString>("text");
    const char32_t kanji = 0x20BB7; // 𠮷, outside the BMP: two UTF-16 units
    const QString pair = QString::fromUcs4(&kanji, 1);
    QTest::newRow("a pair inside a row") << QStringLiteral("a") + pair + QStringLiteral("b");
    QTest::newRow("pairs on both sides of a line break")
        << pair + QStringLiteral("\r\n") + pair + QStringLiteral("野");
    QTest::newRow("a page's row") << QStringLiteral("<P>") + pair +
                                         QStringLiteral("野家の牛丼</P>\r\nabc");
}

// AT-SPI counts characters, the document UTF-16 units: every offset a screen reader gives or
// gets counts a character outside the BMP as one, as the text it reads does.
void TestDocument::screenReaderCountsCharacters()
{
    QFETCH(QString, text);
    MainFixture f;
    DocumentTextEdit* edit = shownDocument(f, text)->txtText;
    QAccessibleTextInterface* t = QAccessible::queryAccessibleInterface(edit)->textInterface();
    const QList<uint> ucs4 = edit->accessibleText().toUcs4();
    const QList<char32_t> chars(ucs4.begin(), ucs4.end());
    const auto slice = [&](int from, int to) {
        return QString::fromUcs4(chars.constData() + from, to - from);
    };
    QCOMPARE(t->characterCount(), int(chars.size()));
    QCOMPARE(t->text(0, t->characterCount()), slice(0, int(chars.size())));
    int position = 0; // the document's position of offset o
    for (int o = 0; o < int(chars.size()); ++o) {
        const QByteArray where = "at " + QByteArray::number(o);
        int start = -1;
        int end = -1;
        QVERIFY2(t->textAtOffset(o, QAccessible::CharBoundary, &start, &end) == slice(o, o + 1),
                 where);
        QVERIFY2(start == o && end == o + 1, where);
        const QString word = t->textAtOffset(o, QAccessible::WordBoundary, &start, &end);
        QVERIFY2(start <= o && o < end && word == slice(start, end), where);
        t->setCursorPosition(o);
        QVERIFY2(edit->textCursor().position() == position && t->cursorPosition() == o, where);
        t->setSelection(0, o, o + 1);
        const QTextCursor c = edit->textCursor();
        QVERIFY2(edit->accessibleText(c.selectionStart(), c.selectionEnd()) == slice(o, o + 1),
                 where);
        t->selection(0, &start, &end);
        QVERIFY2(start == o && end == o + 1, where);
        const QRect box = t->characterRect(o);
        const QRect r = edit->positionRect(position);
        QVERIFY2(box == QRect(edit->viewport()->mapToGlobal(r.topLeft()), r.size()), where);
        QVERIFY2(t->offsetAtPoint(box.topLeft() + QPoint(box.width() / 4, box.height() / 2)) == o,
                 where);
        position += chars[o] > 0xFFFF ? 2 : 1;
    }
    // An edit by offsets replaces the character, not half of it.
    const int last = int(chars.size()) - 1;
    QAccessibleEditableTextInterface* e =
        QAccessible::queryAccessibleInterface(edit)->editableTextInterface();
    e->replaceText(last, last + 1, QStringLiteral("x"));
    QCOMPARE(edit->accessibleText(), slice(0, last) + QStringLiteral("x"));
}

namespace
{

// What the screen shows of the view: the window's backing store, not a fresh rendering.
QImage onScreen(DocumentTextEdit* edit)
{
    QWidget* viewport = edit->viewport();
    const QPoint at = viewport->mapTo(viewport->window(), QPoint());
    return viewport->screen()
        ->grabWindow(viewport->window()->winId(), at.x(), at.y(), viewport->width(),
                     viewport->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage ownRendering(DocumentTextEdit* edit)
{
    return edit->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The same text in a view filled afresh, at the same size, caret and scroll position.
QImage freshlyFilled(DocumentTextEdit* edit)
{
    DocumentTextEdit fresh(nullptr);
    fresh.setFont(edit->font());
    fresh.setPalette(edit->palette());
    fresh.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fresh.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fresh.resize(edit->size());
    fresh.setFocusPolicy(Qt::NoFocus);
    fresh.show();
    if (!QTest::qWaitForWindowExposed(&fresh))
        return {};
    TextArea(&fresh).setText(TextArea(edit).text());
    fresh.setTextCursor(QTextCursor(fresh.document()));
    QTextCursor cursor(fresh.document());
    cursor.setPosition(edit->textCursor().anchor());
    cursor.setPosition(edit->textCursor().position(), QTextCursor::KeepAnchor);
    fresh.setTextCursor(cursor);
    fresh.verticalScrollBar()->setValue(edit->verticalScrollBar()->value());
    fresh.horizontalScrollBar()->setValue(edit->horizontalScrollBar()->value());
    return fresh.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

void TestDocument::screenShowsWhatTheDocumentHolds_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("undo of a written table") << QStringList{"table", "undo"};
    QTest::newRow("redo of a written table") << QStringList{"table", "undo", "redo"};
    QTest::newRow("a letter typed after the undo") << QStringList{"table", "undo", "type"};
    QTest::newRow("a command assigns a shorter text") << QStringList{"table", "assign"};
    QTest::newRow("a command removes lines") << QStringList{"lines", "cut middle"};
    QTest::newRow("undo of removed lines") << QStringList{"lines", "cut middle", "undo"};
    QTest::newRow("a command joins soft lines") << QStringList{"soft", "join"};
}

void TestDocument::screenShowsWhatTheDocumentHolds()
{
    QFETCH(QStringList, steps);
    MainFixture f;
    f.showActive();
    f.main->resize(900, 700); // room for the whole child window
    DocumentTextEdit* edit = nullptr;
    for (const QString& step : steps) {
        if (step == "table") {
            const markup::CellText cell = [](int, int) { return QStringLiteral("セル"); };
            edit = markup::WriteTableMarkup(*f.main, QStringLiteral("1"), 1, 1, cell)->txtText;
            f.activeChild()->resize(600, 300);
        } else if (step == "lines" || step == "soft") {
            QString text;
            for (int i = 0; i < 12; ++i)
                text +=
                    QStringLiteral("行 %1 <P>本文</P>").arg(i) + (step == "soft" ? "\n" : "\r\n");
            edit = f.newDocument(text)->txtText;
            f.activeChild()->resize(600, 300);
        } else if (step == "undo" || step == "redo") {
            if (step == "undo")
                f.trigger("mnuEditUndo");
            else
                edit->redo();
        } else if (step == "type") {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A);
        } else if (step == "assign") {
            TextArea(edit).setText(QStringLiteral("<P>"));
        } else if (step == "cut middle") {
            TextArea area(edit);
            area.setSelStart(30);
            area.setSelLength(200);
            area.setSelectedText(QString());
        } else if (step == "join") {
            QTextCursor cursor(edit->document());
            cursor.setPosition(3);
            cursor.setPosition(60, QTextCursor::KeepAnchor);
            cursor.insertText(QStringLiteral("x"));
        }
        // Each step reaches the screen before the next one.
        QVERIFY2(QTest::qWaitFor([edit] { return onScreen(edit) == ownRendering(edit); }),
                 qPrintable(step));
    }
    edit->clearFocus(); // no caret in either picture
    const QImage expected = freshlyFilled(edit);
    QVERIFY(!expected.isNull());
    QTRY_COMPARE(onScreen(edit), expected);
}

QUILLMERE_TEST_MAIN(TestDocument)
#include "tst_document.moc"
