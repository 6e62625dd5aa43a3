// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/frmMain.h"

#include "core/app/CommandLine.h"
#include "core/app/WindowSettings.h"
#include "core/markup/TagTable.h"
#include "core/platform/AppTitle.h"
#include "gui/app/BrowserPreview.h"
#include "gui/app/EncodingMenu.h"
#include "gui/app/FileDrop.h"
#include "gui/app/KeyFilters.h"
#include "gui/app/LivePreview.h"
#include "gui/app/MenuPlacement.h"
#include "gui/app/MenuTable.h"
#include "gui/app/RecentFilesMenu.h"
#include "gui/app/StatusBar.h"
#include "gui/app/ToolBar.h"
#include "gui/app/WindowArrange.h"
#include "gui/app/frmAbout.h"
#include "gui/app/frmHelp.h"
#include "gui/documents/ActiveText.h"
#include "gui/documents/EditCommands.h"
#include "gui/documents/FileCommands.h"
#include "gui/documents/Recovery.h"
#include "gui/documents/frmDocument.h"
#include "gui/frame/Module1.h"
#include "gui/frame/ToolWindows.h"
#include "gui/markup/MarkupColouring.h"
#include "gui/markup/MarkupCompleter.h"
#include "gui/markup/PageTemplates.h"
#include "gui/markup/TagCommands.h"
#include "gui/platform/Pictures.h"
#include "gui/platform/SystemColors.h"
#include "gui/platform/Twips.h"
#include "gui/platform/WindowFrame.h"
#include "gui/tools/CsvCommand.h"
#include "gui/tools/frmCheck.h"
#include "gui/tools/frmColor.h"
#include "gui/tools/frmSearch.h"
#include "gui/tools/frmSite.h"
#include "gui/tools/frmTable.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>

// The pictures live in a static library, whose resources the linker would otherwise drop.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

frmMain::frmMain(Module1& module, const QString& startupFile)
    : frmMain(module, startupFile.isEmpty() ? QStringList() : QStringList{startupFile})
{
}

frmMain::frmMain(Module1& module, const QStringList& startupFiles)
    : m(module), m_startupFiles(startupFiles)
{
    initResources();
    m.MainForm = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(platform::AppTitle);
    setWindowIcon(platform::AppIcon());

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new ToolBar(central);
    m_mdi = new QMdiArea(central);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    m_mdi->setBackground(platform::appWorkspaceColor());
    m_mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // A child that stands beyond the area, or is larger than it, can be scrolled into view.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_mdi, 1);
    setCentralWidget(central);
    connect(m_toolBar, &ToolBar::ButtonClick, this, &frmMain::tbToolBar_ButtonClick);

    m_statusBar = new StatusBar(this);
    setStatusBar(m_statusBar);

    buildMenus();
    QMenu* const fileMenu = findChild<QMenu*>(QStringLiteral("mnuFile"));
    QMenu* const recent =
        AddRecentFilesMenu(*this, fileMenu, action(QStringLiteral("mnuFileBar6")));
    AddEncodingMenu(*this, fileMenu, recent->menuAction());
    action(QStringLiteral("mnuViewTagColor"))->setChecked(m_tagColor);
    KeepMenusNearBar(menuBar());
    AcceptFileDrops(*this, this);
    attachFeatures();

    m_dialog.DefaultExt = QStringLiteral("htm");
}

// The features that work on each page or document window attach themselves to new ones.
void frmMain::attachFeatures()
{
    documents::KeepRecoveryCopies(*this);
    documents::WatchDiskChanges(*this);
    connect(&m.Windows, &frame::DocumentWindows::documentWindowCreated, this,
            [this](QWidget* window) {
                if (m_tagColor)
                    markup::ColourMarkup(window, true);
                if (m_completion)
                    markup::CompleteMarkup(window, true);
            });
}

frmMain::~frmMain()
{
    if (m.MainForm == this)
        m.MainForm = nullptr;
}

