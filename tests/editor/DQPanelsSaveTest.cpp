/*
 * Covers pictures and custom tags from the panels down to the saved file, and how pictures are
 * read back from disk when needed. The save test adds a picture and tags as a user would, saves,
 * and has a Python script report what the file really holds. The other two tests load files whose
 * pictures are not yet in memory and check when, and from what content, the panel fetches them. A
 * scripted prompter answers file dialogs and records questions, so answers have to be queued
 * before the action that asks.
 */
#include "EditorTestSupport.h"

#include "Editor/DQArtworkViewController.h"
#include "Editor/DQCustomTagsViewCtl.h"
#include "engine/ZORAudioFileMgr.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

using namespace editortest;

namespace {

// Debian's mutagen is installed for the system's own interpreter.
QJsonObject readWithMutagen(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(ORRELBY_EDITOR_TESTS_DIR "/read-artwork-tags.py"), path});
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    // Output that is not valid JSON gives an empty object. The caller then finds no pictures and
    // fails on its own count.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

class LibraryOfOne : public DQCustomTagsMainCtl {
public:
    qsizetype libraryShownFileCount() const override { return 1; }
};

// The web tag is a separate choice because only the MP3 case adds and checks one.
struct SaveCase {
    const char* fixture;
    bool webTag;
};

void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.fixture;
}

class PanelsSaveTest : public ::testing::TestWithParam<SaveCase> {
protected:
    void SetUp() override { silenceSaveAllTip(); }

    // Goes through the input form as a user does: open it, fill it in, confirm. The type is the
    // index in the combo box, where this test uses 0 for text and 1 for a web address. The form is
    // fetched after the add click, which opens it.
    void addCustom(const QString& name, const QString& value, int type)
    {
        custom.addTagClicked(custom.btnAddTag());
        custom.inputCtl()->lblTagKey()->setText(name);
        custom.inputCtl()->txtViewValue()->setPlainText(value);
        custom.inputCtl()->pbtnType()->setCurrentIndex(type);
        custom.inputCtl()->doneClicked();
    }

    // Declared ahead of the panels, so it is built before them and destroyed after them.
    testsupport::ScriptedPrompter prompter;
    LibraryOfOne library;
    DQArtworkViewController artwork;
    DQCustomTagsViewCtl custom;
};

