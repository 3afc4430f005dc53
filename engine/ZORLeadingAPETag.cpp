#include "engine/ZORLeadingAPETag.h"

#include "engine/save/ZORID3v2Extent.h"

#include <taglib/apefooter.h>

namespace {

const char* const Mark = "APETAGEX";
constexpr unsigned int MaxTagSize = 16 * 1024 * 1024;

// Where the ID3v2 tag at the start of the stream ends (its footer included); 0 without one.
long afterID3v2(TagLib::IOStream* stream)
{
    stream->seek(0);
    const TagLib::ByteVector header = stream->readBlock(ZORID3v2Extent::HeaderSize);
    return long(ZORID3v2Extent::length(QByteArray(header.data(), qsizetype(header.size()))));
}

// The items of the data between a tag's header and footer; none when one does not fit. Each
// item takes the bytes its header gives it: TagLib's own count of an item leaves out the zeros
// that end a value ("A\0B\0").
std::optional<TagLib::APE::ItemListMap> parseItems(const TagLib::ByteVector& data, unsigned int count)
{
    constexpr unsigned int ItemHeader = 8;
    TagLib::APE::ItemListMap items;
    unsigned int position = 0;
    for (unsigned int i = 0; i < count; ++i) {
        const int keyEnd = data.find('\0', position + ItemHeader);
        if (position + ItemHeader > data.size() || keyEnd < 0)
            return std::nullopt;
        const unsigned long long length
            = (unsigned long long)(unsigned(keyEnd) + 1 - position) + data.toUInt(position, false);
        TagLib::APE::Item item;
        item.parse(data.mid(position));
        if (item.key().isEmpty() || position + length > data.size())
            return std::nullopt;
        position += static_cast<unsigned int>(length);
        items.insert(item.key().upper(), item);
    }
    return items;
}

} // namespace

std::optional<ZORLeadingAPETag> ZORLeadingAPETag::find(TagLib::IOStream* stream)
{
    const long offset = afterID3v2(stream);
    stream->seek(offset);
    const TagLib::ByteVector headerData = stream->readBlock(TagLib::APE::Footer::size());
    const TagLib::APE::Footer header(headerData);
    const long length = stream->length();
    std::optional<ZORLeadingAPETag> found;
    const bool fits = headerData.startsWith(Mark) && header.isHeader() && header.headerPresent()
        && header.footerPresent() && header.tagSize() <= MaxTagSize && header.tagSize() >= TagLib::APE::Footer::size()
        && offset + long(header.completeTagSize()) <= length;
    if (fits) {
        const long footerAt = offset + long(header.completeTagSize()) - long(TagLib::APE::Footer::size());
        const TagLib::ByteVector data = stream->readBlock(header.tagSize() - TagLib::APE::Footer::size());
        stream->seek(footerAt);
        const TagLib::ByteVector footerData = stream->readBlock(TagLib::APE::Footer::size());
        const TagLib::APE::Footer footer(footerData);
        std::optional<TagLib::APE::ItemListMap> items = parseItems(data, header.itemCount());
        if (items && footerData.startsWith(Mark) && !footer.isHeader() && footer.tagSize() == header.tagSize())
            found = ZORLeadingAPETag{offset, long(header.completeTagSize()), *items};
    }
    stream->seek(0);
    return found;
}
