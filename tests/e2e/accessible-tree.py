"""Prints, as JSON, every object a program shows to assistive tools over AT-SPI: its role,
name, description (a field's placeholder among them), text and where the text lies (for
text objects), whether it is showing and enabled, and its extents on the screen.

Usage: accessible-tree.py <application name>"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

wanted = sys.argv[1]
found = []


def visit(node, depth):
    try:
        extents = node.get_extents(Atspi.CoordType.SCREEN)
        role = node.get_role_name()
        entry = {"role": role, "name": node.get_name() or "", "description": node.get_description() or "",
                 "depth": depth,
                 "showing": node.get_state_set().contains(Atspi.StateType.SHOWING),
                 "enabled": node.get_state_set().contains(Atspi.StateType.ENABLED),
                 "x": extents.x, "y": extents.y, "width": extents.width, "height": extents.height}
        if "Text" in node.get_interfaces():
            count = Atspi.Text.get_character_count(node)
            entry["text"] = Atspi.Text.get_text(node, 0, count)
            if count > 0:
                shown = Atspi.Text.get_range_extents(node, 0, count, Atspi.CoordType.SCREEN)
                entry["textExtents"] = [shown.x, shown.y, shown.width, shown.height]
        found.append(entry)
        for index in range(node.get_child_count()):
            visit(node.get_child_at_index(index), depth + 1)
    except gi.repository.GLib.Error:
        pass  # an object that went away while it was read


desktop = Atspi.get_desktop(0)
for index in range(desktop.get_child_count()):
    application = desktop.get_child_at_index(index)
    if application is not None and application.get_name() == wanted:
        visit(application, 0)
print(json.dumps(found))
