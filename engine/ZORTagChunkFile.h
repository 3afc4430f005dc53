#pragma once

#include <taglib/id3v2tag.h>

#include <QList>

#include <optional>

// A RIFF file (WAV or AIFF) that can keep its ID3v2 tag in the chunk it was read from. TagLib
// saves the tag into a new chunk named "ID3 " and drops one named "id3 ", as other programs
// name it, after which readers that look for the file's own name find no tag at all.
template <class RIFFFile>
class ZORTagChunkFile : public RIFFFile {
public:
    using RIFFFile::RIFFFile;

    // The chunk "id3 " TagLib reads the tag from: the first one, in a file without an "ID3 "
    // chunk; none otherwise.
    std::optional<unsigned int> lowerCaseTagChunk() const
    {
        std::optional<unsigned int> lowerCase;
        for (unsigned int i = 0; i < this->chunkCount(); ++i) {
            const TagLib::ByteVector name = this->chunkName(i);
            if (name == "ID3 ")
                return std::nullopt;
            if (name == "id3 " && !lowerCase)
                lowerCase = i;
        }
        return lowerCase;
    }

    // Writes the tag into chunk i through TagLib's chunk writer; the chunk keeps its name.
    void renderTagInto(unsigned int i, const TagLib::ID3v2::Tag* tag, TagLib::ID3v2::Version version)
    {
        this->setChunkData(i, tag->render(version));
    }

    // The top-level chunks of that name, in file order.
    QList<unsigned int> chunksNamed(const TagLib::ByteVector& name) const
    {
        QList<unsigned int> found;
        for (unsigned int i = 0; i < this->chunkCount(); ++i) {
            if (this->chunkName(i) == name)
                found.append(i);
        }
        return found;
    }

    // TagLib's chunk reader and writer, for chunks of plain text other readers take fields from.
    TagLib::ByteVector dataOf(unsigned int i) { return this->chunkData(i); }
    void setDataOf(unsigned int i, const TagLib::ByteVector& data) { this->setChunkData(i, data); }
    void removeChunkAt(unsigned int i) { this->removeChunk(i); }
};
