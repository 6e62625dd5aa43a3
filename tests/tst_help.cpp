// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"

#include "core/platform/AppTitle.h"
#include "core/platform/ProgramFolder.h"
#include "core/platform/Settings.h"
#include "gui/app/MenuTable.h"
#include "gui/app/frmAbout.h"
#include "gui/app/frmHelp.h"
#include "gui/documents/frmDocument.h"
#include "gui/platform/Twips.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>

namespace
{

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QRect twips(double left, double top, double width, double height)
{
    return platform::twipsToPixelsRect(left, top, width, height);
}

frmHelp* helpViewer(MainFixture& f)
{
    return f.main->findChild<frmHelp*>(QString(), Qt::FindDirectChildrenOnly);
}

QString helpFolderOfSources()
{
    return QStringLiteral(QM_HELP_SOURCES);
}

// The links of a page as the viewer shows them.
QStringList linksOf(const QTextDocument& document)
{
    QStringList links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                links << format.anchorHref();
        }
    }
    links.removeDuplicates();
    return links;
}

QSet<QString> anchorNamesOf(const QTextDocument& document)
{
    QSet<QString> names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            for (const QString& name : it.fragment().charFormat().anchorNames())
                names.insert(name);
        }
    }
    return names;
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void aboutTexts();
    void aboutPlaces_data();
    void aboutPlaces();
    void aboutCloses_data();
    void aboutCloses();
    void aboutBlocksMainWindow();
    void aboutComesBackWithTheMainWindow();

    void sysInfoStartsProgramWithoutShell();
    void sysInfoMessage_data();
    void sysInfoMessage();

    void browserPreview_data();
    void browserPreview();
    void browserPreviewNoChildAfterPath();

    void helpOpensFromAnotherFolder();
    void helpBackForwardAndSecondHelp();
    void helpKeepsItsPlace_data();
    void helpKeepsItsPlace();
    void helpOpensInsideTheScreen_data();
    void helpOpensInsideTheScreen();
    void helpFileLookup_data();
    void helpFileLookup();
    void helpLinksLeadToPages();
    void helpCoversEveryCommand();
    void pagesDeclareTheirCharset();

private:
    QByteArray m_path;
    QString m_workingFolder;
    QTemporaryDir m_temp;
};

void TestHelp::init()
{
    m_path = qgetenv("PATH");
    m_workingFolder = QDir::currentPath();
}

void TestHelp::cleanup()
{
    qputenv("PATH", m_path);
    QDir::setCurrent(m_workingFolder);
}

