/*
 * Checks how a list of files is turned into the pictures that the artwork panel shows, and how
 * changes made there get back into the files. Equal lists are shown picture by picture and can be
 * edited by index; differing lists collapse into one placeholder, the multiple mode, in which
 * reordering is refused and removal empties the files. The fixture sets the files on a source and
 * asks for the pictures before a test makes its change. Later tests check that changes move the
 * files' revisions and reach the delegate.
 */
#include "EditorTestSupport.h"

#include "Editor/DQArtworksTransformer.h"
#include "Editor/DQRevisionStamp.h"
#include "tests/common/AudioFileTestAccess.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace editortest;

namespace {

// A picture as a reader makes it from a tag: no name, so it equals only itself.
ZORAudioAlbumImgItemPtr readPicture(qint64 coverType = ZORCoverArtTypeFrontCover, const QByteArray& bytes = "same bytes")
{
    // The bytes are no real picture, which is enough because these tests compare items and never
    // look at an image. The cover type often serves as a label to tell the items apart.
    return ZORAudioAlbumImgItem::itemWithImgData(bytes, coverType, QStringLiteral("image/jpeg"));
}

// A file whose artwork counts as read from disk.
ZORAudioFilePtr fileWith(const ZORAudioFile::AlbumImgList& imgs, qint32 fileType = ZORFileTypeMPEG)
{
    // The path stays empty, as nothing here is read from disk. Resetting the originals last makes
    // the given list the as-read one, with a dirty reason of 0.
    ZORAudioFilePtr file = makeFile({}, QString(), fileType);
    asRead(*file).setAlbumImgs(imgs);
    file->resetOriginalInfos();
    return file;
}

class ArtworksTransformerTest : public ::testing::Test {
protected:
    // Asks for the pictures right after setting the files, as a panel does when it shows a
    // selection, so that a test which then reads the mode gets the answer for these files.
    void select(const QList<ZORAudioFilePtr>& files)
    {
        source.setFiles(files);
        transformer.setDataSource(&source);
        transformer.getAlbumImages();
    }

    // Declared before the transformer, which keeps a pointer to it, so the source is destroyed
    // after its user.
    FileListSource source;
    DQArtworksTransformer transformer;
};

TEST_F(ArtworksTransformerTest, DifferingListsGiveOnePlaceholderWithTheLastPicturesFromTheEnd)
{
    const ZORAudioAlbumImgItemPtr a1 = readPicture(), a2 = readPicture(), c1 = readPicture();
    // Going from the last file to the first gives c1, skips the empty file and gives a2. The
    // picture a1 is not among the items but still counts in the total of 3.
    source.setFiles({fileWith({a1, a2}), fileWith({}), fileWith({c1})});
    transformer.setDataSource(&source);
    const QList<DQArtworkObject> shown = transformer.getAlbumImages();
    ASSERT_EQ(shown.size(), 1);
    const auto multiple = std::get<DQArtworkMultipleItemPtr>(shown.first());
    EXPECT_TRUE(transformer.isMultpleMode());
    EXPECT_EQ(multiple->imgItems, (QList<ZORAudioAlbumImgItemPtr>{c1, a2}));
    EXPECT_EQ(multiple->totalImgCount, 3);
    EXPECT_EQ(multiple->transformer, &transformer);
    EXPECT_EQ(transformer.getTotalImgsCount(), 3);
}

TEST_F(ArtworksTransformerTest, NoFileShowsNothingAndOneFileShowsItsOwnList)
{
    transformer.setDataSource(&source);
    EXPECT_TRUE(transformer.getAlbumImages().isEmpty());
    EXPECT_EQ(transformer.getTotalImgsCount(), 0);
    const ZORAudioAlbumImgItemPtr c1 = readPicture();
    select({fileWith({c1})});
    EXPECT_FALSE(transformer.isMultpleMode());
    const QList<DQArtworkObject> shown = transformer.getAlbumImages();
    ASSERT_EQ(shown.size(), 1);
    // With a single file there is nothing to compare, so the entry is the file's own item and not
    // a placeholder.
    EXPECT_EQ(std::get<ZORAudioAlbumImgItemPtr>(shown.first()), c1);
}

TEST_F(ArtworksTransformerTest, OneSharedPictureIsOneListButEqualBytesReadFromTagsAreNot)
{
    // An item made from a file path is added to both files as one shared object, so the lists stay
    // equal.
    const ZORAudioAlbumImgItemPtr added = ZORAudioAlbumImgItem::itemWithImgFile(QStringLiteral("/covers/front.jpg"));
    const ZORAudioFilePtr a = fileWith({}), b = fileWith({});
    select({a, b});
    transformer.appendAlbumImgs({added});
    EXPECT_EQ(transformer.getAlbumImages().size(), 1);
    EXPECT_FALSE(transformer.isMultpleMode());

    // Two separate items with the same bytes and type do not compare equal, so this selection is
    // in multiple mode although the pictures look alike.
    select({fileWith({readPicture()}), fileWith({readPicture()})});
    EXPECT_TRUE(transformer.isMultpleMode());
}

TEST_F(ArtworksTransformerTest, NoFileLeavesMultipleMode)
{
    select({fileWith({readPicture()}), fileWith({readPicture()})});
    ASSERT_TRUE(transformer.isMultpleMode());
    // The mode of the previous selection must not survive an empty one, or later edits would be
    // treated as edits of a placeholder.
    select({});
    EXPECT_FALSE(transformer.isMultpleMode());
}

// The indexes to move, and the place to move them to. The target is counted in the list before the
// move, so 3 means behind the last of three pictures.
struct MoveCase {
    QList<qsizetype> moved;
    qsizetype target;
    QString expected;
};

// GoogleTest finds this overload through the type's namespace and uses it in failure output
// instead of a dump of the bytes.
void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.moved.size() << " moved to " << c.target << " gives " << c.expected.toStdString();
}

