#!/usr/bin/python3
"""Prints the lyric of an MP3, M4A or FLAC file as mutagen reads it, UTF-8, nothing added."""

import sys

from mutagen import File
from mutagen.flac import FLAC
from mutagen.mp3 import MP3
from mutagen.mp4 import MP4


def lyric(path):
    audio = File(path)
    tags = audio.tags
    if tags is None:
        return ""
    if isinstance(audio, MP3):
        frames = tags.getall("USLT")
        return frames[0].text if frames else ""
    if isinstance(audio, MP4):
        return tags.get("\xa9lyr", [""])[0]
    if isinstance(audio, FLAC):
        return tags.get("lyrics", [""])[0]
    raise SystemExit("not an MP3, M4A or FLAC file: " + path)


sys.stdout.buffer.write(lyric(sys.argv[1]).encode("utf-8"))
