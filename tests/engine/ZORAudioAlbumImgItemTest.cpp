/*
 * Checks a picture item that holds cover bytes, and the picture list a ZORAudioFile keeps of such
 * items. Items are made from bytes or from a path, then asked for their type, name, decoded image
 * and output bytes. Output follows a process-wide artwork option, so those cases share one
 * fixture. The list cases start from a file filled by readFileWith, edit it through
 * insertAlbumImgs or appendAlbumImgs, and look at order, dirty state and the pictures originally
 * read.
 */
#include "engine/ZORAudioAlbumImgItem.h"
#include "engine/ZORAudioFile.h"
#include "engine/ZORMp3TagSettings.h"

#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/StatusRecorder.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

using testsupport::fixturePath;

// Uses EXPECT because ASSERT needs a function returning void. If a fixture can't be opened the
// failure is recorded and the test goes on with empty bytes.
QByteArray fixtureBytes(const QString& name)
{
    QFile file(fixturePath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(ZORAudioAlbumImgItem, MakersSetTheirFields)
{
    // These bytes are no image, yet the item below takes them with the type it is given, so making
    // an item does not validate its data.
    const QByteArray bytes("not checked");
    auto item = ZORAudioAlbumImgItem::itemWithImgData(bytes, 7, quint64{ZORImageFileTypePNG});
    EXPECT_EQ(item->imageData(), bytes);
    EXPECT_EQ(item->coverType(), 7);
    EXPECT_EQ(item->fileType(), quint64{ZORImageFileTypePNG});
    EXPECT_TRUE(item->imgName().isEmpty());

    // The third argument may be a file type or a MIME type, and the MIME type is turned into a
    // file type at once.
    EXPECT_EQ(ZORAudioAlbumImgItem::itemWithImgData(bytes, 4, QStringLiteral("image/png"))->fileType(),
              quint64{ZORImageFileTypePNG});
    // Without a third argument the type is JPEG even for PNG bytes: it is a default, not a guess
    // from the content.
    EXPECT_EQ(ZORAudioAlbumImgItem::itemWithImgData(fixtureBytes(u"cover.png"_s), 4)->fileType(),
              quint64{ZORImageFileTypeJPEG});
}

// One name for the copied picture and the type expected from it, where 4 is PNG and 3 is JPEG.
struct ImageFileCase {
    const char* fileName;
    quint64 fileType;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case is shown as raw bytes.
void PrintTo(const ImageFileCase& c, std::ostream* os)
{
    *os << c.fileName;
}

class ZORAudioAlbumImgItemFromFile : public ::testing::TestWithParam<ImageFileCase> {};

// Each case copies the same PNG under another name, so a differing type can only come from the
// extension. A copy named a.gif is typed 3 although its bytes are PNG.
TEST_P(ZORAudioAlbumImgItemFromFile, TypesByTheExtension)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QLatin1Char('/') + QString::fromUtf8(GetParam().fileName);
    ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("cover.png")), path));
    auto item = ZORAudioAlbumImgItem::itemWithImgFile(path);
    EXPECT_EQ(item->fileType(), GetParam().fileType);
    EXPECT_EQ(item->coverType(), ZORCoverArtTypeFrontCover);
    // The name is the whole path, not just the last part. Equality between items relies on it.
    EXPECT_EQ(item->imgName(), path);
    EXPECT_EQ(item->imageData(), fixtureBytes(QStringLiteral("cover.png")));
}

// The extension is matched in any letter case, and whatever is not png, even no extension, counts
// as JPEG.
INSTANTIATE_TEST_SUITE_P(Extensions, ZORAudioAlbumImgItemFromFile,
                         ::testing::Values(ImageFileCase{"a.png", 4}, ImageFileCase{"a.PnG", 4},
                                           ImageFileCase{"a.jpeg", 3}, ImageFileCase{"a.gif", 3},
                                           ImageFileCase{"noext", 3}));

TEST(ZORAudioAlbumImgItem, UnreadableFileGivesNoBytes)
{
    // The type comes from the path alone, so it is set even though nothing could be read.
    auto item = ZORAudioAlbumImgItem::itemWithImgFile(QStringLiteral("/no/such/folder/x.png"));
    EXPECT_TRUE(item->imageData().isEmpty());
    EXPECT_EQ(item->fileType(), quint64{ZORImageFileTypePNG});
}

