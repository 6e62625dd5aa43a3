// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"

#include "core/app/CommandLine.h"
#include "core/platform/AppTitle.h"
#include "core/platform/Settings.h"
#include "gui/app/StatusBar.h"
#include "gui/app/ToolBar.h"
#include "gui/documents/ActiveText.h"
#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"
#include "gui/frame/ToolWindows.h"
#include "gui/platform/Twips.h"
#include "gui/tools/frmColor.h"
#include "gui/tools/frmSearch.h"
#include "gui/tools/frmTable.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void firstStartUsesDefaults();
    void firstStartWindowFitsItsScreen();
    void geometryRoundTrip();
    void minimizedExitWritesNothing();
    void maximizedExitStoresMaximizedBounds();
    void storedValueNotANumber_data();
    void storedValueNotANumber();
    void commandLineIsKeptWhole();

    void closeActsOnActiveChild();
    void closingChildActivatesThePreviousOne_data();
    void closingChildActivatesThePreviousOne();
    void everyPartOfAToolWindowScrollsIntoView_data();
    void everyPartOfAToolWindowScrollsIntoView();
    void toolWindowsOpenInSight_data();
    void toolWindowsOpenInSight();
    void toolWindowKeepsItsFrameOverAMaximisedDocument_data();
    void toolWindowKeepsItsFrameOverAMaximisedDocument();
    void childrenThatFitStandInsideTheVisibleArea();
    void tileWindows_data();
    void tileWindows();
    void tileRestoresMaximizedAndLeavesIconRow();
    void cascadeAndArrangeIcons();
    void viewSwitchesKeepCheckMarkAndVisibility();

    void shortcutsReachTheirActions_data();
    void shortcutsReachTheirActions();
    void unboundKeysRunNothing_data();
    void unboundKeysRunNothing();
    void pasteKeyInLineEditRunsPaste();
    void altAndCtrlKeysTypeNothing_data();
    void altAndCtrlKeysTypeNothing();
    void ctrlF4IsLeftAlignNotClose();
    void toolbarDispatch_data();
    void toolbarDispatch();
    void toolbarWrapsAtDefaultWidth();
    void toolbarOneRowWhenWide();
    void picturesForScaledScreens();
    void windowMenuListsAndActivatesChildren();
    void statusBarPanels();
    void statusPanelsAtWidth_data();
    void statusPanelsAtWidth();
    void statusPanelsShowDateAndMinutes();
    void hiddenMenusOpenNearWindow_data();
    void hiddenMenusOpenNearWindow();
};

namespace
{

QString stored(const char* key)
{
    return platform::GetSetting(platform::AppTitle, QStringLiteral("Settings"),
                                QString::fromLatin1(key), QStringLiteral("<none>"));
}

void store(const char* key, const QString& value)
{
    platform::SaveSetting(platform::AppTitle, QStringLiteral("Settings"), QString::fromLatin1(key),
                          value);
}

QRect twipsRect(double l, double t, double w, double h)
{
    return platform::twipsToPixelsRect(l, t, w, h);
}

// Every action of the menus reports here instead of running its command.
struct ActionRecorder {
    explicit ActionRecorder(frmMain& main)
    {
        for (QAction* a : main.findChildren<QAction*>()) {
            if (a->objectName().isEmpty())
                continue;
            QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
            QObject::connect(a, &QAction::triggered, a,
                             [this, a] { triggered << a->objectName(); });
        }
    }
    QStringList triggered;
};

QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}

} // namespace

void TestMainWindow::init()
{
    clearSettings();
}

void TestMainWindow::firstStartUsesDefaults()
{
    {
        MainFixture f;
        f.main->show();
        f.main->close();
    }
    // 800 twips is 53⅓ pixels: an unmoved window writes back what it read.
    QCOMPARE(stored("MainLeft"), QStringLiteral("800"));
    QCOMPARE(stored("MainTop"), QStringLiteral("800"));
    QCOMPARE(stored("MainWidth"), QStringLiteral("3840"));
    QCOMPARE(stored("MainHeight"), QStringLiteral("5120"));
    MainFixture f;
    QCOMPARE(f.main->frameGeometry(), twipsRect(800, 800, 3840, 5120));
    QCOMPARE(f.main->windowTitle(), QStringLiteral("Quillmere"));
    QCOMPARE(f.children().size(), 1);
    QCOMPARE(f.activeChild()->windowTitle(), QStringLiteral("新規作成.htm"));
    QVERIFY(f.module.CurrentPath.isEmpty());
}

// With nothing stored the window fits the screen it opens on, its status bar in sight: at a
// scale of 2 on a 1024 x 768 screen (tst_mainwindow_scaled) the defaults reach past it.
void TestMainWindow::firstStartWindowFitsItsScreen()
{
    MainFixture f;
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
    const QRect screen = f.main->screen()->availableGeometry();
    QVERIFY2(screen.contains(f.main->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3 x %4 on a screen of %5 x %6")
                            .arg(f.main->frameGeometry().x())
                            .arg(f.main->frameGeometry().y())
                            .arg(f.main->frameGeometry().width())
                            .arg(f.main->frameGeometry().height())
                            .arg(screen.width())
                            .arg(screen.height())));
    QWidget* status = f.main->findChild<QStatusBar*>();
    QVERIFY(status && status->isVisible());
    const QRect bar(status->mapToGlobal(QPoint(0, 0)), status->size());
    QVERIFY(screen.contains(bar));
}

