/*
 * Checks how the engine reads and saves the tags of WMA files against what TagLib, mutagen and
 * ffprobe find in them. A typical test copies the fixture, changes it outside the engine, opens it
 * with openASF, sets values and calls saveAndReread, then compares the fresh object with the raw
 * attributes on disk. Refused saves are checked by comparing the file's bytes before and after.
 * Some tests start ffmpeg or Python with mutagen, so these must be installed.
 */
#include "engine/ZORASFAudioFile.h"
#include "engine/ZORAudioFileMgr.h"
#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORTagMap.h"

#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/AudioIntegrity.h"
#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/TitleChangeTestSupport.h"

#include <gtest/gtest.h>

#include <taglib/asffile.h>
#include <taglib/asftag.h>

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QtEndian>

#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

using TagLib::ASF::Attribute;
using TagLib::ASF::AttributeList;
using testsupport::AudioIntegrity;
using testsupport::FixtureCopy;
using testsupport::readBytes;

// Many expected values rest on what this fixture holds, such as the track "3/12" and the year 2020
// under ffmpeg's own name, so replacing it means revising them.
const QString Fixture = QStringLiteral("wma.wma");

// Opened as the factory opens a .wma file.
std::shared_ptr<ZORASFAudioFile> openASF(const QString& path)
{
    // Path and type are set before dumpMediaAttribInfo, the call that the tests rely on to fill in
    // the values.
    auto file = std::make_shared<ZORASFAudioFile>();
    file->setFilePath(path);
    file->setEumFileType(ZORFileTypeASF);
    file->setFileKind(QStringLiteral("ASF Audio File"));
    file->dumpMediaAttribInfo(nullptr);
    return file;
}

// Changes the attributes straight through TagLib, as another tag editor would leave them.
bool editRaw(const QString& path, const std::function<void(TagLib::ASF::Tag&)>& edit)
{
    // A file that is not ASF, or has no tag, gives false before edit runs, so a test asserting the
    // result stops at its set-up.
    TagLib::ASF::File file(QFile::encodeName(path).constData());
    if (!file.isValid() || !file.tag())
        return false;
    edit(*file.tag());
    return file.save();
}

AttributeList rawAttributes(const QString& path, const char* name)
{
    // The list is returned by value because the map belongs to the TagLib file, which closes when
    // the function ends. A missing tag and an unknown name both give an empty list. Names are
    // matched with their case, so "Title" and "title" are different attributes.
    const TagLib::ASF::File file(QFile::encodeName(path).constData());
    const TagLib::ASF::Tag* tag = file.tag();
    if (!tag)
        return {};
    const auto found = tag->attributeListMap().find(name);
    return found == tag->attributeListMap().end() ? AttributeList() : found->second;
}

QString qs(const TagLib::String& text)
{
    // The argument true asks for UTF-8, which fromStdString expects; without it characters outside
    // Latin-1, such as 値, would be lost.
    return QString::fromStdString(text.to8Bit(true));
}

// The text attributes of a name, or "<type N>" for the others.
QStringList rawTexts(const QString& path, const char* name)
{
    QStringList texts;
    for (const Attribute& attribute : rawAttributes(path, name)) {
        // Showing the type number for an attribute that is not text lets a test notice when a save
        // has changed an attribute's kind.
        texts << (attribute.type() == Attribute::UnicodeType ? qs(attribute.toString())
                                                             : QStringLiteral("<type %1>").arg(attribute.type()));
    }
    return texts;
}

QString rawOwnField(const QString& path, TagLib::String (TagLib::ASF::Tag::*field)() const)
{
    const TagLib::ASF::File file(QFile::encodeName(path).constData());
    return file.tag() ? qs((file.tag()->*field)()) : QStringLiteral("<no tag>");
}

TagLib::ASF::Attribute rawPicture(const QByteArray& bytes, const char* mimeType, TagLib::ASF::Picture::Type type)
{
    // Empty bytes are allowed here and make a picture without data, which the tests for skipped
    // pictures need.
    TagLib::ASF::Picture picture;
    picture.setPicture(TagLib::ByteVector(bytes.constData(), static_cast<unsigned int>(bytes.size())));
    picture.setMimeType(mimeType);
    picture.setType(type);
    return Attribute(picture);
}

// The artwork item with these bytes; TagLib does not keep the order of repeated attributes.
ZORAudioAlbumImgItemPtr itemWithBytes(const ZORAudioFile& file, const QByteArray& bytes)
{
    // Gives null when no item has these bytes, so callers assert the result before they use it.
    for (const ZORAudioAlbumImgItemPtr& item : file.albumImgs()) {
        if (item->imageData() == bytes)
            return item;
    }
    return nullptr;
}

std::optional<QString> valueOf(const ZORAudioFile& file, const QString& key)
{
    // Keeps a key that was not read at all, nullopt, apart from one that was read as an empty
    // text.
    const auto found = file.dicReadInfo().constFind(key);
    return found == file.dicReadInfo().constEnd() ? std::nullopt : std::optional<QString>(*found);
}

