"""Prints, as JSON, the tags of an audio file as mutagen reads them: easy keys and the number of pictures."""
import json
import sys

import mutagen

path = sys.argv[1]
easy = mutagen.File(path, easy=True)
full = mutagen.File(path)
pictures = 0
if full.tags is not None:
    if hasattr(full.tags, "getall"):
        pictures = len(full.tags.getall("APIC"))
    else:
        pictures = len(full.tags.get("covr", []))
print(json.dumps({"tags": {k: list(v) for k, v in (easy.tags or {}).items()}, "pictures": pictures}))