void TestMainWindow::geometryRoundTrip()
{
    store("MainLeft", QStringLiteral("1500"));
    store("MainTop", QStringLiteral("-300"));
    store("MainWidth", QStringLiteral("9000"));
    store("MainHeight", QStringLiteral("6000"));
    {
        MainFixture f;
        // Off the screen is applied as it is.
        QCOMPARE(f.main->frameGeometry(), twipsRect(1500, -300, 9000, 6000));
        f.main->show();
        f.main->move(f.main->pos() + QPoint(10, 20));
        f.main->resize(f.main->size() + QSize(30, 40));
        f.main->close();
    }
    QCOMPARE(stored("MainLeft"), QStringLiteral("1650"));
    QCOMPARE(stored("MainTop"), QStringLiteral("0"));
    QCOMPARE(stored("MainWidth"), QStringLiteral("9450"));
    QCOMPARE(stored("MainHeight"), QStringLiteral("6600"));
    MainFixture again;
    QCOMPARE(again.main->frameGeometry(), twipsRect(1650, 0, 9450, 6600));
}

void TestMainWindow::minimizedExitWritesNothing()
{
    store("MainLeft", QStringLiteral("1500"));
    MainFixture f;
    f.main->show();
    f.main->move(300, 300);
    f.main->showMinimized();
    QVERIFY(f.main->isMinimized());
    f.main->close();
    QCOMPARE(stored("MainLeft"), QStringLiteral("1500"));
    QCOMPARE(stored("MainTop"), QStringLiteral("<none>"));
}

void TestMainWindow::maximizedExitStoresMaximizedBounds()
{
    QRect maximized;
    {
        MainFixture f;
        f.main->showMaximized();
        QTRY_VERIFY(f.main->isMaximized());
        QTRY_VERIFY(f.main->frameGeometry().width() > twipsRect(0, 0, 3840, 0).width());
        maximized = f.main->frameGeometry();
        f.main->close();
    }
    QCOMPARE(stored("MainWidth"), QString::number(maximized.width() * 15));
    MainFixture again;
    QVERIFY(!again.main->isMaximized());
    QCOMPARE(again.main->frameGeometry(), maximized);
}

void TestMainWindow::storedValueNotANumber_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("empty left") << QByteArray("MainLeft") << QString();
    QTest::newRow("letters top") << QByteArray("MainTop") << QStringLiteral("abc");
    QTest::newRow("overflowing width") << QByteArray("MainWidth") << QStringLiteral("1e999");
    QTest::newRow("not a number height") << QByteArray("MainHeight") << QStringLiteral("nan");
}

void TestMainWindow::storedValueNotANumber()
{
    QFETCH(QByteArray, key);
    QFETCH(QString, value);
    QHash<QByteArray, double> values{
        {"MainLeft", 1500}, {"MainTop", 1200}, {"MainWidth", 6000}, {"MainHeight", 4500}};
    const QHash<QByteArray, double> defaults{
        {"MainLeft", 800}, {"MainTop", 800}, {"MainWidth", 3840}, {"MainHeight", 5120}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        store(it.key().constData(), QString::number(it.value()));
    store(key.constData(), value);
    values[key] = defaults[key];
    MainFixture f;
    QCOMPARE(f.main->frameGeometry(), twipsRect(values["MainLeft"], values["MainTop"],
                                                values["MainWidth"], values["MainHeight"]));
}

void TestMainWindow::commandLineIsKeptWhole()
{
    // One word is one name: its spaces and quotes stay, nothing is split or stripped.
    QCOMPARE(ParseCommandLine({"quillmere", "\"/tmp/a b.htm\""}, false).files,
             QStringList{AbsoluteFileName(QStringLiteral("\"/tmp/a b.htm\""))});
    QCOMPARE(ParseCommandLine({"quillmere", "/tmp/say \"hi\".htm"}, false).files,
             QStringList{QStringLiteral("/tmp/say \"hi\".htm")});
    QCOMPARE(ParseCommandLine({"quillmere"}, false).files, QStringList());
    QCOMPARE(ParseCommandLine({"quillmere", "/tmp/\xe6\x97\xa5 \xe6\x9c\xac.htm"}, false).files,
             QStringList{QStringLiteral("/tmp/日 本.htm")});
    MainFixture f(QStringLiteral("\"/nowhere/a b.htm\""));
    QCOMPARE(f.module.CurrentPath, AbsoluteFileName(QStringLiteral("\"/nowhere/a b.htm\"")));
    QCOMPARE(f.children().size(), 0);
}

void TestMainWindow::closeActsOnActiveChild()
{
    MainFixture f;
    QMdiSubWindow* doc = f.activeChild();
    addToolChild(*f.main, QStringLiteral("TABLE Maker"), false);
    f.trigger("mnuFileClose");
    QTRY_COMPARE(f.children().size(), 1);
    QCOMPARE(f.children().constFirst(), doc);
    f.trigger("mnuFileClose");
    QTRY_COMPARE(f.children().size(), 0);
    f.trigger("mnuFileClose"); // nothing left: nothing happens
    f.trigger("mnuWindowTileHorizontal");
    f.trigger("mnuWindowCascade");
}

void TestMainWindow::closingChildActivatesThePreviousOne_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("mixer: コピー") << "copy";
    QTest::newRow("mixer: Esc") << "escape";
    QTest::newRow("mixer: its close box") << "close box";
    QTest::newRow("mixer: 閉じる") << "mnuFileClose";
    QTest::newRow("document: 閉じる") << "document";
    QTest::newRow("a page from the Table Maker") << "table page";
}

