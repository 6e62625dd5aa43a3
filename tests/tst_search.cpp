// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"

#include "core/tools/SearchReplace.h"
#include "gui/documents/ActiveText.h"
#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"
#include "gui/platform/Twips.h"
#include "gui/tools/frmSearch.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>

class TestSearch : public QObject
{
    Q_OBJECT
private slots:
    void findNext_data();
    void findNext();
    void findNextInLineEditTextArea();
    void shortenedDocumentStartsOver();
    void emptySearchText_data();
    void emptySearchText();

    void replaceAll_data();
    void replaceAll();
    void replaceAllIgnoresSearchStart();
    void undoAfterReplaceAllIsOneStep();
    void closedTarget_data();
    void closedTarget();

    void searchCommandReaimsOpenDialog();
    void searchCommandWithoutTarget_data();
    void searchCommandWithoutTarget();
    void closingDiscardsState();
    void enterAndEscapeStartNoCommand();
    void placeSizeAndControls();
    void fixedSingleBorder();
    void boxesTakeFocusInPlace();

    void findFirstFollowsMatchingRule();
    void replaceAllMatchesOldLoop();
};

namespace
{

const QString NotFound = QStringLiteral("検索文字が見つかりませんでした");
const QString NoFindText = QStringLiteral("検索文字列を入力して下さい");
const QString NoReplaceText = QStringLiteral("検索・置換文字列を入力して下さい");

QMdiSubWindow* childOf(QWidget* w)
{
    return documents::ChildWindowOf(w);
}

// Runs the search command the way the menu does and returns the dialog it shows.
frmSearch* openSearch(MainFixture& f)
{
    f.trigger("mnuSearch");
    return tools::OpenSearchDialog(*f.main);
}

void setBox(QLineEdit* box, const QString& text)
{
    box->clear();
    typeText(box, text);
}

void press(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

bool stillOpen(MainFixture& f, const QPointer<frmSearch>& dialog)
{
    return dialog && tools::OpenSearchDialog(*f.main) == dialog;
}

// Lets deferred deletions of closed windows happen.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The matching rule written out naively: the smallest q >= p (from 1) where `find` stands in
// `text`, 0 when none.
int naiveFirst(const QString& text, const QString& find, int p)
{
    if (p > text.size())
        return 0;
    for (int q = std::max(p, 1); q + find.size() - 1 <= text.size(); ++q) {
        if (text.mid(q - 1, find.size()) == find)
            return q;
    }
    return 0;
}

// The older loop that rebuilt the text once per occurrence, transcribed as it was.
QString oldReplaceLoop(const QString& SourceText, const QString& FindText,
                       const QString& ReplaceText)
{
    const int SourceLength = int(SourceText.size());
    const int FindLength = int(FindText.size());
    const int ReplaceLength = int(ReplaceText.size());
    QString result = SourceText;
    int r = 1;
    int s = 1;
    for (;;) {
        const int p = naiveFirst(result, FindText, r);
        if (p == 0)
            break;
        const int FoundAt = naiveFirst(SourceText, FindText, s);
        result = result.left(p - 1) + ReplaceText +
                 SourceText.right(SourceLength - FoundAt - FindLength + 1);
        s = FoundAt + FindLength;
        r = p + ReplaceLength;
    }
    return result;
}

QString randomText(QRandomGenerator& random, int minLength, int maxLength)
{
    static const QString alphabet = QStringLiteral("ab-");
    const int length = random.bounded(minLength, maxLength + 1);
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(int(alphabet.size())));
    return text;
}

} // namespace

void TestSearch::findNext_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("find");
    // Selection start (TextArea terms, from 0) after each press; -1 for "not found".
    QTest::addColumn<QList<int>>("starts");

    QTest::newRow("overlapping matches in turn, then start over")
        << QStringLiteral("aaaa") << 0 << QStringLiteral("aa") << QList<int>{0, 1, 2, -1, 0};
    QTest::newRow("case differs") << QStringLiteral("ABCabc") << 0 << QStringLiteral("abc")
                                  << QList<int>{3, -1, 3};
    QTest::newRow("full width differs from half width")
        << QStringLiteral("ａｂｃ") << 0 << QStringLiteral("abc") << QList<int>{-1};
    QTest::newRow("katakana differs from hiragana")
        << QStringLiteral("カタカナ") << 0 << QStringLiteral("かた") << QList<int>{-1};
    QTest::newRow("Japanese") << QStringLiteral("あいうえおあいう") << 0 << QStringLiteral("いう")
                              << QList<int>{1, 6, -1};
    QTest::newRow("a CR LF counts two") << QStringLiteral("cd\r\ncd\r\n\r\ncd") << 0
                                        << QStringLiteral("cd") << QList<int>{0, 4, 10, -1};
    QTest::newRow("the caret plays no part")
        << QStringLiteral("abab") << 3 << QStringLiteral("ab") << QList<int>{0, 2, -1};
}

