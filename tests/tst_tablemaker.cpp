// SPDX-License-Identifier: GPL-3.0-or-later
// The Table Maker through its real window: opening it, the grid, the tables it writes, the
// keys of the menus from a cell, and grid files through its own file dialog.
#include "support/TestSupport.h"

#include "core/markup/TableMarkup.h"
#include "core/platform/Cp932.h"
#include "core/platform/FileFilter.h"
#include "gui/documents/FileCommands.h"
#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"
#include "gui/frame/ToolWindows.h"
#include "gui/platform/Twips.h"
#include "gui/tools/frmColor.h"
#include "gui/tools/frmTable.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <optional>
#include <sys/stat.h>

namespace
{

const QString Note = QStringLiteral("以上のソースをコピー・ペーストしてご利用ください。");

frmTable* openTableMaker(MainFixture& f)
{
    f.trigger("table");
    return tools::OpenTableMaker(*f.main);
}

void press(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

QString text(DocumentTextEdit* edit)
{
    return TextArea(edit).text();
}

// The markup the writer makes of the grid's rectangle, for comparison.
QString expectedTable(const QString& border, int rows, int columns, const QStringList& cells)
{
    return markup::TableMarkupText(border, rows, columns,
                                   [&](int r, int c) { return cells.at(r * 14 + c); });
}

QStringList emptyGrid()
{
    return QStringList(154);
}

void fill(frmTable* table, const QStringList& cells)
{
    for (int i = 0; i < 154; ++i)
        table->inText(i)->setText(cells.at(i));
}

} // namespace

class TestTableMaker : public QObject
{
    Q_OBJECT
private slots:
    void shiftF2OpensWithFocusOnFirstCell();
    void toolbarOpensIt();
    void windowLayout();
    void opensInsideTheArea();
    void tabOrder();
    void everyCellShowsItsText();
    void enterPressesOnlyTheFocusedButton_data();
    void enterPressesOnlyTheFocusedButton();
    void singleInstanceKeepsCells();
    void withoutTextAreaStillOpens_data();
    void withoutTextAreaStillOpens();
    void closesAndStartsEmpty();
    void closesTheColourMixerFirst();

    void tableButtons_data();
    void tableButtons();
    void typedCellsMakeTheDocument();
    void tableIsOneUndoStep();
    void emptyGridShowsMessage();
    void clearEmptiesEveryCell();

    void f6FromCellReachesRememberedDocument();
    void ctrlVInCellDoesNothing();