// Three tiled documents, the middle one in front; whatever opens from it and then closes, the
// user is back in it, and a paste lands there.
void TestMainWindow::closingChildActivatesThePreviousOne()
{
    QFETCH(QString, how);
    MainFixture f(QStringLiteral("none"));
    f.showActive();
    f.main->resize(800, 600);
    frmDocument* a = f.newDocument(QStringLiteral("a"));
    frmDocument* b = f.newDocument(QStringLiteral("b"));
    frmDocument* c = f.newDocument(QStringLiteral("c"));
    f.trigger("mnuWindowTileVertical");
    QMdiSubWindow* expected = documents::ChildWindowOf(b);
    f.main->mdiArea()->setActiveSubWindow(expected);
    if (how == QLatin1String("document")) {
        f.main->mdiArea()->setActiveSubWindow(documents::ChildWindowOf(c));
        f.main->mdiArea()->setActiveSubWindow(documents::ChildWindowOf(a));
        f.trigger("mnuFileClose");
        expected = documents::ChildWindowOf(c);
    } else if (how == QLatin1String("table page")) {
        f.trigger("table");
        frmTable* table = tools::OpenTableMaker(*f.main);
        expected = f.activeChild();
        table->inText(0)->setText(QStringLiteral("x"));
        table->Command1->click();
        QVERIFY(f.activeChild() != expected);
        dialogs().answerQuestion(platform::Answer::No); // the new page is unsaved
        f.trigger("mnuFileClose");
    } else {
        f.trigger("color");
        auto* mixer = frame::FindToolWindow<frmColor>(*f.main);
        QVERIFY(mixer);
        QPointer<QMdiSubWindow> sub = documents::ChildWindowOf(mixer);
        if (how == QLatin1String("copy"))
            mixer->cmdOK->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(mixer->cmdOK, Qt::Key_Escape);
        else if (how == QLatin1String("close box"))
            sub->close();
        else
            f.trigger("mnuFileClose");
        QTRY_VERIFY(!sub);
    }
    QCOMPARE(f.activeChild(), expected);
    if (how == QLatin1String("copy")) {
        f.trigger("mnuEditPaste");
        QCOMPARE(TextArea(b->txtText).text(), QStringLiteral("#000000b"));
        QCOMPARE(TextArea(a->txtText).text(), QStringLiteral("a"));
    }
}

void TestMainWindow::everyPartOfAToolWindowScrollsIntoView_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("colour mixer") << QByteArray("color");
    QTest::newRow("search dialog") << QByteArray("mnuSearch");
    QTest::newRow("Table Maker") << QByteArray("table");
}

// At the first-start size the document area is smaller than the tool windows: scrolling the
// area brings each of their corners, and so every button and the close box, into view.
void TestMainWindow::everyPartOfAToolWindowScrollsIntoView()
{
    QFETCH(QByteArray, command);
    MainFixture f;
    f.showActive();
    f.trigger(command.constData());
    QMdiSubWindow* sub = f.activeChild();
    QVERIFY(sub && sub->widget()->findChild<QPushButton*>());
    QMdiArea* area = f.main->mdiArea();
    QWidget* viewport = area->viewport();
    QTRY_VERIFY(area->horizontalScrollBar()->maximum() > 0 ||
                area->verticalScrollBar()->maximum() > 0);
    QScrollBar* h = area->horizontalScrollBar();
    QScrollBar* v = area->verticalScrollBar();
    // Scrolls so that the widget's far corner is in view, or as near as the bars go.
    const auto scrollTo = [&](QWidget* w) {
        h->setValue(h->minimum());
        v->setValue(v->minimum());
        QApplication::processEvents();
        const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
        h->setValue(h->minimum() + std::max(0, r.right() - viewport->rect().right()));
        v->setValue(v->minimum() + std::max(0, r.bottom() - viewport->rect().bottom()));
        QApplication::processEvents();
        return QRect(w->mapTo(viewport, QPoint(0, 0)), w->size());
    };
    QList<QWidget*> parts{sub};
    for (QPushButton* button : sub->widget()->findChildren<QPushButton*>())
        parts << button;
    for (QWidget* part : parts) {
        const QRect r = scrollTo(part);
        const QString what = part->objectName();
        if (part == sub) {
            // The whole window cannot be seen at once, but its right and bottom edges can.
            QVERIFY2(r.right() <= viewport->rect().right(), qPrintable(what));
            QVERIFY2(r.bottom() <= viewport->rect().bottom(), qPrintable(what));
        } else {
            QVERIFY2(viewport->rect().contains(r), qPrintable(what));
        }
    }
    // Scrolled back, the top-left corner with the caption is in view too.
    h->setValue(h->minimum());
    v->setValue(v->minimum());
    QApplication::processEvents();
    QVERIFY(sub->x() >= 0 && sub->y() >= 0);
}

void TestMainWindow::toolWindowsOpenInSight_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QSize>("mainSize"); // empty: the first-start size
    for (const auto& [name, command] :
         {std::pair("colour mixer", "color"), std::pair("search dialog", "mnuSearch"),
          std::pair("Table Maker", "table")}) {
        QTest::addRow("%s at the first-start size", name) << QByteArray(command) << QSize();
        QTest::addRow("%s in a large window", name) << QByteArray(command) << QSize(1000, 800);
    }
}

// Whatever opens can be seen: wholly where it fits, else its top-left corner with the caption.
void TestMainWindow::toolWindowsOpenInSight()
{
    QFETCH(QByteArray, command);
    QFETCH(QSize, mainSize);
    MainFixture f;
    f.showActive();
    if (!mainSize.isEmpty())
        f.main->resize(mainSize);
    f.trigger(command.constData());
    QMdiSubWindow* sub = f.activeChild();
    QVERIFY(sub && sub->widget()->findChild<QPushButton*>());
    QWidget* viewport = f.main->mdiArea()->viewport();
    const QRect place = sub->geometry();
    QVERIFY2(viewport->rect().contains(place.topLeft()),
             qPrintable(QStringLiteral("at %1,%2 in an area of %3 x %4")
                            .arg(place.x())
                            .arg(place.y())
                            .arg(viewport->width())
                            .arg(viewport->height())));
    if (place.width() <= viewport->width() && place.height() <= viewport->height())
        QVERIFY(viewport->rect().contains(place));
}

