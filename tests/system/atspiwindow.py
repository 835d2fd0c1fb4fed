# SPDX-License-Identifier: MIT
"""The program's window as a screen reader sees it over AT-SPI: finding the
program and its objects on the accessibility bus, and waiting, with a bound,
for what it shows. Used by the tests that read the real program's window:
tests/system/accessibility_test.py, window_check.py."""
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402


def enable_assistive_technologies():
    # What a screen reader does on start; Qt offers its objects from then on.
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, -1, None)


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def wait_for(condition, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        pump(0.05)
    return condition()


def children(accessible):
    return [accessible.get_child_at_index(i) for i in range(accessible.get_child_count())]


def descendants(accessible):
    for child in children(accessible):
        if child is not None:
            yield child
            yield from descendants(child)


def find(root, name, role=None):
    for accessible in descendants(root):
        if accessible.get_name() == name and (role is None or accessible.get_role() == role):
            return accessible
    return None


def program_application():
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app is not None and app.get_name() == "x3cos":
            return app
    return None


def label1(app):
    # Label1 is the label that Label5 stands for.
    label5 = find(app, "Label5", Atspi.Role.LABEL)
    for relation in label5.get_relation_set() if label5 else []:
        if relation.get_relation_type() == Atspi.RelationType.LABEL_FOR:
            return relation.get_target(0)
    return None


def alert(app):
    return next((w for w in children(app) if w.get_role() == Atspi.Role.ALERT), None)
