#!/usr/bin/python3
"""Reads and writes the metadata items of MP4 files with mutagen, so that the engine's MP4
tests never check TagLib with TagLib.

  mp4-atoms.py dump FILE         prints {item name: [{"type": data type, "hex": payload}]}
  mp4-atoms.py write FILE JSON   sets items: {name: [{"type": t, "hex": h}, ...] or null to remove}
  mp4-atoms.py layout FILE NAME  gives the file's atoms a layout other muxers write (see LAYOUTS)

Item names are as the engine sees them: four Latin-1 characters, or "----:mean:name".
"""
import io
import json
import struct
import sys

from mutagen.mp4 import MP4, MP4FreeForm, Atom, Atoms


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


def grown(data, parents, delta):
    """Adds delta to the 32-bit sizes of the parent atoms; the media data must come before
    them, so that no chunk offset moves."""
    moov = parents[0]
    mdat = [atom for atom in Atoms(io.BytesIO(bytes(data))).atoms if atom.name == b"mdat"]
    assert mdat and mdat[0].offset < moov.offset, "the media data must come before moov"
    for parent in parents:
        assert struct.unpack(">I", data[parent.offset:parent.offset + 4])[0] == parent.length
        struct.pack_into(">I", data, parent.offset, parent.length + delta)


def long_item_headers(data):
    """Every item of the item list in a 64-bit header (size 1, then the size in 64 bits)."""
    atoms = Atoms(io.BytesIO(bytes(data)))
    path = atoms.path(b"moov", b"udta", b"meta", b"ilst")
    ilst = path[-1]
    items = b""
    for atom in ilst.children:
        body = bytes(data[atom.offset + 8:atom.offset + atom.length])
        items += struct.pack(">I4sQ", 1, atom.name, 16 + len(body)) + body
    grown(data, path[:-1], len(items) + 8 - ilst.length)
    data[ilst.offset:ilst.offset + ilst.length] = Atom.render(b"ilst", items)


def quicktime_keys(data):
    """A QuickTime metadata list in moov (handler mdta, keys, item list) beside the iTunes one."""
    names = [b"com.apple.quicktime.title", b"com.apple.quicktime.artist", b"com.apple.quicktime.album"]
    values = ["Keyed Title", "Keyed Artist", "Keyed Album"]
    hdlr = Atom.render(b"hdlr", b"\0" * 8 + b"mdta" + b"\0" * 13)
    keys = Atom.render(b"keys", struct.pack(">2I", 0, len(names))
                       + b"".join(struct.pack(">I4s", 8 + len(n), b"mdta") + n for n in names))
    items = b"".join(Atom.render(struct.pack(">I", i + 1),
                                 Atom.render(b"data", struct.pack(">2I", 1, 0) + v.encode("utf-8")))
                     for i, v in enumerate(values))
    meta = Atom.render(b"meta", hdlr + keys + Atom.render(b"ilst", items))
    moov = Atoms(io.BytesIO(bytes(data))).path(b"moov")
    grown(data, moov, len(meta))
    end = moov[0].offset + moov[0].length
    data[end:end] = meta


def latin1_name(data):
    """A freeform item "----:com.apple.iTunes:\u00fcn\u00efcode" whose name is in Latin-1
    bytes, as mutagen writes a name given as text."""
    f = io.BytesIO(bytes(data))
    mp4 = MP4(f)
    mp4.tags["----:com.apple.iTunes:\u00fcn\u00efcode"] = [MP4FreeForm(b"value")]
    mp4.save(f)
    data[:] = f.getvalue()


LAYOUTS = {"long-item-headers": long_item_headers, "quicktime-keys": quicktime_keys, "latin1-name": latin1_name}


def layout(path, name):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    LAYOUTS[name](data)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    elif sys.argv[1] == "layout":
        layout(sys.argv[2], sys.argv[3])
    else:
        write(sys.argv[2], sys.argv[3])