void TestMainWindow::toolWindowKeepsItsFrameOverAMaximisedDocument_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("colour mixer") << QByteArray("color");
    QTest::newRow("search dialog") << QByteArray("mnuSearch");
    QTest::newRow("Table Maker") << QByteArray("table");
}

// A tool window keeps its own size and frame over a maximised document, which stays
// maximised behind it; a new document still opens maximised, as Qt's MDI area has it.
void TestMainWindow::toolWindowKeepsItsFrameOverAMaximisedDocument()
{
    QFETCH(QByteArray, command);
    MainFixture f;
    f.showActive();
    f.main->resize(1000, 800);
    QMdiArea* area = f.main->mdiArea();
    QMdiSubWindow* doc = f.activeChild();
    QVERIFY(doc);
    f.trigger(command.constData());
    QMdiSubWindow* tool = f.activeChild();
    QVERIFY(tool && tool != doc);
    const QSize own = tool->size();
    tool->close();
    QTRY_COMPARE(f.activeChild(), doc);

    doc->showMaximized();
    const QString caption = f.main->windowTitle();
    f.trigger(command.constData());
    tool = f.activeChild();
    QVERIFY(tool && tool != doc);
    for (int round = 0; round < 2; ++round) {
        QVERIFY(!tool->isMaximized());
        QCOMPARE(tool->size(), own);
        QVERIFY(doc->isMaximized());
        QCOMPARE(f.main->windowTitle(), caption);
        // To the document and back.
        area->setActiveSubWindow(doc);
        QVERIFY(doc->isMaximized());
        QVERIFY(!tool->isMaximized());
        area->setActiveSubWindow(tool);
        QCOMPARE(f.activeChild(), tool);
    }
    area->setActiveSubWindow(doc);
    f.newDocument(QStringLiteral("<P>"));
    QVERIFY(f.activeChild() != doc && f.activeChild()->isMaximized());
    QVERIFY(!tool->isMaximized());
}

// Three pages opened at once into a 16,500-twip window: each child that fits the visible
// area stands wholly inside it, clear of the scroll bars, its close box in reach.
void TestMainWindow::childrenThatFitStandInsideTheVisibleArea()
{
    QTemporaryDir dir;
    QStringList files;
    for (const char* name : {"a.htm", "b.htm", "c.htm"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<P>page</P>\r\n");
        files << file.fileName();
    }
    store("MainLeft", QStringLiteral("0"));
    store("MainTop", QStringLiteral("0"));
    store("MainWidth", QStringLiteral("16500"));
    store("MainHeight", QStringLiteral("8000"));
    MainFixture f(files);
    f.showActive();
    QCOMPARE(f.children().size(), 3);
    QWidget* viewport = f.main->mdiArea()->viewport();
    for (QMdiSubWindow* sub : f.children()) {
        if (sub->width() > viewport->width() || sub->height() > viewport->height())
            continue;
        QVERIFY2(viewport->rect().contains(sub->geometry()),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4 x %5 in an area of %6 x %7")
                                .arg(sub->windowTitle())
                                .arg(sub->x())
                                .arg(sub->y())
                                .arg(sub->width())
                                .arg(sub->height())
                                .arg(viewport->width())
                                .arg(viewport->height())));
    }
}

void TestMainWindow::tileWindows_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("vertical"); // one above the other
    QTest::newRow("horizontally, one") << QByteArray("mnuWindowTileHorizontal") << 1 << true;
    QTest::newRow("horizontally, three") << QByteArray("mnuWindowTileHorizontal") << 3 << true;
    QTest::newRow("vertically, one") << QByteArray("mnuWindowTileVertical") << 1 << false;
    QTest::newRow("vertically, three") << QByteArray("mnuWindowTileVertical") << 3 << false;
}

void TestMainWindow::tileWindows()
{
    QFETCH(QByteArray, action);
    QFETCH(int, count);
    QFETCH(bool, vertical);
    MainFixture f(QStringLiteral("none"));
    f.main->show();
    f.main->resize(800, 600);
    for (int i = 0; i < count; ++i)
        f.trigger("mnuFileNew");
    f.trigger(action.constData());
    const QRect area = f.main->mdiArea()->viewport()->rect();
    int next = 0;
    for (QMdiSubWindow* sub : f.children()) {
        const QRect g = sub->geometry();
        if (vertical) {
            QCOMPARE(g.left(), 0);
            QCOMPARE(g.width(), area.width());
            QCOMPARE(g.top(), next);
            next = g.bottom() + 1;
        } else {
            QCOMPARE(g.top(), 0);
            QCOMPARE(g.height(), area.height());
            QCOMPARE(g.left(), next);
            next = g.right() + 1;
        }
    }
    QCOMPARE(next, vertical ? area.height() : area.width()); // no pixel left over
}

void TestMainWindow::tileRestoresMaximizedAndLeavesIconRow()
{
    MainFixture f(QStringLiteral("none"));
    f.main->show();
    f.main->resize(800, 600);
    for (int i = 0; i < 3; ++i)
        f.trigger("mnuFileNew");
    const QList<QMdiSubWindow*> subs = f.children();
    subs[0]->showMinimized();
    subs[1]->showMaximized();
    f.trigger("mnuWindowTileHorizontal");
    QVERIFY(!subs[1]->isMaximized());
    QVERIFY(subs[0]->isMinimized());
    const QRect area = f.main->mdiArea()->viewport()->rect();
    const QRect icon = subs[0]->geometry();
    QCOMPARE(icon.bottom(), area.bottom());
    QCOMPARE(subs[1]->geometry().top(), 0);
    QCOMPARE(subs[2]->geometry().bottom() + 1, icon.top());
    QCOMPARE(subs[1]->geometry().bottom() + 1, subs[2]->geometry().top());
}

