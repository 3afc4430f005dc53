"""Prints, as JSON, every object a program shows to assistive tools over AT-SPI: its role,
name, description (a field's placeholder among them), text and where the text lies (for
text objects), whether it is showing and enabled, and its extents on the screen. Of a long table only the rows in view are read.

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
        states = node.get_state_set()
        entry = {"role": role, "name": node.get_name() or "", "description": node.get_description() or "",
                 "depth": depth,
                 "showing": states.contains(Atspi.StateType.SHOWING),
                 "enabled": states.contains(Atspi.StateType.ENABLED),
                 "x": extents.x, "y": extents.y, "width": extents.width, "height": extents.height}
        if "Text" in node.get_interfaces():
            count = Atspi.Text.get_character_count(node)
            entry["text"] = Atspi.Text.get_text(node, 0, count)
            if count > 0:
                shown = Atspi.Text.get_range_extents(node, 0, count, Atspi.CoordType.SCREEN)
                entry["textExtents"] = [shown.x, shown.y, shown.width, shown.height]
        found.append(entry)
        count = node.get_child_count()
        if count > LONG_TABLE and "Table" in node.get_interfaces():
            visit_shown_rows(node, count, extents, depth + 1)
            return
        for index in range(count):
            visit(node.get_child_at_index(index), depth + 1)
    except gi.repository.GLib.Error:
        pass  # an object that went away while it was read


def visit_shown_rows(table, count, area, depth):
    """A long table's headers, and the cells only of the rows in view: reading every cell of
    thousands of rows would take minutes. The rows lie in order, so a search finds them."""
    rows = Atspi.Table.get_n_rows(table)
    columns = Atspi.Table.get_n_columns(table)
    for index in range(count - rows * columns):
        visit(table.get_child_at_index(index), depth)

    def first_row(passed):
        low, high = 0, rows
        while low < high:
            middle = (low + high) // 2
            cell = Atspi.Table.get_accessible_at(table, middle, 0).get_extents(Atspi.CoordType.SCREEN)
            if passed(cell):
                low = middle + 1
            else:
                high = middle
        return low

    top = first_row(lambda cell: cell.y + cell.height <= area.y)
    end = first_row(lambda cell: cell.y < area.y + area.height)
    for row in range(top, end):
        for column in range(columns):
            visit(Atspi.Table.get_accessible_at(table, row, column), depth)


LONG_TABLE = 500
desktop = Atspi.get_desktop(0)
for index in range(desktop.get_child_count()):
    application = desktop.get_child_at_index(index)
    if application is not None and application.get_name() == wanted:
        visit(application, 0)
print(json.dumps(found))