void frmMain::buildMenus()
{
    QMenu* menu = nullptr;
    QSet<QKeyCombination> bound;
    for (const MenuEntry& entry : MenuTable()) {
        const QString name = QString::fromUtf8(entry.name);
        const QString caption = QString::fromUtf8(entry.caption);
        if (entry.level == 0) {
            menu = menuBar()->addMenu(caption);
            menu->setObjectName(name);
            menu->menuAction()->setObjectName(name);
            m_actions.insert(name, menu->menuAction());
            if (name == QLatin1String("mnuWindow")) {
                m_windowMenu = menu;
                connect(menu, &QMenu::aboutToShow, this, &frmMain::rebuildWindowList);
            }
            continue;
        }
        QAction* action = nullptr;
        if (caption == QLatin1String("-")) {
            action = menu->addSeparator();
        } else {
            action = menu->addAction(caption);
            if (entry.shortcut.key() != Qt::Key_unknown) {
                action->setShortcut(QKeySequence(entry.shortcut));
                bound.insert(entry.shortcut);
            }
        }
        action->setObjectName(name);
        action->setVisible(!entry.hidden);
        if (entry.checkable) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (const Command command = entry.command) {
            connect(action, &QAction::triggered, this, [this, action, command] {
                // The command reads and sets the check mark itself; undo Qt's own toggle.
                if (action->isCheckable())
                    action->setChecked(!action->isChecked());
                run(command);
            });
        }
        m_actions.insert(name, action);
    }
    // Owned by the window, so it leaves the application's filters with it.
    qApp->installEventFilter(new MenuShortcutFilter(this, bound));
    qApp->installEventFilter(new CommandKeyFilter(this));
}

QAction* frmMain::action(const QString& itemName) const
{
    return m_actions.value(itemName);
}

QMdiSubWindow* frmMain::AddChild(QWidget* content)
{
    // Qt restacks every child above which a new one goes, asking of each whether it is a child
    // (the square of their count for each new one), unless the new one stays on top: among
    // thousands it does so while it is added, and no longer once it is in.
    const bool many = m_activationHeld > 0;
    QMdiSubWindow* sub =
        m_mdi->addSubWindow(content, many ? Qt::WindowStaysOnTopHint : Qt::WindowFlags());
    if (many)
        sub->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (content->testAttribute(Qt::WA_SetWindowIcon))
        sub->setWindowIcon(content->windowIcon());
    // The system menu's Close would take Ctrl+F4 from the left-align command.
    if (QMenu* system = sub->systemMenu()) {
        for (QAction* a : system->actions())
            a->setShortcuts({});
    }
    // Qt places a new child in free space even where it then runs off the area's right or bottom
    // edge, and a child larger than the area at negative coordinates; keep it in reach, before
    // the focus comes in.
    frame::KeepInArea(*this, sub);
    if (many) {
        // Qt makes a child active as it shows, unless it is disabled.
        sub->setEnabled(false);
        sub->show();
        m_heldChildren << sub;
        return sub;
    }
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    return sub;
}

void frmMain::holdActivation(bool hold)
{
    m_activationHeld += hold ? 1 : -1;
    // Without scroll bars Qt does not measure every child again at each new one's move.
    const Qt::ScrollBarPolicy bars =
        m_activationHeld > 0 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    if (m_mdi->horizontalScrollBarPolicy() != bars) {
        m_mdi->setHorizontalScrollBarPolicy(bars);
        m_mdi->setVerticalScrollBarPolicy(bars);
    }
    if (m_activationHeld > 0 || m_heldChildren.isEmpty())
        return;
    QMdiSubWindow* last = nullptr;
    for (const QPointer<QMdiSubWindow>& sub : std::as_const(m_heldChildren)) {
        if (sub) {
            sub->setEnabled(true);
            // What Qt gives a child added while the area has scroll bars: it may be moved
            // partly out of the area.
            sub->setOption(QMdiSubWindow::AllowOutsideAreaHorizontally, true);
            sub->setOption(QMdiSubWindow::AllowOutsideAreaVertically, true);
            last = sub;
        }
    }
    m_heldChildren.clear();
    if (last)
        m_mdi->setActiveSubWindow(last);
}