    void saveEmptyGrid();
    void saveAndLoadRoundTrip_data();
    void saveAndLoadRoundTrip();
    void loadUtf8Grid_data();
    void loadUtf8Grid();
    void saveAsksForItsOwnDialog();
    void failedSaveKeepsOldFileAndSays_data();
    void failedSaveKeepsOldFileAndSays();
    void cancelledDialogsDoNothing();
    void loadBadFiles_data();
    void loadBadFiles();
    void failedLoadChangesNoCell_data();
    void failedLoadChangesNoCell();
    void loadRefusesWhatIsNoFile_data();
    void loadRefusesWhatIsNoFile();
    void undecodableBytesSurviveLoadAndSave();
};

void TestTableMaker::shiftF2OpensWithFocusOnFirstCell()
{
    MainFixture f;
    f.showActive();
    QWidget* document = f.activeEdit();
    QTest::keyClick(f.main.get(), Qt::Key_F2, Qt::ShiftModifier);
    frmTable* table = tools::OpenTableMaker(*f.main);
    QVERIFY(table);
    QCOMPARE(f.activeChild()->widget(), table);
    QCOMPARE(f.activeChild()->windowTitle(), QStringLiteral("TABLE Maker"));
    QTRY_COMPARE(QApplication::focusWidget(), table->inText(0));
    QCOMPARE(f.module.TargetText.data(), document);
}

void TestTableMaker::toolbarOpensIt()
{
    MainFixture f;
    f.main->tbToolBar_ButtonClick(QStringLiteral("TableMaker"));
    QVERIFY(tools::OpenTableMaker(*f.main));
}

void TestTableMaker::windowLayout()
{
    MainFixture f;
    f.showActive();
    frmTable* table = openTableMaker(f);
    QMdiSubWindow* sub = f.activeChild();
    const QSize outer = platform::twipsToPixelsSize(10935, 5610);
    // Exactly the design's outer size, as long as the title bar leaves room for the buttons.
    QCOMPARE(sub->size(), outer);
    QCOMPARE(sub->minimumSize(), sub->maximumSize());
    QVERIFY(!(sub->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(sub->windowIcon().availableSizes().contains(QSize(16, 16)));
    QVERIFY(sub->windowIcon().availableSizes().contains(QSize(32, 32)));
    QVERIFY(sub->windowIcon().cacheKey() != f.children().first()->windowIcon().cacheKey());
    QCOMPARE(table->palette().color(QPalette::Window), QColor(192, 192, 192));

    for (int i = 0; i < 154; ++i) {
        const int r = i / 14;
        const int c = i % 14;
        QLineEdit* cell = table->inText(i);
        const QRect place =
            platform::twipsToPixelsRect(480 + 720 * c, 360 + 360 * r, i == 6 ? 855 : 735, 270);
        QCOMPARE(cell->geometry(), place);
        QCOMPARE(cell->palette().color(QPalette::Base),
                 c % 2 == 0 ? QColor(238, 255, 238) : QColor(241, 241, 255));
        QVERIFY(cell->text().isEmpty());
    }
    const QString digits = QStringLiteral("０１２３４５６７８９");
    const auto caption = [&](int n) { return n < 10 ? QString(digits.at(n)) : QString::number(n); };
    for (int r = 0; r < 11; ++r) {
        QCOMPARE(table->Label(r + 1)->text(), caption(r));
        QCOMPARE(table->Label(r + 1)->geometry(),
                 platform::twipsToPixelsRect(120, 360 + 360 * r, 255, 255));
    }
    for (int c = 0; c < 14; ++c) {
        QCOMPARE(table->Label(c + 12)->text(), caption(c));
        QCOMPARE(table->Label(c + 12)->alignment(), Qt::AlignCenter);
        QCOMPARE(table->Label(c + 12)->geometry(),
                 platform::twipsToPixelsRect(480 + 720 * c, 120, 735, 255));
    }
    const struct {
        QPushButton* button;
        const char* caption;
        int left, width, height;
    } buttons[] = {
        {table->Command1, "枠のある表", 840, 1335, 495},
        {table->Command2, "枠のない表", 2400, 1335, 495},
        {table->Command3, "クリア", 4320, 1455, 465},
        {table->Command5, "表ﾌｧｲﾙを開く", 6120, 1455, 495},
        {table->Command4, "一時保存", 7920, 1455, 495},
    };
    for (const auto& b : buttons) {
        QCOMPARE(b.button->text(), QString::fromUtf8(b.caption));
        QCOMPARE(b.button->geometry(),
                 platform::twipsToPixelsRect(b.left, 4680, b.width, b.height));
        // Nothing is cut off: the caption fits and the button lies inside the window.
        QVERIFY(b.button->fontMetrics().horizontalAdvance(b.button->text()) < b.button->width());
        QVERIFY(table->rect().contains(b.button->geometry()));
    }
    QVERIFY(table->rect().contains(table->inText(153)->geometry()));
}

void TestTableMaker::opensInsideTheArea()
{
    // Wide enough for the Table Maker beside nothing, not beside the document in front.
    MainFixture f;
    f.main->resize(1000, 700);
    f.showActive();
    f.trigger("table");
    QMdiSubWindow* sub = f.activeChild();
    QCOMPARE(sub->windowTitle(), QStringLiteral("TABLE Maker"));
    const QRect area = f.main->mdiArea()->viewport()->rect();
    QVERIFY2(area.contains(sub->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                                            .arg(sub->x())
                                                            .arg(sub->y())
                                                            .arg(sub->width())
                                                            .arg(sub->height())
                                                            .arg(area.width())
                                                            .arg(area.height())));
}

void TestTableMaker::tabOrder()
{
    MainFixture f;
    frmTable* table = openTableMaker(f);
    QList<QWidget*> expected;
    for (int i = 0; i < 154; ++i)
        expected << table->inText(i);
    expected << table->Command1 << table->Command2 << table->Command3 << table->Command4
             << table->Command5;
    for (qsizetype i = 1; i < expected.size(); ++i)
        QCOMPARE(expected.at(i - 1)->nextInFocusChain(), expected.at(i));
}

// The wide cell (0,6) reaches over (0,7): the later cell stands on top, so "abcdef" in (0,7)
// shows from its first letter, and the text of (0,6) stays clear of the part under (0,7).
void TestTableMaker::everyCellShowsItsText()
{
    MainFixture f;
    f.showActive();
    frmTable* table = openTableMaker(f);
    QLineEdit* wide = table->inText(6);
    QLineEdit* next = table->inText(7);
    QVERIFY(wide->geometry().right() > next->geometry().left());
    const QPoint overlap((next->geometry().left() + wide->geometry().right()) / 2,
                         next->geometry().center().y());
    QCOMPARE(table->childAt(overlap), next);
    wide->setText(QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    wide->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), wide);
    wide->end(false);
    wide->grab(); // a line edit scrolls its text when it paints
    const QRect inWide = wide->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QRect caret(wide->mapTo(table, inWide.topLeft()), inWide.size());
    // The rectangle is the caret widened by two pixels each side.
    QVERIFY2(caret.center().x() < next->geometry().left(),
             qPrintable(QStringLiteral("caret at %1, neighbour at %2")
                            .arg(caret.center().x())
                            .arg(next->geometry().left())));
}

void TestTableMaker::enterPressesOnlyTheFocusedButton_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("newWindows");
    QTest::addColumn<bool>("cleared");
    for (const auto& [name, key] : {std::pair{"Return", int(Qt::Key_Return)},
                                    std::pair{"keypad Enter", int(Qt::Key_Enter)}}) {
        QTest::addRow("%s on 枠のある表", name) << "Command1" << key << 1 << false;
        QTest::addRow("%s on 枠のない表", name) << "Command2" << key << 1 << false;
        QTest::addRow("%s on クリア", name) << "Command3" << key << 0 << true;
        // No button is a default that Enter presses from a cell.
        QTest::addRow("%s in a cell", name) << "inText(20)" << key << 0 << false;
    }
}

void TestTableMaker::enterPressesOnlyTheFocusedButton()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, newWindows);
    QFETCH(bool, cleared);
    MainFixture f;
    f.showActive();
    frmTable* table = openTableMaker(f);
    table->inText(0)->setText(QStringLiteral("x"));
    const qsizetype windows = f.children().size();
    auto* target = table->findChild<QWidget*>(focus);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(f.children().size(), windows + newWindows);
    QCOMPARE(table->inText(0)->text().isEmpty(), cleared);
}

