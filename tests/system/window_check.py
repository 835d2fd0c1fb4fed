#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads the running program's window over AT-SPI, which needs no X display,
and checks it against the known answers:

    window_check.py root    Label1 shows the root of x^3 - cos x between 0 and
                            1 to 0.0001, 0.86541748046875 (the fields were
                            filled and Button2 pressed by someone else)
    window_check.py drive   the window was made and shown; filled in and
                            pressed from here, Button2 shows that root,
                            Button1 draws the graph, and with Edit1 = abc
                            Button2 opens the error box naming it

Needs the session's accessibility bus, and the program started with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1. Exits 1 on the first difference.
"""
import sys

from atspiwindow import Atspi, alert, children, find, label1, program_application, wait_for

ROOT = "0.86541748046875"


def fail(what):
    print("window_check: FAIL: " + what)
    sys.exit(1)


def ok(what):
    print("window_check: ok   " + what)


def shows_root(app, since):
    label = label1(app)
    if label is None:
        fail("no Label1 beside Label5")
    text = wait_for(lambda: label.get_name() if label.get_name() != since else None, 5)
    if text != ROOT:
        fail("Label1 shows %r, expected %s" % (label.get_name(), ROOT))
    ok("Label1 shows " + ROOT)


def press(app, name):
    button = find(app, name, Atspi.Role.PUSH_BUTTON)
    if button is None:
        fail("no push button " + name)
    button.do_action(0)


def drive(app):
    frame = wait_for(lambda: next((w for w in children(app) if w.get_name() == "Form1"), None))
    if frame is None or not wait_for(lambda: frame.get_state_set().contains(Atspi.StateType.SHOWING)):
        fail("no window Form1 is shown")
    ok("the window Form1 is shown")
    for name, text in (("Left end of the interval", "0"), ("Right end of the interval", "1"),
                       ("Tolerance", "0.0001")):
        field = find(app, name, Atspi.Role.TEXT)
        if field is None:
            fail("no entry field " + name)
        field.set_text_contents(text)
    press(app, "Button2")
    shows_root(app, "Label1")

    image = find(app, "Graph of x^3 - cos x", Atspi.Role.IMAGE)
    press(app, "Button1")
    if not wait_for(lambda: image.get_description().startswith("The curve of x^3 - cos x"), 5):
        fail("after Button1 the image says: " + image.get_description())
    ok("Button1 drew the graph")

    find(app, "Left end of the interval", Atspi.Role.TEXT).set_text_contents("abc")
    press(app, "Button2")
    box = wait_for(lambda: alert(app), 5)
    if box is None:
        fail("no error box after Button2 with Edit1 = abc")
    message = "'abc' is not a valid floating point value."
    if find(box, message, Atspi.Role.LABEL) is None:
        fail("the error box does not say " + message)
    press(box, "OK")
    if not wait_for(lambda: alert(app) is None, 5):
        fail("the error box stays open after OK")
    if label1(app).get_name() != ROOT:
        fail("after the error box Label1 shows " + label1(app).get_name())
    ok("the error box says %s, closes with OK, and Label1 keeps the root" % message)


def main():
    app = wait_for(program_application, 20)
    if app is None:
        fail("the program is not on the accessibility bus")
    if sys.argv[1] == "root":
        shows_root(app, "Label1")
    else:
        drive(app)
    return 0


if __name__ == "__main__":
    sys.exit(main())
