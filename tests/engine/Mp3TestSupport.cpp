/*
 * Takes MP3 files through edit, save and reread under known tag preferences. The preferences
 * belong to one shared object, so a TagSettings has to stay alive across the saves that depend on
 * it. Saves go through the engine with the audio fingerprint compared around them, while the
 * TagLib helpers open the path anew and therefore see only what has reached the disk.
 */
#include "tests/engine/Mp3TestSupport.h"

#include "engine/ZORAudioFileMgr.h"
#include "engine/ZORMp3TagSettings.h"

#include "tests/common/AudioIntegrity.h"

#include <QFile>

#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace mp3test {

// The old values are all read before the first one is set. The artwork format is no argument: it
// is put to 0 for every test and restored with the rest.
TagSettings::TagSettings(bool stripAPE, bool stripID3v1, qint64 id3v2Version, bool stripFlacID3v1)
{
    ZORMp3TagSettings& settings = ZORMp3TagSettings::sharedSettings();
    m_stripAPE = settings.stripAPETag();
    m_stripID3v1 = settings.stripID3V1Tag();
    m_version = settings.ID3VersionNum();
    m_artworkFmt = settings.artworkFmtOption();
    m_stripFlacID3v1 = settings.stripID3V1InFlacFile();
    settings.setStripAPETag(stripAPE);
    settings.setStripID3V1InFlacFile(stripFlacID3v1);
    settings.setStripID3V1Tag(stripID3v1);
    settings.setID3VersionNum(id3v2Version);
    settings.setArtworkFmtOption(0);
}

// Also runs when a failed ASSERT leaves the test early, so the settings do not leak into the next
// test. Nested objects undo each other in reverse order.
TagSettings::~TagSettings()
{
    ZORMp3TagSettings& settings = ZORMp3TagSettings::sharedSettings();
    settings.setStripAPETag(m_stripAPE);
    settings.setStripID3V1Tag(m_stripID3v1);
    settings.setID3VersionNum(m_version);
    settings.setArtworkFmtOption(m_artworkFmt);
    settings.setStripID3V1InFlacFile(m_stripFlacID3v1);
}

// Keys that need a number or a date have fixed values; the rest depend on the ID3v2 frame the key
// maps to.
QString sampleValue(const QString& key)
{
    static const QMap<QString, QString> fixed = {
        {u"podcast"_s, u"1"_s},           {u"rating"_s, u"200"_s},
        {u"date"_s, u"2021"_s},           {u"track"_s, u"4/9"_s},
        {u"discNumber"_s, u"1/2"_s},      {u"BPM"_s, u"120"_s},
        {u"partOfCompilation"_s, u"1"_s}, {u"releaseTime"_s, u"2020-01-02"_s},
    };
    if (fixed.contains(key))
        return fixed.value(key);
    // ID3v2 frames starting with W hold URLs in Latin-1, so they get plain ASCII.
    if (ZORTagMap::getTagMapDicWithTagType(ZORTagTypeID3v2)->value(key).startsWith(u'W'))
        return u"http://example.com/"_s + key;
    // The text has characters outside Latin-1, so a write in too narrow an encoding shows up.
    return u"Value of "_s + key + u" Łódź 山"_s;
}

// The fingerprint has to be taken first, because the save overwrites the same path. A failed
// ASSERT leaves only this function, and the calling test goes on.
void saveInPlace(const ZORAudioFilePtr& file)
{
    const testsupport::AudioIntegrity::Fingerprint before = testsupport::AudioIntegrity::of(file->filePath());
    DQError error;
    ASSERT_TRUE(file->saveNew(file->filePath(), &error)) << error.description.toStdString();
    EXPECT_FALSE(file->isDirty());
    EXPECT_EQ(testsupport::AudioIntegrity::of(file->filePath()), before);
}

ZORAudioFilePtr readFile(const QString& path)
{
    return ZORAudioFileMgr::createAudioFileWithPath(path, true);
}

void editWithTagLib(const QString& path, const std::function<bool(TagLib::MPEG::File&)>& edit, int id3v2Version)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    ASSERT_TRUE(file.isValid());
    // Answering false leaves the file on disk as it was.
    if (!edit(file))
        return;
    // Only tags with content are named, and StripOthers removes the rest, so a tag that edit
    // emptied disappears from the file. DoNotDuplicate keeps TagLib from copying values between
    // ID3v1 and ID3v2. Any version but 3 is written as ID3v2.4.
    int families = 0;
    if (file.ID3v2Tag() && !file.ID3v2Tag()->isEmpty())
        families |= TagLib::MPEG::File::ID3v2;
    if (file.APETag() && !file.APETag()->isEmpty())
        families |= TagLib::MPEG::File::APE;
    if (file.ID3v1Tag() && !file.ID3v1Tag()->isEmpty())
        families |= TagLib::MPEG::File::ID3v1;
    ASSERT_TRUE(file.save(families, TagLib::File::StripOthers, id3v2Version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4,
                          TagLib::File::DoNotDuplicate));
}

void inspect(const QString& path, const std::function<void(TagLib::MPEG::File&)>& look)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    ASSERT_TRUE(file.isValid());
    look(file);
}

} // namespace mp3test