void TestTableMaker::singleInstanceKeepsCells()
{
    MainFixture f;
    frmTable* table = openTableMaker(f);
    table->inText(5)->setText(QStringLiteral("kept"));
    QWidget* firstDocument = f.children().first()->widget()->findChild<QWidget*>("txtText");
    frmDocument* other = f.newDocument(QStringLiteral("other"));
    QCOMPARE(openTableMaker(f), table);
    QCOMPARE(f.children().size(), 3);
    QCOMPARE(f.activeChild()->widget(), table);
    QCOMPARE(table->inText(5)->text(), QStringLiteral("kept"));
    QCOMPARE(f.module.TargetText.data(), other->txtText);
    QVERIFY(f.module.TargetText.data() != firstDocument);

    // Brought back from an icon too.
    f.activeChild()->showMinimized();
    QCOMPARE(openTableMaker(f), table);
    QVERIFY(!f.activeChild()->isMinimized());
}

void TestTableMaker::withoutTextAreaStillOpens_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("no child") << "none";
    QTest::newRow("search-like tool window") << "tool";
    QTest::newRow("the Table Maker itself") << "table";
}

void TestTableMaker::withoutTextAreaStillOpens()
{
    QFETCH(QString, situation);
    MainFixture f;
    QWidget* remembered = f.activeEdit();
    f.module.TargetText = remembered;
    if (situation == QLatin1String("none")) {
        f.children().first()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        remembered = nullptr; // its window is gone
        QVERIFY(f.children().isEmpty());
    } else if (situation == QLatin1String("tool")) {
        addToolChild(*f.main, QStringLiteral("検索"), false);
    } else {
        openTableMaker(f);
    }
    QVERIFY(openTableMaker(f));
    QCOMPARE(f.module.TargetText.data(), remembered);
}