void TestSearch::findNext()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, find);
    QFETCH(QList<int>, starts);
    MainFixture f(QString(), false);
    f.showActive();
    frmDocument* doc = f.newDocument(text);
    TextArea area(doc->txtText);
    area.setSelStart(caret);
    QPointer<frmSearch> dialog = openSearch(f);
    QVERIFY(dialog);
    setBox(dialog->txtKensaku, find);

    QStringList messages;
    for (int i = 0; i < starts.size(); ++i) {
        // The search dialog in front again, as a user would bring it.
        f.main->mdiArea()->setActiveSubWindow(childOf(dialog));
        if (starts.at(i) < 0) {
            dialogs().expectMessage();
            press(dialog->cmdTugi);
            messages << NotFound;
            QCOMPARE(dialogs().messages(), messages);
            continue;
        }
        press(dialog->cmdTugi);
        QCOMPARE(dialogs().messages(), messages);
        QCOMPARE(area.selStart(), starts.at(i));
        QCOMPARE(area.selLength(), find.size());
        QCOMPARE(area.selectedText(), find);
        QCOMPARE(f.activeChild(), childOf(doc));
        QCOMPARE(QApplication::focusWidget(), doc->txtText);
    }
    QCOMPARE(area.text(), text);
}

void TestSearch::findNextInLineEditTextArea()
{
    MainFixture f(QString(), false);
    QMdiSubWindow* mixer = addToolChild(*f.main, QStringLiteral("色の作成"), true);
    auto* code = mixer->widget()->findChild<QLineEdit*>(QStringLiteral("txtText"));
    code->setText(QStringLiteral("#FF00FF"));
    QPointer<frmSearch> dialog = openSearch(f);
    QVERIFY(dialog);
    setBox(dialog->txtKensaku, QStringLiteral("FF"));
    press(dialog->cmdTugi);
    press(dialog->cmdTugi);
    QCOMPARE(code->selectionStart(), 5);
    QCOMPARE(code->selectedText(), QStringLiteral("FF"));
    QCOMPARE(f.activeChild(), mixer);
}

void TestSearch::shortenedDocumentStartsOver()
{
    MainFixture f(QString(), false);
    frmDocument* doc = f.newDocument(QStringLiteral("xxabab"));
    TextArea area(doc->txtText);
    QPointer<frmSearch> dialog = openSearch(f);
    setBox(dialog->txtKensaku, QStringLiteral("ab"));
    press(dialog->cmdTugi);
    press(dialog->cmdTugi);
    QCOMPARE(area.selStart(), 4);

    // The next search would start past the end of the shortened text.
    area.setText(QStringLiteral("ab"));
    dialogs().expectMessage();
    press(dialog->cmdTugi);
    QCOMPARE(dialogs().messages(), QStringList{NotFound});
    press(dialog->cmdTugi);
    QCOMPARE(area.selStart(), 0);
    QCOMPARE(area.selLength(), 2);
}

void TestSearch::emptySearchText_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("message");
    QTest::newRow("find next") << false << NoFindText;
    QTest::newRow("replace all") << true << NoReplaceText;
}

void TestSearch::emptySearchText()
{
    QFETCH(bool, replace);
    QFETCH(QString, message);
    MainFixture f(QString(), false);
    const QString text = QStringLiteral("abab");
    frmDocument* doc = f.newDocument(text);
    TextArea area(doc->txtText);
    QPointer<frmSearch> dialog = openSearch(f);
    setBox(dialog->txtKensaku, QStringLiteral("ab"));
    setBox(dialog->txtOkikae, QStringLiteral("X"));
    press(dialog->cmdTugi);

    dialog->txtKensaku->clear();
    dialogs().expectMessage();
    press(replace ? dialog->CmdSubete : dialog->cmdTugi);
    QCOMPARE(dialogs().messages(), QStringList{message});
    settle();
    QVERIFY(stillOpen(f, dialog));
    QCOMPARE(area.text(), text);

    // Where the next search starts is kept.
    setBox(dialog->txtKensaku, QStringLiteral("ab"));
    press(dialog->cmdTugi);
    QCOMPARE(area.selStart(), 2);
}

