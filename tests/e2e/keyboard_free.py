#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Exits 0 when no X client holds the keyboard grabbed, 1 while one does. A key sent during a
# grab goes to the grabbing window, not to the focus: while the program still holds the grab of
# a menu or a completion list it is about to close, a key sent then goes to that closed popup
# and is lost. The probe grabs the keyboard itself, which succeeds only when nobody else holds
# it, and lets it go at once.
# Usage: keyboard_free.py   (on $DISPLAY)
import ctypes
import sys

GRAB_SUCCESS = 0
GRAB_MODE_ASYNC = 1
CURRENT_TIME = 0

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_int, ctypes.c_ulong]
x.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

display = x.XOpenDisplay(None)
if not display:
    sys.exit(2)
status = x.XGrabKeyboard(display, x.XDefaultRootWindow(display), 0, GRAB_MODE_ASYNC,
                         GRAB_MODE_ASYNC, CURRENT_TIME)
if status == GRAB_SUCCESS:
    x.XUngrabKeyboard(display, CURRENT_TIME)
x.XSync(display, 0)
x.XCloseDisplay(display)
sys.exit(0 if status == GRAB_SUCCESS else 1)
