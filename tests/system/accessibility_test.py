#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# What a screen reader learns of the window over AT-SPI, as Orca learns it:
# runs the program with assistive technologies enabled on the session's
# accessibility bus and checks the objects, their relations, and the events a
# screen reader speaks from after each button.
#   accessibility_test.py PROGRAM
# Needs a display and a private D-Bus session (the test command gives both);
# the AT-SPI machinery is atspiwindow.py's.
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import check, failures  # noqa: E402
from atspiwindow import (Atspi, GLib, alert, descendants, enable_assistive_technologies, find, label1,  # noqa: E402
                         program_application, pump, wait_for)

PROGRAM = sys.argv[1]


events = []


def on_event(event):
    try:
        source = event.source
        events.append({"type": event.type, "role": source.get_role(), "name": source.get_name(),
                       "description": source.get_description(), "detail1": event.detail1})
    except GLib.Error:
        pass  # the object is already gone


def relation_targets(accessible, relation):
    return [r.get_target(i).get_name() for r in accessible.get_relation_set()
            if r.get_relation_type() == relation for i in range(r.get_n_targets())]


def focused_name():
    # The focus as a screen reader follows it: the last object that said it
    # took the focus.
    moves = focus_moves(0)
    return moves[-1]["name"] if moves else None


def spoken_notifications(since):
    # A notification is spoken when it is shown (object:state-changed:showing).
    return [e for e in events[since:] if e["type"] == "object:state-changed:showing" and e["detail1"] == 1
            and e["role"] == Atspi.Role.NOTIFICATION]


# A press's notifications come from its one click, milliseconds apart: once
# the first is in (or the box is open), a second more without another shows
# that there is none.
QUIET = 1.0


def told_then_shown(start, name, description):
    # With a screen reader the notification is told its new name and
    # description, then shown: once each, in that order.
    notes = [e for e in events[start:] if e["role"] == Atspi.Role.NOTIFICATION]
    kinds = [e["type"] for e in notes]
    named = [e for e in notes if e["type"] == "object:property-change:accessible-name"]
    described = [e for e in notes if e["type"] == "object:property-change:accessible-description"]
    shown = [i for i, e in enumerate(notes) if e["type"] == "object:state-changed:showing" and e["detail1"] == 1]
    return (len(named) == 1 and named[0]["name"] == name and len(described) == 1
            and described[0]["description"] == description and len(shown) == 1
            and kinds.index("object:property-change:accessible-name") < shown[0]
            and kinds.index("object:property-change:accessible-description") < shown[0])


def spoken_after(start):
    wait_for(lambda: spoken_notifications(start))
    pump(QUIET)
    return spoken_notifications(start)


def focus_moves(since):
    return [e for e in events[since:] if e["type"] == "object:state-changed:focused" and e["detail1"] == 1]


def press(button):
    # The button takes the focus, then is clicked with the space bar, as a
    # keyboard user does.
    button.grab_focus()
    check(wait_for(lambda: focused_name() == button.get_name()), button.get_name() + " has the focus")
    pump(0.2)
    start = len(events)
    Atspi.generate_keyboard_event(0x20, None, Atspi.KeySynthType.SYM)
    return start


enable_assistive_technologies()
Atspi.init()
listener = Atspi.EventListener.new(on_event)
for kind in ("object:state-changed:showing", "object:state-changed:focused",
             "object:property-change:accessible-name", "object:property-change:accessible-description",
             "window:activate"):
    listener.register(kind)