TEST(ZORAudioAlbumImgItem, MimeTypesAndFileTypes)
{
    EXPECT_EQ(ZORAudioAlbumImgItem::fileTypeWithMimeType(QStringLiteral("image/png")), 4u);
    EXPECT_EQ(ZORAudioAlbumImgItem::fileTypeWithMimeType(QStringLiteral("image/x-png")), 4u);
    // Unlike the extension, a MIME type is compared with its letter case, so this one falls
    // through to JPEG.
    EXPECT_EQ(ZORAudioAlbumImgItem::fileTypeWithMimeType(QStringLiteral("image/PNG")), 3u);
    EXPECT_EQ(ZORAudioAlbumImgItem::fileTypeWithMimeType(QStringLiteral("image/jpeg")), 3u);
    EXPECT_EQ(ZORAudioAlbumImgItem::fileTypeWithMimeType(QStringLiteral("image/jpg")), 3u);
    EXPECT_EQ(ZORAudioAlbumImgItem::mimeTypeWithFileType(4), QStringLiteral("image/png"));
    EXPECT_EQ(ZORAudioAlbumImgItem::mimeTypeWithFileType(3), QStringLiteral("image/jpeg"));
    // A file type with no MIME type of its own also falls back to JPEG.
    EXPECT_EQ(ZORAudioAlbumImgItem::mimeTypeWithFileType(7), QStringLiteral("image/jpeg"));
    EXPECT_FALSE(ZORAudioAlbumImgItem::mimeTypeIsPNG(QStringLiteral("IMAGE/PNG")));
}

struct CoverNameCase {
    qint64 type;
    const char* name;
};

void PrintTo(const CoverNameCase& c, std::ostream* os)
{
    *os << c.type;
}

class ZORAudioAlbumImgItemCoverName : public ::testing::TestWithParam<CoverNameCase> {};

// Asks for the name both by number and through an item. The item starts as type 0, so its name is
// right only if updateCoverArtType really changes the type.
TEST_P(ZORAudioAlbumImgItemCoverName, NamesThePictureType)
{
    EXPECT_EQ(ZORAudioAlbumImgItem::getCoverTypeName(GetParam().type), QString::fromUtf8(GetParam().name));
    auto item = ZORAudioAlbumImgItem::itemWithImgData({}, 0);
    item->updateCoverArtType(GetParam().type);
    EXPECT_EQ(item->coverTypeName(), QString::fromUtf8(GetParam().name));
}

// Named types run from 0 to 20. The values just outside, 21 and -1, give an empty name rather than
// that of \"Other\".
INSTANTIATE_TEST_SUITE_P(Types, ZORAudioAlbumImgItemCoverName,
                         ::testing::Values(CoverNameCase{0, "Other"}, CoverNameCase{3, "Front Cover"},
                                           CoverNameCase{5, "Leaf Let Page"}, CoverNameCase{17, "Coloured Fish"},
                                           CoverNameCase{20, "Publisher Logo"}, CoverNameCase{21, ""},
                                           CoverNameCase{-1, ""}));

TEST(ZORAudioAlbumImgItem, EqualityByNameAndPictureType)
{
    const QString path = fixturePath(QStringLiteral("cover.jpg"));
    auto first = ZORAudioAlbumImgItem::itemWithImgFile(path);
    auto second = ZORAudioAlbumImgItem::itemWithImgFile(path);
    // Equality ignores the bytes: after this change both items still share path and picture type,
    // so they stay equal and must keep equal hashes.
    second->setImageData(QByteArray("changed since"));
    EXPECT_TRUE(first->isEqual(second.get()));
    EXPECT_EQ(first->hash(), second->hash());
    second->updateCoverArtType(4);
    EXPECT_FALSE(first->isEqual(second.get()));

    // Items made from bytes have no name, and a nameless item equals only itself. Same bytes and
    // same type are not enough, and a named item never matches a nameless one in either direction.
    auto nameless = ZORAudioAlbumImgItem::itemWithImgData(fixtureBytes(u"cover.jpg"_s), 3);
    auto twin = ZORAudioAlbumImgItem::itemWithImgData(fixtureBytes(u"cover.jpg"_s), 3);
    EXPECT_TRUE(nameless->isEqual(nameless.get()));
    EXPECT_FALSE(nameless->isEqual(twin.get()));
    EXPECT_FALSE(nameless->isEqual(first.get()));
    EXPECT_FALSE(first->isEqual(nameless.get()));
    EXPECT_FALSE(first->isEqual(nullptr));
}

TEST(ZORAudioAlbumImgItem, DecodesAnewOrGivesANullImage)
{
    // The item is typed JPEG by default but holds PNG bytes, and still decodes, so the declared
    // type does not stand in the way.
    EXPECT_FALSE(ZORAudioAlbumImgItem::itemWithImgData(fixtureBytes(u"cover.png"_s), 3)->albumImg().isNull());
    EXPECT_TRUE(ZORAudioAlbumImgItem::itemWithImgData(QByteArray("junk"), 3)->albumImg().isNull());
}