void TestTableMaker::closesAndStartsEmpty()
{
    MainFixture f;
    frmTable* table = openTableMaker(f);
    table->inText(0)->setText(QStringLiteral("x"));
    table->CommonDialog.FileName = QStringLiteral("/tmp/last.csv");
    f.activeChild()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!tools::OpenTableMaker(*f.main));
    table = openTableMaker(f);
    QVERIFY(table->inText(0)->text().isEmpty());
    QVERIFY(table->CommonDialog.FileName.isEmpty());
}

void TestTableMaker::closesTheColourMixerFirst()
{
    MainFixture f;
    QWidget* document = f.activeEdit();
    f.trigger("color");
    QVERIFY(frame::FindToolWindow<frmColor>(*f.main));
    QCOMPARE(f.activeChild()->windowTitle(), tools::ColorCaption);
    frmTable* table = openTableMaker(f);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frame::FindToolWindow<frmColor>(*f.main));
    QCOMPARE(f.activeChild()->widget(), table);
    // Not the mixer's code box: the document that was in front once the mixer closed.
    QCOMPARE(f.module.TargetText.data(), document);
}

void TestTableMaker::tableButtons_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");

    QStringList spaceInFirst = emptyGrid();
    spaceInFirst[0] = QStringLiteral(" ");
    QTest::newRow("one space in inText(0)") << spaceInFirst << 1 << 1;
    QStringList last = emptyGrid();
    last[153] = QStringLiteral("end");
    QTest::newRow("only inText(153)") << last << 11 << 14;
    QStringList two = emptyGrid();
    two[0] = QStringLiteral("a");
    two[20] = QStringLiteral("<B>b</B>");
    QTest::newRow("inText(0) and inText(20)") << two << 2 << 7;
    QStringList rowAndFive = emptyGrid();
    for (int c = 0; c < 14; ++c)
        rowAndFive[c] = QStringLiteral("列%1").arg(c);
    rowAndFive[70] = QStringLiteral("row 5");
    QTest::newRow("row 0 full and row 5 column 0") << rowAndFive << 6 << 14;
}

void TestTableMaker::tableButtons()
{
    QFETCH(QStringList, cells);
    QFETCH(int, rows);
    QFETCH(int, columns);
    MainFixture f;
    frmTable* table = openTableMaker(f);
    fill(table, cells);
    const int before = int(f.children().size());

    press(table->Command1);
    QCOMPARE(f.children().size(), before + 1);
    QCOMPARE(f.activeChild()->windowTitle(), documents::UntitledName);
    QCOMPARE(text(f.activeEdit()), expectedTable("1", rows, columns, cells));
    QVERIFY(f.activeEdit()->textCursor().atEnd());

    press(table->Command2);
    QCOMPARE(f.children().size(), before + 2);
    QCOMPARE(text(f.activeEdit()), expectedTable("0", rows, columns, cells));
    QCOMPARE(table->cellTexts(), cells);
}

void TestTableMaker::typedCellsMakeTheDocument()
{
    MainFixture f;
    f.showActive();
    QTest::keyClick(f.main.get(), Qt::Key_F2, Qt::ShiftModifier);
    frmTable* table = tools::OpenTableMaker(*f.main);
    QTRY_COMPARE(QApplication::focusWidget(), table->inText(0));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("b"));
    for (int i = 0; i < 14; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), table->inText(15));
    typeText(QApplication::focusWidget(), QStringLiteral("表"));
    press(table->Command1);
    QCOMPARE(text(f.activeEdit()),
             QStringList({"", "<TABLE border=\"1\" width=\"\"><TR>", "<TD align=\"center\">a</TD>",
                          "<TD align=\"center\">b</TD>", "</TR>", "<TR>",
                          "<TD align=\"center\">\u3000</TD>", "<TD align=\"center\">表</TD>",
                          "</TR>", "</TABLE>", "", Note})
                 .join(QStringLiteral("\r\n")));
}