void TestHelp::aboutTexts()
{
    MainFixture f;
    dialogs().driveModal([&](QDialog& dialog) {
        auto& about = static_cast<frmAbout&>(dialog);
        QCOMPARE(about.windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報 Lorvane"));
        QCOMPARE(about.lblTitle->text(), QStringLiteral("Quillmere"));
        QCOMPARE(about.lblVersion->text(), QStringLiteral("Version 1.0.0"));
        QVERIFY(about.lblDescription->text().startsWith(QStringLiteral(
            "\u3000このソフトは、Velmoraのホームページを後輩に託すにあたって、彼等がＨＴＭＬをより"
            "簡単に入力できるようにと作成したものです。\n")));
        // The credit is one more line.
        QCOMPARE(about.lblDescription->text().count(QLatin1Char('\n')), 1);
        QCOMPARE(
            about.lblDisclaimer->text(),
            QStringLiteral("\u3000フリーウェアという性質上、このソフトによって損害が発生したとし"
                           "ても、作者は一切の責任を負いません。\n"
                           "\u3000また、バグがあった場合、作者へ連絡してくださるようお願いしま"
                           "す。"));
        QCOMPARE(about.cmdOK->text(), QStringLiteral("OK"));
        QCOMPARE(about.cmdSysInfo->text(), QStringLiteral("ｼｽﾃﾑ情報(&S)..."));
        QVERIFY(about.cmdOK->isDefault());

        const QStringList mincho{QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP")};
        const QStringList gothic{QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")};
        QVERIFY2(mincho.contains(QFontInfo(about.lblTitle->font()).family()),
                 qPrintable(QFontInfo(about.lblTitle->font()).family()));
        QVERIFY(about.lblTitle->font().bold());
        QVERIFY(gothic.contains(QFontInfo(about.lblVersion->font()).family()));
        QVERIFY(gothic.contains(QFontInfo(about.lblDescription->font()).family()));
        QCOMPARE(about.lblVersion->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

        // Fixed size, no minimise or maximise box, owned by the main window.
        QCOMPARE(about.size(), platform::twipsToPixelsSize(5655, 3630));
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QVERIFY(!(about.windowFlags() & Qt::WindowMinMaxButtonsHint));
        QCOMPARE(about.parentWidget(), f.main.get());
        QCOMPARE(QApplication::activeModalWidget(), &about);
        QCOMPARE(about.pos(),
                 about.screen()->geometry().topLeft() + platform::twipsToPixels(2640, 1665));
        about.cmdOK->click();
    });
    f.trigger("mnuHelpAbout");
    QCOMPARE(dialogs().shown.size(), 1);
    // Closing unloads it: the next showing loads a new one.
    QVERIFY(f.main->findChildren<frmAbout*>().isEmpty());
}

void TestHelp::aboutPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("growsToText");
    QTest::newRow("picIcon") << "picIcon" << twips(240, 240, 540, 540) << false;
    QTest::newRow("lblTitle") << "lblTitle" << twips(1080, 240, 3885, 480) << true;
    QTest::newRow("lblVersion") << "lblVersion" << twips(1050, 720, 3885, 225) << true;
    QTest::newRow("lblDescription") << "lblDescription" << twips(1050, 1080, 3885, 1170) << true;
    QTest::newRow("lblDisclaimer") << "lblDisclaimer" << twips(240, 2505, 3870, 945) << true;
    QTest::newRow("cmdOK") << "cmdOK" << twips(4245, 2625, 1260, 345) << false;
    QTest::newRow("cmdSysInfo") << "cmdSysInfo" << twips(4260, 3075, 1245, 345) << false;
}

void TestHelp::aboutPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(bool, growsToText);
    MainFixture f;
    dialogs().driveModal([&](QDialog& dialog) {
        auto* control = dialog.findChild<QWidget*>(name);
        QVERIFY(control);
        const QRect r = control->geometry();
        QCOMPARE(r.topLeft(), place.topLeft());
        QCOMPARE(r.width(), place.width());
        if (growsToText) {
            // Never shorter than designed, and tall enough for the whole text.
            auto* label = qobject_cast<QLabel*>(control);
            QVERIFY(r.height() >= place.height());
            QVERIFY(label->heightForWidth(r.width()) <= r.height());
            QVERIFY(label->wordWrap());
            // Nothing below it is covered: the separator stays clear of the upper labels.
            if (r.top() < twips(0, 2430, 0, 0).top())
                QVERIFY(r.bottom() < twips(0, 2430, 0, 0).top());
        } else {
            QCOMPARE(r.height(), place.height());
        }
        dialog.reject();
    });
    f.trigger("mnuHelpAbout");
}

void TestHelp::aboutCloses_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    QTest::newRow("close box") << 0 << int(QDialog::Rejected);
}

void TestHelp::aboutCloses()
{
    QFETCH(int, key);
    QFETCH(int, result);
    MainFixture f;
    f.showActive();
    int seen = -1;
    dialogs().driveModal([&](QDialog& dialog) {
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        if (key != 0)
            QTest::keyClick(&dialog, Qt::Key(key));
        else
            dialog.close();
        QVERIFY(!dialog.isVisible());
        seen = dialog.result();
    });
    f.trigger("mnuHelpAbout");
    QCOMPARE(seen, result);
}

void TestHelp::aboutBlocksMainWindow()
{
    MainFixture f;
    f.showActive();
    DocumentTextEdit* edit = f.activeEdit();
    QVERIFY(edit);
    edit->setFocus();
    const QString before = edit->toPlainText();
    dialogs().driveModal([&](QDialog& dialog) {
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
        QVERIFY(dialog.isModal());
        // A typed letter and a tag key sent to the main window are not taken.
        QTest::keyClick(f.main->windowHandle(), Qt::Key_X, Qt::NoModifier);
        QTest::keyClick(f.main->windowHandle(), Qt::Key_F6, Qt::NoModifier);
        QCOMPARE(edit->toPlainText(), before);
        dialog.reject();
    });
    f.trigger("mnuHelpAbout");
    // Once it is closed, the same keys reach the document again.
    f.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
    QTest::keyClick(f.main->windowHandle(), Qt::Key_F6, Qt::NoModifier);
    QVERIFY(edit->toPlainText() != before);
}

// Minimised anyway by a window manager, with the blocked main window: restoring the main
// window brings the About box back, still modal, so there is something left to click.
void TestHelp::aboutComesBackWithTheMainWindow()
{
    MainFixture f;
    f.showActive();
    dialogs().driveModal([&](QDialog& dialog) {
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.showMinimized();
        f.main->showMinimized();
        QTRY_VERIFY(dialog.isMinimized() && f.main->isMinimized());
        f.main->showNormal();
        QTRY_VERIFY(!dialog.isMinimized());
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    });
    f.trigger("mnuHelpAbout");
    QVERIFY(!f.main->isMinimized());
}

void TestHelp::sysInfoStartsProgramWithoutShell()
{
    // A folder whose name a shell would split at the blank and end at the semicolon.
    const QString folder = m_temp.path() + QStringLiteral("/sys info; touch started");
    const QString record = m_temp.path() + QStringLiteral("/sysinfo.txt");
    writeRecorder(folder, QStringLiteral("kinfocenter"), record);
    qputenv("PATH", QFile::encodeName(folder));
    QDir::setCurrent(m_temp.path());

    MainFixture f;
    dialogs().driveModal([&](QDialog& dialog) {
        static_cast<frmAbout&>(dialog).cmdSysInfo->click();
        // The program starts; the About box stays open and says nothing.
        QTRY_COMPARE(recordedLines(record), QStringList{folder + QStringLiteral("/kinfocenter")});
        QVERIFY(dialog.isVisible());
        dialog.reject();
    });
    f.trigger("mnuHelpAbout");
    QVERIFY(dialogs().messages().isEmpty());
    QVERIFY(!QFile::exists(m_temp.path() + QStringLiteral("/started")));
}

void TestHelp::sysInfoMessage_data()
{
    QTest::addColumn<bool>("unstartable");
    QTest::newRow("empty PATH") << false;
    QTest::newRow("program that cannot start") << true;
}

void TestHelp::sysInfoMessage()
{
    QFETCH(bool, unstartable);
    if (unstartable) {
        const QString folder = m_temp.path() + QStringLiteral("/broken");
        writeRecorder(folder, QStringLiteral("hardinfo"), m_temp.path() + QStringLiteral("/x"),
                      "/nonexistent/interpreter");
        qputenv("PATH", QFile::encodeName(folder));
    } else {
        qputenv("PATH", "");
    }
    MainFixture f;
    dialogs().driveModal([&](QDialog& dialog) {
        dialogs().expectMessage();
        static_cast<frmAbout&>(dialog).cmdSysInfo->click();
        QCOMPARE(dialogs().messages(),
                 QStringList{QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません")});
        QVERIFY(dialog.isVisible());
        dialog.reject();
    });
    f.trigger("mnuHelpAbout");
}

void TestHelp::browserPreview_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("expected"); // a name alone is in the program's folder
    QTest::newRow("fresh start, page typed") << "fresh"
                                             << "readme.htm";
    QTest::newRow("fresh start, no child") << "fresh, no child"
                                           << "readme.htm";
    QTest::newRow("after a file was opened") << "opened"
                                             << "";
    QTest::newRow("unsaved page after a file was opened") << "opened, new page"
                                                          << "新規作成.htm";
    QTest::newRow("Table Maker active") << "opened, Table Maker"
                                        << "TABLE Maker";
    QTest::newRow("saved page") << "saved"
                                << "";
    // Named from the working folder, not looked for in the program's folder.
    QTest::newRow("start-up file named without its folder") << "relative start-up"
                                                            << "";
}

void TestHelp::browserPreview()
{
    QFETCH(QString, situation);
    QFETCH(QString, expected);
    const QString record = m_temp.path() + QStringLiteral("/opened-") +
                           QString::number(qHash(situation)) + QStringLiteral(".txt");
    const QString fakes = m_temp.path() + QStringLiteral("/fakes");
    writeRecorder(fakes, QStringLiteral("xdg-open"), record);
    qputenv("PATH", QFile::encodeName(fakes) + ':' + m_path);
    QDir::setCurrent(QDir::tempPath());

    // A page with a blank, a semicolon and Japanese in its name.
    const QString page = m_temp.path() + QStringLiteral("/my page; 日本.htm");
    {
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<HTML></HTML>\r\n");
    }

    const bool relative = situation == QLatin1String("relative start-up");
    if (relative)
        QDir::setCurrent(m_temp.path());
    MainFixture f(relative ? QStringLiteral("my page; 日本.htm") : QString());
    QVERIFY(f.activeEdit());
    if (relative)
        QCOMPARE(f.activeChild()->windowTitle(), page);
    if (situation == QLatin1String("fresh"))
        typeText(f.activeEdit(), QStringLiteral("abc"));
    if (situation.startsWith(QLatin1String("opened"))) {
        dialogs().chooseFile(page);
        f.trigger("mnuFileOpen");
        QCOMPARE(f.activeChild()->windowTitle(), page);
    }
    if (situation == QLatin1String("saved")) {
        dialogs().chooseFile(page);
        f.trigger("mnuFileSave");
        QCOMPARE(f.activeChild()->windowTitle(), page);
    }
    if (situation.endsWith(QLatin1String("new page")))
        f.trigger("mnuFileNew");
    if (situation.endsWith(QLatin1String("Table Maker")))
        addToolChild(*f.main, QStringLiteral("TABLE Maker"), false);
    if (situation.endsWith(QLatin1String("no child"))) {
        for (QMdiSubWindow* sub : f.children())
            sub->close();
        QVERIFY(f.children().isEmpty());
    }

    f.trigger("mnuBrowser");
    const QString file = expected.isEmpty() ? page : programFolder() + QLatin1Char('/') + expected;
    QTRY_COMPARE(recordedLines(record).size(), 2);
    const QStringList lines = recordedLines(record);
    QCOMPARE(lines.at(0), fakes + QStringLiteral("/xdg-open"));
    QCOMPARE(QUrl::fromEncoded(lines.at(1).toLatin1()).toLocalFile(), file);
    QVERIFY(dialogs().shown.size() <= 1); // the file dialog of the situation only
}

void TestHelp::browserPreviewNoChildAfterPath()
{
    const QString record = m_temp.path() + QStringLiteral("/nochild.txt");
    const QString fakes = m_temp.path() + QStringLiteral("/fakes2");
    writeRecorder(fakes, QStringLiteral("xdg-open"), record);
    qputenv("PATH", QFile::encodeName(fakes) + ':' + m_path);

    MainFixture f;
    f.module.CurrentPath = m_temp.path() + QStringLiteral("/some.htm");
    for (QMdiSubWindow* sub : f.children())
        sub->close();
    f.trigger("mnuBrowser"); // nothing to open: nothing is started
    f.newDocument(QStringLiteral("x"));
    f.trigger("mnuBrowser");
    QTRY_COMPARE(recordedLines(record).size(), 2);
    QCOMPARE(QUrl::fromEncoded(recordedLines(record).at(1).toLatin1()).toLocalFile(),
             programFolder() + QStringLiteral("/新規作成.htm"));
}

void TestHelp::helpOpensFromAnotherFolder()
{
    QDir::setCurrent(m_temp.path());
    MainFixture f;
    f.trigger("mnuHelpContents");
    frmHelp* viewer = helpViewer(f);
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->isWindow());
    QVERIFY(!viewer->isModal());
    QCOMPARE(viewer->parentWidget(), f.main.get());
    QCOMPARE(viewer->browser()->source(),
             QUrl::fromLocalFile(programFolder() + QStringLiteral("/brenn.hlp")));
    QCOMPARE(viewer->browser()->documentTitle(), QStringLiteral("Quillmere ヘルプ 目次"));
    QVERIFY(dialogs().shown.isEmpty());
}

void TestHelp::helpBackForwardAndSecondHelp()
{
    MainFixture f;
    f.trigger("mnuHelpContents");
    frmHelp* viewer = helpViewer(f);
    QTextBrowser* browser = viewer->browser();
    const QUrl contents = browser->source();
    auto* back = viewer->findChild<QToolButton*>(QStringLiteral("cmdBack"));
    auto* forward = viewer->findChild<QToolButton*>(QStringLiteral("cmdForward"));
    QVERIFY(!back->isEnabled());

    const QStringList links = linksOf(*browser->document());
    QVERIFY(!links.isEmpty());
    const QUrl page = contents.resolved(QUrl(links.constFirst()));
    browser->setSource(page);
    QVERIFY(back->isEnabled());
    back->click();
    QCOMPARE(browser->source(), contents);
    QVERIFY(forward->isEnabled());
    forward->click();
    QCOMPARE(browser->source(), page);

    // Closing keeps the window and its place; a second Help shows it again at the contents.
    viewer->move(40, 50);
    const QPoint place = viewer->pos();
    viewer->close();
    QVERIFY(!viewer->isVisible());
    f.trigger("mnuHelpContents");
    QCOMPARE(helpViewer(f), viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->pos(), place);
    QCOMPARE(browser->source(), contents);
    QCOMPARE(f.main->findChildren<frmHelp*>().size(), 1);
}

void TestHelp::helpKeepsItsPlace_data()
{
    QTest::addColumn<bool>("closedFirst"); // else still open when the program ends
    QTest::newRow("closed, then the program ends") << true;
    QTest::newRow("open when the program ends") << false;
}

// Where the user left the help window, there it opens in the next run.
void TestHelp::helpKeepsItsPlace()
{
    QFETCH(bool, closedFirst);
    clearSettings();
    QRect left;
    {
        MainFixture f;
        f.showActive();
        f.trigger("mnuHelpContents");
        frmHelp* viewer = helpViewer(f);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        const QRect screen = viewer->screen()->availableGeometry();
        const QPoint place = screen.topLeft() + QPoint(screen.width() / 5, screen.height() / 7);
        viewer->move(place);
        viewer->resize(screen.size() / 2);
        QTRY_COMPARE(viewer->pos(), place);
        left = viewer->frameGeometry();
        if (closedFirst)
            viewer->close();
        f.main->close();
    }
    MainFixture f;
    f.showActive();
    f.trigger("mnuHelpContents");
    frmHelp* viewer = helpViewer(f);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QCOMPARE(viewer->frameGeometry(), left);
}

void TestHelp::helpOpensInsideTheScreen_data()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::addColumn<QRect>("stored"); // in pixels; null: nothing stored
    QTest::addColumn<bool>("keepsSize");
    // At a scale of 2 (tst_help_scaled) the default size is larger than the screen.
    QTest::newRow("first opening") << QRect() << false;
    QTest::newRow("larger than the screen") << QRect(0, 0, 3000, 2000) << false;
    QTest::newRow("beyond the right and bottom edges")
        << QRect(screen.right() - 50, screen.bottom() - 40, 300, 200) << true;
    QTest::newRow("above and left of the screen") << QRect(-900, -700, 300, 200) << true;
}