program = subprocess.Popen([PROGRAM])
try:
    app = wait_for(program_application, 20)
    if not check(app is not None, "the program is on the accessibility bus"):
        sys.exit(1)
    wait_for(lambda: find(app, "Button1"))
    # The window takes the keyboard focus, as a window manager would give it.
    subprocess.run(["xdotool", "search", "--sync", "--name", "^Form1$", "windowfocus", "--sync"], check=True)
    check(wait_for(lambda: focused_name() == "Button1"), "the focus starts on Button1")

    # The controls as a screen reader finds them.
    image = find(app, "Graph of x^3 - cos x")
    check(image is not None and image.get_role() == Atspi.Role.IMAGE, "Image1 is an image")
    check(image.get_description() == "Nothing drawn yet; Button1 draws the graph",
          "before Button1 the image says nothing is drawn: " + image.get_description())
    fields = {"Edit1": "Left end of the interval", "Edit2": "Right end of the interval", "Edit3": "Tolerance"}
    for field, name in fields.items():
        check(find(app, name, Atspi.Role.TEXT) is not None, field + " keeps its accessible name " + name)
    captions = [("Label2", "Left end of the interval"), ("Label3", "Right end of the interval"),
                ("Label4", "Tolerance"), ("Label5", "Label1")]
    for caption, partner in captions:
        label = find(app, caption, Atspi.Role.LABEL)
        other = find(app, partner)
        check(relation_targets(label, Atspi.RelationType.LABEL_FOR) == [partner],
              caption + " is the label for " + partner)
        check(relation_targets(other, Atspi.RelationType.LABELLED_BY) == [caption],
              partner + " is labelled by " + caption)

    # Button2: the result in Label1 is spoken where the focus is, after each
    # press, the same search again too.
    button2 = find(app, "Button2")
    searches = [("a search", ("0", "1", "0.0001"), "0.86541748046875",
                 "13 halvings; the root lies between 0.8653564453125 and 0.865478515625"),
                ("another search", ("0", "2", "0.001"), "0.8662109375",
                 "10 halvings; the root lies between 0.865234375 and 0.8671875")]
    for round_, entries, root, detail in searches + [("the same search again",) + searches[1][1:]]:
        for field, text in zip(fields.values(), entries):
            find(app, field, Atspi.Role.TEXT).set_text_contents(text)
        start = press(button2)
        spoken = spoken_after(start)
        check(label1(app).get_name() == root, "Label1 shows %s (%s): %s" % (root, round_, label1(app).get_name()))
        check(len(spoken) == 1 and spoken[0]["name"] == root,
              "after " + round_ + " one notification says Label1's text: " + str([e["name"] for e in spoken]))
        check(spoken and spoken[0]["description"] == detail, "with the halvings and the bracket after it")
        check(told_then_shown(start, root, detail), "the notification is told its new name and description, "
              "then shown: " + str([(e["type"], e["name"]) for e in events[start:] if e["role"] == Atspi.Role.NOTIFICATION]))
        check(not focus_moves(start) and focused_name() == "Button2", "the focus stays on Button2")

    # Button1: the image tells what is drawn, and a short confirmation is spoken.
    start = press(find(app, "Button1"))
    spoken = spoken_after(start)
    check([e["name"] for e in spoken] == ["Graph drawn"], "after Button1 a notification says: Graph drawn")
    check(told_then_shown(start, "Graph drawn", ""), "the notification is told its new name and description, then shown")
    drawn = ("The curve of x^3 - cos x for x from -1.8 to 2.08, crossing zero near x = 0.87, on axes through "
             "the origin with ticks across at -1, 0, 1 and 2 and up at -5, 5 and 10")
    check(any(e["type"] == "object:property-change:accessible-description" and e["role"] == Atspi.Role.IMAGE
              and e["description"] == drawn for e in events[start:]),
          "the image's new description is sent: " + find(app, "Graph of x^3 - cos x").get_description())
    check(not focus_moves(start) and focused_name() == "Button1", "the focus stays on Button1")

    # A bad entry: the error box is an alert, read whole when it opens, and
    # nothing is announced besides.
    find(app, "Left end of the interval", Atspi.Role.TEXT).set_text_contents("abc")
    start = press(button2)
    box = wait_for(lambda: alert(app))
    if check(box is not None, "the error box is an alert"):
        check(box.get_name() == "x3cos", "named by the application's title: " + box.get_name())
        texts = [a.get_name() for a in descendants(box) if a.get_role() == Atspi.Role.LABEL]
        check("'abc' is not a valid floating point value." in texts, "holding the message: " + str(texts))
        check(find(box, "OK", Atspi.Role.PUSH_BUTTON) is not None, "with an OK push button")
        check(any(e["type"] == "window:activate" and e["name"] == "x3cos" for e in events[start:]),
              "the box's window is activated, which a screen reader reads out")
        pump(QUIET)
        check(not spoken_notifications(start), "no notification besides the box")
        find(box, "OK", Atspi.Role.PUSH_BUTTON).do_action(0)
        check(wait_for(lambda: focused_name() == "Button2"), "closing the box gives Button2 the focus back")
finally:
    program.terminate()
    program.wait(10)

print("%d failed" % len(failures) if failures else "all passed")
sys.exit(1 if failures else 0)