void TestTableMaker::tableIsOneUndoStep()
{
    MainFixture f;
    frmTable* table = openTableMaker(f);
    table->inText(153)->setText(QStringLiteral("x"));
    press(table->Command1);
    DocumentTextEdit* edit = f.activeEdit();
    QVERIFY(edit->document()->isUndoAvailable());
    f.trigger("mnuEditUndo");
    QCOMPARE(text(edit), QString());
    QVERIFY(!edit->document()->isUndoAvailable());
}

void TestTableMaker::emptyGridShowsMessage()
{
    MainFixture f;
    frmTable* table = openTableMaker(f);
    const int before = int(f.children().size());
    for (QPushButton* button : {table->Command1, table->Command2}) {
        dialogs().expectMessage();
        press(button);
        QCOMPARE(dialogs().messages().last(), QStringLiteral("データが入力されていません！"));
        QCOMPARE(f.children().size(), before);
    }
}

void TestTableMaker::clearEmptiesEveryCell()
{
    MainFixture f;
    frmTable* table = openTableMaker(f);
    for (int i = 0; i < 154; ++i)
        table->inText(i)->setText(QString::number(i));
    press(table->Command3);
    QCOMPARE(table->cellTexts(), emptyGrid());
    dialogs().expectMessage();
    press(table->Command1);
    QCOMPARE(dialogs().messages(), QStringList{tools::NoDataMessage});
}

void TestTableMaker::f6FromCellReachesRememberedDocument()
{
    MainFixture f;
    f.showActive();
    frmDocument* doc = f.newDocument(QStringLiteral("word"));
    TextArea(doc->txtText).setSelStart(0);
    TextArea(doc->txtText).setSelLength(4);
    QTest::keyClick(f.main.get(), Qt::Key_F2, Qt::ShiftModifier);
    frmTable* table = tools::OpenTableMaker(*f.main);
    QTRY_COMPARE(QApplication::focusWidget(), table->inText(0));
    QTest::keyClick(table->inText(0), Qt::Key_F6);
    QCOMPARE(TextArea(doc->txtText).text(), QStringLiteral("<B>word</B>"));
    QCOMPARE(f.activeChild()->widget(), doc);
    QVERIFY(table->inText(0)->text().isEmpty());
}

void TestTableMaker::ctrlVInCellDoesNothing()
{
    MainFixture f;
    f.showActive();
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    DocumentTextEdit* document = f.activeEdit();
    const QString before = text(document);
    QTest::keyClick(f.main.get(), Qt::Key_F2, Qt::ShiftModifier);
    frmTable* table = tools::OpenTableMaker(*f.main);
    QTRY_COMPARE(QApplication::focusWidget(), table->inText(0));
    QTest::keyClick(table->inText(0), Qt::Key_V, Qt::ControlModifier);
    // The menu's Paste ran, found no text area in the Table Maker and did nothing.
    QVERIFY(table->inText(0)->text().isEmpty());
    QCOMPARE(text(document), before);
    QCOMPARE(f.activeChild()->widget(), table);
}

void TestTableMaker::saveEmptyGrid()
{
    QTemporaryDir dir;
    MainFixture f;
    frmTable* table = openTableMaker(f);
    const QString path = dir.filePath(QStringLiteral("empty.csv"));
    dialogs().chooseFile(path);
    press(table->Command4);
    const QByteArray bytes = readFileBytes(path);
    QCOMPARE(bytes.size(), 473);
    const QByteArray line = QByteArray("\"\"") + QByteArray(",\"\"").repeated(13) + "\r\n";
    QCOMPARE(bytes, line.repeated(11));
}

void TestTableMaker::saveAndLoadRoundTrip_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("encoding"); // of the file written, as iconv names it

    QStringList cells = emptyGrid();
    cells[0] = QStringLiteral("  spaces at both ends  ");
    cells[1] = QStringLiteral("日本語ﾃｰﾌﾞﾙ");
    cells[2] = QStringLiteral("a,b,,c");
    cells[3] = QStringLiteral("say \"hi\"");
    cells[4] = QStringLiteral("\"");
    cells[77] = QStringLiteral(" ");
    cells[152] = QStringLiteral("①～￢"); // NEC and IBM characters of the code page
    QTest::newRow("every value fits code page 932") << cells << "CP932";
    // Values the code page cannot hold: written as references they would come back as such.
    for (const QString& value :
         {QStringLiteral("€"), QStringLiteral("〜"), QStringLiteral("é"), QStringLiteral("😀")}) {
        QStringList withValue = cells;
        withValue[153] = value;
        QTest::addRow("%s does not fit: UTF-8", qPrintable(value)) << withValue << "UTF-8 BOM";
    }
    // ﾃｽ is C3 BD in the code page, which also reads as UTF-8 for ý.
    QStringList kana = emptyGrid();
    kana[0] = QStringLiteral("ﾃｽ");
    QTest::newRow("code page bytes that read as UTF-8") << kana << "UTF-8 BOM";
}