QMdiSubWindow* frmMain::ActiveChild() const
{
    return m_mdi->currentSubWindow();
}

void frmMain::rebuildWindowList()
{
    for (QAction* a : std::as_const(m_windowListActions)) {
        m_windowMenu->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    m_windowListActions << m_windowMenu->addSeparator();
    QMdiSubWindow* active = ActiveChild();
    for (QMdiSubWindow* sub : windows) {
        QAction* a = m_windowMenu->addAction(sub->windowTitle());
        a->setCheckable(true);
        a->setChecked(sub == active);
        QPointer<QMdiSubWindow> target(sub);
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            m_mdi->setActiveSubWindow(target);
        });
        m_windowListActions << a;
    }
}

void frmMain::MDIForm_Load()
{
    MainGeometry g = LoadMainGeometry(platform::AppTitle);
    m_loadedFrame = platform::twipsToPixelsRect(g.left, g.top, g.width, g.height);
    if (!LoadWindowGeometry(platform::AppTitle, QStringLiteral("Main"))) {
        // Not all stored (a first start): what stands in fits the screen, which a default
        // made for a small screen at scale 1 need not (at scale 2 on 1024 x 768 it does not).
        const QScreen* screen = QGuiApplication::screenAt(m_loadedFrame.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect fitted = platform::fittedInto(m_loadedFrame, screen->availableGeometry());
        const auto twips = [](int now, int was, double kept, double (*convert)(int)) {
            return now == was ? kept : convert(now);
        };
        g = {twips(fitted.x(), m_loadedFrame.x(), g.left, platform::pixelsToTwipsX),
             twips(fitted.y(), m_loadedFrame.y(), g.top, platform::pixelsToTwipsY),
             twips(fitted.width(), m_loadedFrame.width(), g.width, platform::pixelsToTwipsX),
             twips(fitted.height(), m_loadedFrame.height(), g.height, platform::pixelsToTwipsY)};
        m_loadedFrame = fitted;
    }
    m_loadedTwips[0] = g.left;
    m_loadedTwips[1] = g.top;
    m_loadedTwips[2] = g.width;
    m_loadedTwips[3] = g.height;
    applyFrameGeometry();
    m_tagColor = LoadTagColor(platform::AppTitle);
    action(QStringLiteral("mnuViewTagColor"))->setChecked(m_tagColor);
    m_completion = LoadMarkupCompletion(platform::AppTitle);
    action(QStringLiteral("mnuViewCompletion"))->setChecked(m_completion);

    // Made absolute first, so that the caption, CurrentPath and the preview name the file the
    // user meant, whatever folder the program's own is.
    QStringList files;
    for (const QString& file : std::as_const(m_startupFiles))
        files << AbsoluteFileName(file);
    m.CurrentPath.clear();
    if (files.isEmpty())
        markup::NewDocument(*this);
    else
        documents::OpenFiles(*this, files);
}

void frmMain::applyFrameGeometry()
{
    // The stored place and size are the frame's outer ones. Until the window manager has
    // framed the window its margins are unknown (zero): the place still lands right, since a
    // window placed before it exists is placed by its frame, and the size is put right once
    // the frame is known.
    const QMargins margins = frameMargins();
    move(m_loadedFrame.topLeft());
    resize(m_loadedFrame.size().shrunkBy(margins));
    m_requestedSize = size();
}

QMargins frmMain::frameMargins() const
{
    if (const std::optional<QMargins> extents = platform::frameExtents(this))
        return *extents;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

void frmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce || !windowHandle())
        return;
    m_shownOnce = true;
    // Platforms that know the frame before mapping (offscreen) can be put right at once;
    // under a window manager the frame is known once the window is exposed.
    correctFrameGeometry();
    windowHandle()->installEventFilter(this);
}

