# SPDX-License-Identifier: GPL-3.0-or-later
# The program's text area as a screen reader finds it through AT-SPI: the first editable,
# multi-line object of the application with the given process id.
import pyatspi


def _find(acc, depth=0):
    if acc is None or depth > 40:
        return None
    try:
        states = acc.getState()
        if states.contains(pyatspi.STATE_EDITABLE) and states.contains(pyatspi.STATE_MULTI_LINE):
            return acc
        for i in range(acc.childCount):
            found = _find(acc.getChildAtIndex(i), depth + 1)
            if found is not None:
                return found
    except Exception:
        return None
    return None


def application(pid):
    """The application of the program `pid` as AT-SPI has it, or None while it is not there."""
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:
            continue
        return app
    return None


def text_area(pid):
    """The text area of the program `pid`, or None while it is not there."""
    app = application(pid)
    return _find(app) if app is not None else None