void TestSearch::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    QTest::newRow("overlaps are skipped") << QStringLiteral("aaaa") << QStringLiteral("aa")
                                          << QStringLiteral("b") << QStringLiteral("bb");
    QTest::newRow("inserted text is not searched again")
        << QStringLiteral("a-a-a") << QStringLiteral("a") << QStringLiteral("aa")
        << QStringLiteral("aa-aa-aa");
    QTest::newRow("empty replacement deletes")
        << QStringLiteral("a-a-a") << QStringLiteral("a") << QString() << QStringLiteral("--");
    QTest::newRow("case differs") << QStringLiteral("Aa") << QStringLiteral("a")
                                  << QStringLiteral("b") << QStringLiteral("Ab");
    QTest::newRow("Japanese") << QStringLiteral("検索と置換の検索") << QStringLiteral("検索")
                              << QStringLiteral("けんさく")
                              << QStringLiteral("けんさくと置換のけんさく");
    QTest::newRow("multi-line text")
        << QStringLiteral("<P>one\r\n<P>two\r\n\r\n<P>") << QStringLiteral("<P>")
        << QStringLiteral("<p>") << QStringLiteral("<p>one\r\n<p>two\r\n\r\n<p>");
    QTest::newRow("no match") << QStringLiteral("abc\r\ndef") << QStringLiteral("x")
                              << QStringLiteral("y") << QStringLiteral("abc\r\ndef");
}

void TestSearch::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    MainFixture f(QString(), false);
    frmDocument* doc = f.newDocument(text);
    TextArea area(doc->txtText);
    area.setSelStart(1);
    area.setSelLength(5);
    QPointer<frmSearch> dialog = openSearch(f);
    setBox(dialog->txtKensaku, find);
    setBox(dialog->txtOkikae, replacement);
    QPointer<QMdiSubWindow> sub = childOf(dialog);

    press(dialog->CmdSubete);
    settle();
    QCOMPARE(area.text(), result);
    QVERIFY(dialogs().shown.isEmpty());
    QVERIFY(!sub);
    QVERIFY(!tools::OpenSearchDialog(*f.main));
    const bool changed = result != text;
    QCOMPARE(area.selStart(), changed ? 0 : 1);
    QCOMPARE(area.selLength(), changed ? 0 : 5);
    QCOMPARE(doc->txtText->document()->isModified(), changed);
}

void TestSearch::replaceAllIgnoresSearchStart()
{
    MainFixture f(QString(), false);
    frmDocument* doc = f.newDocument(QStringLiteral("abab"));
    QPointer<frmSearch> dialog = openSearch(f);
    setBox(dialog->txtKensaku, QStringLiteral("ab"));
    setBox(dialog->txtOkikae, QStringLiteral("X"));
    press(dialog->cmdTugi);
    press(dialog->cmdTugi);
    press(dialog->CmdSubete);
    QCOMPARE(TextArea(doc->txtText).text(), QStringLiteral("XX"));
}

void TestSearch::undoAfterReplaceAllIsOneStep()
{
    MainFixture f(QString(), false);
    f.showActive();
    frmDocument* doc = f.newDocument(QStringLiteral("a-a-a"));
    TextArea area(doc->txtText);
    area.setSelStart(5);
    typeText(doc->txtText, QStringLiteral("-a"));
    QPointer<frmSearch> dialog = openSearch(f);
    setBox(dialog->txtKensaku, QStringLiteral("a"));
    setBox(dialog->txtOkikae, QStringLiteral("bb"));
    press(dialog->CmdSubete);
    settle();
    QCOMPARE(area.text(), QStringLiteral("bb-bb-bb-bb"));

    QCOMPARE(f.activeChild(), childOf(doc));
    f.trigger("mnuEditUndo");
    QCOMPARE(area.text(), QStringLiteral("a-a-a-a"));
}