// Saves the edits in place and reads the file back into a fresh object.
std::shared_ptr<ZORASFAudioFile> saveAndReread(ZORASFAudioFile& file)
{
    // The edited object must no longer be dirty after its save, and the values to compare come
    // from a new object, so an edit that stayed in memory cannot pass. These are EXPECT checks
    // because ASSERT cannot be used in a function that returns a value.
    DQError error;
    EXPECT_TRUE(file.saveNew(file.filePath(), &error)) << error.description.toStdString();
    EXPECT_FALSE(file.isDirty());
    return openASF(file.filePath());
}

TEST(ZORASFAudioFileRead, TakesTheTableKeysAndKeepsOtherTextAsCustomTags)
{
    const auto file = openASF(testsupport::fixturePath(Fixture));
    EXPECT_EQ(file->title(), u"Fixture Title"_s);
    EXPECT_EQ(file->artist(), u"Fixture Artist"_s);
    EXPECT_EQ(file->album(), u"Fixture Album"_s);
    EXPECT_EQ(file->genre(), u"Jazz"_s);
    // The text of the track number, not the leading number TagLib makes of it.
    EXPECT_EQ(file->track(), u"3/12"_s);
    EXPECT_TRUE(file->encodingTool().has_value());
    // ffmpeg keeps the year only under its own name; that and its copies of the title and
    // the comment go with their fields, not with the custom tags.
    EXPECT_EQ(file->date(), u"2020"_s);
    EXPECT_EQ(file->comment(), u"Fixture comment"_s);
    EXPECT_TRUE(file->dicCustomTags().isEmpty()) << file->dicCustomTags().keys().join(u' ').toStdString();
    EXPECT_EQ(file->tagType(), 0);
    EXPECT_GT(file->sampleRate(), 0);
    // Reading alone must not count as an edit, even though the year came from an attribute with
    // another name.
    file->refreshIsDirty();
    EXPECT_FALSE(file->isDirty());
}

// One way of storing year and track, with the values that must be read from it; nullopt means that
// the field must be missing.
struct DateTrackCase {
    const char* name;
    std::function<void(TagLib::ASF::Tag&)> edit;
    std::optional<QString> date;
    std::optional<QString> track;
};

