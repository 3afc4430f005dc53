#include "engine/save/ZORKeptFrames.h"

#include <taglib/id3v2tag.h>

#include <algorithm>
#include <utility>

ZORKeptFrames::ZORKeptFrames(std::function<bool(const TagLib::ByteVector& id)> needed)
    : m_needed(std::move(needed))
{
}

ZORKeptFrames::~ZORKeptFrames() = default;

bool ZORKeptFrames::allButText(const TagLib::ByteVector& id)
{
    return !id.startsWith("T") && id != "COMM" && id != "USLT";
}

bool ZORKeptFrames::allButUserText(const TagLib::ByteVector& id) { return id != "TXXX"; }

bool ZORKeptFrames::withoutV24Form(const TagLib::ByteVector& id)
{
    return id == "EQUA" || id == "RVAD" || id == "TRDA" || id == "TSIZ" || id == "TDAT" || id == "TIME";
}

namespace {

// Whether the date frame TagLib made of the year took the day (TDAT) or the time (TIME) in.
bool dateTookIn(const TagLib::ID3v2::Tag* tag, const TagLib::ByteVector& id)
{
    const auto dates = tag->frameListMap().find("TDRC");
    if (dates == tag->frameListMap().end() || dates->second.isEmpty())
        return false;
    const unsigned int length = dates->second.front()->toString().size();
    return id == "TDAT" ? length >= 10 : id == "TIME" ? length >= 16 : false;
}

} // namespace

bool ZORKeptFrames::holdsFramesWithoutV24Form(const TagLib::ID3v2::Tag* tag)
{
    if (!tag || tag->header()->majorVersion() != 3)
        return false;
    const TagLib::ID3v2::FrameList& frames = tag->frameList();
    return std::any_of(frames.begin(), frames.end(), [tag](const TagLib::ID3v2::Frame* frame) {
        return withoutV24Form(frame->frameID()) && !dateTookIn(tag, frame->frameID());
    });
}

bool ZORKeptFrames::updateFrame(FrameHeader* header) const
{
    const bool withoutForm
        = header->version() == 3 && withoutV24Form(header->frameID()) && !header->tagAlterPreservation();
    if (!ChapterProbe::updateFrame(header)) {
        if (withoutForm)
            m_unparsed.insert(header);
        return false;
    }
    // A frame its own flags have dropped from any changed tag stays dropped.
    if (!m_needed || header->frameSize() < LargeFrameBytes || header->tagAlterPreservation()
        || m_needed(header->frameID()))
        return true;
    m_unparsed.insert(header);
    return false;
}

void ZORKeptFrames::keep(bool opened, const TagLib::ID3v2::Tag* tag)
{
    // Without the file, or with a tag read again through the shared factory (it holds
    // chapters), the frames left unparsed are gone.
    if (!opened || sawChapters()) {
        m_unparsed.clear();
        return;
    }
    // Each header belongs to its frame, which the opened file holds. A day or time the date
    // took in goes into the date frame that TagLib writes.
    for (FrameHeader* header : m_unparsed) {
        if (!tag || !dateTookIn(tag, header->frameID()))
            header->setTagAlterPreservation(false);
    }
}