void TestSearch::closedTarget_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("find next") << false;
    QTest::newRow("replace all") << true;
}

void TestSearch::closedTarget()
{
    QFETCH(bool, replace);
    MainFixture f(QString(), false);
    frmDocument* doc = f.newDocument(QStringLiteral("abc"));
    frmDocument* other = f.newDocument(QStringLiteral("abc"));
    f.main->mdiArea()->setActiveSubWindow(childOf(doc));
    QPointer<frmSearch> dialog = openSearch(f);
    setBox(dialog->txtKensaku, QStringLiteral("b"));
    setBox(dialog->txtOkikae, QStringLiteral("x"));
    childOf(doc)->close();
    settle();
    QVERIFY(!f.module.TargetText);

    press(replace ? dialog->CmdSubete : dialog->cmdTugi);
    settle();
    QVERIFY(dialogs().shown.isEmpty());
    QVERIFY(stillOpen(f, dialog));
    QCOMPARE(TextArea(other->txtText).text(), QStringLiteral("abc"));
}

void TestSearch::searchCommandReaimsOpenDialog()
{
    MainFixture f(QString(), false);
    f.showActive();
    frmDocument* first = f.newDocument(QStringLiteral("foo bar foo"));
    QPointer<frmSearch> dialog = openSearch(f);
    QCOMPARE(QApplication::focusWidget(), dialog->txtKensaku);
    setBox(dialog->txtKensaku, QStringLiteral("foo"));
    setBox(dialog->txtOkikae, QStringLiteral("baz"));
    press(dialog->cmdTugi);
    QCOMPARE(TextArea(first->txtText).selStart(), 0);

    frmDocument* second = f.newDocument(QStringLiteral("foo foo"));
    QCOMPARE(openSearch(f), dialog);
    QCOMPARE(f.module.TargetText.data(), second->txtText);
    QCOMPARE(f.activeChild(), childOf(dialog));
    QCOMPARE(QApplication::focusWidget(), dialog->txtKensaku);
    QCOMPARE(dialog->txtKensaku->text(), QStringLiteral("foo"));
    QCOMPARE(dialog->txtOkikae->text(), QStringLiteral("baz"));
    int searchDialogs = 0;
    for (QMdiSubWindow* sub : f.children())
        searchDialogs += qobject_cast<frmSearch*>(sub->widget()) ? 1 : 0;
    QCOMPARE(searchDialogs, 1);

    // The search goes on from after the first match, now in the second document.
    press(dialog->cmdTugi);
    QCOMPARE(TextArea(second->txtText).selStart(), 4);
    QCOMPARE(f.activeChild(), childOf(second));
    QCOMPARE(TextArea(first->txtText).selStart(), 0);
}

void TestSearch::searchCommandWithoutTarget_data()
{
    QTest::addColumn<QString>("inFront");
    QTest::newRow("no child window") << QString();
    QTest::newRow("Table Maker") << documents::TableMakerCaption;
    QTest::newRow("search dialog") << tools::SearchCaption;
}

void TestSearch::searchCommandWithoutTarget()
{
    QFETCH(QString, inFront);
    MainFixture f(QString(), false);
    QPointer<frmSearch> dialog;
    if (!inFront.isEmpty()) {
        frmDocument* doc = f.newDocument(QStringLiteral("abc"));
        if (inFront == tools::SearchCaption) {
            dialog = openSearch(f);
            setBox(dialog->txtKensaku, QStringLiteral("b"));
        } else {
            f.module.TargetText = doc->txtText;
            addToolChild(*f.main, inFront, false);
        }
    }
    QWidget* targetBefore = f.module.TargetText.data();
    const QList<QMdiSubWindow*> childrenBefore = f.children();
    QMdiSubWindow* activeBefore = f.activeChild();

    f.trigger("mnuSearch");
    QCOMPARE(f.module.TargetText.data(), targetBefore);
    QCOMPARE(f.children(), childrenBefore);
    QCOMPARE(f.activeChild(), activeBefore);
    QCOMPARE(tools::OpenSearchDialog(*f.main), dialog.data());
    if (dialog)
        QCOMPARE(dialog->txtKensaku->text(), QStringLiteral("b"));
}