void PrintTo(const DateTrackCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZORASFAudioFileDateTrack : public ::testing::TestWithParam<DateTrackCase> {};

TEST_P(ZORASFAudioFileDateTrack, TextWinsOverTheTagsNumbers)
{
    const FixtureCopy copy(Fixture);
    // The edit starts from the fixture's attributes, so whatever a case leaves alone keeps its
    // value. That is why the case that changes only the track still expects the year 2020.
    ASSERT_TRUE(editRaw(copy.path(), GetParam().edit));
    const auto file = openASF(copy.path());
    EXPECT_EQ(file->date(), GetParam().date);
    EXPECT_EQ(file->track(), GetParam().track);

    // A save of another field writes the values back as they were read.
    file->setter(QStringLiteral("title"), QStringLiteral("Edited"));
    const auto reread = saveAndReread(*file);
    EXPECT_EQ(reread->date(), GetParam().date);
    EXPECT_EQ(reread->track(), GetParam().track);
}

// The cases' names contain spaces, which gtest does not accept in a test name, so the index serves
// as the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZORASFAudioFileDateTrack,
    ::testing::Values(DateTrackCase{"full date and track of total",
                                    [](TagLib::ASF::Tag& tag) {
                                        // TagLib's own year() and track() give numbers, which
                                        // would cut these texts down to 2019 and 3. The expected
                                        // values therefore show that the full text was taken.
                                        tag.setAttribute("WM/Year", Attribute(TagLib::String("2019-05-01")));
                                        tag.setAttribute("WM/TrackNumber", Attribute(TagLib::String("3/12")));
                                    },
                                    QStringLiteral("2019-05-01"), QStringLiteral("3/12")},
                      DateTrackCase{"track stored as a number",
                                    [](TagLib::ASF::Tag& tag) { tag.setAttribute("WM/TrackNumber", Attribute(7u)); },
                                    QStringLiteral("2020"), QStringLiteral("7")},
                      // The fixture's year is ffmpeg's "date" attribute, which stands in for the missing WM/Year.
                      DateTrackCase{"neither", [](TagLib::ASF::Tag& tag) { tag.removeItem("WM/TrackNumber"); },
                                    QStringLiteral("2020"), std::nullopt},
                      DateTrackCase{"no year at all",
                                    [](TagLib::ASF::Tag& tag) {
                                        // This attribute has to go as well, or it would still
                                        // supply the year 2020.
                                        tag.removeItem("date");
                                        tag.removeItem("WM/TrackNumber");
                                    },
                                    std::nullopt, std::nullopt}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(ZORASFAudioFileRead, JoinsRepeatedAttributesAndShowsNumbersAndFlags)
{
    const FixtureCopy copy(Fixture);
    ASSERT_TRUE(editRaw(copy.path(), [](TagLib::ASF::Tag& tag) {
        // addAttribute appends to the name's list where setAttribute replaces it, so WM/Composer
        // ends up with two values.
        tag.addAttribute("WM/Composer", Attribute(TagLib::String("A")));
        tag.addAttribute("WM/Composer", Attribute(TagLib::String("B")));
        tag.setAttribute("Foo", Attribute(TagLib::String("Bar")));
        // Numbers and flags have to come back as text: 42u as "42" and true as "1". WM/BPM is read
        // under the engine's own key, the other two as custom tags.
        tag.setAttribute("FooCount", Attribute(42u));
        tag.setAttribute("FooFlag", Attribute(true));
        tag.setAttribute("WM/BPM", Attribute(120u));
    }));
    // TagLib stores the second attribute of a name apart and lists it first when it reads the file.
    const QStringList composers = rawTexts(copy.path(), "WM/Composer");
    // Two values must be there for the join to mean anything. The expected text is built from the
    // order found on disk, so either "A B" or "B A" is right as long as the engine agrees with
    // TagLib.
    ASSERT_EQ(composers.size(), 2);
    const auto file = openASF(copy.path());
    EXPECT_EQ(file->composer(), composers.join(u' '));
    EXPECT_EQ(file->dicCustomTags().value(u"Foo"_s), u"Bar"_s);
    EXPECT_EQ(file->dicCustomTags().value(u"FooCount"_s), u"42"_s);
    EXPECT_EQ(file->dicCustomTags().value(u"FooFlag"_s), u"1"_s);
    EXPECT_EQ(file->BPM(), u"120"_s);
}

TEST(ZORASFAudioFileRead, TakesPicturesWithTheirTypesAndSkipsEmptyOnes)
{
    const QByteArray png = readBytes(testsupport::fixturePath(u"cover.png"_s));
    const QByteArray jpeg = readBytes(testsupport::fixturePath(u"cover.jpg"_s));
    const FixtureCopy copy(Fixture);
    ASSERT_TRUE(editRaw(copy.path(), [&](TagLib::ASF::Tag& tag) {
        tag.addAttribute("WM/Picture", rawPicture(png, "image/png", TagLib::ASF::Picture::BackCover));
        tag.addAttribute("WM/Picture", rawPicture({}, "image/png", TagLib::ASF::Picture::FrontCover));
        tag.addAttribute("WM/Picture", rawPicture(jpeg, "image/jpeg", TagLib::ASF::Picture::FrontCover));
    }));
    const auto file = openASF(copy.path());
    // Three pictures were added and the one without bytes is dropped, which leaves two.
    ASSERT_EQ(file->albumImgs().size(), 2);
    const ZORAudioAlbumImgItemPtr back = itemWithBytes(*file, png);
    ASSERT_TRUE(back);
    // 4 is the number of TagLib's BackCover type, which was set on the PNG above.
    EXPECT_EQ(back->coverType(), 4);
    EXPECT_EQ(back->fileType(), quint64{ZORImageFileTypePNG});
    const ZORAudioAlbumImgItemPtr front = itemWithBytes(*file, jpeg);
    ASSERT_TRUE(front);
    EXPECT_EQ(front->coverType(), ZORCoverArtTypeFrontCover);
    EXPECT_EQ(front->fileType(), quint64{ZORImageFileTypeJPEG});
}

TEST(ZORASFAudioFileRead, APictureWithoutBytesGivesNoArtwork)
{
    const FixtureCopy copy(Fixture);
    ASSERT_TRUE(editRaw(copy.path(), [](TagLib::ASF::Tag& tag) {
        tag.addAttribute("WM/Picture", rawPicture({}, "image/jpeg", TagLib::ASF::Picture::FrontCover));
    }));
    // Shows that the empty picture did reach the file; otherwise an empty artwork list would prove
    // nothing.
    ASSERT_EQ(rawAttributes(copy.path(), "WM/Picture").size(), 1u);
    EXPECT_TRUE(openASF(copy.path())->albumImgs().isEmpty());
}

TEST(ZORASFAudioFileRead, OtherContentReadsEmptyAndIsNeverWritten)
{
    // The copy holds MP3 data under a .wma name, and openASF gives it the ASF type regardless. The
    // content alone can therefore make the read come out empty.
    const FixtureCopy copy(QStringLiteral("mp3-id3v23.mp3"), QStringLiteral("disguised.wma"));
    const QByteArray before = readBytes(copy.path());
    const auto file = openASF(copy.path());
    EXPECT_TRUE(file->dicReadInfo().isEmpty());
    file->refreshIsDirty();
    EXPECT_FALSE(file->isDirty());

    file->setter(QStringLiteral("title"), QStringLiteral("Edited"));
    DQError error;
    // A refused save has to give a reason, keep the edit pending so that the object stays dirty,
    // and leave the file's bytes as they were.
    EXPECT_FALSE(file->saveNew(copy.path(), &error));
    EXPECT_FALSE(error.description.isEmpty());
    EXPECT_TRUE(file->isDirty());
    EXPECT_EQ(readBytes(copy.path()), before);
}

TEST(ZORASFAudioFileWrite, EveryTableKeyRoundTripsAsTextOnce)
{
    const FixtureCopy copy(Fixture);
    // Taken before the save and compared at the end, so that a tag save that changes the audio
    // fails.
    const AudioIntegrity::Fingerprint audio = AudioIntegrity::of(copy.path());
    const auto file = openASF(copy.path());
    // The table leads from the engine's key to the name of the ASF attribute that stores it.
    const ZORTagMap::TagMapDic& table = *ZORTagMap::getTagMapDicWithTagType(ZORTagTypeASF);
    for (auto it = table.constKeyValueBegin(); it != table.constKeyValueEnd(); ++it) {
        // The artwork key is left out because its value is a list of pictures, not text. Each
        // other value contains its own key and non-ASCII characters, for example "title é 値", so
        // two mixed-up fields or a lossy encoding would show.
        if (it->first != ZORAlbumImgKey)
            file->setter(it->first, QStringLiteral("%1 é 値").arg(it->first));
    }
    const auto reread = saveAndReread(*file);
    for (auto it = table.constKeyValueBegin(); it != table.constKeyValueEnd(); ++it) {
        if (it->first == ZORAlbumImgKey)
            continue;
        const QString expected = QStringLiteral("%1 é 値").arg(it->first);
        EXPECT_EQ(valueOf(*reread, it->first), expected);
        // The content description holds these; an attribute of the same name is kept up to date
        // where the file has one, and never made.
        const bool described
            = QStringList{u"title"_s, u"artist"_s, u"comment"_s, u"rating"_s, u"copyright"_s}.contains(it->first);
        const QStringList raw = rawTexts(copy.path(), it->second.toLatin1().constData());
        // valueOf has already shown that the value was saved, so one of the five described fields
        // may have no attribute here. Any other field must have exactly one text, and a second
        // attribute left under the name fails the comparison.
        if (described && raw.isEmpty())
            continue;
        EXPECT_EQ(raw, QStringList{expected}) << it->second.toStdString();
    }
    EXPECT_EQ(AudioIntegrity::of(copy.path()), audio);
}

TEST(ZORASFAudioFileWrite, OwnFieldsLiveInTheContentDescriptionOnly)
{
    const FixtureCopy copy(Fixture);
    const auto file = openASF(copy.path());
    asRead(*file).setTitle(QStringLiteral("Café"));
    asRead(*file).setCopyright(QStringLiteral("© Someone"));
    asRead(*file).setRating(QStringLiteral("5"));
    asRead(*file).setComment(QStringLiteral("Said"));
    file->refreshIsDirty();
    EXPECT_EQ(saveAndReread(*file)->title(), u"Café"_s);
    EXPECT_EQ(rawOwnField(copy.path(), &TagLib::ASF::Tag::title), u"Café"_s);
    // The title was just read from the content description, so an attribute found here would be a
    // second copy of it.
    EXPECT_TRUE(rawTexts(copy.path(), "WM/Title").isEmpty());
    EXPECT_EQ(rawOwnField(copy.path(), &TagLib::ASF::Tag::copyright), u"© Someone"_s);
    EXPECT_EQ(rawOwnField(copy.path(), &TagLib::ASF::Tag::rating), u"5"_s);
    EXPECT_EQ(rawOwnField(copy.path(), &TagLib::ASF::Tag::comment), u"Said"_s);

    const auto reread = openASF(copy.path());
    reread->setter(QStringLiteral("comment"), QString());
    saveAndReread(*reread);
    // Emptying the comment clears the description's string, and again no attribute is made in its
    // place.
    EXPECT_EQ(rawOwnField(copy.path(), &TagLib::ASF::Tag::comment), u""_s);
    EXPECT_TRUE(rawAttributes(copy.path(), "WM/Comment").isEmpty());
}

TEST(ZORASFAudioFileWrite, CustomTagsAreWrittenAsTextAndEmptyOnesRemoved)
{
    const FixtureCopy copy(Fixture);
    ASSERT_TRUE(editRaw(copy.path(), [](TagLib::ASF::Tag& tag) {
        tag.setAttribute("Foo", Attribute(TagLib::String("Bar")));
        tag.setAttribute("Kept", Attribute(TagLib::String("As is")));
        tag.setAttribute("Gone", Attribute(TagLib::String("Soon")));
    }));
    const auto file = openASF(copy.path());
    // Four changes go into one save: Foo is replaced, a name with non-ASCII letters is added, Gone
    // gets an empty value and Kept is removed from the map. Only the empty value deletes an
    // attribute from the file.
    file->setValues(ZORValueChanges()
                        .set(u"Foo"_s, QStringLiteral("Baz"), ZORValueChanges::Map::CustomTags)
                        .set(u"Ünïcode name"_s, QStringLiteral("Wert"), ZORValueChanges::Map::CustomTags)
                        .set(u"Gone"_s, QString(), ZORValueChanges::Map::CustomTags)
                        .remove(u"Kept"_s, ZORValueChanges::Map::CustomTags));
    const auto reread = saveAndReread(*file);
    EXPECT_EQ(rawTexts(copy.path(), "Foo"), QStringList{u"Baz"_s});
    EXPECT_EQ(reread->dicCustomTags().value(u"Ünïcode name"_s), u"Wert"_s);
    EXPECT_TRUE(rawAttributes(copy.path(), "Gone").isEmpty());
    // A name dropped from the custom tags is no order to remove it.
    EXPECT_EQ(rawTexts(copy.path(), "Kept"), QStringList{u"As is"_s});
}

TEST(ZORASFAudioFileWrite, NumberAndFlagAttributesKeepTheirKind)
{
    const FixtureCopy copy(Fixture);
    ASSERT_TRUE(editRaw(copy.path(), [](TagLib::ASF::Tag& tag) {
        tag.setAttribute("WM/PartOfCompilation", Attribute(true));
        tag.setAttribute("WM/BPM", Attribute(120u));
        tag.setAttribute("WM/TrackNumber", Attribute(7u));
    }));
    const auto file = openASF(copy.path());
    file->setter(QStringLiteral("title"), QStringLiteral("Edited"));
    saveAndReread(*file);
    // In TagLib's list of types 2 is a flag and 3 a 32-bit number, so the save of the title has
    // not turned either into text.
    EXPECT_EQ(rawTexts(copy.path(), "WM/PartOfCompilation"), QStringList{u"<type 2>"_s});
    EXPECT_EQ(rawTexts(copy.path(), "WM/BPM"), QStringList{u"<type 3>"_s});
    // The size is asserted first because front() must not be called on an empty list.
    ASSERT_EQ(rawAttributes(copy.path(), "WM/TrackNumber").size(), 1u);
    EXPECT_EQ(rawAttributes(copy.path(), "WM/TrackNumber").front().toUInt(), 7u);

    // Once edited, they take the new values in their own kind.
    const auto edited = openASF(copy.path());
    EXPECT_EQ(edited->partOfCompilation(), u"1"_s);
    EXPECT_EQ(edited->BPM(), u"120"_s);
    // The engine takes text, which has to go back into the stored kind: "0" must become a false
    // flag and "98" the number 98, while an empty track removes its attribute.
    edited->setter(QStringLiteral("partOfCompilation"), QStringLiteral("0"));
    edited->setter(QStringLiteral("BPM"), QStringLiteral("98"));
    edited->setter(QStringLiteral("track"), QString());
    const auto reread = saveAndReread(*edited);
    ASSERT_EQ(rawAttributes(copy.path(), "WM/PartOfCompilation").size(), 1u);
    EXPECT_FALSE(rawAttributes(copy.path(), "WM/PartOfCompilation").front().toBool());
    ASSERT_EQ(rawAttributes(copy.path(), "WM/BPM").size(), 1u);
    EXPECT_EQ(rawAttributes(copy.path(), "WM/BPM").front().toUInt(), 98u);
    EXPECT_TRUE(rawAttributes(copy.path(), "WM/TrackNumber").isEmpty());
    EXPECT_EQ(reread->partOfCompilation(), u"0"_s);
    EXPECT_FALSE(reread->track().has_value());

    // A value that is no number of the attribute's kind is refused, and the file stays as it was.
    const QByteArray before = readBytes(copy.path());
    // WM/BPM is still a number in this file, and "fast" cannot be turned into one. The message
    // must name the attribute as the file does, not just the engine's key.
    reread->setter(QStringLiteral("BPM"), QStringLiteral("fast"));
    DQError error;
    EXPECT_FALSE(reread->saveNew(copy.path(), &error));
    EXPECT_NE(error.description.indexOf(u"WM/BPM"_s), -1) << error.description.toStdString();
    EXPECT_TRUE(reread->isDirty());
    EXPECT_EQ(readBytes(copy.path()), before);
}

TEST(ZORASFAudioFileWrite, PicturesStayUnlessTheArtworkChanged)
{
    const QByteArray png = readBytes(testsupport::fixturePath(u"cover.png"_s));
    const QByteArray jpeg = readBytes(testsupport::fixturePath(u"cover.jpg"_s));
    const FixtureCopy copy(Fixture);
    ASSERT_TRUE(editRaw(copy.path(), [&](TagLib::ASF::Tag& tag) {
        tag.addAttribute("WM/Picture", rawPicture(png, "image/png", TagLib::ASF::Picture::BackCover));
    }));
    const auto file = openASF(copy.path());
    file->setter(QStringLiteral("title"), QStringLiteral("Edited"));
    // Without an artwork change even a list the writer could not write leaves the file's pictures.
    asRead(*file).setAlbumImgs({});
    saveAndReread(*file);
    // Only the title was to be written, so the back cover must still be there with its type,
    // although the object's artwork list was emptied.
    ASSERT_EQ(rawAttributes(copy.path(), "WM/Picture").size(), 1u);
    EXPECT_EQ(rawAttributes(copy.path(), "WM/Picture").front().toPicture().type(), TagLib::ASF::Picture::BackCover);

    const auto edited = openASF(copy.path());
    // setArtwork makes this an artwork change, so the list replaces the file's pictures. The item
    // without bytes is dropped, and the first item must be written as image/jpeg although no file
    // type is given for it.
    edited->setValues(ZORValueChanges().setArtwork(ZORAudioFile::AlbumImgList{
        ZORAudioAlbumImgItem::itemWithImgData(jpeg, ZORCoverArtTypeFrontCover),
        ZORAudioAlbumImgItem::itemWithImgData({}, ZORCoverArtTypeFrontCover),
        ZORAudioAlbumImgItem::itemWithImgData(png, 4, quint64{ZORImageFileTypePNG}),
    }));
    const auto reread = saveAndReread(*edited);
    QStringList written;
    // Each picture becomes one line of MIME type, picture type, whether it has bytes, and
    // description, such as "image/jpeg 3 bytes ''". The lines are sorted because the order in the
    // file is not fixed.
    for (const Attribute& attribute : rawAttributes(copy.path(), "WM/Picture")) {
        const TagLib::ASF::Picture picture = attribute.toPicture();
        written << QStringLiteral("%1 %2 %3 '%4'")
                       .arg(qs(picture.mimeType()))
                       .arg(picture.type())
                       .arg(picture.picture().isEmpty() ? u"none"_s : u"bytes"_s, qs(picture.description()));
    }
    written.sort();
    EXPECT_EQ(written, (QStringList{u"image/jpeg 3 bytes ''"_s, u"image/png 4 bytes ''"_s}));
    ASSERT_EQ(reread->albumImgs().size(), 2);
    ASSERT_TRUE(itemWithBytes(*reread, jpeg));
    EXPECT_EQ(itemWithBytes(*reread, jpeg)->coverType(), ZORCoverArtTypeFrontCover);
    ASSERT_TRUE(itemWithBytes(*reread, png));
    EXPECT_EQ(itemWithBytes(*reread, png)->coverType(), 4);
}

TEST(ZORASFAudioFileWrite, APictureThatCannotBeConvertedKeepsItsOwnBytes)
{
    ZORMp3TagSettings& settings = ZORMp3TagSettings::sharedSettings();
    // The settings object is shared with the other tests in the process, so the option is
    // remembered here and put back right after the save. No check that could leave the test early
    // may stand in between, or later tests would run with the changed option.
    const qint32 format = settings.artworkFmtOption();
    settings.setArtworkFmtOption(1);
    const QByteArray notAnImage("no picture at all");
    const FixtureCopy copy(Fixture);
    const auto file = openASF(copy.path());
    file->setValues(
        ZORValueChanges().setArtwork(ZORAudioFile::AlbumImgList{ZORAudioAlbumImgItem::itemWithImgData(notAnImage, 3)}));
    const auto reread = saveAndReread(*file);
    settings.setArtworkFmtOption(format);
    ASSERT_EQ(reread->albumImgs().size(), 1);
    // These bytes are no image, so there is nothing to convert and they must come back exactly as
    // given.
    EXPECT_EQ(reread->albumImgs()[0]->imageData(), notAnImage);
}

// Runs ffmpeg with the arguments; whether it made its file.
bool runFfmpeg(const QStringList& arguments)
{
    // With -nostdin and -y ffmpeg never stops to ask a question. A program that cannot be started
    // or runs for more than 60 seconds counts as failed.
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, QStringList{u"-nostdin"_s, u"-v"_s, u"error"_s, u"-y"_s} + arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// A field of a file ffmpeg wrote (the fixture) and the attributes that hold it: the field's
// own, or the content description's, and ffmpeg's copy under a name of its own.
struct RepeatCase {
    // The engine's key for the field, which also names the test.
    const char* key;
    // The name under which ffprobe lists the field among the format's tags.
    const char* ffprobeName;
    // The names, as nativeTagFields gives them, that must all hold the new value after the save.
    QStringList attributes;
};

void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.key; }

class ZORASFAudioFileRepeats : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(ZORASFAudioFileRepeats, EveryReaderShowsTheSavedValue)
{
    const RepeatCase& c = GetParam();
    const QString key = QString::fromLatin1(c.key);
    const QString value = QStringLiteral("Changed %1 2024").arg(key);
    const FixtureCopy copy(Fixture);
    // Not const, because the fields that are meant to change are taken out of it below.
    std::optional<QJsonObject> before = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(before);
    const AudioIntegrity::Fingerprint audio = AudioIntegrity::of(copy.path());

    // Opened through the manager and not with openASF, so its choice of class for the path is
    // tested too.
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(file->setter(key, value));
    DQError error;
    ASSERT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();

    EXPECT_EQ(testsupport::ffprobeEntries(copy.path(), u"format_tags="_s + QString::fromLatin1(c.ffprobeName)), value);
    std::optional<QJsonObject> after = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(after);
    // Each name that must change is checked and taken out of both snapshots, so the comparison
    // after the loop covers just the fields that had to stay. Removing a name that was not there
    // before does no harm: the fixture has no WM/Year, and the save adds it.
    for (const QString& name : c.attributes) {
        const QJsonArray values = after->take(name).toArray();
        before->remove(name);
        // Without this check a missing field would pass, as the loop below would have nothing to
        // compare.
        ASSERT_FALSE(values.isEmpty()) << name.toStdString();
        for (const QJsonValue& written : values)
            EXPECT_EQ(written.toObject().value(u"value"_s).toString(), value) << name.toStdString();
    }
    EXPECT_EQ(testsupport::nativeFieldDifferences(*before, *after).toStdString(), "");
    EXPECT_EQ(AudioIntegrity::of(copy.path()), audio);
    EXPECT_EQ(openASF(copy.path())->getter(key), value);
}

INSTANTIATE_TEST_SUITE_P(FfmpegNames, ZORASFAudioFileRepeats,
                         ::testing::Values(RepeatCase{"title", "title", {u"Title"_s, u"title"_s}},
                                           RepeatCase{"date", "date", {u"WM/Year"_s, u"date"_s}},
                                           RepeatCase{"comment", "comment", {u"Description"_s}},
                                           RepeatCase{"artist", "artist", {u"Author"_s}}),
                         [](const auto& info) { return std::string(info.param.key); });

TEST(ZORASFAudioFileRepeats, AnEmptiedFieldTakesItsCopiesAlong)
{
    const FixtureCopy copy(Fixture);
    const auto file = openASF(copy.path());
    // A copy left in the file would bring the value back: the attribute "date", for one, stands in
    // when WM/Year is missing.
    file->setter(QStringLiteral("title"), QString());
    file->setter(QStringLiteral("date"), QString());
    const auto reread = saveAndReread(*file);
    EXPECT_TRUE(rawAttributes(copy.path(), "title").isEmpty());
    EXPECT_TRUE(rawAttributes(copy.path(), "date").isEmpty());
    EXPECT_FALSE(reread->title().has_value());
    EXPECT_FALSE(reread->date().has_value());
    // ffprobe must find no title either, neither in the content description nor under ffmpeg's own
    // name.
    EXPECT_EQ(testsupport::ffprobeEntries(copy.path(), u"format_tags=title"_s), QString());
}

// ffmpeg keeps an attached cover as a picture stream of its own after the audio's.
TEST(ZORASFAudioFileStreams, ACoverStreamLeavesTheAudioPropertiesAndTheSaveAlone)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"cover-stream.wma"_s);
    // Both inputs are mapped and their streams copied without encoding, and the disposition marks
    // the picture stream as an attached cover.
    ASSERT_TRUE(runFfmpeg({u"-i"_s, testsupport::fixturePath(Fixture), u"-i"_s,
                           testsupport::fixturePath(u"cover.png"_s), u"-map"_s, u"0"_s, u"-map"_s, u"1"_s, u"-c"_s,
                           u"copy"_s, u"-disposition:v"_s, u"attached_pic"_s, path}));
    // Confirms the set-up, with the audio stream first and the picture stream after it.
    // simplified() joins ffprobe's separate lines with single spaces.
    ASSERT_EQ(testsupport::ffprobeEntries(path, u"stream=codec_type"_s).simplified(), u"audio video"_s);
    const AudioIntegrity::Fingerprint audio = AudioIntegrity::of(path);

    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(path, true);
    ASSERT_TRUE(file);
    // The sample rate, channel count and bitrate belong to the audio stream and must not be taken
    // from the picture stream that follows it.
    EXPECT_EQ(file->sampleRate(), 22050);
    EXPECT_EQ(file->channels(), 1);
    EXPECT_EQ(file->bitrate(), 32);
    ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("With a cover")));
    DQError error;
    ASSERT_TRUE(file->saveNew(path, &error)) << error.description.toStdString();
    EXPECT_EQ(testsupport::ffprobeEntries(path, u"format_tags=title"_s), u"With a cover"_s);
    EXPECT_EQ(testsupport::ffprobeEntries(path, u"stream=codec_type"_s).simplified(), u"audio video"_s);
    EXPECT_EQ(AudioIntegrity::of(path), audio);
}