void TestMainWindow::cascadeAndArrangeIcons()
{
    MainFixture f(QStringLiteral("none"));
    f.main->show();
    f.main->resize(800, 600);
    for (int i = 0; i < 4; ++i)
        f.trigger("mnuFileNew");
    QList<QMdiSubWindow*> subs = f.children();
    f.trigger("mnuWindowCascade");
    for (int i = 1; i < subs.size(); ++i) {
        QVERIFY(subs[i]->x() > subs[i - 1]->x() || subs[i]->y() > subs[i - 1]->y());
        QVERIFY(subs[i]->y() >= subs[i - 1]->y());
    }
    subs[1]->showMinimized();
    subs[3]->showMinimized();
    subs[1]->move(300, 100);
    subs[3]->move(100, 50);
    f.trigger("mnuWindowArrangeIcons");
    const QRect area = f.main->mdiArea()->viewport()->rect();
    QCOMPARE(subs[1]->geometry().bottom(), area.bottom());
    QCOMPARE(subs[3]->geometry().bottom(), area.bottom());
    QCOMPARE(subs[1]->x(), 0);
    QCOMPARE(subs[3]->x(), subs[1]->geometry().right() + 1);
}

void TestMainWindow::viewSwitchesKeepCheckMarkAndVisibility()
{
    MainFixture f;
    f.main->show();
    const QList<std::pair<const char*, QWidget*>> switches{
        {"mnuViewToolbar", f.main->tbToolBar()}, {"mnuViewStatusBar", f.main->sbStatusBar()}};
    for (const auto& [name, bar] : switches) {
        QAction* item = f.main->action(QString::fromLatin1(name));
        QVERIFY(item->isChecked());
        QVERIFY(bar->isVisible());
        const int areaHeight = f.main->mdiArea()->height();
        for (bool visible : {false, true}) {
            f.trigger(name);
            QCOMPARE(item->isChecked(), visible);
            QCOMPARE(bar->isVisible(), visible);
            if (!visible)
                QTRY_VERIFY(f.main->mdiArea()->height() > areaHeight); // grows into its place
        }
        // A slot call works the same way as the menu.
        QMetaObject::invokeMethod(f.main.get(), (QByteArray(name) + "_Click").constData());
        QCOMPARE(item->isChecked(), false);
        QCOMPARE(bar->isVisible(), false);
    }
    // Not stored: the next start shows both bars.
    f.main->close();
    MainFixture again;
    QVERIFY(again.main->action(QStringLiteral("mnuViewToolbar"))->isChecked());
    QVERIFY(!again.main->tbToolBar()->isHidden());
}

void TestMainWindow::shortcutsReachTheirActions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focus");
    const QList<std::tuple<const char*, Qt::Key, Qt::KeyboardModifiers>> keys{
        {"mnuFileNew", Qt::Key_N, Qt::ControlModifier},
        {"mnuFileOpen", Qt::Key_O, Qt::ControlModifier},
        {"mnuFileSave", Qt::Key_S, Qt::ControlModifier},
        {"mnuFileSaveOver", Qt::Key_L, Qt::ControlModifier},
        {"mnuEditUndo", Qt::Key_Z, Qt::ControlModifier},
        {"mnuEditCut", Qt::Key_X, Qt::ControlModifier},
        {"mnuEditCopy", Qt::Key_C, Qt::ControlModifier},
        {"mnuEditPaste", Qt::Key_V, Qt::ControlModifier},
        {"TAGLink", Qt::Key_F1, Qt::NoModifier},
        {"TAGImage", Qt::Key_F2, Qt::NoModifier},
        {"TAGMail", Qt::Key_F3, Qt::NoModifier},
        {"TAGH1", Qt::Key_F4, Qt::NoModifier},
        {"TAGFont", Qt::Key_F5, Qt::NoModifier},
        {"TAGBold", Qt::Key_F6, Qt::NoModifier},
        {"TAGItalic", Qt::Key_F7, Qt::NoModifier},
        {"TAGUnderline", Qt::Key_F8, Qt::NoModifier},
        {"TAGbr", Qt::Key_F9, Qt::NoModifier},
        {"TAGhr", Qt::Key_F11, Qt::NoModifier},
        {"TAGli", Qt::Key_F12, Qt::NoModifier},
        {"TAGLeft", Qt::Key_F4, Qt::ControlModifier},
        {"TAGCenter", Qt::Key_F5, Qt::ControlModifier},
        {"TAGRight", Qt::Key_F6, Qt::ControlModifier},
        {"color", Qt::Key_F1, Qt::ShiftModifier},
        {"table", Qt::Key_F2, Qt::ShiftModifier},
        {"excel", Qt::Key_F3, Qt::ShiftModifier},
        {"frameC", Qt::Key_F5, Qt::ShiftModifier},
        {"frameR", Qt::Key_F6, Qt::ShiftModifier},
    };
    for (const char* focus : {"document", "tool line edit", "main window"}) {
        for (const auto& [action, key, mods] : keys) {
            QTest::addRow("%s from %s", action, focus) << QString::fromLatin1(action) << int(key)
                                                       << int(mods) << QString::fromLatin1(focus);
        }
    }
}

void TestMainWindow::shortcutsReachTheirActions()
{
    QFETCH(QString, action);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focus);
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    {
        MainFixture f;
        f.showActive();
        QWidget* target = f.main.get();
        if (focus == QLatin1String("document")) {
            target = f.activeEdit();
        } else if (focus == QLatin1String("tool line edit")) {
            target = addToolChild(*f.main, QStringLiteral("検索"), false)
                         ->widget()
                         ->findChild<QLineEdit*>();
        } else {
            for (QMdiSubWindow* sub : f.children())
                delete sub;
        }
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        ActionRecorder recorder(*f.main);
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(recorder.triggered, QStringList{action});
    }
    qInstallMessageHandler(previous);
    for (const QString& w : std::as_const(g_warnings))
        QVERIFY2(!w.contains(QLatin1String("Ambiguous")), qPrintable(w));
}

