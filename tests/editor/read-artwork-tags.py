#!/usr/bin/python3
"""Prints, as JSON, the pictures and the user-defined fields of an MP3, M4A or FLAC file as
mutagen reads them, so that the panels' saves are checked by a reader of their own."""

import hashlib
import json
import sys

import mutagen
from mutagen.flac import FLAC
from mutagen.id3 import ID3
from mutagen.mp4 import MP4, MP4Cover

FREEFORM = "----:com.apple.iTunes:"


def picture(kind, mime, data):
    return {"type": kind, "mime": mime, "md5": hashlib.md5(bytes(data)).hexdigest()}


def read_mp3(path):
    tag = ID3(path)
    return {
        "pictures": [picture(f.type, f.mime, f.data) for f in tag.getall("APIC")],
        "text": {f.desc: str(f.text[0]) for f in tag.getall("TXXX")},
        "urls": {f.desc: f.url for f in tag.getall("WXXX")},
    }


def read_m4a(path):
    tag = MP4(path).tags or {}
    mimes = {MP4Cover.FORMAT_JPEG: "image/jpeg", MP4Cover.FORMAT_PNG: "image/png"}
    text = {k[len(FREEFORM):]: bytes(v[0]).decode("utf-8") for k, v in tag.items() if k.startswith(FREEFORM)}
    return {
        "pictures": [picture(-1, mimes.get(c.imageformat, "?"), c) for c in tag.get("covr", [])],
        "text": text,
        "urls": {},
    }


def read_flac(path):
    audio = FLAC(path)
    return {
        "pictures": [picture(p.type, p.mime, p.data) for p in audio.pictures],
        "text": {k: v for k, v in (audio.tags or [])},
        "urls": {},
    }


def main():
    path = sys.argv[1]
    kind = type(mutagen.File(path)).__name__
    readers = {"MP3": read_mp3, "MP4": read_m4a, "FLAC": read_flac}
    print(json.dumps(readers[kind](path)))


if __name__ == "__main__":
    main()
