// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QSet>

class QWidget;

// Line edits and text areas take Ctrl+Z/X/C/V for themselves; inside the main window the
// menu's keys win, so this refuses the override for exactly the sequences the menus bind.
// Install it on the application; it belongs to the main window.
class MenuShortcutFilter : public QObject
{
public:
    MenuShortcutFilter(QWidget* mainWindow, QSet<QKeyCombination> bound);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_main;
    QSet<QKeyCombination> m_bound;
};

// A key pressed with Alt or Ctrl is a command, never typing, in a text area or a tool window's
// box alike: Alt+T that is no access key would otherwise type "t". The widget still gets the
// key, without its text, so its own bindings (Ctrl+A, Ctrl+Left) keep working. AltGr, which
// X11 reports as a group switch, types as it should. Install it on the application.
class CommandKeyFilter : public QObject
{
public:
    explicit CommandKeyFilter(QWidget* mainWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_main;
};