// Runs each case with the process's artwork preference set, and puts it back afterwards.
class ZORAudioAlbumImgItemOutput : public ::testing::Test {
protected:
    // The option is shared by the whole process. GoogleTest runs TearDown even when an ASSERT ends
    // a test early, so later tests don't inherit the option.
    void SetUp() override { m_saved = ZORMp3TagSettings::sharedSettings().artworkFmtOption(); }
    void TearDown() override { ZORMp3TagSettings::sharedSettings().setArtworkFmtOption(m_saved); }
    // In these cases 0 keeps the picture's own format, 1 asks for PNG and 2 for JPEG.
    static void prefer(qint32 option) { ZORMp3TagSettings::sharedSettings().setArtworkFmtOption(option); }

private:
    qint32 m_saved = 0;
};

TEST_F(ZORAudioAlbumImgItemOutput, KeepsTheOwnFormatUntouched)
{
    prefer(0);
    auto png = ZORAudioAlbumImgItem::itemWithImgData(fixtureBytes(u"cover.png"_s), 3, quint64{ZORImageFileTypePNG});
    auto jpg = ZORAudioAlbumImgItem::itemWithImgData(fixtureBytes(u"cover.jpg"_s), 3, quint64{ZORImageFileTypeJPEG});
    EXPECT_EQ(png->outImageData(), png->imageData());
    EXPECT_EQ(png->outMimeType(), QStringLiteral("image/png"));
    EXPECT_EQ(jpg->outImageData(), jpg->imageData());
    EXPECT_EQ(jpg->outMimeType(), QStringLiteral("image/jpeg"));
}

TEST_F(ZORAudioAlbumImgItemOutput, ReencodesToThePreferredFormat)
{
    auto png = ZORAudioAlbumImgItem::itemWithImgData(fixtureBytes(u"cover.png"_s), 3, quint64{ZORImageFileTypePNG});
    auto jpg = ZORAudioAlbumImgItem::itemWithImgData(fixtureBytes(u"cover.jpg"_s), 3, quint64{ZORImageFileTypeJPEG});

    // Only the PNG has to be converted here. The JPEG is already in the wanted format and must
    // come out byte for byte, without a lossy second encoding.
    prefer(2);
    const ZORAudioAlbumImgItem::OutPicture asJpeg = png->outPicture();
    EXPECT_TRUE(asJpeg.data.startsWith("\xFF\xD8"));
    EXPECT_EQ(asJpeg.mimeType, QStringLiteral("image/jpeg"));
    // The first bytes alone don't prove a whole picture, so the result is decoded too.
    EXPECT_FALSE(QImage::fromData(asJpeg.data).isNull());
    EXPECT_EQ(jpg->outImageData(), jpg->imageData());

    // The same items are used again under the other option. The PNG was converted to JPEG a moment
    // ago and must now give its own bytes, so an earlier conversion must not be served for a new
    // option.
    prefer(1);
    const ZORAudioAlbumImgItem::OutPicture asPng = jpg->outPicture();
    EXPECT_TRUE(asPng.data.startsWith("\x89PNG"));
    EXPECT_EQ(asPng.mimeType, QStringLiteral("image/png"));
    EXPECT_EQ(png->outImageData(), png->imageData());
}

TEST_F(ZORAudioAlbumImgItemOutput, NewBytesAreConvertedAnew)
{
    prefer(2);
    auto item = ZORAudioAlbumImgItem::itemWithImgData(fixtureBytes(u"cover.png"_s), 3, quint64{ZORImageFileTypePNG});
    const QByteArray first = item->outImageData();
    // Compares addresses, not content: QByteArray shares its buffer between copies, so equal
    // pointers mean the first conversion was kept. Using data() instead could detach the copy and
    // break the check.
    EXPECT_EQ(item->outImageData().constData(), first.constData()) << "converted again";

    // The 7 by 5 size marks the new picture, so a kept conversion of the old one would show up in
    // the last check.
    QImage other(7, 5, QImage::Format_RGB32);
    other.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(other.save(&buffer, "PNG"));
    item->setImageData(png);
    EXPECT_EQ(QImage::fromData(item->outImageData()).size(), QSize(7, 5));
}

TEST_F(ZORAudioAlbumImgItemOutput, UnconvertiblePictureFallsBackToItsOwnBytes)
{
    // The item is typed JPEG and PNG is wanted, so a conversion is tried and fails. Bytes and MIME
    // type both fall back to the item's own, which keeps the two in step.
    prefer(1);
    auto junk = ZORAudioAlbumImgItem::itemWithImgData(QByteArray("no image"), 3, quint64{ZORImageFileTypeJPEG});
    EXPECT_EQ(junk->outImageData(), QByteArray("no image"));
    EXPECT_EQ(junk->outMimeType(), QStringLiteral("image/jpeg"));
}

