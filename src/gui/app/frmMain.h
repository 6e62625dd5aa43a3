// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/frame/MainFrame.h"
#include "gui/platform/CommonDialog.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

struct Command;
class LivePreview;
class frmCheck;
class frmSite;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class StatusBar;
class ToolBar;
struct Module1;

// The MDI frame. It binds menu items, shortcut keys and toolbar buttons to the commands of
// their subsystems; it implements only its own window commands.
class frmMain : public QMainWindow, public frame::MainFrame
{
    Q_OBJECT
public:
    // startupFiles: the files named on the command line, opened by the load step (a relative
    // name from the working folder); none: a new page.
    frmMain(Module1& module, const QStringList& startupFiles);
    // One start-up file; the empty text names none.
    frmMain(Module1& module, const QString& startupFile);
    ~frmMain() override;

    Module1& module() override { return m; }
    QWidget* dialogOwner() override { return this; }
    QMdiArea* mdiArea() const override { return m_mdi; }
    ToolBar* tbToolBar() const { return m_toolBar; }
    StatusBar* sbStatusBar() const { return m_statusBar; }
    platform::CommonDialog& dlgCommonDialog() override { return m_dialog; }

    // The action of a menu item by its name, or null.
    QAction* action(const QString& itemName) const;

    QMdiSubWindow* AddChild(QWidget* content) override;
    void holdActivation(bool hold) override;
    QMdiSubWindow* ActiveChild() const override;

    // Runs once, before the window is first shown.
    void MDIForm_Load();

public slots:
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileClose_Click();
    void mnuFileSave_Click();
    void mnuFileSaveOver_Click();
    void mnuFileExit_Click();
    void mnuEditUndo_Click();
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void mnuSearch_Click();
    void mnuSiteSearch_Click();
    void table_Click();
    void excel_Click();
    void mnuViewToolbar_Click();
    void mnuViewStatusBar_Click();
    void mnuBrowser_Click();
    void mnuLivePreview_Click();
    void mnuViewTagColor_Click();
    void mnuViewCompletion_Click();
    void frameC_Click();
    void frameR_Click();
    void color_Click();
    void check_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void mnuWindowArrangeIcons_Click();
    void mnuHelpContents_Click();
    void mnuHelpAbout_Click();
    void tbToolBar_ButtonClick(const QString& key);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void attachFeatures();
    void rebuildWindowList();
    void run(const Command& command);
    void toggleBar(const char* itemName, QWidget* bar);
    void MDIForm_Unload();
    void applyFrameGeometry();
    QMargins frameMargins() const;
    void correctFrameGeometry();
    void keepChildrenInArea();

    Module1& m;
    QStringList m_startupFiles;
    QMdiArea* m_mdi = nullptr;
    ToolBar* m_toolBar = nullptr;
    StatusBar* m_statusBar = nullptr;
    platform::CommonDialog m_dialog;
    QHash<QString, QAction*> m_actions;
    QMenu* m_windowMenu = nullptr;
    QList<QAction*> m_windowListActions;
    int m_activationHeld = 0;
    QList<QPointer<QMdiSubWindow>> m_heldChildren; // added while held, in their order
    QRect m_loadedFrame; // in pixels; applied again once the frame's margins are known
    double m_loadedTwips[4] = {};
    QSize m_requestedSize; // the client size last set from the stored geometry
    bool m_shownOnce = false;
    LivePreview* m_livePreview = nullptr; // made at the first live preview
    frmCheck* m_check = nullptr;          // made at the first check
    frmSite* m_site = nullptr;            // made at the first site search
    bool m_tagColor = false;              // the document views colour their markup
    bool m_completion = false;            // ... help typing it
};