void TestMainWindow::unboundKeysRunNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier);
    QTest::newRow("Shift+F4") << int(Qt::Key_F4) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
}

void TestMainWindow::unboundKeysRunNothing()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    MainFixture f;
    f.showActive();
    f.activeEdit()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), f.activeEdit());
    ActionRecorder recorder(*f.main);
    QTest::keyClick(f.activeEdit(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(recorder.triggered, QStringList());
    QCOMPARE(f.children().size(), 1);
}

void TestMainWindow::pasteKeyInLineEditRunsPaste()
{
    MainFixture f;
    f.showActive();
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    auto* edit =
        addToolChild(*f.main, QStringLiteral("検索"), false)->widget()->findChild<QLineEdit*>();
    edit->setText(QStringLiteral("kept"));
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QSignalSpy paste(f.main->action(QStringLiteral("mnuEditPaste")), &QAction::triggered);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(paste.count(), 1);
    QCOMPARE(edit->text(), QStringLiteral("kept"));
}

void TestMainWindow::altAndCtrlKeysTypeNothing_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed"); // what the box gains
    const int alt = Qt::AltModifier;
    const int ctrl = Qt::ControlModifier;
    for (const char* box : {"document", "colour code box", "search box", "Table Maker cell"}) {
        QTest::addRow("Alt+T in the %s", box) << box << int(Qt::Key_T) << alt << "";
        QTest::addRow("Alt+Q in the %s", box) << box << int(Qt::Key_Q) << alt << "";
        QTest::addRow("Alt+Z in the %s", box) << box << int(Qt::Key_Z) << alt << "";
        QTest::addRow("Alt+1 in the %s", box) << box << int(Qt::Key_1) << alt << "";
        QTest::addRow("Ctrl+Q in the %s", box) << box << int(Qt::Key_Q) << ctrl << "";
        QTest::addRow("Ctrl+Alt+T in the %s", box) << box << int(Qt::Key_T) << (ctrl | alt) << "";
        QTest::addRow("Alt+Shift+T in the %s", box)
            << box << int(Qt::Key_T) << (alt | int(Qt::ShiftModifier)) << "";
        // AltGr, a group switch on X11, types; so does a plain letter.
        QTest::addRow("AltGr+T in the %s", box)
            << box << int(Qt::Key_T) << int(Qt::GroupSwitchModifier) << "t";
        QTest::addRow("T in the %s", box) << box << int(Qt::Key_T) << 0 << "t";
    }
}

void TestMainWindow::altAndCtrlKeysTypeNothing()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    MainFixture f;
    f.showActive();
    QWidget* target = nullptr;
    if (box == QLatin1String("document")) {
        target = f.activeEdit();
    } else if (box == QLatin1String("colour code box")) {
        f.trigger("color");
        target = frame::FindToolWindow<frmColor>(*f.main)->txtText;
    } else if (box == QLatin1String("search box")) {
        f.trigger("mnuSearch");
        target = tools::OpenSearchDialog(*f.main)->txtKensaku;
    } else {
        f.trigger("table");
        target = tools::OpenTableMaker(*f.main)->inText(0);
    }
    TextArea area(target);
    area.setText(QStringLiteral("ab"));
    area.setSelStart(1);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    const int windows = int(f.children().size());
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(area.text(), QStringLiteral("a") + typed + QStringLiteral("b"));
    QCOMPARE(int(f.children().size()), windows);
}

void TestMainWindow::ctrlF4IsLeftAlignNotClose()
{
    MainFixture f;
    f.showActive();
    DocumentTextEdit* edit = f.activeEdit();
    edit->setPlainText(QString());
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    QCOMPARE(f.children().size(), 1);
    QCOMPARE(edit->toPlainText(), QStringLiteral("<P align=left></P>"));
}

void TestMainWindow::toolbarDispatch_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("inserted"); // into the active document, with nothing selected
    QTest::addColumn<int>("newWindows");
    QTest::addColumn<int>("fileDialog"); // -1 none, else the kind shown
    QTest::newRow("New") << "New" << QString() << 1 << -1;
    QTest::newRow("Open") << "Open" << QString() << 0 << int(platform::FileDialogKind::Open);
    QTest::newRow("Save") << "Save" << QString() << 0 << int(platform::FileDialogKind::Save);
    QTest::newRow("Link") << "Link" << QStringLiteral("<A href=\"リンク先\"></A>") << 0 << -1;
    QTest::newRow("Image") << "Image" << QStringLiteral("<IMG SRC=\"ファイル名\">") << 0 << -1;
    QTest::newRow("Mail") << "Mail" << QStringLiteral("<A href=\"mailto:アドレス\"></A>") << 0
                          << -1;
    QTest::newRow("H1") << "H1" << QStringLiteral("<H1></H1>") << 0 << -1;
    QTest::newRow("Font") << "Font" << QStringLiteral("<FONT size=\"+1\" color=\"#FF0000\"></FONT>")
                          << 0 << -1;
    QTest::newRow("Bold") << "Bold" << QStringLiteral("<B></B>") << 0 << -1;
    QTest::newRow("Italic") << "Italic" << QStringLiteral("<I></I>") << 0 << -1;
    QTest::newRow("Underline") << "Underline" << QStringLiteral("<U></U>") << 0 << -1;
    QTest::newRow("br") << "br" << QStringLiteral("<br>") << 0 << -1;
    QTest::newRow("hr") << "hr" << QStringLiteral("<hr>") << 0 << -1;
    QTest::newRow("li") << "li" << QStringLiteral("<li>") << 0 << -1;
    QTest::newRow("Left") << "Left" << QStringLiteral("<P align=left></P>") << 0 << -1;
    QTest::newRow("Center") << "Center" << QStringLiteral("<center></center>") << 0 << -1;
    QTest::newRow("Right") << "Right" << QStringLiteral("<P align=right></P>") << 0 << -1;
    QTest::newRow("unknown: other case") << "bold" << QString() << 0 << -1;
    QTest::newRow("unknown: trailing blank") << "Bold " << QString() << 0 << -1;
    QTest::newRow("unknown: empty") << "" << QString() << 0 << -1;
}

