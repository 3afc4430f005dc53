#!/usr/bin/python3
"""Sets the lyric of an MP3, M4A or FLAC file with mutagen to the UTF-8 text read from stdin."""

import sys

from mutagen import File
from mutagen.flac import FLAC
from mutagen.id3 import USLT
from mutagen.mp3 import MP3
from mutagen.mp4 import MP4


def write(path, text):
    audio = File(path)
    if audio.tags is None:
        audio.add_tags()
    if isinstance(audio, MP3):
        audio.tags.delall("USLT")
        audio.tags.add(USLT(encoding=3, lang="eng", desc="", text=text))
    elif isinstance(audio, MP4):
        audio.tags["\xa9lyr"] = [text]
    elif isinstance(audio, FLAC):
        audio.tags["lyrics"] = [text]
    else:
        raise SystemExit("not an MP3, M4A or FLAC file: " + path)
    audio.save()


write(sys.argv[1], sys.stdin.buffer.read().decode("utf-8"))
