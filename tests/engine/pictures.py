#!/usr/bin/python3
"""Reads and writes the embedded pictures of MP3, FLAC and MP4 files with mutagen, so that the
engine's picture tests never check TagLib with TagLib.

  pictures.py get FILE              prints the pictures' bytes in file order, as a JSON list of hex
  pictures.py set FILE PICTURE...   replaces the file's pictures with the bytes of these files
"""
import json
import sys

from mutagen.flac import FLAC, Picture
from mutagen.id3 import APIC, ID3, ID3NoHeaderError
from mutagen.mp4 import MP4, MP4Cover


def kind(path):
    return path.rsplit(".", 1)[-1].lower()


def get(path):
    if kind(path) == "mp3":
        try:
            return [frame.data for frame in ID3(path).getall("APIC")]
        except ID3NoHeaderError:
            return []
    if kind(path) == "flac":
        return [picture.data for picture in FLAC(path).pictures]
    return [bytes(cover) for cover in (MP4(path).tags or {}).get("covr", [])]


def put(path, pictures):
    if kind(path) == "mp3":
        try:
            tags = ID3(path)
        except ID3NoHeaderError:
            tags = ID3()
        tags.delall("APIC")
        for number, data in enumerate(pictures):
            # Each frame needs a description of its own to be kept.
            tags.add(APIC(encoding=3, mime="image/jpeg", type=3, desc=str(number), data=data))
        tags.save(path)
    elif kind(path) == "flac":
        audio = FLAC(path)
        audio.clear_pictures()
        for data in pictures:
            picture = Picture()
            picture.type = 3
            picture.mime = "image/jpeg"
            picture.data = data
            audio.add_picture(picture)
        audio.save()
    else:
        audio = MP4(path)
        if audio.tags is None:
            audio.add_tags()
        audio.tags["covr"] = [MP4Cover(data, imageformat=MP4Cover.FORMAT_JPEG) for data in pictures]
        audio.save()


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command == "get":
        print(json.dumps([data.hex() for data in get(path)]))
    elif command == "set":
        pictures = []
        for name in sys.argv[3:]:
            with open(name, "rb") as handle:
                pictures.append(handle.read())
        put(path, pictures)
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