void TestHelp::helpOpensInsideTheScreen()
{
    QFETCH(QRect, stored);
    QFETCH(bool, keepsSize);
    clearSettings();
    if (!stored.isNull()) {
        const QHash<QString, int> values{{QStringLiteral("HelpLeft"), stored.x()},
                                         {QStringLiteral("HelpTop"), stored.y()},
                                         {QStringLiteral("HelpWidth"), stored.width()},
                                         {QStringLiteral("HelpHeight"), stored.height()}};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            platform::SaveSetting(platform::AppTitle, QStringLiteral("Settings"), it.key(),
                                  QString::number(it.value() * 15));
    }
    MainFixture f;
    f.showActive();
    f.trigger("mnuHelpContents");
    frmHelp* viewer = helpViewer(f);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    const QRect screen = viewer->screen()->availableGeometry();
    const QRect g = viewer->frameGeometry();
    QVERIFY2(
        screen.contains(g),
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())));
    const bool shrunk = g.height() == screen.height() || g.width() == screen.width();
    if (keepsSize)
        QCOMPARE(g.size(), stored.size());
    else if (stored.isNull())
        QVERIFY(viewer->size() == QSize(760, 740) || shrunk);
    else
        QVERIFY(shrunk);
}

void TestHelp::helpFileLookup_data()
{
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<bool>("inDataFolder");
    QTest::newRow("program's folder") << true << true;
    QTest::newRow("installed data folder") << false << true;
    QTest::newRow("missing") << false << false;
}

