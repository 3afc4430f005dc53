"""Prints, as JSON, the tags of an audio file as mutagen reads them: easy keys, and the number of
pictures with the MIME type and MD5 of each in file order."""
import hashlib
import json
import sys

import mutagen
import mutagen.mp4

path = sys.argv[1]
easy = mutagen.File(path, easy=True)
full = mutagen.File(path)
found = []
if full.tags is not None:
    if hasattr(full.tags, "getall"):
        found = [(frame.mime, frame.data) for frame in full.tags.getall("APIC")]
    else:
        kinds = {mutagen.mp4.MP4Cover.FORMAT_JPEG: "image/jpeg", mutagen.mp4.MP4Cover.FORMAT_PNG: "image/png"}
        found = [(kinds.get(cover.imageformat, ""), bytes(cover)) for cover in full.tags.get("covr", [])]
print(json.dumps({"tags": {k: list(v) for k, v in (easy.tags or {}).items()}, "pictures": len(found),
                  "pictureMimes": [mime for mime, _ in found],
                  "pictureDigests": [hashlib.md5(data).hexdigest() for _, data in found]}))