class ArtworksMoveTest : public ArtworksTransformerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ArtworksMoveTest, MovesTheBlockBeforeTheTargetInEveryFile)
{
    // The types 0, 1 and 2 become the letters A, B and C below, so an order of pictures can be
    // written as a short string.
    const ZORAudioAlbumImgItemPtr a = readPicture(0), b = readPicture(1), c = readPicture(2);
    const ZORAudioFilePtr first = fileWith({a, b, c});
    const ZORAudioFilePtr second = fileWith({a, b, c});
    select({first, second});
    ASSERT_FALSE(transformer.isMultpleMode());
    transformer.moveItemAtIndexPaths(GetParam().moved, GetParam().target);
    for (const ZORAudioFilePtr& file : {first, second}) {
        QString order;
        for (const ZORAudioAlbumImgItemPtr& item : file->albumImgs())
            order += QChar(char16_t(u'A' + item->coverType()));
        EXPECT_EQ(order, GetParam().expected);
        // A move that leaves the order as it was must not mark the file: the reason is 0 for ABC
        // and 1 for any other order.
        EXPECT_EQ(file->dirtyReason(), order == QLatin1String("ABC") ? 0 : 1);
    }
}

// Moving 0 to 3 takes A behind C: BCA. Moving 0 and 1 to 3 keeps A and B together behind C: CAB.
// Moving 1 to 1 puts B before itself and changes nothing, and index 7 does not exist, so it is
// ignored.
INSTANTIATE_TEST_SUITE_P(Table, ArtworksMoveTest,
                         ::testing::Values(MoveCase{{0}, 3, u"BCA"_s}, MoveCase{{2}, 0, u"CAB"_s},
                                           MoveCase{{0, 1}, 3, u"CAB"_s}, MoveCase{{1}, 1, u"ABC"_s},
                                           MoveCase{{7}, 0, u"ABC"_s}));

TEST_F(ArtworksTransformerTest, ReorderingIsRefusedInMultipleMode)
{
    const ZORAudioFilePtr withPictures = fileWith({readPicture(), readPicture()});
    const ZORAudioFilePtr without = fileWith({});
    select({withPictures, without});
    ASSERT_TRUE(transformer.isMultpleMode());
    const ZORAudioFile::AlbumImgList before = withPictures->albumImgs();
    // Carried out on the first file, this would swap its two pictures. The grid shows a
    // placeholder though, so index 0 names no single picture and both files must stay untouched.
    transformer.moveItemAtIndexPaths({0}, 2);
    EXPECT_EQ(withPictures->albumImgs(), before);
    EXPECT_EQ(withPictures->dirtyReason(), 0);
    EXPECT_EQ(without->dirtyReason(), 0);
}

TEST_F(ArtworksTransformerTest, RemovingInMultipleModeEmptiesEveryFile)
{
    const ZORAudioFilePtr a = fileWith({readPicture(), readPicture()}), b = fileWith({readPicture()});
    select({a, b});
    // Index 0 is the placeholder here, which stands for the pictures of both files, so the second
    // picture of the first file goes as well.
    transformer.removeObjectsAtIndexes({0});
    EXPECT_TRUE(a->albumImgs().isEmpty());
    EXPECT_TRUE(b->albumImgs().isEmpty());
    EXPECT_EQ(a->dirtyReason(), 1);
    EXPECT_EQ(b->dirtyReason(), 1);
    // Two empty lists are equal again, so the placeholder disappears and the multiple mode ends
    // with it.
    const QList<DQArtworkObject> shown = transformer.getAlbumImages();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(transformer.isMultpleMode());
}