void TestMainWindow::toolbarDispatch()
{
    QFETCH(QString, key);
    QFETCH(QString, inserted);
    QFETCH(int, newWindows);
    QFETCH(int, fileDialog);
    MainFixture f;
    DocumentTextEdit* edit = f.activeEdit();
    edit->setPlainText(QString());
    if (fileDialog >= 0)
        dialogs().cancelFile();
    f.main->tbToolBar_ButtonClick(key);
    QCOMPARE(f.children().size(), 1 + newWindows);
    QCOMPARE(edit->toPlainText(), inserted);
    if (fileDialog >= 0) {
        QCOMPARE(dialogs().shown.size(), 1);
        QCOMPARE(int(dialogs().shown[0].request.kind), fileDialog);
    }
    // A real click on the button reaches the same dispatch.
    if (QToolButton* button = f.main->tbToolBar()->button(key); button && fileDialog < 0) {
        edit->setPlainText(QString());
        f.activeChild();
        f.main->mdiArea()->setActiveSubWindow(f.children().constFirst());
        button->click();
        QCOMPARE(edit->toPlainText(), inserted);
    }
}

void TestMainWindow::toolbarWrapsAtDefaultWidth()
{
    MainFixture f;
    f.showActive();
    QCOMPARE(f.main->frameGeometry().width(), platform::twipsToPixelsX(3840));
    QSet<int> rows;
    const QList<QToolButton*> buttons = f.main->tbToolBar()->buttons();
    QCOMPARE(buttons.size(), 19);
    for (QToolButton* b : buttons) {
        QCOMPARE(b->size(), platform::twipsToPixelsSize(495, 525));
        const QRect inMain(b->mapTo(f.main.get(), QPoint(0, 0)), b->size());
        QVERIFY2(f.main->rect().contains(inMain), qPrintable(b->text()));
        rows.insert(inMain.y());
    }
    QVERIFY(rows.size() >= 2);
    // The document area starts below the last row.
    QVERIFY(f.main->mdiArea()->mapTo(f.main.get(), QPoint(0, 0)).y() >=
            *std::max_element(rows.begin(), rows.end()) + buttons[0]->height());
}

void TestMainWindow::toolbarOneRowWhenWide()
{
    MainFixture f;
    f.showActive();
    f.main->resize(1200, 600);
    QSet<int> rows;
    for (QToolButton* b : f.main->tbToolBar()->buttons())
        rows.insert(b->y());
    QCOMPARE(rows.size(), 1);
}

// On a screen scaled by 1.5 or 2 each picture comes from its drawn double-size twin, never
// blown up from 16 pixels; the buttons keep their 16-pixel pictures.
void TestMainWindow::picturesForScaledScreens()
{
    MainFixture f;
    for (QToolButton* b : f.main->tbToolBar()->buttons()) {
        QCOMPARE(b->iconSize(), QSize(16, 16));
        const QList<QSize> sizes = b->icon().availableSizes();
        QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)),
                 qPrintable(b->objectName()));
        QCOMPARE(b->icon().pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
    }
    const QList<QSize> appSizes = f.main->windowIcon().availableSizes();
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        QVERIFY2(appSizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    frmDocument* document = f.newDocument(QString());
    QVERIFY(document->windowIcon().availableSizes().contains(QSize(64, 64)));
}

void TestMainWindow::windowMenuListsAndActivatesChildren()
{
    MainFixture f;
    f.trigger("mnuFileNew");
    addToolChild(*f.main, QStringLiteral("色の調合"), true);
    QMdiSubWindow* first = f.children().constFirst();
    first->showMinimized();
    f.main->mdiArea()->setActiveSubWindow(f.children().last());
    QMenu* menu = f.main->findChild<QMenu*>(QStringLiteral("mnuWindow"));
    emit menu->aboutToShow();
    QStringList captions;
    QList<QAction*> listed;
    bool afterSeparator = false;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            afterSeparator = true;
            continue;
        }
        if (afterSeparator) {
            captions << a->text();
            listed << a;
        }
    }
    QCOMPARE(captions, (QStringList{QStringLiteral("新規作成.htm"), QStringLiteral("新規作成.htm"),
                                    QStringLiteral("色の調合")}));
    QCOMPARE(listed[2]->isChecked(), true);
    QCOMPARE(listed[0]->isChecked(), false);
    listed[0]->trigger();
    QCOMPARE(f.activeChild(), first);
    QVERIFY(!first->isMinimized());
    // Shown again, the list follows the windows and is not doubled.
    delete f.children().last();
    emit menu->aboutToShow();
    int entries = 0;
    for (QAction* a : menu->actions())
        entries += !a->isSeparator() && a->objectName().isEmpty();
    QCOMPARE(entries, 2);
}

