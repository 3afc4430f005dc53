#pragma once

#include "engine/ZORM4AAudioFile.h"

// The engine's own writes into a file, past the one door of setter() and setValues(), for tests
// that set a file up as a read leaves it: the named setters, the whole value maps and their
// snapshots, the artwork list and the artwork mark. Like the readers, none of them recomputes
// the dirty state. Product code outside the engine cannot reach these.
class ZORAudioFileTestAccess {
public:
    explicit ZORAudioFileTestAccess(ZORAudioFile& file)
        : m_file(file)
    {
    }

#define ZOR_TEST_ACCESS_SETTER(name, setterName)                                                                       \
    void setterName(const std::optional<QString>& value) const { m_file.setterName(value); }
    ZOR_AUDIO_FILE_TAG_FIELDS(ZOR_TEST_ACCESS_SETTER)
#undef ZOR_TEST_ACCESS_SETTER
    // The MP4-family fields; the file must be an MP4-family one.
#define ZOR_TEST_ACCESS_M4A_SETTER(name, setterName)                                                                   \
    void setterName(const std::optional<QString>& value) const                                                         \
    {                                                                                                                  \
        dynamic_cast<ZORM4AAudioFile&>(m_file).setterName(value);                                                      \
    }
    ZOR_M4A_AUDIO_FILE_TAG_FIELDS(ZOR_TEST_ACCESS_M4A_SETTER)
#undef ZOR_TEST_ACCESS_M4A_SETTER

    void setDicReadInfo(const ZORAudioFile::TagDic& dic) const { m_file.setDicReadInfo(dic); }
    void setDicCustomTags(const ZORAudioFile::TagDic& dic) const { m_file.setDicCustomTags(dic); }
    void setDicURLCustomTags(const ZORAudioFile::TagDic& dic) const { m_file.setDicURLCustomTags(dic); }
    void setDicOriginalReadInfo(const std::optional<ZORAudioFile::TagDic>& dic) const
    {
        m_file.setDicOriginalReadInfo(dic);
    }
    void setDicOriginalCustomTags(const std::optional<ZORAudioFile::TagDic>& dic) const
    {
        m_file.setDicOriginalCustomTags(dic);
    }
    void setDicOriginalURLCustomTags(const std::optional<ZORAudioFile::TagDic>& dic) const
    {
        m_file.setDicOriginalURLCustomTags(dic);
    }
    // The list as a reader leaves it: not marked as changed.
    void setAlbumImgs(const ZORAudioFile::AlbumImgList& imgs) const { m_file.setAlbumImgs(imgs); }
    void setDirtyReason(qint64 value) const { m_file.setDirtyReason(value); }
    // What a read keeps that no accessor shows: the other taggers' names and the 8-bit texts.
    const ZORAudioFile::TagDic& peerNames() const { return m_file.m_peerNames; }
    const ZORAudioFile::TagDic& legacyText() const { return m_file.m_legacyText; }

private:
    ZORAudioFile& m_file;
};

// The values of a plain map as a value map holds them.
inline ZORAudioFile::TagDic tagDic(const QMap<QString, QString>& values)
{
    ZORAudioFile::TagDic dic;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        dic.insert(it.key(), it.value());
    return dic;
}

// ZORAudioFileTestAccess(file): asRead(*file).setTitle(...).
inline ZORAudioFileTestAccess asRead(ZORAudioFile& file) { return ZORAudioFileTestAccess(file); }
