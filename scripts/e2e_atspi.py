#!/usr/bin/python3
"""What a screen reader is told of Nivor's windows, read from the AT-SPI tree.

    e2e_atspi.py tree            every object of the program: depth, role, name
    e2e_atspi.py focus NAME      gives the keyboard focus to the object NAME

Runs on the accessibility bus of the session in DBUS_SESSION_BUS_ADDRESS;
the program must run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 there. Exits 1
with one line when the program or the object is not found.
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def program():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "Nivor":
            return app
    return None


def walk(node, depth=0):
    try:
        role, name = node.get_role_name(), node.get_name()
    except gi.repository.GLib.Error:
        return
    yield depth, role, name, node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


def main(argv):
    app = program()
    if app is None:
        print("e2e_atspi: Nivor is not on the accessibility bus", file=sys.stderr)
        return 1
    if argv[1:] == ["tree"]:
        for depth, role, name, _ in walk(app):
            print(f"{depth}\t{role}\t{name}")
        return 0
    if len(argv) == 3 and argv[1] == "focus":
        for _, _, name, node in walk(app):
            if name == argv[2]:
                if Atspi.Component.grab_focus(node):
                    return 0
        print(f"e2e_atspi: no object '{argv[2]}' took the focus", file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