void TestMainWindow::statusBarPanels()
{
    MainFixture f;
    StatusBar* bar = f.main->sbStatusBar();
    QCOMPARE(bar->height(), platform::twipsToPixelsY(270));
    QCOMPARE(bar->panel(1)->text(), QStringLiteral("ｽﾃｰﾀｽ"));
    const QLocale locale = QLocale::system();
    QCOMPARE(bar->panel(2)->text(), locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    QVERIFY(bar->panel(3)->text().contains(QLatin1Char(':')));
    for (int i = 1; i <= 3; ++i)
        QVERIFY(bar->panel(i)->sizeHint().width() >= platform::twipsToPixelsX(1440));
}

void TestMainWindow::statusPanelsAtWidth_data()
{
    QTest::addColumn<int>("width"); // of the main window's frame, in pixels
    QTest::newRow("default width, too narrow for all three") << platform::twipsToPixelsX(3840);
    QTest::newRow("wide") << 1000;
    QTest::newRow("narrower than one panel") << 120;
}

void TestMainWindow::statusPanelsAtWidth()
{
    QFETCH(int, width);
    MainFixture f;
    f.main->show();
    f.main->resize(width - (f.main->frameGeometry().width() - f.main->width()), 400);
    StatusBar* bar = f.main->sbStatusBar();
    QTRY_COMPARE(bar->width(), f.main->width()); // as wide as the window
    const int minWidth = platform::twipsToPixelsX(1440);
    int right = -1;
    for (int i = 1; i <= 3; ++i) {
        QLabel* panel = bar->panel(i);
        const QRect g = panel->geometry();
        QVERIFY2(g.width() >= minWidth, qPrintable(QString::number(i)));
        QVERIFY(g.width() >= panel->fontMetrics().horizontalAdvance(panel->text()));
        QVERIFY(g.left() > right); // side by side, left to right
        right = g.right();
        // An inset border on all four sides: the whole height of the bar, nothing over it.
        QCOMPARE(panel->frameShape(), QFrame::Panel);
        QCOMPARE(panel->frameShadow(), QFrame::Sunken);
        QCOMPARE(g.top(), 0);
        QCOMPARE(g.height(), bar->height());
        QVERIFY(panel->contentsRect().top() >= panel->frameWidth());
        QVERIFY(panel->height() - panel->contentsRect().bottom() - 1 >= panel->frameWidth());
        QVERIFY(panel->width() - panel->contentsRect().right() - 1 >= panel->frameWidth());
    }
    const int others = bar->panel(2)->width() + bar->panel(3)->width();
    if (bar->width() - others > 2 * minWidth) {
        // The text panel takes what the others leave; the time panel ends at the right.
        QVERIFY(bar->panel(1)->width() > minWidth);
        QVERIFY(qAbs(bar->panel(3)->geometry().right() - (bar->width() - 1)) <= 0);
    } else {
        QCOMPARE(bar->panel(1)->width(), minWidth); // cut off at the right, not squeezed
        QVERIFY(bar->panel(3)->geometry().right() >= bar->width());
    }
}

void TestMainWindow::statusPanelsShowDateAndMinutes()
{
    // The tests run in the C locale, whose short time format carries seconds
    // ("HH:mm:ss") and whose short date reads "26 Dec 2000".
    QCOMPARE(QLocale::system().timeFormat(QLocale::ShortFormat), QStringLiteral("HH:mm:ss"));
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto dateText = [](QDate d) {
        return QStringLiteral("%1 %2 %3")
            .arg(d.day())
            .arg(QLatin1String(months[d.month() - 1]))
            .arg(d.year());
    };
    const QDate before = QDate::currentDate();
    MainFixture f;
    StatusBar* bar = f.main->sbStatusBar();
    const QString date = bar->panel(2)->text();
    const QString time = bar->panel(3)->text();
    const QDate after = QDate::currentDate();
    QVERIFY2(date == dateText(before) || date == dateText(after), qPrintable(date));
    static const QRegularExpression hoursAndMinutes(
        QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    QVERIFY2(hoursAndMinutes.match(time).hasMatch(), qPrintable(time));
}

void TestMainWindow::hiddenMenusOpenNearWindow_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QList<int>>("keys");  // with Alt for the first
    QTest::addColumn<bool>("atRightEdge"); // the window stands at the screen's right edge
    const QList<int> altW{Qt::Key_W};
    const QList<int> altH{Qt::Key_H};
    const QList<int> toTool{Qt::Key_W, Qt::Key_Left};
    for (bool edge : {false, true}) {
        const char* where = edge ? "at the screen's right edge" : "at its default place";
        QTest::addRow("Window menu by Alt+W, %s", where) << "mnuWindow" << altW << edge;
        QTest::addRow("Help menu by Alt+H, %s", where) << "mnuHelp" << altH << edge;
        QTest::addRow("Tool menu by Left from Window, %s", where) << "mnuTool" << toTool << edge;
    }
}

void TestMainWindow::hiddenMenusOpenNearWindow()
{
    QFETCH(QString, menu);
    QFETCH(QList<int>, keys);
    QFETCH(bool, atRightEdge);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (atRightEdge) {
        const double twipsPerPixel = 1440.0 / platform::logicalDpiX();
        store("MainLeft", QString::number((screen.right() + 1 - 256) * twipsPerPixel));
    }
    MainFixture f;
    f.showActive();
    QCOMPARE(f.main->frameGeometry().width(), platform::twipsToPixelsX(3840));
    auto* extension =
        f.main->menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(extension && extension->isVisible()); // the default width hides the last menus
    for (int i = 0; i < keys.size(); ++i)
        QTest::keyClick(i == 0 ? static_cast<QWidget*>(f.main.get())
                               : QApplication::activePopupWidget(),
                        Qt::Key(keys[i]), i == 0 ? Qt::AltModifier : Qt::NoModifier);
    auto* opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(opened);
    QCOMPARE(opened->objectName(), menu);
    const QRect g = opened->geometry();
    const QRect main = f.main->frameGeometry();
    QVERIFY2(
        screen.contains(g),
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())));
    // Beside the main window, not beyond its right edge.
    QVERIFY(g.left() <= main.right());
    QVERIFY(g.top() >= main.top() && g.top() <= main.bottom());
    opened->close();
}

QUILLMERE_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