TEST_F(ArtworksTransformerTest, RemovingFromEqualListsTakesTheIndexesFromEachFile)
{
    const ZORAudioAlbumImgItemPtr a = readPicture(0), b = readPicture(1);
    const ZORAudioFilePtr first = fileWith({a, b}), second = fileWith({a, b});
    select({first, second});
    // Index 0 is taken out of both lists, which leaves b. Index 9 lies past the end and is skipped
    // without spoiling the rest of the removal.
    transformer.removeObjectsAtIndexes({0, 9});
    EXPECT_EQ(first->albumImgs(), (ZORAudioFile::AlbumImgList{b}));
    EXPECT_EQ(second->albumImgs(), (ZORAudioFile::AlbumImgList{b}));
}

TEST_F(ArtworksTransformerTest, InsertingPlacesAtTheIndexForOneFileAndAppendsForSeveral)
{
    const ZORAudioAlbumImgItemPtr a = readPicture(0), b = readPicture(1), x = readPicture(5);
    const ZORAudioFilePtr single = fileWith({a, b});
    select({single});
    transformer.insertAlbumImgs({x}, 1);
    EXPECT_EQ(single->albumImgs(), (ZORAudioFile::AlbumImgList{a, x, b}));
    // A position past the end means append. The same item is now in the list twice, at 1 and at
    // the end, which is allowed.
    transformer.insertAlbumImgs({x}, 99);
    EXPECT_EQ(single->albumImgs().last(), x);

    const ZORAudioFilePtr f1 = fileWith({a}), f2 = fileWith({a}), f3 = fileWith({a});
    select({f1, f2, f3});
    // With several files the index is not used: x lands behind a although 0 was asked for.
    transformer.insertAlbumImgs({x}, 0);
    for (const ZORAudioFilePtr& file : {f1, f2, f3})
        EXPECT_EQ(file->albumImgs(), (ZORAudioFile::AlbumImgList{a, x}));
}

// One file is made for each type, holding one picture of it. The expected answer is the shared
// type, -2 when the types differ, or -1 when there is no picture.
struct CoverTypeCase {
    QList<qint64> types;
    qint64 expected;
};

void PrintTo(const CoverTypeCase& c, std::ostream* os)
{
    *os << c.types.size() << " pictures give " << c.expected;
}

class ArtworksCoverTypeTest : public ArtworksTransformerTest, public ::testing::WithParamInterface<CoverTypeCase> {};