TEST(ZORASFAudioFileStreams, AFileWithoutAnAudioStreamIsRefused)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"video-only.wma"_s);
    // ffmpeg generates the video itself, so no input file is needed: 0.4 seconds at 5 frames a
    // second makes two small blue frames and no audio.
    ASSERT_TRUE(
        runFfmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"color=c=blue:s=16x16:d=0.4:r=5"_s, u"-c:v"_s, u"msmpeg4"_s, path}));
    const QByteArray bytes = readBytes(path);
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(path, true);
    // Opening the file and setting a title both succeed; the refusal comes only from the save,
    // which must leave the bytes alone.
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("No audio")));
    DQError error;
    EXPECT_FALSE(file->saveNew(path, &error));
    EXPECT_TRUE(error.description.contains(u"cannot be read as audio"_s)) << error.description.toStdString();
    EXPECT_EQ(readBytes(path), bytes);
}

// A title change, which ffmpeg's copy of the title follows.
const titlechangetest::Expectation TitleChange{
    .titleField = "Title", .refusal = nullptr, .written = {{"title", "Changed Title"}}};

// Runs Python statements with mutagen's ASF file of the path in f, then saves it, as another
// tag editor would; whether it succeeded.
bool editWithMutagen(const QString& path, const QString& statements)
{
    // The path is passed as an argument and not put into the script, so it needs no quoting. A
    // statement that raises ends Python with a non-zero code before f.save() runs. Empty
    // statements still load the file and save it again.
    QProcess python;
    python.start(u"/usr/bin/python3"_s,
                 {u"-c"_s,
                  u"import sys\nfrom mutagen.asf import ASF\nf = ASF(sys.argv[1])\n"_s + statements + u"\nf.save()"_s,
                  path});
    return python.waitForFinished(30000) && python.exitCode() == 0;
}

