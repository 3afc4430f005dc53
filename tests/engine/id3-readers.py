#!/usr/bin/python3
"""Prints, as JSON, what independent readers find in an MP3 file.

id3v1 PATH: the fields of its ID3v1 tag as mutagen and as eyeD3 read them (both take its text
as Latin-1), each reader's fields by name ("" for none).
ratings PATH: its rating frames in the order mutagen reads them, each [rater, rating, count].
"""
import json
import logging
import sys

import eyed3
import eyed3.id3
from mutagen import id3


def mutagen_id3v1(path):
    with open(path, "rb") as f:
        f.seek(-128, 2)
        frames = id3.ParseID3v1(f.read(128)) or {}
    names = {"TIT2": "title", "TPE1": "artist", "TALB": "album", "TDRC": "year", "COMM": "comment",
             "TRCK": "track", "TCON": "genre"}
    fields = {name: "" for name in names.values()}
    for frame in frames.values():
        fields[names[frame.FrameID]] = frame.genres[0] if frame.FrameID == "TCON" else str(frame.text[0])
    return fields


def eyed3_id3v1(path):
    logging.getLogger("eyed3").setLevel(logging.ERROR)
    tag = eyed3.id3.Tag()
    if not tag.parse(path, eyed3.id3.ID3_V1):
        return None
    return {
        "title": tag.title or "",
        "artist": tag.artist or "",
        "album": tag.album or "",
        "year": str(tag.release_date or tag.recording_date or ""),
        # Without the blanks that pad an ID3v1.0 comment.
        "comment": tag.comments[0].text.rstrip(" ") if len(tag.comments) else "",
        "track": str(tag.track_num[0] or ""),
        "genre": tag.genre.name if tag.genre and tag.genre.name else "",
    }


def ratings(path):
    return [[frame.email, frame.rating, getattr(frame, "count", 0)]
            for frame in id3.ID3(path, load_v1=False).getall("POPM")]


if __name__ == "__main__":
    what, path = sys.argv[1], sys.argv[2]
    if what == "id3v1":
        json.dump({"mutagen": mutagen_id3v1(path), "eyed3": eyed3_id3v1(path)}, sys.stdout, ensure_ascii=False)
    else:
        json.dump(ratings(path), sys.stdout, ensure_ascii=False)
