// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"

#include "gui/documents/ActiveText.h"
#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

class TestTags : public QObject
{
    Q_OBJECT
private slots:
    void tagOnSelection_data();
    void tagOnSelection();
    void secondBoldInsertsSecondPair();
    void routes_data();
    void routes();
    void tableMakerRedirectsToTarget();
    void closedTargetDoesNothing();
    void colourMixerCodeBoxTakesTags();
    void noTextAreaDoesNothing();
};

namespace
{

struct Tag {
    const char* action;
    bool wraps;
    const char* opening;
    const char* closing;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* toolbarKey;
};

const QList<Tag>& tags()
{
    static const QList<Tag> list{
        {"TAGLink", true, "<A href=\"リンク先\">", "</A>", Qt::Key_F1, Qt::NoModifier, "Link"},
        {"TAGImage", false, "<IMG SRC=\"ファイル名\">", "", Qt::Key_F2, Qt::NoModifier, "Image"},
        {"TAGMail", true, "<A href=\"mailto:アドレス\">", "</A>", Qt::Key_F3, Qt::NoModifier,
         "Mail"},
        {"TAGH1", true, "<H1>", "</H1>", Qt::Key_F4, Qt::NoModifier, "H1"},
        {"TAGFont", true, "<FONT size=\"+1\" color=\"#FF0000\">", "</FONT>", Qt::Key_F5,
         Qt::NoModifier, "Font"},
        {"TAGBold", true, "<B>", "</B>", Qt::Key_F6, Qt::NoModifier, "Bold"},
        {"TAGItalic", true, "<I>", "</I>", Qt::Key_F7, Qt::NoModifier, "Italic"},
        {"TAGUnderline", true, "<U>", "</U>", Qt::Key_F8, Qt::NoModifier, "Underline"},
        {"TAGbr", false, "<br>", "", Qt::Key_F9, Qt::NoModifier, "br"},
        {"TAGhr", false, "<hr>", "", Qt::Key_F11, Qt::NoModifier, "hr"},
        {"TAGli", false, "<li>", "", Qt::Key_F12, Qt::NoModifier, "li"},
        {"TAGLeft", true, "<P align=left>", "</P>", Qt::Key_F4, Qt::ControlModifier, "Left"},
        {"TAGCenter", true, "<center>", "</center>", Qt::Key_F5, Qt::ControlModifier, "Center"},
        {"TAGRight", true, "<P align=right>", "</P>", Qt::Key_F6, Qt::ControlModifier, "Right"},
    };
    return list;
}

} // namespace

void TestTags::tagOnSelection_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("caret");
    for (const Tag& t : tags()) {
        const QString open = QString::fromUtf8(t.opening);
        const QString close = QString::fromUtf8(t.closing);
        const auto row = [&](const char* what, const QString& text, int start, int length,
                             const QString& before, const QString& selected, const QString& after) {
            const QString inserted = t.wraps ? open + selected + close : open;
            QTest::addRow("%s, %s", t.action, what)
                << QByteArray(t.action) << text << start << length << before + inserted + after
                << int(before.size() + inserted.size());
        };
        row("nothing selected", QStringLiteral("xy"), 1, 0, QStringLiteral("x"), QString(),
            QStringLiteral("y"));
        row("abc selected", QStringLiteral("-abc-"), 1, 3, QStringLiteral("-"),
            QStringLiteral("abc"), QStringLiteral("-"));
        row("two lines selected", QStringLiteral("l1\r\nl2\r\nrest"), 0, 6, QString(),
            QStringLiteral("l1\r\nl2"), QStringLiteral("\r\nrest"));
        row("only a blank selected", QStringLiteral("a b"), 1, 1, QStringLiteral("a"),
            QStringLiteral(" "), QStringLiteral("b"));
    }
}

void TestTags::tagOnSelection()
{
    QFETCH(QByteArray, action);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, result);
    QFETCH(int, caret);
    MainFixture f;
    TextArea area(f.newDocument(text)->txtText);
    area.setSelStart(start);
    area.setSelLength(length);
    f.trigger(action.constData());
    QCOMPARE(area.text(), result);
    QCOMPARE(area.selStart(), caret);
    QCOMPARE(area.selLength(), 0);
}

