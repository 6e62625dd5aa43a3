// SPDX-License-Identifier: GPL-3.0-or-later
// Typing help in a real document window: the View menu's switch and its setting, "</" closed,
// the list of names taken with Tab or Enter, closed with Esc, narrowed by typing, one undo
// step with the typing around it, nothing during input-method composition, and a list a
// screen reader can read.
#include "support/TestSupport.h"

#include "core/app/WindowSettings.h"
#include "core/platform/AppTitle.h"
#include "core/platform/Settings.h"
#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"
#include "gui/markup/MarkupColouring.h"
#include "gui/markup/MarkupCompleter.h"
#include "gui/view/DocumentTextEdit.h"

#include <QAccessible>
#include <QAction>
#include <QInputMethodEvent>
#include <QListView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTextDocument>

namespace
{

markup::MarkupCompleter* completerOf(DocumentTextEdit* view)
{
    return view->findChild<markup::MarkupCompleter*>();
}

markup::MarkupColouring* colouringOf(DocumentTextEdit* view)
{
    return view->document()->findChild<markup::MarkupColouring*>();
}

// A shown document window holding text, the caret at its end and completion on.
frmDocument* completingDocument(MainFixture& f, const QString& text)
{
    f.showActive();
    if (!f.main->action(QStringLiteral("mnuViewCompletion"))->isChecked())
        f.trigger("mnuViewCompletion");
    frmDocument* doc = f.newDocument(text);
    doc->txtText->setFocus();
    if (!QTest::qWaitFor([doc] { return QApplication::focusWidget() == doc->txtText; }))
        qWarning("the document did not take the focus");
    TextArea(doc->txtText).setSelStart(int(text.size()));
    return doc;
}

// Keys as the table writes them: ⇥ Tab, ⏎ Enter, ⎋ Esc, ↓ Down, ⌫ Backspace, ← Left.
void typeKeys(QWidget* edit, const QString& keys)
{
    for (const QChar c : keys) {
        switch (c.unicode()) {
        case u'⇥':
            QTest::keyClick(edit, Qt::Key_Tab);
            break;
        case u'⏎':
            QTest::keyClick(edit, Qt::Key_Return);
            break;
        case u'⎋':
            QTest::keyClick(edit, Qt::Key_Escape);
            break;
        case u'↓':
            QTest::keyClick(edit, Qt::Key_Down);
            break;
        case u'⌫':
            QTest::keyClick(edit, Qt::Key_Backspace);
            break;
        case u'←':
            QTest::keyClick(edit, Qt::Key_Left);
            break;
        default:
            QTest::keyClicks(edit, QString(c));
        }
    }
}

QStringList shownNames(markup::MarkupCompleter* completer)
{
    QStringList out;
    if (!completer->list()->isVisible())
        return out;
    QAbstractItemModel* model = completer->list()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        out.append(model->index(row, 0).data().toString());
    return out;
}

} // namespace

class TestCompletion : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void menuItemSwitchesEveryDocumentAndIsKept();
    void typingCompletes_data();
    void typingCompletes();
    void listFollowsTheTyping();
    void compositionCompletesNothing();
    void screenReaderReadsTheList();
};

void TestCompletion::init()
{
    clearSettings();
}

void TestCompletion::menuItemSwitchesEveryDocumentAndIsKept()
{
    {
        MainFixture f;
        QAction* item = f.main->action(QStringLiteral("mnuViewCompletion"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("入力補完(&C)"));
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked()); // off at the first start
        auto* view = qobject_cast<QMenu*>(f.main->action(QStringLiteral("mnuView"))->menu());
        QVERIFY(view);
        QCOMPARE(view->actions().last(), item);
        frmDocument* before = f.newDocument(QStringLiteral("<b>x</b>"));
        QVERIFY(!completerOf(before->txtText));
        f.trigger("mnuViewCompletion");
        QVERIFY(item->isChecked());
        QVERIFY(LoadMarkupCompletion(platform::AppTitle));
        for (QMdiSubWindow* sub : f.children()) {
            auto* edit = sub->widget()->findChild<DocumentTextEdit*>();
            QVERIFY(completerOf(edit));
            // The tokenizer's states are kept with the colours off, and nothing is painted.
            QVERIFY(colouringOf(edit));
            QVERIFY(!colouringOf(edit)->paints());
        }
        QVERIFY(completerOf(f.newDocument(QString())->txtText));
        // Colours on and off again leave the states to the completion.
        f.trigger("mnuViewTagColor");
        QVERIFY(colouringOf(before->txtText)->paints());
        f.trigger("mnuViewTagColor");
        QVERIFY(colouringOf(before->txtText));
        QVERIFY(!colouringOf(before->txtText)->paints());
    }
    {
        // Kept for the next start; off takes the completers and their states away.
        MainFixture f;
        QVERIFY(f.main->action(QStringLiteral("mnuViewCompletion"))->isChecked());
        auto* first = f.children().first()->widget()->findChild<DocumentTextEdit*>();
        QVERIFY(completerOf(first));
        f.trigger("mnuViewCompletion");
        QVERIFY(!completerOf(first));
        QVERIFY(!colouringOf(first));
        QCOMPARE(platform::GetSetting(platform::AppTitle, QStringLiteral("Settings"),
                                      QStringLiteral("Completion"), QString()),
                 QStringLiteral("0"));
        // With the colours on, switching completion off leaves them painting.
        f.trigger("mnuViewTagColor");
        f.trigger("mnuViewCompletion");
        f.trigger("mnuViewCompletion");
        QVERIFY(colouringOf(first)->paints());
    }
}