TEST_P(PanelsSaveTest, APictureAndACustomTagAddedThroughThePanelsAreSaved)
{
    testsupport::FixtureCopy copy(QString::fromLatin1(GetParam().fixture));
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(file);
    // The fixture must start without pictures, so that the single one found after the save can
    // only be the one added here.
    ASSERT_TRUE(file->albumImgs().isEmpty());

    artwork.flushWithAudioItems({file});
    prompter.filesToChoose = {testsupport::fixturePath(QStringLiteral("cover.png"))};
    artwork.addAlbumImgDown();
    custom.setMainCtl(&library);
    custom.flushWithAudioItems({file});
    // The value holds a character outside Latin-1, so a save in a narrower encoding would be
    // noticed.
    addCustom(QStringLiteral("MOODX"), QStringLiteral("calm \u5c71"), 0);
    if (GetParam().webTag)
        addCustom(QStringLiteral("SHOP"), QStringLiteral("http://shop.invalid/a"), 1);
    // Neither panel may have raised a question on the way; an unexpected one would mean that an
    // addition was refused or needed confirming.
    ASSERT_TRUE(prompter.asked.isEmpty());
    ASSERT_TRUE(artwork.groupIsDirty());
    ASSERT_TRUE(custom.groupIsDirty());

    DQError error;
    ASSERT_TRUE(file->saveNew(file->filePath(), &error)) << error.description.toStdString();

    const QJsonObject read = readWithMutagen(copy.path());
    const QJsonArray pictures = read.value(u"pictures"_s).toArray();
    ASSERT_EQ(pictures.size(), 1);
    const QByteArray cover = testsupport::readBytes(testsupport::fixturePath(QStringLiteral("cover.png")));
    // Equal hashes mean that the picture's bytes were stored as they are, without being encoded
    // again.
    EXPECT_EQ(pictures.at(0)[u"md5"_s].toString(),
              QString::fromLatin1(QCryptographicHash::hash(cover, QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(pictures.at(0)[u"mime"_s].toString(), QStringLiteral("image/png"));
    // The script can report a negative type, and then there is nothing to compare.
    if (pictures.at(0)[u"type"_s].toInt() >= 0) {
        EXPECT_EQ(pictures.at(0)[u"type"_s].toInt(), ZORCoverArtTypeFrontCover);
    }
    EXPECT_EQ(read.value(u"text"_s).toObject().value(u"MOODX"_s).toString(), QStringLiteral("calm \u5c71"));
    if (GetParam().webTag) {
        EXPECT_EQ(read.value(u"urls"_s).toObject().value(u"SHOP"_s).toString(),
                  QStringLiteral("http://shop.invalid/a"));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PanelsSaveTest,
                         ::testing::Values(SaveCase{"mp3-id3v24.mp3", true}, SaveCase{"m4a-aac.m4a", false},
                                           SaveCase{"flac.flac", false}));

TEST(PanelsPictureOnDemandTest, APictureWhoseFileChangedShowsAsUnreadableNeverAsAnother)
{
    silenceSaveAllTip();
    testsupport::ScriptedPrompter prompter;
    testsupport::FixtureCopy copy(QStringLiteral("mp3-id3v24.mp3"));
    const QByteArray jpeg = testsupport::readBytes(testsupport::fixturePath(QStringLiteral("cover.jpg")));
    const QByteArray png = testsupport::readBytes(testsupport::fixturePath(QStringLiteral("cover.png")));
    // Saves through an object of its own, so the file object loaded in between learns nothing of
    // the change. The ASSERT leaves only the lambda; the test goes on after it.
    auto writePicture = [&copy](const QByteArray& bytes) {
        const ZORAudioFilePtr writer = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
        writer->setValues(
            ZORValueChanges().setArtwork(ZORAudioFile::AlbumImgList{ZORAudioAlbumImgItem::itemWithImgData(bytes, 3)}));
        DQError error;
        ASSERT_TRUE(writer->saveNew(copy.path(), &error)) << error.description.toStdString();
    };
    writePicture(jpeg);
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_EQ(file->albumImgs().size(), 1);
    // Replaces the picture on disk after the file was loaded. What the loaded object knows about
    // its picture, a JPEG, no longer matches what is there, and showing the PNG in its place would
    // be wrong.
    writePicture(png);

    DQArtworkViewController artwork;
    artwork.flushWithAudioItems({file});
    const QModelIndex cell = artwork.gridModel()->index(0);
    EXPECT_TRUE(cell.data(DQArtworkGridModel::UnreadableRole).toBool());
    EXPECT_TRUE(cell.data(Qt::DecorationRole).value<QImage>().isNull());
    // Copied only for its folder, which serves as a place to save into.
    testsupport::FixtureCopy target(QStringLiteral("cover.jpg"));
    prompter.savePanelAnswers = {target.dir() + QStringLiteral("/saved.jpg")};
    artwork.cellForRow(0)->saveImageToLocal();
    // The save must leave no file behind, not even an empty one, and tell the user once.
    EXPECT_FALSE(QFileInfo::exists(target.dir() + QStringLiteral("/saved.jpg")));
    EXPECT_EQ(prompter.asked.size(), 1);
}

TEST(PanelsPictureOnDemandTest, ASelectionReadsOnlyThePicturesItShows)
{
    silenceSaveAllTip();
    testsupport::ScriptedPrompter prompter;
    const QByteArray jpeg = testsupport::readBytes(testsupport::fixturePath(QStringLiteral("cover.jpg")));
    testsupport::FixtureCopy a(QStringLiteral("mp3-id3v24.mp3")), b(QStringLiteral("mp3-id3v24.mp3")),
        c(QStringLiteral("mp3-id3v24.mp3"));
    QList<ZORAudioFilePtr> files;
    for (const testsupport::FixtureCopy* copy : {&a, &b, &c}) {
        const ZORAudioFilePtr writer = ZORAudioFileMgr::createAudioFileWithPath(copy->path(), true);
        writer->setValues(
            ZORValueChanges().setArtwork(ZORAudioFile::AlbumImgList{ZORAudioAlbumImgItem::itemWithImgData(jpeg, 3)}));
        DQError error;
        ASSERT_TRUE(writer->saveNew(copy->path(), &error)) << error.description.toStdString();
        files.append(ZORAudioFileMgr::createAudioFileWithPath(copy->path(), true));
        ASSERT_EQ(files.last()->albumImgs().size(), 1);
        // Loading notes that a picture exists but does not fetch its bytes. The checks further
        // down depend on this starting point.
        ASSERT_FALSE(files.last()->albumImgs().first()->isImageDataInMemory());
    }

    DQArtworkViewController artwork;
    artwork.flushWithAudioItems(files);
    // Pictures read from tags differ, so the placeholder stacks the last two files' pictures.
    ASSERT_TRUE(artwork.gridModel()->index(0).data(DQArtworkGridModel::PlaceholderRole).toBool());
    // The first file's picture is not part of the stack, so it must not be read. For a large
    // selection this keeps the memory used down to what is visible.
    EXPECT_FALSE(files.at(0)->albumImgs().first()->isImageDataInMemory());
    EXPECT_TRUE(files.at(1)->albumImgs().first()->isImageDataInMemory());
    EXPECT_TRUE(files.at(2)->albumImgs().first()->isImageDataInMemory());

    QTemporaryDir folder;
    prompter.folderAnswers = {folder.path()};
    // Saving from the placeholder covers all selected files, so a folder is asked for instead of a
    // file name.
    artwork.cellForRow(0)->saveImageToLocal();
    EXPECT_TRUE(prompter.asked.isEmpty());
    // The three pictures have the same bytes and come from copies of one fixture, yet each gets a
    // file of its own; none overwrites another.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);
    // The picture skipped for display is fetched now, because saving needs its bytes.
    EXPECT_TRUE(files.at(0)->albumImgs().first()->isImageDataInMemory());
}

} // namespace