void TestTableMaker::saveAndLoadRoundTrip()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, encoding);
    QTemporaryDir dir;
    MainFixture f;
    frmTable* table = openTableMaker(f);
    fill(table, cells);
    const QString path = dir.filePath(QStringLiteral("grid.csv"));
    dialogs().chooseFile(path);
    press(table->Command4);
    QString lines;
    for (int r = 0; r < 11; ++r) {
        QStringList quoted;
        for (int c = 0; c < 14; ++c)
            quoted +=
                u'"' + QString(cells.at(r * 14 + c)).replace(u'"', QStringLiteral("\"\"")) + u'"';
        lines += quoted.join(u',') + QStringLiteral("\r\n");
    }
    const QByteArray expected = encoding == QLatin1String("CP932")
                                    ? iconvFromUtf8("CP932", lines)
                                    : "\xef\xbb\xbf" + lines.toUtf8();
    QVERIFY(!expected.isEmpty());
    QCOMPARE(readFileBytes(path).toHex(' '), expected.toHex(' '));

    press(table->Command3);
    dialogs().chooseFile(path);
    press(table->Command5);
    QCOMPARE(table->cellTexts(), cells);
}

void TestTableMaker::saveAsksForItsOwnDialog()
{
    QTemporaryDir dir;
    MainFixture f;
    f.main->dlgCommonDialog().FileName = QStringLiteral("/somewhere/page.htm");
    frmTable* table = openTableMaker(f);
    const QString first = dir.filePath(QStringLiteral("noext"));
    dialogs().chooseFile(first);
    press(table->Command4);
    dialogs().chooseFile(first);
    press(table->Command5);
    dialogs().cancelFile();
    press(table->Command4);

    const QList<ScriptedDialogs::Shown> shown = dialogs().shown;
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].request.kind, platform::FileDialogKind::Save);
    QVERIFY(shown[0].request.confirmOverwrite);
    QVERIFY(shown[0].request.defaultSuffix.isEmpty());
    QVERIFY(shown[0].request.initialPath.isEmpty()); // not the main window's dialog
    QCOMPARE(shown[1].request.kind, platform::FileDialogKind::Open);
    QCOMPARE(shown[1].request.initialPath, first);
    QCOMPARE(shown[2].request.initialPath, first);
    QVERIFY(shown[2].request.confirmOverwrite);
    for (const auto& s : shown)
        QCOMPARE(s.request.nameFilter, platform::QtNameFilter(tools::GridFileFilter));
    QVERIFY(QFile::exists(first)); // no extension added
    QCOMPARE(f.main->dlgCommonDialog().FileName, QStringLiteral("/somewhere/page.htm"));
}

void TestTableMaker::failedSaveKeepsOldFileAndSays_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << "folder" << QStringLiteral("通常のファイルではありません。");
    QTest::newRow("a missing folder's file")
        << "missing/grid.csv" << QStringLiteral("保存先のフォルダーがありません。");
    QTest::newRow("a file without write permission")
        << "old.csv" << QStringLiteral("書き込む権限がありません。");
}

