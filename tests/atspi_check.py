#!/usr/bin/python3
# The window as a screen reader gets it through AT-SPI (the Linux desktop's
# accessibility bus): every field by its caption and group, labelled by the
# caption beside it, the groups by their captions, the button as "Start".
# Run inside a D-Bus session with the program started there; waits up to a
# minute for the program to show up on the bus.
import sys
import time

import pyatspi

# The 16 parameter fields and the 14 result fields, as the window's layout
# has them (tests/window_layout_table.h).
EXPECTED_FIELDS = 30
EXPECTED_GROUPS = ["Verteilungen", "Binomialverteilung", "Hypergeometrische Verteilung", "Poissonverteilung",
                   "Geometrische Verteilung", "Normalverteilung", "Exponentialverteilung"]
# A sample of fields with the caption that labels each: a parameter, a
# read-out, one behind a Greek caption.
EXPECTED_LABELS = {
    "n, Binomialverteilung": "n =",
    "P(X \u2264 x), Exponentialverteilung, Ergebnis": "P(X<=x) =",
    "\u03bb, Poissonverteilung": "\u03bb =",
}


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def application(name):
    for _ in range(600):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        time.sleep(0.1)
    fail("%s did not appear on the accessibility bus" % name)


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def main():
    app = application(sys.argv[1])
    nodes = []
    for _ in range(600):  # the window is on the bus a little after the program
        nodes = list(descendants(app))
        if sum(n.getRole() == pyatspi.ROLE_TEXT for n in nodes) >= EXPECTED_FIELDS:
            break
        time.sleep(0.1)
    fields = [n for n in nodes if n.getRole() == pyatspi.ROLE_TEXT]
    if len(fields) != EXPECTED_FIELDS or any(not f.name for f in fields):
        fail("fields and their names: %r" % [f.name for f in fields])
    buttons = [n.name for n in nodes if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    if buttons != ["Start"]:
        fail("buttons: %r" % buttons)
    groups = [n.name for n in nodes if n.name in EXPECTED_GROUPS]
    if sorted(groups) != sorted(EXPECTED_GROUPS):
        fail("groups: %r" % groups)
    by_name = {f.name: f for f in fields}
    for name, caption in EXPECTED_LABELS.items():
        if name not in by_name:
            fail("no field named %r" % name)
        labels = [target.name
                  for relation in by_name[name].getRelationSet()
                  if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
        if labels != [caption]:
            fail("%r is labelled by %r, not %r" % (name, labels, caption))
    print("1 passed, 0 failed")


main()
