# SPDX-License-Identifier: GPL-3.0-or-later
"""What the end-to-end scripts share: finding the real program's window, reading it through the
accessibility bus, clicking it with the mouse, and failing with a message."""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def shot(folder, name):
    path = os.path.join(folder, name + ".png")
    subprocess.run(["import", "-window", "root", path], check=True)
    print("screenshot " + path, flush=True)


def wait_for(what, test, timeout=10.0):
    """Waits for test(), delivering meanwhile the accessibility bus's events to their listeners."""
    end = time.monotonic() + timeout
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        try:
            value = test()
        except GLib.Error:
            value = None  # an object went away while it was read: a window closing; look again
        if value:
            return value
        time.sleep(0.05)
    fail("timed out waiting for " + what)


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def texts(app, role):
    """The names of the showing elements of that role, in tree order."""
    return [n.name for n in walk(app) if n.getRole() == role and showing(n)]


def labels(app):
    """The texts the window shows: its labels' and its notifications' (a label that readers are
    told of when it appears), in tree order."""
    return [n.name for n in walk(app)
            if n.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_NOTIFICATION) and showing(n)]


def button(app, name):
    for n in walk(app):
        if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == name and showing(n):
            return n
    return None


def click(app, name):
    b = wait_for("button " + name, lambda: button(app, name))
    x, y, w, h = b.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)


def window_shown(title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"],
                           capture_output=True, text=True)
    return found.stdout.split()
