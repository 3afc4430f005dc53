#!/usr/bin/python3
"""Prints every native tag field of an audio file as mutagen reads it, as JSON: one object of
field name to the list of its values, each value made comparable (bytes as a digest)."""
import hashlib
import json
import sys

import mutagen
from mutagen import apev2, asf, id3, mp3, mp4


def plain(value):
    if isinstance(value, (bytes, bytearray)):
        return "bytes:%d:%s" % (len(value), hashlib.sha1(value).hexdigest())
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (bool, int, float, str)) or value is None:
        return value
    return str(value)


def frame_fields(frames, encodings=True):
    fields = {}
    for frame in frames:
        values = {}
        for attribute in frame._framespec + frame._optionalspec:
            if attribute.name == "sub_frames":
                # The frames a chapter or table of contents embeds, each as its own value.
                values[attribute.name] = frame_fields(frame.sub_frames.values(), False)
            elif hasattr(frame, attribute.name) and (encodings or attribute.name != "encoding"):
                values[attribute.name] = plain(getattr(frame, attribute.name))
        if isinstance(frame, id3.POPM):
            # A play count left out is a count of 0.
            values.setdefault("count", 0)
        fields.setdefault(frame.HashKey, []).append(values)
    return fields


def id3_fields(tags):
    fields = {"(version)": [list(tags.version)]}
    fields.update(frame_fields(tags.values()))
    return fields


def mp4_value(value):
    if isinstance(value, mp4.MP4Cover):
        return {"cover": plain(bytes(value)), "format": int(value.imageformat)}
    if isinstance(value, mp4.MP4FreeForm):
        return {"freeform": plain(bytes(value)), "format": int(value.dataformat)}
    return plain(value)


def ape_value(value):
    if value.kind == apev2.BINARY:
        data = bytes(value.value)
        name, zero, picture = data.partition(b"\0")
        return {"binary": plain(data), "name": name.decode("latin-1") if zero else None}
    if value.kind == apev2.EXTERNAL:
        return {"external": str(value)}
    return {"text": list(value)}


def asf_value(value):
    return {"type": type(value).__name__, "value": plain(value.value)}


class TagsOnly:
    """An MP3 whose frames mutagen cannot sync to (free format, bitrate index 0): its tags."""

    def __init__(self, path):
        try:
            self.tags = id3.ID3(path, load_v1=False)
        except id3.ID3NoHeaderError:
            self.tags = None


def fields_of(path):
    try:
        audio = mutagen.File(path)
    except mp3.HeaderNotFoundError:
        audio = TagsOnly(path)
    fields = {}
    tags = audio.tags
    if isinstance(tags, id3.ID3) and isinstance(audio, (mp3.MP3, TagsOnly)):
        # The ID3v1 tag is listed on its own, not merged into the ID3v2 frames.
        try:
            fields = id3_fields(id3.ID3(path, load_v1=False))
        except id3.ID3NoHeaderError:
            fields = {}
    elif isinstance(tags, id3.ID3):
        fields = id3_fields(tags)
        try:
            # An APEv2 tag beside the ID3 tags, also one before a Lyrics3v2 block.
            for key, value in apev2.APEv2(path).items():
                fields["APE:" + key.upper()] = [ape_value(value)]
        except apev2.error:
            pass
    elif isinstance(tags, mp4.MP4Tags):
        fields = {key: [mp4_value(v) for v in (values if isinstance(values, list) else [values])]
                  for key, values in tags.items()}
    elif isinstance(tags, apev2.APEv2):
        # Item keys are case-insensitive.
        fields = {key.upper(): [ape_value(value)] for key, value in tags.items()}
    elif isinstance(tags, asf.ASFTags):
        for key, value in tags:
            fields.setdefault(key, []).append(asf_value(value))
        # TagLib keeps the first value of a repeated attribute in one header object and the
        # others in another, and reads them back in the other order: the values count, not
        # their order.
        fields = {key: sorted(values, key=lambda v: json.dumps(v, sort_keys=True)) for key, values in fields.items()}
    elif tags is not None:
        for key, value in tags:
            fields.setdefault(key.upper(), []).append(value)
    for picture in getattr(audio, "pictures", []):
        fields.setdefault("(picture block)", []).append(
            {"type": picture.type, "mime": picture.mime, "desc": picture.desc, "width": picture.width,
             "height": picture.height, "depth": picture.depth, "data": plain(picture.data)})
    if not isinstance(tags, apev2.APEv2):
        # An APEv2 tag beside the file's own tags (an MP3's).
        try:
            for key, value in apev2.APEv2(path).items():
                fields["(APE) " + key.upper()] = [ape_value(value)]
        except apev2.APENoHeaderError:
            pass
    with open(path, "rb") as f:
        f.seek(-128, 2)
        id3v1 = f.read(128)
        if id3v1[:3] == b"TAG":
            fields["(ID3v1)"] = [plain(id3v1)]
    return fields


if __name__ == "__main__":
    json.dump(fields_of(sys.argv[1]), sys.stdout, sort_keys=True, ensure_ascii=False)