void TestTags::secondBoldInsertsSecondPair()
{
    MainFixture f;
    TextArea area(f.newDocument(QStringLiteral("abc"))->txtText);
    area.setSelStart(0);
    area.setSelLength(3);
    f.trigger("TAGBold");
    f.trigger("TAGBold");
    QCOMPARE(area.text(), QStringLiteral("<B>abc</B><B></B>"));
    QCOMPARE(area.selStart(), 17);
}

void TestTags::routes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("byKey");
    for (int i = 0; i < tags().size(); ++i) {
        QTest::addRow("%s by its key", tags()[i].action) << i << true;
        QTest::addRow("%s by its button", tags()[i].action) << i << false;
    }
}

void TestTags::routes()
{
    QFETCH(int, index);
    QFETCH(bool, byKey);
    const Tag& t = tags()[index];
    MainFixture f;
    f.showActive();
    DocumentTextEdit* edit = f.newDocument(QString())->txtText;
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    if (byKey)
        QTest::keyClick(edit, t.key, t.modifiers);
    else
        f.main->tbToolBar_ButtonClick(QString::fromLatin1(t.toolbarKey));
    QCOMPARE(TextArea(edit).text(), QString::fromUtf8(t.opening) + QString::fromUtf8(t.closing));
    QCOMPARE(f.children().size(), 2); // Ctrl+F4 closes nothing
}

void TestTags::tableMakerRedirectsToTarget()
{
    MainFixture f;
    frmDocument* target = f.newDocument(QStringLiteral("abc"));
    f.newDocument(QStringLiteral("other"));
    TextArea area(target->txtText);
    area.setSelStart(1);
    area.setSelLength(1);
    f.module.TargetText = target->txtText;
    addToolChild(*f.main, QStringLiteral("TABLE Maker"), false);
    f.trigger("TAGBold");
    QCOMPARE(area.text(), QStringLiteral("a<B>b</B>c"));
    QCOMPARE(f.activeChild()->widget(), target);
}

void TestTags::closedTargetDoesNothing()
{
    MainFixture f;
    frmDocument* target = f.newDocument(QStringLiteral("abc"));
    f.module.TargetText = target->txtText;
    QMdiSubWindow* maker = addToolChild(*f.main, QStringLiteral("TABLE Maker"), false);
    delete documents::ChildWindowOf(target->txtText);
    for (const Tag& t : tags())
        f.trigger(t.action);
    QCOMPARE(f.activeChild(), maker);
    QCOMPARE(TextArea(f.children().constFirst()->widget()->findChild<DocumentTextEdit*>()).text(),
             QStringLiteral("<HTML>\r\n<HEAD>\r\n<TITLE>タイトル</TITLE>\r\n</HEAD>\r\n"
                            "<BODY bgcolor=\"#FFFFFF\" background=\"\" text=\"#000000\">\r\n"
                            "\r\n\r\n\r\n</BODY>\r\n</HTML>"));
}

void TestTags::colourMixerCodeBoxTakesTags()
{
    MainFixture f;
    QMdiSubWindow* mixer = addToolChild(*f.main, QStringLiteral("色の調合"), true);
    auto* code = mixer->widget()->findChild<QLineEdit*>(QStringLiteral("txtText"));
    code->setText(QStringLiteral("#FF0000"));
    code->selectAll();
    f.trigger("TAGBold");
    QCOMPARE(code->text(), QStringLiteral("<B>#FF0000</B>"));
}

void TestTags::noTextAreaDoesNothing()
{
    MainFixture f(QStringLiteral("none"));
    QCOMPARE(f.children().size(), 0);
    for (const Tag& t : tags())
        f.trigger(t.action);
    QMdiSubWindow* search = addToolChild(*f.main, QStringLiteral("検索"), false);
    auto* box = search->widget()->findChild<QLineEdit*>();
    box->setText(QStringLiteral("kept"));
    for (const Tag& t : tags())
        f.trigger(t.action);
    QCOMPARE(box->text(), QStringLiteral("kept"));
}

QUILLMERE_TEST_MAIN(TestTags)
#include "tst_tags.moc"
