// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QString>
#include <cstddef>
#include <span>

class frmMain;

// What a menu item or a toolbar button runs: a slot of the main window, or a tag command of the
// tag table, named by its menu item ("TAGBold"). Neither: no command of its own.
struct Command {
    constexpr Command() = default;
    constexpr Command(std::nullptr_t) {}
    constexpr Command(void (frmMain::*s)()) : slot(s) {}
    explicit constexpr operator bool() const { return slot || tag; }

    void (frmMain::*slot)() = nullptr;
    const char* tag = nullptr;
};

constexpr Command Tag(const char* item)
{
    Command command;
    command.tag = item;
    return command;
}

struct MenuEntry {
    int level; // 0: a menu of the menu bar; 1: an item of the menu above it
    const char* name;
    const char* caption; // UTF-8; "-" is a separator, "" with hidden an empty item
    QKeyCombination shortcut;
    Command command; // null: no command of its own
    bool checkable = false;
    bool hidden = false;
};

struct ToolButtonEntry {
    const char* key; // empty: a separator
    const char* caption;
    const char* tooltip;
    const char* picture; // resource path
    Command command;
};

// The menu tree in order, and the toolbar's buttons in order.
std::span<const MenuEntry> MenuTable();
std::span<const ToolButtonEntry> ToolbarTable();