void TestTableMaker::failedSaveKeepsOldFileAndSays()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("folder/inside.txt")), "old"));
    const QString oldGrid = dir.filePath(QStringLiteral("old.csv"));
    QVERIFY(writeFileBytes(oldGrid, "\"old\"\r\n"));
    QVERIFY(QFile::setPermissions(oldGrid, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    MainFixture f;
    frmTable* table = openTableMaker(f);
    table->inText(0)->setText(QStringLiteral("new"));
    const QString path = dir.filePath(target);
    dialogs().chooseFile(path);
    dialogs().expectMessage();
    press(table->Command4);
    QCOMPARE(dialogs().messages(),
             QStringList{QStringLiteral("ファイルを保存できませんでした。\r\n") + path +
                         QStringLiteral("\r\n") + reason});
    QCOMPARE(readFileBytes(dir.filePath(QStringLiteral("folder/inside.txt"))), QByteArray("old"));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
    QCOMPARE(table->inText(0)->text(), QStringLiteral("new"));
    QCOMPARE(readFileBytes(oldGrid), QByteArray("\"old\"\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList({QStringLiteral("folder"), QStringLiteral("old.csv")}));
}

void TestTableMaker::cancelledDialogsDoNothing()
{
    QTemporaryDir dir;
    MainFixture f;
    frmTable* table = openTableMaker(f);
    table->inText(0)->setText(QStringLiteral("x"));
    dialogs().cancelFile();
    press(table->Command4);
    dialogs().cancelFile();
    press(table->Command5);
    dialogs().chooseFile(QString());
    press(table->Command5);
    QCOMPARE(table->inText(0)->text(), QStringLiteral("x"));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestTableMaker::loadBadFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The cells the load sets, by index; every other cell keeps "old".
    QTest::addColumn<QStringList>("values");

    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("20 values") << QByteArray("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20")
                               << QStringList{"1",  "2",  "3",  "4",  "5",  "6",  "7",
                                              "8",  "9",  "10", "11", "12", "13", "14",
                                              "15", "16", "17", "18", "19", "20"};
    QStringList all;
    for (int i = 0; i < 154; ++i)
        all << QString::number(i);
    QTest::newRow("one line of 154 values") << all.join(u',').toLatin1() << all;
    QTest::newRow("values after the 154th")
        << (all.join(u',') + QStringLiteral(",extra,more\r\n")).toLatin1() << all;
    QTest::newRow("missing closing quote")
        << QByteArray("\"a\",\"b,c\r\nd") << QStringList{"a", "b,c\r\nd"};
    QTest::newRow("text after a closing quote")
        << QByteArray("\"a\"junk,\"b\"") << QStringList{"a", "b"};
    QTest::newRow("lone CR and LF") << QByteArray("a\rb\nc") << QStringList{"a", "b", "c"};
    QTest::newRow("undecodable bytes")
        << QByteArray("\"\x81\",\xff")
        << QStringList{platform::DecodeCp932("\x81"), platform::DecodeCp932("\xff")};
    // Several megabytes: only the first 154 values are read.
    QTest::newRow("several megabytes")
        << QByteArray("\"v\",").repeated(2000000) << QStringList(154, QStringLiteral("v"));
}

void TestTableMaker::loadBadFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, values);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.csv"));
    QVERIFY(writeFileBytes(path, bytes));
    MainFixture f;
    frmTable* table = openTableMaker(f);
    fill(table, QStringList(154, QStringLiteral("old")));
    dialogs().chooseFile(path);
    press(table->Command5);
    QStringList expected = QStringList(154, QStringLiteral("old"));
    for (qsizetype i = 0; i < values.size(); ++i)
        expected[i] = values.at(i);
    QCOMPARE(table->cellTexts(), expected);
}

void TestTableMaker::loadUtf8Grid_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("values");

    const QString line = QStringLiteral("\"東京\",\"〜\",\"€\"\r\n");
    const QStringList values{"東京", "〜", "€"};
    QTest::newRow("UTF-8 with the byte-order mark") << "\xef\xbb\xbf" + line.toUtf8() << values;
    QTest::newRow("UTF-8 without it") << line.toUtf8() << values;
    QTest::newRow("the mark before an unquoted value is no part of it") << QByteArray("\xef\xbb\xbf"
                                                                                      "a,b")
                                                                        << QStringList{"a", "b"};
    QTest::newRow("only the mark") << QByteArray("\xef\xbb\xbf") << QStringList{};
    QTest::newRow("code page 932 stays code page 932")
        << iconvFromUtf8("CP932", QStringLiteral("\"東京\",\"ｱｲ\"\r\n"))
        << QStringList{"東京", "ｱｲ"};
    // Valid UTF-8 for 64 KB, then a byte that is not: the whole file is code page 932.
    QByteArray late = QByteArray("\"") + QStringLiteral("ﾃｽ").toUtf8() + "\",";
    late += QByteArray(70000, ' ') + "\"" + iconvFromUtf8("CP932", QStringLiteral("日本")) + '"';
    QTest::newRow("code page 932 found after a piece of UTF-8")
        << late << QStringList{platform::DecodeCp932(QStringLiteral("ﾃｽ").toUtf8()), "日本"};
}