TEST_P(ArtworksCoverTypeTest, AnswersTheCommonCoverType)
{
    QList<ZORAudioFilePtr> files;
    for (qint64 type : GetParam().types)
        files.append(fileWith({readPicture(type)}));
    // A file without pictures joins each case. It must not count as a differing type, and for the
    // empty list it is the whole selection.
    files.append(fileWith({}));
    select(files);
    EXPECT_EQ(transformer.getCoverArtType(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ArtworksCoverTypeTest,
                         ::testing::Values(CoverTypeCase{{3, 3}, 3}, CoverTypeCase{{3, 4}, -2}, CoverTypeCase{{}, -1}));

TEST_F(ArtworksTransformerTest, RestoreAfterATypeChangeBringsTheOldTypeBack)
{
    const ZORAudioAlbumImgItemPtr shared = readPicture(ZORCoverArtTypeFrontCover);
    const ZORAudioFilePtr a = fileWith({shared}), b = fileWith({shared});
    select({a, b});
    // Setting the type that is already there reports no change and leaves the selection clean.
    EXPECT_FALSE(transformer.updateCoverArtTypeAtIndex(0, ZORCoverArtTypeFrontCover));
    EXPECT_FALSE(transformer.isDirtyWithKey(QString()));

    EXPECT_TRUE(transformer.updateCoverArtTypeAtIndex(0, 4));
    // The change replaces the item by a copy, because the as-read list still refers to the old
    // object and would otherwise change along with it.
    EXPECT_EQ(shared->coverType(), ZORCoverArtTypeFrontCover);
    EXPECT_EQ(a->albumImgs().first()->coverType(), 4);
    // Both files hold the same new item, so their lists stay equal and the panel does not fall
    // into multiple mode.
    EXPECT_EQ(a->albumImgs().first(), b->albumImgs().first());
    EXPECT_TRUE(transformer.isDirtyWithKey(QString()));
    EXPECT_TRUE(a->isDirty());

    transformer.restore(QStringLiteral("AlbumImg"));
    for (const ZORAudioFilePtr& file : {a, b}) {
        // Restore puts the as-read list back, and with it the item whose type was never touched.
        EXPECT_EQ(file->albumImgs(), file->originalAlbumImgs());
        EXPECT_EQ(file->albumImgs().first()->coverType(), ZORCoverArtTypeFrontCover);
        EXPECT_EQ(file->dirtyReason(), 0);
        EXPECT_FALSE(file->isDirty());
    }
    EXPECT_FALSE(transformer.isDirtyWithKey(QString()));
}

TEST_F(ArtworksTransformerTest, ChangingEveryTypeSkipsTheMP4Family)
{
    const ZORAudioFilePtr mp3 = fileWith({readPicture(3), readPicture(4)});
    const ZORAudioFilePtr m4a = fileWith({readPicture(3)}, ZORFileTypeMP4);
    select({mp3, m4a});
    // Reports a change because the MP3 file's pictures were changed, even though the MP4 file was
    // passed over.
    EXPECT_TRUE(transformer.updateAllCoverArtTypes(8));
    EXPECT_EQ(mp3->albumImgs().at(0)->coverType(), 8);
    EXPECT_EQ(mp3->albumImgs().at(1)->coverType(), 8);
    EXPECT_EQ(m4a->albumImgs().at(0)->coverType(), 3);
    EXPECT_EQ(m4a->dirtyReason(), 0);
}

// What is kept for the files' revisions (the shared values of the panels) must see every change
// the artwork panel makes, restore included.
struct RevisionCase {
    // Also becomes part of the test's name, so it has to consist of letters and digits.
    const char* name;
    std::function<void(DQArtworksTransformer&)> change;
};

void PrintTo(const RevisionCase& c, std::ostream* os) { *os << c.name; }

class ArtworksRevisionTest : public ArtworksTransformerTest, public ::testing::WithParamInterface<RevisionCase> {};

TEST_P(ArtworksRevisionTest, TheChangeMovesTheRevisionOfEveryFile)
{
    const ZORAudioAlbumImgItemPtr a = readPicture(0), b = readPicture(1);
    const ZORAudioFilePtr first = fileWith({a, b}), second = fileWith({a, b});
    select({first, second});
    // Restore brings back what was read, so there is a change to undo first.
    asRead(*first).setDirtyReason(1);
    // One stamp for each file, so that a change which reaches just one of them is noticed. They
    // are recorded after the dirty reason is set, because that preparation must not pass for the
    // change under test.
    DQRevisionStamp firstStamp, secondStamp;
    firstStamp.record({first});
    secondStamp.record({second});
    GetParam().change(transformer);
    EXPECT_FALSE(firstStamp.holds());
    EXPECT_FALSE(secondStamp.holds());
}

// The arguments are chosen so that something really changes: the move takes a behind b, and type 8
// differs from the types 0 and 1 that the files start with.
INSTANTIATE_TEST_SUITE_P(
    Panel, ArtworksRevisionTest,
    ::testing::Values(RevisionCase{"Append", [](DQArtworksTransformer& t) { t.appendAlbumImgs({readPicture()}); }},
                      RevisionCase{"Insert", [](DQArtworksTransformer& t) { t.insertAlbumImgs({readPicture()}, 0); }},
                      RevisionCase{"Remove", [](DQArtworksTransformer& t) { t.removeObjectsAtIndexes({0}); }},
                      RevisionCase{"Move", [](DQArtworksTransformer& t) { t.moveItemAtIndexPaths({0}, 2); }},
                      RevisionCase{"CoverType", [](DQArtworksTransformer& t) { t.updateAllCoverArtTypes(8); }},
                      RevisionCase{"Restore", [](DQArtworksTransformer& t) { t.restore(QStringLiteral("AlbumImg")); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts the calls, which is all the delegate test needs to know.
class CountingDelegate : public DQArtworksTransformerDelegate {
public:
    void artworkDirtyStatusChanged() override { ++calls; }
    int calls = 0;
};

TEST_F(ArtworksTransformerTest, EveryChangeTellsTheDelegate)
{
    CountingDelegate delegate;
    transformer.setDelegate(&delegate);
    select({fileWith({readPicture()})});
    // From one picture the list grows to two and then three, and shrinks to two again. The move
    // from 0 to 2 thus still swaps two different items and counts as the fourth change.
    transformer.appendAlbumImgs({readPicture()});
    transformer.insertAlbumImgs({readPicture()}, 0);
    transformer.removeObjectsAtIndexes({0});
    transformer.moveItemAtIndexPaths({0}, 2);
    EXPECT_EQ(delegate.calls, 4);
    transformer.restore(QString());
    // Restoring adds no call, so whoever restores has to refresh the panel without help from the
    // delegate.
    EXPECT_EQ(delegate.calls, 4);
}

} // namespace