void TestCompletion::typingCompletes_data()
{
    // The page, the keys typed at its end; the text then, and after one Undo.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("afterUndo");
    QTest::newRow("</ closes the innermost element") << "<p>a<b>b"
                                                     << "</"
                                                     << "<p>a<b>b</b>"
                                                     << "<p>a<b>b";
    QTest::newRow("</ in the page's case, typing on") << "<HTML><BODY><P>a<BR><I>b"
                                                      << "</ c</"
                                                      << "<HTML><BODY><P>a<BR><I>b</I> c</P>"
                                                      << "<HTML><BODY><P>a<BR><I>b";
    QTest::newRow("</ with nothing open") << "text"
                                          << "</"
                                          << "text</"
                                          << "text";
    QTest::newRow("</ in a comment") << "<b><!-- "
                                     << "</"
                                     << "<b><!-- </"
                                     << "<b><!-- ";
    QTest::newRow("Tab takes an element") << "<html>"
                                          << "<ta⇥>"
                                          << "<html><table>"
                                          << "<html>";
    QTest::newRow("Enter takes an element") << "<html>"
                                            << "<blo⏎ x"
                                            << "<html><blockquote x"
                                            << "<html>";
    QTest::newRow("Down chooses the next") << "<p>"
                                           << "<h↓⇥"
                                           << "<p><h2"
                                           << "<p>";
    QTest::newRow("Esc closes, Enter breaks the line") << "<p>"
                                                       << "<ta⎋⏎"
                                                       << "<p><ta\r\n"
                                                       << "<p><ta";
    QTest::newRow("Esc closes, Tab types a tab") << "<p>"
                                                 << "<ta⎋⇥"
                                                 << "<p><ta\t"
                                                 << "<p>";
    QTest::newRow("Backspace widens again") << "<p>"
                                            << "<tab⌫⇥"
                                            << "<p><table"
                                            << "<p><ta";
    QTest::newRow("attribute after a space") << "<p>"
                                             << "<img sr⇥"
                                             << "<p><img src=\""
                                             << "<p>";
    QTest::newRow("attribute standing alone") << "<table>"
                                              << "<td now⇥>"
                                              << "<table><td nowrap>"
                                              << "<table>";
    QTest::newRow("attribute, then its value") << "<p>"
                                               << "<div al⇥c⇥>"
                                               << "<p><div align=\"center\">"
                                               << "<p>";
    QTest::newRow("value after a quote") << "<p>"
                                         << "<a target=\"⇥"
                                         << "<p><a target=\"_blank\""
                                         << "<p>";
    QTest::newRow("upper case page") << "<HTML><BODY>"
                                     << "<IMG AL⇥"
                                     << "<HTML><BODY><IMG ALIGN=\""
                                     << "<HTML><BODY>";
    QTest::newRow("lower typed on an upper page") << "<HTML><BODY>"
                                                  << "<ta⇥"
                                                  << "<HTML><BODY><TABLE"
                                                  << "<HTML><BODY><ta";
    QTest::newRow("no list in a comment") << "<!-- "
                                          << "<ta⇥"
                                          << "<!-- <ta\t"
                                          << "<!-- ";
    QTest::newRow("no list in a script") << "<script>"
                                         << "if (a<b⇥"
                                         << "<script>if (a<b\t"
                                         << "<script>";
}