// The default byte is no picture, which is enough where only the place in the list matters.
ZORAudioAlbumImgItemPtr typed(qint64 type, const QByteArray& bytes = QByteArray("x"))
{
    return ZORAudioAlbumImgItem::itemWithImgData(bytes, type);
}

// Callers count on the returned file not being dirty, and on originalAlbumImgs still giving this
// list after an edit.
std::shared_ptr<ZORAudioFile> readFileWith(const ZORAudioFile::AlbumImgList& pictures)
{
    auto file = std::make_shared<ZORAudioFile>();
    asRead(*file).setAlbumImgs(pictures);
    file->dumpMediaAttribInfo();
    return file;
}

struct InsertCase {
    const char* name;
    // Passed as it is, so it may lie outside the list.
    qint64 index;
    std::vector<int> order; // the resulting list: 0 and 1 the old pictures, 2 and 3 the inserted ones
};

void PrintTo(const InsertCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZORAudioFileInsertAlbumImgs : public ::testing::TestWithParam<InsertCase> {};

TEST_P(ZORAudioFileInsertAlbumImgs, InsertsInOrderAtTheClampedIndex)
{
    // The first two pictures are in the file beforehand and the last two are inserted as a block.
    // With index 1 the list becomes 0, 2, 3, 1.
    const ZORAudioFile::AlbumImgList all{typed(3), typed(4), typed(5), typed(6)};
    auto file = readFileWith(all.mid(0, 2));
    file->insertAlbumImgs(all.mid(2, 2), GetParam().index);
    ZORAudioFile::AlbumImgList expected;
    for (int i : GetParam().order)
        expected.append(all[i]);
    EXPECT_EQ(file->albumImgs(), expected);
    EXPECT_EQ(file->dirtyReason(), 1);
    EXPECT_TRUE(file->isDirty());
}

// With two pictures present, 99 is clamped to 2 and -5 to 0. The names become part of the test
// names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Indexes, ZORAudioFileInsertAlbumImgs,
                         ::testing::Values(InsertCase{"Front", 0, {2, 3, 0, 1}}, InsertCase{"Middle", 1, {0, 2, 3, 1}},
                                           InsertCase{"End", 2, {0, 1, 2, 3}}, InsertCase{"PastTheEnd", 99, {0, 1, 2, 3}},
                                           InsertCase{"Negative", -5, {2, 3, 0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZORAudioFileAlbumImgs, EmptyListsChangeNothing)
{
    auto file = readFileWith({typed(3)});
    // Made after the file is filled, so that it watches just the two calls with empty lists.
    StatusRecorder recorder;
    file->insertAlbumImgs({}, 0);
    file->appendAlbumImgs({});
    recorder.drain();
    EXPECT_FALSE(file->isDirty());
    EXPECT_EQ(file->dirtyReason(), 0);
    EXPECT_EQ(file->albumImgs().size(), 1);
    EXPECT_TRUE(recorder.objects.empty());
}

TEST(ZORAudioFileAlbumImgs, AppendAddsAtTheEndAndMarksTheArtwork)
{
    auto first = typed(3);
    auto second = typed(4);
    auto third = typed(0);
    auto file = readFileWith({first});
    file->appendAlbumImgs({second, third});
    EXPECT_EQ(file->albumImgs(), (ZORAudioFile::AlbumImgList{first, second, third}));
    EXPECT_TRUE(file->isDirty());
    // The list as read must not grow with the edited one.
    EXPECT_EQ(file->originalAlbumImgs(), ZORAudioFile::AlbumImgList{first});
}

TEST(ZORAudioFileAlbumImgs, FrontCoverIsTheFirstFrontCoverElseTheFirstPicture)
{
    const QByteArray png = fixtureBytes(u"cover.png"_s);
    const QByteArray jpg = fixtureBytes(u"cover.jpg"_s);
    const QImage pngImage = QImage::fromData(png);
    const QImage jpgImage = QImage::fromData(jpg);
    ASSERT_NE(pngImage.size(), QSize()) << "fixtures decode";

    EXPECT_TRUE(readFileWith({})->frontCoverImg().isNull());
    // The type 3 picture wins although it comes second. In the next case no picture has type 3, so
    // the first one is taken.
    EXPECT_EQ(readFileWith({typed(4, png), typed(3, jpg)})->frontCoverImg(), jpgImage);
    EXPECT_EQ(readFileWith({typed(4, png), typed(0, jpg)})->frontCoverImg(), pngImage);
    // The choice is made by type before decoding: a front cover that can't be decoded gives a null
    // image, not the good picture after it.
    EXPECT_TRUE(readFileWith({typed(3, "junk"), typed(4, png)})->frontCoverImg().isNull());
}

} // namespace
