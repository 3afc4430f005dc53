#include "engine/ZORASFAudioFile.h"
#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORTagMap.h"

#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/AudioIntegrity.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <taglib/asffile.h>
#include <taglib/asftag.h>

#include <QFile>

#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

using TagLib::ASF::Attribute;
using TagLib::ASF::AttributeList;
using testsupport::AudioIntegrity;
using testsupport::FixtureCopy;
using testsupport::readBytes;

const QString Fixture = QStringLiteral("wma.wma");

// Opened as the factory opens a .wma file.
std::shared_ptr<ZORASFAudioFile> openASF(const QString& path)
{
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
    TagLib::ASF::File file(QFile::encodeName(path).constData());
    if (!file.isValid() || !file.tag())
        return false;
    edit(*file.tag());
    return file.save();
}

AttributeList rawAttributes(const QString& path, const char* name)
{
    const TagLib::ASF::File file(QFile::encodeName(path).constData());
    const TagLib::ASF::Tag* tag = file.tag();
    if (!tag)
        return {};
    const auto found = tag->attributeListMap().find(name);
    return found == tag->attributeListMap().end() ? AttributeList() : found->second;
}

QString qs(const TagLib::String& text)
{
    return QString::fromStdString(text.to8Bit(true));
}

// The text attributes of a name, or "<type N>" for the others.
QStringList rawTexts(const QString& path, const char* name)
{
    QStringList texts;
    for (const Attribute& attribute : rawAttributes(path, name)) {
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
    TagLib::ASF::Picture picture;
    picture.setPicture(TagLib::ByteVector(bytes.constData(), static_cast<unsigned int>(bytes.size())));
    picture.setMimeType(mimeType);
    picture.setType(type);
    return Attribute(picture);
}

// The artwork item with these bytes; TagLib does not keep the order of repeated attributes.
ZORAudioAlbumImgItemPtr itemWithBytes(const ZORAudioFile& file, const QByteArray& bytes)
{
    for (const ZORAudioAlbumImgItemPtr& item : file.albumImgs()) {
        if (item->imageData() == bytes)
            return item;
    }
    return nullptr;
}

std::optional<QString> valueOf(const ZORAudioFile& file, const QString& key)
{
    const auto found = file.dicReadInfo().constFind(key);
    return found == file.dicReadInfo().constEnd() ? std::nullopt : std::optional<QString>(*found);
}

// Saves the edits in place and reads the file back into a fresh object.
std::shared_ptr<ZORASFAudioFile> saveAndReread(ZORASFAudioFile& file)
{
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
    EXPECT_FALSE(file->date().has_value());
    // Names the table does not know, whatever they look like.
    EXPECT_EQ(file->dicCustomTags().value(u"date"_s), u"2020"_s);
    EXPECT_EQ(file->dicCustomTags().value(u"Description"_s), u"Fixture comment"_s);
    EXPECT_EQ(file->dicCustomTags().value(u"title"_s), u"Fixture Title"_s);
    EXPECT_FALSE(file->dicCustomTags().contains(u"WM/AlbumTitle"_s));
    EXPECT_EQ(file->tagType(), 0);
    EXPECT_GT(file->sampleRate(), 0);
    file->refreshIsDirty();
    EXPECT_FALSE(file->isDirty());
}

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

INSTANTIATE_TEST_SUITE_P(
    Cases, ZORASFAudioFileDateTrack,
    ::testing::Values(
        DateTrackCase{"full date and track of total",
                      [](TagLib::ASF::Tag& tag) {
                          tag.setAttribute("WM/Year", Attribute(TagLib::String("2019-05-01")));
                          tag.setAttribute("WM/TrackNumber", Attribute(TagLib::String("3/12")));
                      },
                      QStringLiteral("2019-05-01"), QStringLiteral("3/12")},
        DateTrackCase{"track stored as a number",
                      [](TagLib::ASF::Tag& tag) { tag.setAttribute("WM/TrackNumber", Attribute(7u)); }, std::nullopt,
                      QStringLiteral("7")},
        DateTrackCase{"neither", [](TagLib::ASF::Tag& tag) { tag.removeItem("WM/TrackNumber"); }, std::nullopt,
                      std::nullopt}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(ZORASFAudioFileRead, JoinsRepeatedAttributesAndShowsNumbersAndFlags)
{
    const FixtureCopy copy(Fixture);
    ASSERT_TRUE(editRaw(copy.path(), [](TagLib::ASF::Tag& tag) {
        tag.addAttribute("WM/Composer", Attribute(TagLib::String("A")));
        tag.addAttribute("WM/Composer", Attribute(TagLib::String("B")));
        tag.setAttribute("Foo", Attribute(TagLib::String("Bar")));
        tag.setAttribute("FooCount", Attribute(42u));
        tag.setAttribute("FooFlag", Attribute(true));
        tag.setAttribute("WM/BPM", Attribute(120u));
    }));
    // TagLib stores the second attribute of a name apart and lists it first when it reads the file.
    const QStringList composers = rawTexts(copy.path(), "WM/Composer");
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
    ASSERT_EQ(file->albumImgs().size(), 2);
    const ZORAudioAlbumImgItemPtr back = itemWithBytes(*file, png);
    ASSERT_TRUE(back);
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
    ASSERT_EQ(rawAttributes(copy.path(), "WM/Picture").size(), 1u);
    EXPECT_TRUE(openASF(copy.path())->albumImgs().isEmpty());
}

TEST(ZORASFAudioFileRead, OtherContentReadsEmptyAndIsNeverWritten)
{
    const FixtureCopy copy(QStringLiteral("mp3-id3v23.mp3"), QStringLiteral("disguised.wma"));
    const QByteArray before = readBytes(copy.path());
    const auto file = openASF(copy.path());
    EXPECT_TRUE(file->dicReadInfo().isEmpty());
    file->refreshIsDirty();
    EXPECT_FALSE(file->isDirty());

    file->setter(QStringLiteral("title"), QStringLiteral("Edited"));
    DQError error;
    EXPECT_FALSE(file->saveNew(copy.path(), &error));
    EXPECT_FALSE(error.description.isEmpty());
    EXPECT_TRUE(file->isDirty());
    EXPECT_EQ(readBytes(copy.path()), before);
}

TEST(ZORASFAudioFileWrite, EveryTableKeyRoundTripsAsTextOnce)
{
    const FixtureCopy copy(Fixture);
    const AudioIntegrity::Fingerprint audio = AudioIntegrity::of(copy.path());
    const auto file = openASF(copy.path());
    const ZORTagMap::TagMapDic& table = *ZORTagMap::getTagMapDicWithTagType(ZORTagTypeASF);
    for (auto it = table.constKeyValueBegin(); it != table.constKeyValueEnd(); ++it) {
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
    EXPECT_TRUE(rawTexts(copy.path(), "WM/Title").isEmpty());
    EXPECT_EQ(rawOwnField(copy.path(), &TagLib::ASF::Tag::copyright), u"© Someone"_s);
    EXPECT_EQ(rawOwnField(copy.path(), &TagLib::ASF::Tag::rating), u"5"_s);
    EXPECT_EQ(rawOwnField(copy.path(), &TagLib::ASF::Tag::comment), u"Said"_s);

    const auto reread = openASF(copy.path());
    reread->setter(QStringLiteral("comment"), QString());
    saveAndReread(*reread);
    EXPECT_EQ(rawOwnField(copy.path(), &TagLib::ASF::Tag::comment), u""_s);
    EXPECT_TRUE(rawAttributes(copy.path(), "WM/Comment").isEmpty());
}

TEST(ZORASFAudioFileWrite, CustomTagsAreWrittenAsTextAndEmptyOnesRemoved)
{
    const FixtureCopy copy(Fixture);
    ASSERT_TRUE(editRaw(copy.path(), [](TagLib::ASF::Tag& tag) {
        tag.setAttribute("Foo", Attribute(TagLib::String("Bar")));
        tag.setAttribute("Kept", Attribute(TagLib::String("As is")));
    }));
    const auto file = openASF(copy.path());
    file->setValues(ZORValueChanges()
                        .set(u"Foo"_s, QStringLiteral("Baz"), ZORValueChanges::Map::CustomTags)
                        .set(u"Ünïcode name"_s, QStringLiteral("Wert"), ZORValueChanges::Map::CustomTags)
                        .set(u"title"_s, QString(), ZORValueChanges::Map::CustomTags)
                        .remove(u"Kept"_s, ZORValueChanges::Map::CustomTags));
    const auto reread = saveAndReread(*file);
    EXPECT_EQ(rawTexts(copy.path(), "Foo"), QStringList{u"Baz"_s});
    EXPECT_EQ(reread->dicCustomTags().value(u"Ünïcode name"_s), u"Wert"_s);
    EXPECT_TRUE(rawAttributes(copy.path(), "title").isEmpty());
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
    EXPECT_EQ(rawTexts(copy.path(), "WM/PartOfCompilation"), QStringList{u"<type 2>"_s});
    EXPECT_EQ(rawTexts(copy.path(), "WM/BPM"), QStringList{u"<type 3>"_s});
    ASSERT_EQ(rawAttributes(copy.path(), "WM/TrackNumber").size(), 1u);
    EXPECT_EQ(rawAttributes(copy.path(), "WM/TrackNumber").front().toUInt(), 7u);

    // Once edited, they take the new values in their own kind.
    const auto edited = openASF(copy.path());
    EXPECT_EQ(edited->partOfCompilation(), u"1"_s);
    EXPECT_EQ(edited->BPM(), u"120"_s);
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
    ASSERT_EQ(rawAttributes(copy.path(), "WM/Picture").size(), 1u);
    EXPECT_EQ(rawAttributes(copy.path(), "WM/Picture").front().toPicture().type(), TagLib::ASF::Picture::BackCover);

    const auto edited = openASF(copy.path());
    edited->setValues(ZORValueChanges().setArtwork(ZORAudioFile::AlbumImgList{
        ZORAudioAlbumImgItem::itemWithImgData(jpeg, ZORCoverArtTypeFrontCover),
        ZORAudioAlbumImgItem::itemWithImgData({}, ZORCoverArtTypeFrontCover),
        ZORAudioAlbumImgItem::itemWithImgData(png, 4, quint64{ZORImageFileTypePNG}),
    }));
    const auto reread = saveAndReread(*edited);
    QStringList written;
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
    EXPECT_EQ(reread->albumImgs()[0]->imageData(), notAnImage);
}

} // namespace
