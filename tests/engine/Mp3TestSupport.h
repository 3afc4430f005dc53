#pragma once

#include "engine/ZORAudioFile.h"

#include <QString>

#include <functional>

namespace TagLib::MPEG {
class File;
}

namespace mp3test {

// Sets the tag-writing preferences for one test and puts the old ones back after it.
class TagSettings {
public:
    TagSettings(bool stripAPE, bool stripID3v1, qint64 id3v2Version, bool stripFlacID3v1 = false);
    ~TagSettings();
    TagSettings(const TagSettings&) = delete;
    TagSettings& operator=(const TagSettings&) = delete;

private:
    bool m_stripAPE;
    bool m_stripID3v1;
    qint64 m_version;
    bool m_stripFlacID3v1;
    qint32 m_artworkFmt;
};

// A value the key keeps through a write and a read, as text of its kind (a number, a URL...).
QString sampleValue(const QString& key);

// Saves the file in place and checks that it answered YES, came out clean and kept its audio.
void saveInPlace(const ZORAudioFilePtr& file);

// A fresh object read from disk through the factory.
ZORAudioFilePtr readFile(const QString& path);

// Opens the file with TagLib, hands it over, and saves it when edit answers true (with the
// families that are there, as ID3v2 of the given version).
void editWithTagLib(const QString& path, const std::function<bool(TagLib::MPEG::File&)>& edit, int id3v2Version = 4);

// The file opened read-only with TagLib, for looking at its tags.
void inspect(const QString& path, const std::function<void(TagLib::MPEG::File&)>& look);

} // namespace mp3test