QByteArray littleEndian(quint64 value, int width)
{
    // The lowest byte comes first, so 24 in a width of 2 becomes the bytes 18 00 in hex. Whatever
    // does not fit into width is dropped.
    QByteArray bytes;
    for (int i = 0; i < width; ++i)
        bytes.append(char(value >> (8 * i)));
    return bytes;
}

// The file with its content description holding these strings (title, author, ...; UTF-16,
// each with its terminator, an empty one as no bytes), where the author's length claims
// overrun bytes more than the object holds; the header's size follows.
QByteArray withContentDescription(QByteArray file, const QStringList& strings, int overrun)
{
    // Compared below with the first 16 bytes of each object in the header to find the one to
    // replace.
    const QByteArray guid = QByteArray::fromHex("3326b2758e66cf11a6d900aa0062ce6c");
    QByteArray lengths, texts;
    // All five lengths come before the texts in the object, hence the two buffers. value() gives
    // an empty string past the end of the list, so callers may pass only the first few.
    for (qsizetype field = 0; field < 5; ++field) {
        const QString text = strings.value(field);
        const QByteArray bytes = text.isEmpty()
            ? QByteArray()
            : QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) + QByteArray(2, '\0');
        // Only the author's length, field 1, is raised, while its bytes stay as they are. "Fixture
        // Artist" takes 14 * 2 + 2 = 30 bytes, so an overrun of 24 makes the length claim 54.
        lengths += littleEndian(quint64(bytes.size() + (field == 1 ? overrun : 0)), 2);
        texts += bytes;
    }
    // The object's own size stays truthful: 24 bytes for GUID and size, 10 for the lengths, then
    // the texts. With "Fixture Title" (28 bytes) and "Fixture Artist" (30 bytes) that makes 92.
    const QByteArray object = guid + littleEndian(quint64(24 + lengths.size() + texts.size()), 8) + lengths + texts;
    // The header's first object starts at byte 30, after the header's own GUID, size, object count
    // and two reserved bytes. An object's size includes its 24 leading bytes, so adding it leads
    // to the next object.
    for (qsizetype at = 30; at + 24 <= file.size();) {
        const qsizetype size = qsizetype(qFromLittleEndian<quint64>(file.constData() + at + 16));
        if (file.mid(at, 16) == guid) {
            file.replace(at, size, object);
            // The header's size counts the objects inside it, so it has to change by the
            // difference between the new object and the old one. Its field lies before the
            // replaced object and has not moved.
            const quint64 headerSize = qFromLittleEndian<quint64>(file.constData() + 16);
            file.replace(16, 8, littleEndian(headerSize + object.size() - size, 8));
            return file;
        }
        at += size;
    }
    ADD_FAILURE() << "the file has no content description";
    return file;
}