void TestCompletion::typingCompletes()
{
    QFETCH(QString, page);
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(QString, afterUndo);
    MainFixture f;
    frmDocument* doc = completingDocument(f, page);
    typeKeys(doc->txtText, keys);
    TextArea area(doc->txtText);
    QCOMPARE(area.text(), typed);
    QCOMPARE(area.selStart(), int(typed.size()));
    QTest::keyClick(doc->txtText, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(area.text(), afterUndo);
}

void TestCompletion::listFollowsTheTyping()
{
    MainFixture f;
    frmDocument* doc = completingDocument(f, QStringLiteral("<html>\r\n"));
    DocumentTextEdit* edit = doc->txtText;
    markup::MarkupCompleter* completer = completerOf(edit);
    QTest::keyClicks(edit, QStringLiteral("<"));
    QVERIFY(!completer->list()->isVisible());
    QTest::keyClicks(edit, QStringLiteral("t"));
    QVERIFY(shownNames(completer).contains(QStringLiteral("table")));
    // Under the caret, in a window of its own that leaves the focus to the text.
    const QPoint caret = edit->viewport()->mapToGlobal(edit->cursorRect().bottomLeft());
    QVERIFY(completer->list()->geometry().top() >= caret.y());
    QVERIFY(completer->list()->isWindow());
    QCOMPARE(QApplication::focusWidget(), edit);
    QTest::keyClicks(edit, QStringLiteral("ex"));
    QCOMPARE(shownNames(completer), QStringList{QStringLiteral("textarea")});
    // No name left: it closes, and Backspace does not bring it back; "<" and a letter do.
    QTest::keyClicks(edit, QStringLiteral("z"));
    QVERIFY(shownNames(completer).isEmpty());
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(!completer->list()->isVisible());
    QTest::keyClicks(edit, QStringLiteral("t"));
    QVERIFY(completer->list()->isVisible());
    // A click in the text closes it.
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!completer->list()->isVisible());
    // The space after the name lists the element's attributes.
    TextArea(edit).setSelStart(int(TextArea(edit).text().size()));
    QTest::keyClicks(edit, QStringLiteral("extarea "));
    QVERIFY(shownNames(completer).contains(QStringLiteral("rows")));
    QTest::keyClicks(edit, QStringLiteral("ro"));
    QCOMPARE(shownNames(completer), QStringList{QStringLiteral("rows")});
}

void TestCompletion::compositionCompletesNothing()
{
    MainFixture f;
    frmDocument* doc = completingDocument(f, QStringLiteral("<p>"));
    DocumentTextEdit* edit = doc->txtText;
    markup::MarkupCompleter* completer = completerOf(edit);
    QTest::keyClicks(edit, QStringLiteral("<t"));
    QVERIFY(completer->list()->isVisible());
    // An empty event from the input method leaves it; a composition closes it.
    QInputMethodEvent nothing;
    QApplication::sendEvent(edit, &nothing);
    QVERIFY(completer->list()->isVisible());
    QInputMethodEvent compose(QStringLiteral("た"), {});
    QApplication::sendEvent(edit, &compose);
    QVERIFY(!completer->list()->isVisible());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("た"));
    QApplication::sendEvent(edit, &commit);
    QVERIFY(!completer->list()->isVisible());
    QCOMPARE(TextArea(edit).text(), QStringLiteral("<p><tた"));
    // "/" committed by the input method after "<" closes nothing.
    QTest::keyClicks(edit, QStringLiteral("> <"));
    QInputMethodEvent slash;
    slash.setCommitString(QStringLiteral("/"));
    QApplication::sendEvent(edit, &slash);
    QCOMPARE(TextArea(edit).text(), QStringLiteral("<p><tた> </"));
    QVERIFY(!completer->list()->isVisible());
}

void TestCompletion::screenReaderReadsTheList()
{
    MainFixture f;
    frmDocument* doc = completingDocument(f, QStringLiteral("<p>"));
    markup::MarkupCompleter* completer = completerOf(doc->txtText);
    QTest::keyClicks(doc->txtText, QStringLiteral("<ta"));
    QVERIFY(completer->list()->isVisible());
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(completer->list());
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("入力補完"));
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i)
        names.append(list->child(i)->text(QAccessible::Name));
    QCOMPARE(names, (QStringList{QStringLiteral("table")}));
}

QUILLMERE_TEST_MAIN(TestCompletion)
#include "tst_completion.moc"