void TestHelp::helpFileLookup()
{
    QFETCH(bool, besideProgram);
    QFETCH(bool, inDataFolder);
    // The folders as an installed program sees them: <prefix>/bin and <prefix>/share/quillmere.
    QTemporaryDir prefix;
    const QString bin = prefix.path() + QStringLiteral("/bin");
    const QString data = prefix.path() + QStringLiteral("/share/quillmere");
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(data));
    const QString source = programFolder() + QStringLiteral("/brenn.hlp");
    if (besideProgram)
        QVERIFY(QFile::copy(source, bin + QStringLiteral("/brenn.hlp")));
    if (inDataFolder)
        QVERIFY(QFile::copy(source, data + QStringLiteral("/brenn.hlp")));
    const QStringList folders{bin, QDir::cleanPath(bin + QStringLiteral("/../share/quillmere"))};

    // The program looks in the same two places, seen from its own folder.
    QCOMPARE(
        platform::ProgramDataFolders(),
        (QStringList{programFolder(),
                     QDir::cleanPath(programFolder() + QStringLiteral("/../share/quillmere"))}));

    MainFixture f;
    frmHelp viewer(f.main.get());
    viewer.ShowContents(folders);
    QVERIFY(viewer.isVisible());
    const QString text = viewer.browser()->toPlainText();
    if (besideProgram || inDataFolder) {
        const QString expected = besideProgram ? bin : data;
        QCOMPARE(viewer.browser()->source(),
                 QUrl::fromLocalFile(expected + QStringLiteral("/brenn.hlp")));
    } else {
        QVERIFY2(text.contains(QStringLiteral("ヘルプファイル「brenn.hlp」が")), qPrintable(text));
        QVERIFY(text.contains(QDir::toNativeSeparators(bin)));
        QVERIFY(dialogs().shown.isEmpty());
    }
}

