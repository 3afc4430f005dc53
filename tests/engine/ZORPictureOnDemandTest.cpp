// Pictures of files read as the library reads them: their bytes come from the file when asked
// for, checked against mutagen's reading of the same file.
#include "engine/ZORAudioFileMgr.h"
#include "engine/ZORPictureSource.h"
#include "tests/common/TestSupport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using testsupport::FixtureCopy;

// Runs the helper script with the given arguments and returns what it printed. A timeout, a crash
// or a non-zero exit marks the test as failed but does not stop it, so the caller still gets
// whatever output there was.
QByteArray runPictures(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(ORRELBY_ENGINE_TESTS_DIR "/pictures.py")} + arguments);
    const bool finished = process.waitForFinished(30000);
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << "pictures.py " << arguments.join(u' ').toStdString() << ": " << process.readAllStandardError().constData();
    return process.readAllStandardOutput();
}

// The pictures in the file, in file order, as mutagen reads them.
QList<QByteArray> picturesInFile(const QString& path)
{
    // The script prints a JSON array with one hex string for each picture. Output that does not
    // parse gives an empty list, which then fails the caller's comparison.
    QList<QByteArray> pictures;
    for (const QJsonValue& hex : QJsonDocument::fromJson(runPictures({QStringLiteral("get"), path})).array())
        pictures.append(QByteArray::fromHex(hex.toString().toLatin1()));
    return pictures;
}

// A JPEG of its own: the committed cover with a tail that tells it from every other.
QByteArray pictureBytes(char mark, int tail = 4000)
{
    // With the default tail, two pictures of different marks have exactly the same size, so one
    // can replace the other without the size giving it away. A different tail length gives a
    // different size.
    return testsupport::readBytes(testsupport::fixturePath(QStringLiteral("cover.jpg"))) + QByteArray(tail, mark);
}

// The parameter names a fixture file. Each test works on its own copy, whose artwork is replaced
// before the test body by the single picture m_bytes, so the expected bytes are known for every
// container.
class ZORPictureOnDemand : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { putPictures({m_bytes}); }

    // Replaces the file's pictures through mutagen.
    void putPictures(const QList<QByteArray>& pictures)
    {
        // A failed ASSERT_TRUE leaves only this helper, so the script is not run with an
        // incomplete list. The picture files are numbered from 0, and a later call writes over
        // those of an earlier one.
        QStringList arguments{QStringLiteral("set"), m_copy.path()};
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            const QString name = QStringLiteral("%1/picture-%2.jpg").arg(m_copy.dir()).arg(i);
            ASSERT_TRUE(testsupport::writeBytes(name, pictures[i]));
            arguments.append(name);
        }
        runPictures(arguments);
    }

    // The checks here do not stop the test and the result may be null, so each test asserts the
    // file and its pictures again before using them.
    ZORAudioFilePtr load()
    {
        ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(m_copy.path(), true);
        EXPECT_TRUE(file);
        EXPECT_EQ(file ? file->albumImgs().size() : 0, 1);
        return file;
    }

    FixtureCopy m_copy{QString::fromLatin1(GetParam())};
    // Set before SetUp runs, which already needs it.
    QByteArray m_bytes = pictureBytes('a');
};

TEST_P(ZORPictureOnDemand, ThePictureReadOnDemandIsThePictureInTheFile)
{
    const ZORAudioFilePtr file = load();
    ASSERT_TRUE(file && !file->albumImgs().isEmpty());
    const ZORAudioAlbumImgItemPtr item = file->albumImgs().first();
    // Loading alone must give the size and the source of the picture without holding its bytes.
    EXPECT_FALSE(item->isImageDataInMemory());
    EXPECT_EQ(item->imageDataSize(), m_bytes.size());
    ASSERT_TRUE(item->source());
    EXPECT_EQ(item->source()->path(), m_copy.path());

    DQError error;
    const QByteArray bytes = item->imageData(&error);
    EXPECT_EQ(bytes, picturesInFile(m_copy.path()).value(0));
    EXPECT_EQ(bytes, m_bytes);
    EXPECT_TRUE(error.domain.isEmpty()) << error.description.toStdString();
    EXPECT_TRUE(item->isImageDataInMemory());
    EXPECT_FALSE(item->albumImg().isNull());

    // Dropping the bytes leaves the item usable: the next request reads them from the file again.
    file->dropAlbumImgData();
    EXPECT_FALSE(item->isImageDataInMemory());
    EXPECT_EQ(item->imageData(), m_bytes);
}

