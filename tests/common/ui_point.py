"""Where to click a control of a window, read from the window's form file, its layout's one home.

    ui_point.py FORM.ui CONTROL [FROM_LEFT]

Prints "X Y" in the window's own pixels, at 96 DPI as on the tests' displays: FROM_LEFT pixels
from the control's left edge (an option's circle, a box's text), or its middle, at its middle
height. A main window's controls lie in its central widget, below the menu bar; the caller adds
the bar's height.
"""

import os
import sys
import xml.etree.ElementTree as ET

# The scripts' usage, as every script of the tree reads its arguments.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../scripts"))
from usage import arguments  # noqa: E402


def rect(widget):
    for prop in widget.findall("property"):
        if prop.get("name") == "geometry":
            r = prop.find("rect")
            return tuple(int(r.find(k).text) for k in ("x", "y", "width", "height"))
    return (0, 0, 0, 0)  # a widget the form places by a layout, as a central widget


def find(widget, name, path):
    """The chain of widgets from the window down to the named one."""
    path = path + [widget]
    if widget.get("name") == name:
        return path
    for child in widget.findall("widget"):
        found = find(child, name, path)
        if found:
            return found
    return None


def main(form, name, from_left=None):
    window = ET.parse(form).getroot().find("widget")
    chain = find(window, name, [])
    if not chain:
        sys.exit(f"ui_point: {form} has no control {name}")
    # The window's own geometry is where it stands on the screen, not inside itself.
    x = sum(rect(w)[0] for w in chain[1:])
    y = sum(rect(w)[1] for w in chain[1:])
    _, _, width, height = rect(chain[-1])
    dx = int(from_left) if from_left is not None else width // 2
    print(x + dx, y + height // 2)


if __name__ == "__main__":
    main(*arguments(__doc__, {2, 3}))