// A content description whose author runs past the object by the 24 bytes of the next object's
// header, which TagLib reads as part of the author, losing the attributes after it: read as
// tolerant readers read it, and a title change keeps every attribute.
TEST(ZORASFAudioFileDamage, AContentDescriptionRunningPastItsObjectIsReadToItsEnd)
{
    const FixtureCopy copy(Fixture);
    ASSERT_TRUE(editWithMutagen(copy.path(), u"f.tags['Mood'] = 'calm'"_s));
    ASSERT_TRUE(testsupport::writeBytes(
        copy.path(), withContentDescription(readBytes(copy.path()), {u"Fixture Title"_s, u"Fixture Artist"_s}, 24)));
    const std::optional<QJsonObject> before = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(before);
    // Shows that nativeTagFields can still read the attributes of the damaged file, which a check
    // for lost fields depends on.
    ASSERT_TRUE(before->contains(u"WM/EncodingSettings"_s));

    const auto file = openASF(copy.path());
    EXPECT_EQ(file->artist(), u"Fixture Artist"_s);
    EXPECT_EQ(file->dicCustomTags().value(u"Mood"_s), u"calm"_s);
    // The helper opens, changes and saves the file at the path itself; the object above was only
    // read.
    titlechangetest::expectTitleChangeKeepsTheRestOrIsRefused(copy.path(), TitleChange);
    // TagLib took in part of the next object with the author before the save. Now it gets the
    // plain name, so the length written is right again.
    EXPECT_EQ(rawOwnField(copy.path(), &TagLib::ASF::Tag::artist), u"Fixture Artist"_s);
}