void TestSearch::closingDiscardsState()
{
    MainFixture f(QString(), false);
    frmDocument* doc = f.newDocument(QStringLiteral("abab"));
    QPointer<frmSearch> dialog = openSearch(f);
    setBox(dialog->txtKensaku, QStringLiteral("ab"));
    setBox(dialog->txtOkikae, QStringLiteral("X"));
    press(dialog->cmdTugi);
    childOf(dialog)->close();
    settle();
    QVERIFY(!dialog);

    f.main->mdiArea()->setActiveSubWindow(childOf(doc));
    dialog = openSearch(f);
    QVERIFY(dialog);
    QCOMPARE(dialog->txtKensaku->text(), QString());
    QCOMPARE(dialog->txtOkikae->text(), QString());
    setBox(dialog->txtKensaku, QStringLiteral("ab"));
    press(dialog->cmdTugi);
    QCOMPARE(TextArea(doc->txtText).selStart(), 0);
}

void TestSearch::enterAndEscapeStartNoCommand()
{
    MainFixture f(QString(), false);
    f.showActive();
    frmDocument* doc = f.newDocument(QStringLiteral("abc"));
    QPointer<frmSearch> dialog = openSearch(f);
    // Find Next would show a message the test has not scripted; Replace All would close.
    setBox(dialog->txtKensaku, QStringLiteral("zzz"));
    const QList<QWidget*> controls{dialog->txtKensaku, dialog->txtOkikae, dialog->cmdTugi,
                                   dialog->CmdSubete};
    for (QWidget* w : controls) {
        w->setFocus();
        QCOMPARE(QApplication::focusWidget(), w);
        QTest::keyClick(w, Qt::Key_Return);
        QTest::keyClick(w, Qt::Key_Enter);
        QTest::keyClick(w, Qt::Key_Escape);
    }
    settle();
    QVERIFY(dialogs().shown.isEmpty());
    QVERIFY(stillOpen(f, dialog));
    QCOMPARE(TextArea(doc->txtText).text(), QStringLiteral("abc"));
}

void TestSearch::placeSizeAndControls()
{
    MainFixture f(QString(), false);
    f.showActive();
    f.main->resize(900, 700); // room for the dialog at its place
    f.newDocument(QString());
    QPointer<frmSearch> dialog = openSearch(f);
    QMdiSubWindow* sub = childOf(dialog);
    QCOMPARE(sub->parentWidget(), f.main->mdiArea()->viewport());
    QCOMPARE(sub->geometry(), platform::twipsToPixelsRect(1000, 4500, 7300, 2000));
    QCOMPARE(sub->windowTitle(), QStringLiteral("検索"));

    const auto text = [dialog](const char* name) -> QString {
        QWidget* w = dialog->findChild<QWidget*>(QString::fromLatin1(name));
        if (auto* label = qobject_cast<QLabel*>(w))
            return label->text();
        if (auto* button = qobject_cast<QPushButton*>(w))
            return button->text();
        if (auto* box = qobject_cast<QLineEdit*>(w))
            return box->text();
        return w ? QStringLiteral("<other>") : QStringLiteral("<missing>");
    };
    QCOMPARE(text("lblKensaku"), QStringLiteral("検索する文字列"));
    QCOMPARE(text("txtKensaku"), QString());
    QCOMPARE(text("lblOkikae"), QStringLiteral("置換後の文字列"));
    QCOMPARE(text("txtOkikae"), QString());
    QCOMPARE(text("cmdTugi"), QStringLiteral("次を検索"));
    QCOMPARE(text("CmdSubete"), QStringLiteral("すべて置換"));
    auto* frame = dialog->findChild<QGroupBox*>(QStringLiteral("fraOption"));
    QVERIFY(frame);
    QCOMPARE(dialog->cmdTugi->parentWidget(), frame);
    QCOMPARE(dialog->CmdSubete->parentWidget(), frame);

    QCOMPARE(QApplication::focusWidget(), dialog->txtKensaku);
    QStringList order{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"txtKensaku", "txtOkikae", "cmdTugi", "CmdSubete"}));
}

