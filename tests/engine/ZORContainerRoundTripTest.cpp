/*
 * Saves a full set of tag values into a copy of a fixture and checks that a second object, reading
 * that copy afresh, gets the same values back. The tag map of the case's family supplies the keys,
 * while custom tags and pictures go in through their own calls before one save. The map of written
 * values then drives the comparison. Last, the first object is saved again: with nothing new to
 * write it must answer false and leave the bytes alone.
 */
#include "engine/ZORAudioFile.h"

#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// Every key of a container's tag family, its custom tags and its pictures, written and read
// back by a fresh object.

namespace {

using mp3test::TagSettings;
using testsupport::FixtureCopy;
using testsupport::readBytes;

struct RoundTripCase {
    const char* fixture;
    qint64 family;          // the tag family whose table names the keys
    qint64 id3v2Preference; // ID3VersionNum during the save
    qint64 id3v2Written;    // the ID3v2 version the file then holds (0: none)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundTripCase.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.fixture << " ID3VersionNum " << c.id3v2Preference;
}

class ContainerRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ContainerRoundTrip, EveryKeyCustomTagAndPictureComesBack)
{
    const RoundTripCase& c = GetParam();
    // Named so that it lives until the test ends; a temporary would be gone before the save.
    const TagSettings settings(false, false, c.id3v2Preference);
    const FixtureCopy copy(c.fixture);
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    ZORAudioFile::TagDic written;
    const ZORTagMap::TagMapDic& table = *ZORTagMap::getTagMapDicWithTagType(c.family);
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        // The involved-people frame as a whole is no field of its own.
        if (it.key() == ZORAlbumImgKey || it.key() == u"TIPL"_s)
            continue;
        written.insert(it.key(), mp3test::sampleValue(it.key()));
        file->setter(it.key(), written.value(it.key()));
    }
    ZORValueChanges custom;
    custom.set(u"MY TAG"_s, QStringLiteral("mine"), ZORValueChanges::Map::CustomTags)
        .set(u"OTHER"_s, QStringLiteral("välue"), ZORValueChanges::Map::CustomTags);
    if (c.family == ZORTagTypeID3v2)
        custom.set(u"shop"_s, QStringLiteral("http://shop.example.com"), ZORValueChanges::Map::URLCustomTags);
    file->setValues(custom);
    const QByteArray jpeg = readBytes(testsupport::fixturePath(u"cover.jpg"_s));
    const QByteArray png = readBytes(testsupport::fixturePath(u"cover.png"_s));
    // Two picture types with different bytes, so a swap or a mix-up of the two shows in the checks
    // by index below.
    file->appendAlbumImgs({ZORAudioAlbumImgItem::itemWithImgData(jpeg, 3, QString(u"image/jpeg"_s)),
                           ZORAudioAlbumImgItem::itemWithImgData(png, 4, QString(u"image/png"_s))});
    mp3test::saveInPlace(file);

    const ZORAudioFilePtr reread = mp3test::readFile(copy.path());
    EXPECT_EQ(reread->id3v2MajorVersion(), c.id3v2Written);
    for (auto it = written.constBegin(); it != written.constEnd(); ++it)
        EXPECT_EQ(reread->getter(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(reread->dicCustomTags(), file->dicCustomTags());
    EXPECT_EQ(reread->dicURLCustomTags(), file->dicURLCustomTags());
    // A fatal check, because the lines after it index both pictures.
    ASSERT_EQ(reread->albumImgs().size(), 2);
    EXPECT_EQ(reread->albumImgs()[0]->coverType(), 3);
    EXPECT_EQ(reread->albumImgs()[0]->imageData(), jpeg);
    EXPECT_EQ(reread->albumImgs()[1]->coverType(), 4);
    EXPECT_EQ(reread->albumImgs()[1]->imageData(), png);
    reread->refreshIsDirty();
    EXPECT_FALSE(reread->isDirty());
    DQError error;
    // Read after the first save, so the comparison at the end judges the second save alone.
    const QByteArray bytes = readBytes(copy.path());
    EXPECT_FALSE(file->saveNew(copy.path(), &error));
    EXPECT_EQ(readBytes(copy.path()), bytes);
}

// The last number need not follow the preference: the AIFF and TTA rows prefer 3 and still expect
// a version 4 tag, and the APE and Xiph rows expect 0 whatever they prefer.
INSTANTIATE_TEST_SUITE_P(
    Containers, ContainerRoundTrip,
    ::testing::Values(
        RoundTripCase{"mp3-id3v24.mp3", ZORTagTypeID3v2, 3, 3}, RoundTripCase{"mp3-id3v24.mp3", ZORTagTypeID3v2, 4, 4},
        RoundTripCase{"wav-plain.wav", ZORTagTypeID3v2, 3, 3}, RoundTripCase{"wav-info.wav", ZORTagTypeID3v2, 4, 4},
        RoundTripCase{"aiff.aiff", ZORTagTypeID3v2, 3, 4}, RoundTripCase{"tta.tta", ZORTagTypeID3v2, 3, 4},
        RoundTripCase{"ape.ape", ZORTagTypeAPE, 4, 0}, RoundTripCase{"musepack.mpc", ZORTagTypeAPE, 4, 0},
        RoundTripCase{"flac.flac", ZORTagTypeXiphComment, 3, 0},
        RoundTripCase{"ogg-flac.oga", ZORTagTypeXiphComment, 4, 0},
        RoundTripCase{"ogg-vorbis.ogg", ZORTagTypeXiphComment, 4, 0},
        RoundTripCase{"ogg-speex.ogg", ZORTagTypeXiphComment, 4, 0}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, and must differ. The
        // preference keeps rows of one fixture apart: "mp3-id3v24.mp3" gives
        // mp3_id3v24_mp3_ID3v2_3 and mp3_id3v24_mp3_ID3v2_4.
        return QString::fromUtf8(info.param.fixture).replace(u'.', u'_').replace(u'-', u'_').toStdString() + "_ID3v2_"
            + std::to_string(info.param.id3v2Preference);
    });

} // namespace