// TagLib writes each of the five strings with its terminator, an empty one too, which readers
// show as an empty field: a save adds none the file did not hold, and keeps one it held.
struct HeldStringCase {
    const char* name;
    // Python statements for editWithMutagen; with none, the file is just saved again by mutagen.
    const char* mutagenEdit;
    bool copyrightAfter;
};

void PrintTo(const HeldStringCase& c, std::ostream* os) { *os << c.name; }

class ZORASFAudioFileHeldStrings : public ::testing::TestWithParam<HeldStringCase> {};

TEST_P(ZORASFAudioFileHeldStrings, ASaveAddsNoEmptyString)
{
    const FixtureCopy copy(Fixture);
    ASSERT_TRUE(editWithMutagen(copy.path(), QString::fromLatin1(GetParam().mutagenEdit)));
    titlechangetest::expectTitleChangeKeepsTheRestOrIsRefused(copy.path(), TitleChange);
    const std::optional<QJsonObject> after = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->contains(u"Copyright"_s), GetParam().copyrightAfter);
    EXPECT_FALSE(after->contains(u"Rating"_s));
}

INSTANTIATE_TEST_SUITE_P(Strings, ZORASFAudioFileHeldStrings,
                         ::testing::Values(HeldStringCase{"none", "", false},
                                           HeldStringCase{"emptyCopyright", "f.tags['Copyright'] = ''", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
