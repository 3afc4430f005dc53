#pragma once

#include <optional>

#include <taglib/apeitem.h>
#include <taglib/apetag.h>
#include <taglib/tiostream.h>

// An APE tag before an MP3's audio, right after its ID3v2 tag if it has one, as some muxers
// write it. TagLib looks for APE tags only at the end of the file, steps over this one as junk
// before the first frame, and a save that puts an ID3v2 tag in front of it hides it from the
// readers that look for it at the start.
class ZORLeadingAPETag {
public:
    // The tag of the file the stream holds, with a header and a footer that agree; none
    // without one, or when its items do not fit it.
    static std::optional<ZORLeadingAPETag> find(TagLib::IOStream* stream);

    long offset = 0;
    long size = 0; // header, items and footer
    TagLib::APE::ItemListMap items;
};
