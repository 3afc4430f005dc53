#!/usr/bin/env python3
"""Draws the bundled fallback icons (resources/icons/*.png) of the main window's bars.

Each icon is a few strokes on a 24 x 24 grid, rendered at 48 x 48 with 4 x 4 supersampling,
so the pictures stay our own and need no image library. Run it again after changing a shape.
"""
import math
import os
import struct
import zlib

SIZE = 48
SCALE = SIZE / 24.0
SUB = 4
INK = (64, 64, 64)


def seg(ax, ay, bx, by, w=2.0):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy or 1)))
        px, py = ax + t * dx, ay + t * dy
        return math.hypot(x - px, y - py) <= w / 2
    return inside


def rect(x0, y0, x1, y1, w=2.0):
    return [seg(x0, y0, x1, y0, w), seg(x1, y0, x1, y1, w), seg(x1, y1, x0, y1, w), seg(x0, y1, x0, y0, w)]


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def ring(cx, cy, r, w=2.0, start=0.0, end=360.0):
    def inside(x, y):
        if abs(math.hypot(x - cx, y - cy) - r) > w / 2:
            return False
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return start <= a <= end if start <= end else (a >= start or a <= end)
    return inside


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def poly(*points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                hit = not hit
        return hit
    return inside


def floppy(dx=0.0, dy=0.0):
    return rect(4 + dx, 4 + dy, 20 + dx, 20 + dy) + [box(8 + dx, 4 + dy, 16 + dx, 9 + dy), *rect(7 + dx, 13 + dy, 17 + dx, 20 + dy, 1.6)]


def gear():
    shapes = [ring(12, 12, 5.5, 2.2), disc(12, 12, 1.6)]
    for k in range(8):
        a = math.radians(k * 45)
        shapes.append(seg(12 + 6.5 * math.cos(a), 12 + 6.5 * math.sin(a), 12 + 9 * math.cos(a), 12 + 9 * math.sin(a), 2.6))
    return shapes


ICONS = {
    "list-add": [seg(12, 5, 12, 19, 2.4), seg(5, 12, 19, 12, 2.4)],
    "list-remove": [seg(5, 12, 19, 12, 2.4)],
    "document-save": floppy(),
    "document-save-all": floppy(2, 2) + [seg(2, 2, 16, 2, 1.6), seg(2, 2, 2, 16, 1.6)],
    "document-revert": [ring(12, 13, 6.5, 2.0, 300, 180), poly((2.5, 10), (9, 10), (5.5, 15.5))],
    "edit-clear": [seg(6, 6, 18, 18, 2.4), seg(18, 6, 6, 18, 2.4)],
    "edit-clear-all": [seg(4, 6, 13, 6), seg(4, 11, 11, 11), seg(4, 16, 9, 16), seg(13, 12, 20, 19, 2.2), seg(20, 12, 13, 19, 2.2)],
    "network-server": [ring(9, 13, 4.5, 2.0, 60, 260), ring(15, 11, 5, 2.0, 330, 160), seg(6, 17.5, 18, 17.5), ring(18, 14.5, 3, 2.0, 270, 90)],
    "system-run": gear(),
    "view-split-left-right": rect(3, 5, 21, 19) + [seg(12, 5, 12, 19)],
    "view-split-top-bottom": rect(3, 5, 21, 19) + [seg(3, 12, 21, 12)],
    "preferences-system": [seg(5, 7, 19, 7), seg(5, 12, 19, 12), seg(5, 17, 19, 17), disc(9, 7, 2.2), disc(15, 12, 2.2), disc(8, 17, 2.2)],
    "go-previous": [seg(15, 5, 8, 12, 2.4), seg(8, 12, 15, 19, 2.4)],
    "go-next": [seg(9, 5, 16, 12, 2.4), seg(16, 12, 9, 19, 2.4)],
    "folder-open": [seg(3, 7, 9, 7), seg(9, 7, 11, 9), seg(11, 9, 20, 9), seg(3, 7, 3, 19), seg(3, 19, 20, 19), seg(20, 9, 20, 19), seg(3, 12, 20, 12, 1.4)],
    "document-print-preview": [ring(10, 10, 5.5, 2.2), seg(14, 14, 19.5, 19.5, 2.8)],
    "document-properties": [ring(12, 12, 8.5, 2.0), disc(12, 7.8, 1.4), seg(12, 11, 12, 17, 2.4)],
    "dialog-information": [ring(12, 12, 8.5, 2.0), disc(12, 7.8, 1.4), seg(12, 11, 12, 17, 2.4)],
    "system-file-manager": [seg(3, 7, 9, 7), seg(9, 7, 11, 9), seg(11, 9, 20, 9), seg(3, 7, 3, 19), seg(3, 19, 20, 19), seg(20, 9, 20, 19), disc(11.5, 14, 2.2)],
    "view-list-details": [disc(5, 7, 1.4), disc(5, 12, 1.4), disc(5, 17, 1.4), seg(9, 7, 20, 7), seg(9, 12, 20, 12), seg(9, 17, 20, 17)],
    "x-office-spreadsheet": rect(4, 5, 20, 19) + [seg(4, 10, 20, 10, 1.6), seg(4, 14.5, 20, 14.5, 1.6), seg(10, 5, 10, 19, 1.6), seg(15, 5, 15, 19, 1.6)],
}


def render(shapes):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            hits = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    x = (px + (sx + 0.5) / SUB) / SCALE
                    y = (py + (sy + 0.5) / SUB) / SCALE
                    if any(shape(x, y) for shape in shapes):
                        hits += 1
            row += bytes(INK) + bytes([round(255 * hits / (SUB * SUB))])
        rows.append(bytes(row))
    return b"".join(rows)


def png(data):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b"")


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons")
    os.makedirs(folder, exist_ok=True)
    for name, shapes in ICONS.items():
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(png(render(shapes)))


if __name__ == "__main__":
    main()