void frmMain::keepChildrenInArea()
{
    // Children opened before the window showed are placed by the MDI area as it shows, within
    // its whole rectangle, its frame and scroll bars included; and the area may have changed.
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (!sub->isMaximized() && !sub->isMinimized())
            frame::KeepInArea(*this, sub);
    }
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || isMinimized())
        return;
    // A window manager may minimise a modal dialog though it offers no minimise box, and the
    // blocked main window with it; restoring the main window brings the dialog back.
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    QWidget* modal = QApplication::activeModalWidget();
    if ((change->oldState() & Qt::WindowMinimized) && modal && modal->isMinimized()) {
        modal->showNormal();
        modal->raise();
        modal->activateWindow();
    }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        correctFrameGeometry();
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::correctFrameGeometry()
{
    // A window that was resized meanwhile (by the user or the window manager) stays so.
    if (!m_loadedFrame.isNull() && !frameMargins().isNull() && size() == m_requestedSize &&
        !isMaximized() && !isFullScreen())
        applyFrameGeometry();
    keepChildrenInArea();
}

void frmMain::MDIForm_Unload()
{
    if (isMinimized())
        return;
    const QRect r = geometry().marginsAdded(frameMargins());
    // A value whose pixels did not change is written back as it was read, so that twips that
    // fall between two pixels (800 is 53⅓ pixels) do not drift from one run to the next.
    const auto twips = [this](int index, int now, int loaded, double (*convert)(int)) {
        return now == loaded ? m_loadedTwips[index] : convert(now);
    };
    MainGeometry g;
    g.left = twips(0, r.x(), m_loadedFrame.x(), platform::pixelsToTwipsX);
    g.top = twips(1, r.y(), m_loadedFrame.y(), platform::pixelsToTwipsY);
    g.width = twips(2, r.width(), m_loadedFrame.width(), platform::pixelsToTwipsX);
    g.height = twips(3, r.height(), m_loadedFrame.height(), platform::pixelsToTwipsY);
    SaveMainGeometry(platform::AppTitle, g);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Every child goes first; one that refuses to close stops the exit.
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->close()) {
            event->ignore();
            return;
        }
    }
    MDIForm_Unload();
    event->accept();
}

void frmMain::mnuFileNew_Click()
{
    markup::NewDocument(*this);
}

void frmMain::mnuFileOpen_Click()
{
    documents::Open(*this);
}

void frmMain::mnuFileClose_Click()
{
    if (QMdiSubWindow* child = ActiveChild())
        child->close();
}

void frmMain::mnuFileSave_Click()
{
    documents::Save(*this);
}

void frmMain::mnuFileSaveOver_Click()
{
    documents::SaveOver(*this);
}

void frmMain::mnuFileExit_Click()
{
    close();
}

void frmMain::mnuEditUndo_Click()
{
    documents::EditUndo(documents::ActiveTextArea(m_mdi));
}

void frmMain::mnuEditCut_Click()
{
    documents::EditCut(documents::ActiveTextArea(m_mdi));
}

void frmMain::mnuEditCopy_Click()
{
    documents::EditCopy(documents::ActiveTextArea(m_mdi));
}

void frmMain::mnuEditPaste_Click()
{
    documents::EditPaste(documents::ActiveTextArea(m_mdi));
}

void frmMain::mnuSearch_Click()
{
    tools::SearchCommand(*this);
}

void frmMain::mnuSiteSearch_Click()
{
    const bool first = !m_site;
    if (first) {
        m_site = new frmSite(*this, this);
        addDockWidget(Qt::BottomDockWidgetArea, m_site);
        resizeDocks({m_site}, {std::max(m_site->minimumSizeHint().height(), height() / 3)},
                    Qt::Vertical);
    }
    // The active page's folder, unless a search runs.
    QWidget* text = documents::ActiveTextWidget(m_mdi);
    for (QWidget* w = text; w; w = w->parentWidget()) {
        if (auto* doc = qobject_cast<frmDocument*>(w)) {
            m_site->aimAt(&doc->page());
            break;
        }
    }
    m_site->show();
    m_site->raise();
    m_site->txtFind->setFocus(Qt::OtherFocusReason);
    m_site->txtFind->selectAll();
}