void TestSearch::fixedSingleBorder()
{
    MainFixture f(QString(), false);
    f.showActive();
    f.newDocument(QString());
    QMdiSubWindow* sub = childOf(openSearch(f));
    const QRect place = sub->geometry();

    QTest::mouseDClick(sub, Qt::LeftButton, {}, QPoint(sub->width() / 2, 8));
    QVERIFY(!sub->isMaximized());
    const QPoint corner(sub->width() - 2, sub->height() - 2);
    QTest::mousePress(sub, Qt::LeftButton, {}, corner);
    QTest::mouseMove(sub, corner + QPoint(60, 40));
    QTest::mouseRelease(sub, Qt::LeftButton, {}, corner + QPoint(60, 40));
    QCOMPARE(sub->geometry(), place);

    // The window menu offers neither size nor minimize nor maximize, but closing.
    QStringList offered;
    for (QAction* a : sub->systemMenu()->actions()) {
        if (a->isVisible() && a->isEnabled() && !a->isSeparator())
            offered << a->text().remove(u'&');
    }
    for (const char* item : {"Size", "Minimize", "Maximize"})
        QVERIFY2(!offered.contains(QLatin1String(item)), item);
    QVERIFY(offered.contains(QStringLiteral("Close")));
}

void TestSearch::findFirstFollowsMatchingRule()
{
    QRandomGenerator random(20240611);
    for (int i = 0; i < 3000; ++i) {
        const QString text = randomText(random, 0, 12);
        const QString find = randomText(random, 1, 3);
        const int from = random.bounded(1, 15);
        const int expected = naiveFirst(text, find, from);
        if (tools::FindFirst(text, find, from) != expected) {
            const QByteArray what = "text \"" + text.toUtf8() + "\" find \"" + find.toUtf8() +
                                    "\" from " + QByteArray::number(from);
            QFAIL(what.constData());
        }
    }
}

void TestSearch::replaceAllMatchesOldLoop()
{
    QRandomGenerator random(19980401);
    for (int i = 0; i < 5000; ++i) {
        const QString text = randomText(random, 0, 12);
        const QString find = randomText(random, 1, 3);
        const QString replacement = randomText(random, 0, 3);
        const QString expected = oldReplaceLoop(text, find, replacement);
        const std::optional<QString> result = tools::ReplaceAll(text, find, replacement);
        // The old loop left the text as it was exactly when nothing matched.
        const bool matched = naiveFirst(text, find, 1) > 0;
        if (result.has_value() != matched || result.value_or(text) != expected) {
            const QByteArray what = "text \"" + text.toUtf8() + "\" find \"" + find.toUtf8() +
                                    "\" replacement \"" + replacement.toUtf8() + "\": got \"" +
                                    result.value_or(QStringLiteral("(none)")).toUtf8() +
                                    "\", old loop \"" + expected.toUtf8() + "\"";
            QFAIL(what.constData());
        }
    }
}

// Where the dialog stood each time one of its boxes took the focus: an input method places its
// candidate box from the focus-in and does not follow a later move.
class FocusPlaces : public QObject
{
public:
    QList<QRect> places;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::FocusIn && box &&
            qobject_cast<frmSearch*>(box->parentWidget())) {
            if (QMdiSubWindow* sub = childOf(box))
                places.append(sub->geometry());
        }
        return false;
    }
};

void TestSearch::boxesTakeFocusInPlace()
{
    MainFixture f(QString(), false);
    f.showActive();
    f.main->resize(900, 700); // room for the dialog at its place
    f.newDocument(QStringLiteral("abc"));
    FocusPlaces focus;
    qApp->installEventFilter(&focus);
    const QRect place = platform::twipsToPixelsRect(1000, 4500, 7300, 2000);

    QPointer<frmSearch> dialog = openSearch(f);
    QVERIFY(dialog->txtKensaku->hasFocus());
    QVERIFY(!focus.places.isEmpty());
    for (const QRect& r : std::as_const(focus.places))
        QCOMPARE(r, place);

    // Opened again after closing, and aimed again while open.
    childOf(dialog)->close();
    QTRY_VERIFY(!dialog);
    f.main->mdiArea()->setActiveSubWindow(f.children().constFirst());
    focus.places.clear();
    dialog = openSearch(f);
    f.main->mdiArea()->setActiveSubWindow(f.children().constFirst());
    openSearch(f);
    qApp->removeEventFilter(&focus);
    QVERIFY(dialog->txtKensaku->hasFocus());
    QVERIFY(focus.places.size() >= 2);
    for (const QRect& r : std::as_const(focus.places))
        QCOMPARE(r, place);
}

QUILLMERE_TEST_MAIN(TestSearch)
#include "tst_search.moc"
