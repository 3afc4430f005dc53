/*
 * Runs the same reading and saving tests over Monkey's Audio and Musepack files. A test copies the
 * container's fixture, prepares the copy's tags through TagLib where needed, lets the engine read
 * or save it, and then checks a fresh read or the raw tags. withTags is the raw way in for both
 * preparing and checking, and its callback decides by its answer whether the file is saved.
 */
#include "engine/ZORAPEAudioFile.h"
#include "engine/ZORMPCAudioFile.h"

#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3TestSupport.h"
#include "tests/engine/TagLibFileAccess.h"

#include <gtest/gtest.h>

#include <taglib/apefile.h>
#include <taglib/apeitem.h>
#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/mpcfile.h>

using namespace Qt::Literals::StringLiterals;

// Monkey's Audio and Musepack files: an APE tag and an optional ID3v1 tag.

namespace {

using containertest::qs;
using containertest::withTagLibFile;
using mp3test::saveInPlace;
using mp3test::TagSettings;
using testsupport::FixtureCopy;

enum class Container { MonkeysAudio, Musepack };

const char* fixtureOf(Container c)
{
    return c == Container::MonkeysAudio ? "ape.ape" : "musepack.mpc";
}

// Opens the file with TagLib's class for the container and hands its ID3v1 and APE tags over.
// Tags it gives are created; the file is saved when change answers true.
template <class Change>
void withTags(Container c, const QString& path, bool create, Change change)
{
    // Generic because it has to take either TagLib file class. The ASSERT returns from this lambda
    // only, so after a failed save the failure is recorded but the calling test goes on.
    const auto use = [&](auto& file) {
        if (change(file.ID3v1Tag(create), file.APETag(create))) {
            ASSERT_TRUE(file.save());
        }
    };
    if (c == Container::MonkeysAudio)
        withTagLibFile<TagLib::APE::File>(path, use);
    else
        withTagLibFile<TagLib::MPC::File>(path, use);
}

std::optional<QString> id3v1Title(Container c, const QString& path)
{
    std::optional<QString> title;
    // With create false a missing ID3v1 tag arrives as null and title stays nullopt, while a tag
    // with a blank title gives an empty string.
    withTags(c, path, false, [&](TagLib::ID3v1::Tag* id3v1, TagLib::APE::Tag*) {
        if (id3v1)
            title = qs(id3v1->title());
        return false;
    });
    return title;
}

class APEFamily : public ::testing::TestWithParam<Container> {};

TEST_P(APEFamily, APEWinsOverID3v1)
{
    const FixtureCopy copy(fixtureOf(GetParam()));
    withTags(GetParam(), copy.path(), true, [](TagLib::ID3v1::Tag* id3v1, TagLib::APE::Tag* ape) {
        id3v1->setTitle("a");
        id3v1->setGenre("Jazz");
        ape->setTitle("b");
        return true;
    });
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    // Both tags hold a title, so this shows which one wins. The tag type at the end is a set of
    // bits, one for each tag found.
    EXPECT_EQ(file->getter(u"title"_s), u"b"_s);
    EXPECT_EQ(file->getter(u"genre"_s), u"Jazz"_s);
    EXPECT_EQ(file->getter(u"artist"_s), u"Fixture Artist"_s);
    EXPECT_EQ(file->tagType(), ZORTagTypeID3v1 | ZORTagTypeAPE);
}

TEST_P(APEFamily, ACustomTagBecomesAnAPEItemAndComesBackInUpperCase)
{
    const FixtureCopy copy(fixtureOf(GetParam()));
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    file->setValues(ZORValueChanges().set(u"myTag"_s, QStringLiteral("mine"), ZORValueChanges::Map::CustomTags));
    saveInPlace(file);
    withTags(GetParam(), copy.path(), false, [](TagLib::ID3v1::Tag*, TagLib::APE::Tag* ape) {
        // TagLib keys its APE items in upper case, so the raw lookup has to ask for MYTAG.
        EXPECT_NE(ape->itemListMap().find("MYTAG"), ape->itemListMap().end());
        return false;
    });
    EXPECT_EQ(mp3test::readFile(copy.path())->dicCustomTags(), (ZORAudioFile::TagDic{{u"MYTAG"_s, u"mine"_s}}));
}

INSTANTIATE_TEST_SUITE_P(Containers, APEFamily, ::testing::Values(Container::MonkeysAudio, Container::Musepack),
                         [](const auto& info) {
                             return std::string(info.param == Container::MonkeysAudio ? "MonkeysAudio" : "Musepack");
                         });

// Which preference decides about the ID3v1 tag, and whether a missing one is made.
struct ID3v1Case {
    const char* name;
    Container container;
    // Whether the copy gets an ID3v1 tag titled "Old" before the engine opens it.
    bool hasID3v1;
    bool stripMp3ID3v1;
    bool stripFlacID3v1;
    // Whether the saved file must have an ID3v1 tag, which must then hold the new title.
    bool id3v1After;
};

void PrintTo(const ID3v1Case& c, std::ostream* os)
{
    *os << c.name;
}

class APEFamilyID3v1 : public ::testing::TestWithParam<ID3v1Case> {};

TEST_P(APEFamilyID3v1, FollowsItsPreference)
{
    const ID3v1Case& c = GetParam();
    // Only the two strip preferences differ between the cases; the other two arguments stay fixed.
    const TagSettings settings(false, c.stripMp3ID3v1, 4, c.stripFlacID3v1);
    const FixtureCopy copy(fixtureOf(c.container));
    if (c.hasID3v1) {
        withTags(c.container, copy.path(), true, [](TagLib::ID3v1::Tag* id3v1, TagLib::APE::Tag*) {
            id3v1->setTitle("Old");
            return true;
        });
    }
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    file->setter(u"title"_s, QString(u"New"_s));
    saveInPlace(file);
    // Expecting nullopt and not an empty title means that a tag left behind blank fails too.
    EXPECT_EQ(id3v1Title(c.container, copy.path()), c.id3v1After ? std::optional<QString>(u"New"_s) : std::nullopt);
    EXPECT_EQ(mp3test::readFile(copy.path())->getter(u"title"_s), u"New"_s);
}

// For each container one case turns on the preference that must count and another the one that
// must not. With the FLAC preference on, Monkey's Audio loses its tag and Musepack keeps it; with
// the MP3 preference on it is the other way round. With both off and no tag to begin with, only
// Musepack gains one.
INSTANTIATE_TEST_SUITE_P(
    Preferences, APEFamilyID3v1,
    ::testing::Values(ID3v1Case{"ApeWithoutID3v1GainsNone", Container::MonkeysAudio, false, false, false, false},
                      ID3v1Case{"ApeKeepsAndFillsItsID3v1", Container::MonkeysAudio, true, true, false, true},
                      ID3v1Case{"ApeStripsUnderTheFlacPreference", Container::MonkeysAudio, true, false, true, false},
                      ID3v1Case{"MpcWithoutID3v1GainsOne", Container::Musepack, false, false, false, true},
                      ID3v1Case{"MpcStripsUnderTheMp3Preference", Container::Musepack, true, true, false, false},
                      ID3v1Case{"MpcIgnoresTheFlacPreference", Container::Musepack, true, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