TEST_P(ZORPictureOnDemand, AFileRewrittenAfterLoadingRefusesItsPicture)
{
    const ZORAudioFilePtr file = load();
    ASSERT_TRUE(file && !file->albumImgs().isEmpty());
    // Another picture of the very same size in the same place.
    putPictures({pictureBytes('b')});

    // The item dates from before the rewrite. Handing out bytes now would pass off picture 'b' as
    // the picture that was loaded.
    const ZORAudioAlbumImgItemPtr item = file->albumImgs().first();
    DQError error;
    EXPECT_TRUE(item->imageData(&error).isEmpty());
    EXPECT_EQ(error.domain, ZORPictureErrorDomain);
    EXPECT_EQ(error.code, ZORPictureErrorFileChanged);
    EXPECT_TRUE(error.description.contains(QFileInfo(m_copy.path()).fileName())) << error.description.toStdString();
    EXPECT_TRUE(item->albumImg().isNull());
    // Loading the whole list reports the same refusal through its return value and error.
    DQError listError;
    EXPECT_FALSE(file->loadAlbumImgData(&listError));
    EXPECT_EQ(listError.code, ZORPictureErrorFileChanged);
}

TEST_P(ZORPictureOnDemand, ASaveThatLeavesTheArtworkAloneReadsAndWritesNoneOfItsBytes)
{
    const ZORAudioFilePtr file = load();
    ASSERT_TRUE(file && !file->albumImgs().isEmpty());
    const ZORAudioAlbumImgItemPtr item = file->albumImgs().first();
    ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("Another title")));
    DQError error;
    ASSERT_TRUE(file->saveNew(m_copy.path(), &error)) << error.description.toStdString();

    // This must be checked before the imageData call below, which would itself bring the bytes
    // into memory.
    EXPECT_FALSE(item->isImageDataInMemory());
    EXPECT_EQ(picturesInFile(m_copy.path()), QList<QByteArray>{m_bytes});
    // The file changed by this save only: its picture is still found.
    EXPECT_EQ(item->imageData(&error), m_bytes) << error.description.toStdString();
}

TEST_P(ZORPictureOnDemand, ASaveThatRewritesTheArtworkKeepsThePicturesStillInTheFile)
{
    const ZORAudioFilePtr file = load();
    ASSERT_TRUE(file && !file->albumImgs().isEmpty());
    const QByteArray added = pictureBytes('c', 5000);
    file->appendAlbumImgs({ZORAudioAlbumImgItem::itemWithImgData(added, ZORCoverArtTypeFrontCover, quint64{ZORImageFileTypeJPEG})});
    DQError error;
    ASSERT_TRUE(file->saveNew(m_copy.path(), &error)) << error.description.toStdString();

    // The appended picture follows the one that was already there.
    EXPECT_EQ(picturesInFile(m_copy.path()), (QList<QByteArray>{m_bytes, added}));
    for (const ZORAudioAlbumImgItemPtr& item : file->albumImgs())
        EXPECT_TRUE(item->isImageDataInMemory());
    EXPECT_EQ(file->albumImgs().first()->imageData(), m_bytes);
}

TEST_P(ZORPictureOnDemand, AnArtworkSaveOfAFileChangedOnDiskFailsAndWritesNothing)
{
    const ZORAudioFilePtr file = load();
    ASSERT_TRUE(file && !file->albumImgs().isEmpty());
    file->appendAlbumImgs({ZORAudioAlbumImgItem::itemWithImgData(pictureBytes('c'), 4)});
    // The first picture has not been read yet, so saving the artwork needs bytes that the file no
    // longer holds.
    const QByteArray other = pictureBytes('d');
    putPictures({other});
    // Taken after the outside change, so that equal bytes afterwards show that the failed save
    // wrote nothing.
    const QByteArray before = testsupport::readBytes(m_copy.path());

    DQError error;
    EXPECT_FALSE(file->saveNew(m_copy.path(), &error));
    EXPECT_EQ(error.code, ZORPictureErrorFileChanged);
    EXPECT_EQ(testsupport::readBytes(m_copy.path()), before);
    // The appended picture is still unsaved, so the file must keep counting as changed.
    EXPECT_TRUE(file->isDirty());
}

INSTANTIATE_TEST_SUITE_P(Containers, ZORPictureOnDemand, ::testing::Values("mp3-id3v23.mp3", "flac.flac", "m4a-aac.m4a"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Names each test by its extension, so "flac.flac" becomes "flac",
                             // because GoogleTest does not accept dots or hyphens in test names.
                             // Two fixtures with the same extension would clash.
                             return QString::fromLatin1(info.param).section(u'.', -1).toStdString();
                         });

} // namespace
