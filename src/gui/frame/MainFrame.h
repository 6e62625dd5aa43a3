// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMdiArea;
class QMdiSubWindow;
class QWidget;
struct Module1;

namespace platform
{
class CommonDialog;
}

namespace frame
{

// What the subsystems may use of the main window. frmMain implements it; the rooms below the
// application shell see the frame only through this.
class MainFrame
{
public:
    // The window that owns modal dialogs and message boxes.
    virtual QWidget* dialogOwner() = 0;
    virtual QMdiArea* mdiArea() const = 0;
    // Shows a window as a child of the frame and makes it the active child.
    virtual QMdiSubWindow* AddChild(QWidget* content) = 0;
    // While held, AddChild shows each window without making it active; released, the last one
    // added becomes the active child. Making a child active tells every other child, so
    // thousands opened at once would each cost as much as all the windows before them.
    virtual void holdActivation(bool hold) = 0;
    // The active child window, or null.
    virtual QMdiSubWindow* ActiveChild() const = 0;
    // The frame's file dialog, whose state the File commands and the CSV conversion share.
    virtual platform::CommonDialog& dlgCommonDialog() = 0;
    virtual Module1& module() = 0;

protected:
    ~MainFrame() = default;
};

// Holds the frame's activation for as long as it lives (see MainFrame::holdActivation).
class ActivationHeld
{
public:
    explicit ActivationHeld(MainFrame& frame) : m_frame(frame) { m_frame.holdActivation(true); }
    ~ActivationHeld() { m_frame.holdActivation(false); }
    ActivationHeld(const ActivationHeld&) = delete;
    ActivationHeld& operator=(const ActivationHeld&) = delete;

private:
    MainFrame& m_frame;
};

} // namespace frame
