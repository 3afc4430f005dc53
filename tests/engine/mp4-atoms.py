#!/usr/bin/python3
"""Reads and writes the metadata items of MP4 files with mutagen, so that the engine's MP4
tests never check TagLib with TagLib.

  mp4-atoms.py dump FILE         prints {item name: [{"type": data type, "hex": payload}]}
  mp4-atoms.py write FILE JSON   sets items: {name: [{"type": t, "hex": h}, ...] or null to remove}

Item names are as the engine sees them: four Latin-1 characters, or "----:mean:name".
"""
import json
import struct
import sys

from mutagen.mp4 import MP4, Atom, Atoms


def key_of(name):
    """The mutagen key (a Latin-1 string of the atom's bytes) for an item name."""
    if name.startswith("----:"):
        return name.encode("utf-8").decode("latin-1")
    return name


def render(name, datas):
    body = b""
    raw = name.encode("utf-8") if name.startswith("----:") else name.encode("latin-1")
    atom_name = raw[:4]
    if atom_name == b"----":
        _, mean, item = raw.split(b":", 2)
        body += Atom.render(b"mean", b"\0\0\0\0" + mean) + Atom.render(b"name", b"\0\0\0\0" + item)
    for data in datas:
        body += Atom.render(b"data", struct.pack(">2I", data["type"], 0) + bytes.fromhex(data["hex"]))
    return Atom.render(atom_name, body)


def dump(path):
    items = {}
    with open(path, "rb") as f:
        atoms = Atoms(f)
        try:
            ilst = atoms.path(b"moov", b"udta", b"meta", b"ilst")[-1]
        except KeyError:
            print("null")
            return
        for atom in ilst.children:
            ok, data = atom.read(f)
            mean = name = ""
            datas = []
            pos = 0
            while ok and pos + 8 <= len(data):
                length, kind = struct.unpack(">I4s", data[pos:pos + 8])
                body = data[pos + 8:pos + length]
                if kind == b"mean":
                    mean = body[4:].decode("utf-8")
                elif kind == b"name":
                    name = body[4:].decode("utf-8")
                elif kind == b"data":
                    datas.append({"type": struct.unpack(">I", body[:4])[0] & 0xFFFFFF, "hex": body[8:].hex()})
                pos += max(length, 8)
            key = "----:%s:%s" % (mean, name) if atom.name == b"----" else atom.name.decode("latin-1")
            items.setdefault(key, []).extend(datas)
    json.dump(items, sys.stdout, ensure_ascii=False)


def write(path, wanted):
    mp4 = MP4(path)
    if mp4.tags is None:
        mp4.add_tags()
    tags = mp4.tags
    rendered = {}
    default_render = tags._render
    tags._render = lambda key, value: rendered[key] if key in rendered else default_render(key, value)
    for name, datas in json.loads(wanted).items():
        key = key_of(name)
        if datas is None:
            tags.pop(key, None)
            continue
        rendered[key] = render(name, datas)
        tags[key] = [""]
    mp4.save()


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    else:
        write(sys.argv[2], sys.argv[3])
