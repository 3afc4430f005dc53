#include "engine/save/ZORKeptFrames.h"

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

bool ZORKeptFrames::updateFrame(FrameHeader* header) const
{
    if (!ChapterProbe::updateFrame(header))
        return false;
    // A frame its own flags have dropped from any changed tag stays dropped.
    if (!m_needed || header->frameSize() < LargeFrameBytes || header->tagAlterPreservation()
        || m_needed(header->frameID()))
        return true;
    m_unparsed.insert(header);
    return false;
}

void ZORKeptFrames::keep(bool opened)
{
    // Without the file, or with a tag read again through the shared factory (it holds
    // chapters), the frames left unparsed are gone.
    if (!opened || sawChapters()) {
        m_unparsed.clear();
        return;
    }
    // Each header belongs to its frame, which the opened file holds.
    for (FrameHeader* header : m_unparsed)
        header->setTagAlterPreservation(false);
}