void TestHelp::helpLinksLeadToPages()
{
    // Every page reached from the contents page, by the links the viewer itself shows.
    QTextBrowser browser;
    const QUrl contents = QUrl::fromLocalFile(programFolder() + QStringLiteral("/brenn.hlp"));
    QList<QUrl> queue{contents};
    QSet<QString> visited;
    int links = 0;
    while (!queue.isEmpty()) {
        const QUrl url = queue.takeFirst();
        if (visited.contains(url.toLocalFile()))
            continue;
        visited.insert(url.toLocalFile());
        browser.setSource(url, QTextDocument::HtmlResource);
        QVERIFY2(!browser.documentTitle().isEmpty(), qPrintable(url.toString()));
        for (const QString& href : linksOf(*browser.document())) {
            ++links;
            const QUrl target = url.resolved(QUrl(href));
            QVERIFY2(target.isLocalFile(),
                     qPrintable(url.fileName() + QStringLiteral(": ") + href));
            QVERIFY2(QFileInfo(target.toLocalFile()).isFile(),
                     qPrintable(url.fileName() + QStringLiteral(": ") + href));
            if (target.hasFragment()) {
                QTextBrowser other;
                other.setSource(target.adjusted(QUrl::RemoveFragment), QTextDocument::HtmlResource);
                QVERIFY2(anchorNamesOf(*other.document()).contains(target.fragment()),
                         qPrintable(url.fileName() + QStringLiteral(": ") + href));
            }
            queue << target.adjusted(QUrl::RemoveFragment);
        }
    }
    QVERIFY(links > 20);
    // Every page of the help is reachable from the contents.
    const QStringList pages =
        QDir(helpFolderOfSources()).entryList({QStringLiteral("*.htm"), QStringLiteral("*.hlp")});
    for (const QString& name : pages)
        QVERIFY2(visited.contains(programFolder() + QLatin1Char('/') + name), qPrintable(name));
}