void frmMain::table_Click()
{
    tools::TableMakerCommand(*this);
}

void frmMain::excel_Click()
{
    tools::ConvertCsvFile(*this);
}

void frmMain::toggleBar(const char* itemName, QWidget* bar)
{
    QAction* item = action(QString::fromUtf8(itemName));
    const bool wasChecked = item->isChecked();
    bar->setVisible(!wasChecked);
    item->setChecked(!wasChecked);
}

void frmMain::mnuViewToolbar_Click()
{
    toggleBar("mnuViewToolbar", m_toolBar);
}

void frmMain::mnuViewStatusBar_Click()
{
    toggleBar("mnuViewStatusBar", m_statusBar);
}

void frmMain::mnuBrowser_Click()
{
    BrowserPreview(*this);
}

void frmMain::mnuLivePreview_Click()
{
    if (!m_livePreview)
        m_livePreview = new LivePreview(*this, this);
    ShowLivePreview(*this, *m_livePreview);
}

void frmMain::mnuViewTagColor_Click()
{
    m_tagColor = !action(QStringLiteral("mnuViewTagColor"))->isChecked();
    action(QStringLiteral("mnuViewTagColor"))->setChecked(m_tagColor);
    markup::ColourMarkupInArea(m_mdi, m_tagColor);
    SaveTagColor(platform::AppTitle, m_tagColor);
}

void frmMain::mnuViewCompletion_Click()
{
    m_completion = !action(QStringLiteral("mnuViewCompletion"))->isChecked();
    action(QStringLiteral("mnuViewCompletion"))->setChecked(m_completion);
    markup::CompleteMarkupInArea(m_mdi, m_completion);
    SaveMarkupCompletion(platform::AppTitle, m_completion);
}

void frmMain::run(const Command& command)
{
    if (command.slot) {
        (this->*command.slot)();
    } else if (command.tag) {
        if (const markup::TagEntry* tag = markup::FindTag(QString::fromLatin1(command.tag)))
            markup::RunTagCommand(m, *tag);
    }
}

void frmMain::frameC_Click()
{
    markup::frameC(*this);
}

void frmMain::frameR_Click()
{
    markup::frameR(*this);
}

void frmMain::color_Click()
{
    tools::ColorCommand(*this);
}

void frmMain::check_Click()
{
    const bool first = !m_check;
    if (first)
        m_check = new frmCheck(*this, this);
    if (!m_check->CheckPage(documents::ActiveTextWidget(m_mdi))) {
        if (first) {
            delete m_check;
            m_check = nullptr;
        }
        return;
    }
    if (first) {
        addDockWidget(Qt::BottomDockWidgetArea, m_check);
        // A few rows, the pages keeping most of the window.
        resizeDocks({m_check}, {std::max(m_check->minimumSizeHint().height(), height() / 4)},
                    Qt::Vertical);
    }
    m_check->show();
}

void frmMain::mnuWindowCascade_Click()
{
    m_mdi->cascadeSubWindows();
}

void frmMain::mnuWindowTileHorizontal_Click()
{
    TileHorizontally(m_mdi);
}

void frmMain::mnuWindowTileVertical_Click()
{
    TileVertically(m_mdi);
}

void frmMain::mnuWindowArrangeIcons_Click()
{
    ArrangeIcons(m_mdi);
}

void frmMain::mnuHelpContents_Click()
{
    ShowHelpContents(*this);
}

void frmMain::mnuHelpAbout_Click()
{
    ShowAbout(*this);
}

void frmMain::tbToolBar_ButtonClick(const QString& key)
{
    // First match in the table's order, compared exactly.
    for (const ToolButtonEntry& entry : ToolbarTable()) {
        if (entry.command && key == QString::fromUtf8(entry.key)) {
            run(entry.command);
            return;
        }
    }
}