void TestTableMaker::loadUtf8Grid()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, values);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.csv"));
    QVERIFY(writeFileBytes(path, bytes));
    MainFixture f;
    frmTable* table = openTableMaker(f);
    fill(table, QStringList(154, QStringLiteral("old")));
    dialogs().chooseFile(path);
    press(table->Command5);
    QStringList expected = QStringList(154, QStringLiteral("old"));
    for (qsizetype i = 0; i < values.size(); ++i)
        expected[i] = values.at(i);
    QCOMPARE(table->cellTexts(), expected);
}

void TestTableMaker::failedLoadChangesNoCell_data()
{
    QTest::addColumn<QString>("inject");   // empty: none
    QTest::addColumn<QByteArray>("value"); // each of the 154 values
    // About 154 KB, so that reading takes several pieces.
    const QByteArray long1000 = QByteArray("\x93\xfa").repeated(500);
    QTest::newRow("read error at the second read") << "read:error=EIO:when=2" << long1000;
    QTest::newRow("read error at the first read") << "read:error=EIO:when=1" << long1000;
    QTest::newRow("read error at the last read") << "read:error=EIO:when=3" << long1000;
    QTest::newRow("a value longer than a page") << "" << QByteArray(130000, 'v');
}

void TestTableMaker::failedLoadChangesNoCell()
{
    QFETCH(QString, inject);
    QFETCH(QByteArray, value);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.csv"));
    QVERIFY(writeFileBytes(path, ("\"" + value + "\",").repeated(154)));
    MainFixture f;
    frmTable* table = openTableMaker(f);
    fill(table, QStringList(154, QStringLiteral("old")));
    dialogs().chooseFile(path);
    {
        std::optional<InjectedFault> fault;
        if (!inject.isEmpty()) {
            fault.emplace(path, QStringLiteral("read"), inject);
            if (!fault->isActive())
                QSKIP("strace cannot attach to the test");
        }
        press(table->Command5);
    }
    QCOMPARE(table->cellTexts(), QStringList(154, QStringLiteral("old")));
    // The same file without a fault loads.
    if (!inject.isEmpty()) {
        dialogs().chooseFile(path);
        press(table->Command5);
        QCOMPARE(table->cellTexts(), QStringList(154, platform::DecodeCp932(value)));
    }
}

void TestTableMaker::loadRefusesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("pipe") << "pipe";
}

void TestTableMaker::loadRefusesWhatIsNoFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thing.csv"));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("thing.csv")));
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    MainFixture f;
    frmTable* table = openTableMaker(f);
    fill(table, QStringList(154, QStringLiteral("old")));
    dialogs().chooseFile(path);
    press(table->Command5); // a pipe with no writer must not hang
    QCOMPARE(table->cellTexts(), QStringList(154, QStringLiteral("old")));
}

void TestTableMaker::undecodableBytesSurviveLoadAndSave()
{
    QTemporaryDir dir;
    QByteArray bytes = QByteArray("\"\x81\",\"\xa0\xfd\",\"\x82\xa0\"");
    bytes += QByteArray(",\"\"").repeated(11) + "\r\n";
    bytes += (QByteArray("\"\"") + QByteArray(",\"\"").repeated(13) + "\r\n").repeated(10);
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    QVERIFY(writeFileBytes(in, bytes));
    MainFixture f;
    frmTable* table = openTableMaker(f);
    dialogs().chooseFile(in);
    press(table->Command5);
    dialogs().chooseFile(out);
    press(table->Command4);
    QCOMPARE(readFileBytes(out).toHex(' '), bytes.toHex(' '));
}

QUILLMERE_TEST_MAIN(TestTableMaker)
#include "tst_tablemaker.moc"