void TestHelp::helpCoversEveryCommand()
{
    // The text of every page together.
    QString text;
    const QStringList pages =
        QDir(helpFolderOfSources()).entryList({QStringLiteral("*.htm"), QStringLiteral("*.hlp")});
    for (const QString& name : pages) {
        QTextBrowser browser;
        browser.setSource(QUrl::fromLocalFile(programFolder() + QLatin1Char('/') + name),
                          QTextDocument::HtmlResource);
        text += browser.toPlainText();
    }
    for (const MenuEntry& entry : MenuTable()) {
        const QString caption = QString::fromUtf8(entry.caption).remove(QLatin1Char('&'));
        if (caption.isEmpty() || caption == QLatin1String("-"))
            continue;
        QVERIFY2(text.contains(caption), qPrintable(caption));
        if (entry.shortcut.key() != Qt::Key_unknown) {
            const QString key = QKeySequence(entry.shortcut).toString();
            QVERIFY2(text.contains(key), qPrintable(key));
        }
    }
    for (const ToolButtonEntry& entry : ToolbarTable()) {
        QVERIFY2(text.contains(QString::fromUtf8(entry.caption)), entry.caption);
        QVERIFY2(text.contains(QString::fromUtf8(entry.tooltip)), entry.tooltip);
    }
}

void TestHelp::pagesDeclareTheirCharset()
{
    const QStringList pages =
        QDir(helpFolderOfSources()).entryList({QStringLiteral("*.htm"), QStringLiteral("*.hlp")});
    QVERIFY(pages.contains(QStringLiteral("readme.htm")));
    QVERIFY(pages.contains(QStringLiteral("brenn.hlp")));
    static const QRegularExpression declared(QStringLiteral(
        "^<!DOCTYPE html>\\n<html lang=\"ja\">\\n<head>\\n<meta charset=\"utf-8\">"));
    for (const QString& name : pages) {
        QFile file(helpFolderOfSources() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(declared.match(QString::fromLatin1(bytes.left(80))).hasMatch(), qPrintable(name));
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(bytes);
        QVERIFY2(!utf8.hasError(), qPrintable(name));
        QVERIFY2(!bytes.startsWith("\xEF\xBB\xBF"), qPrintable(name));
        QVERIFY2(text.trimmed().endsWith(QStringLiteral("</html>")), qPrintable(name));
    }
}

QUILLMERE_TEST_MAIN(TestHelp)
#include "tst_help.moc"
