// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMenuBar;

// A narrow window hides the last menus of its bar behind Qt's "››" button, and Qt opens such
// a menu (chosen by its access key) where its title would stand, outside the window. This
// opens it under the "››" button instead, kept inside the screen.
void KeepMenusNearBar(QMenuBar* bar);
