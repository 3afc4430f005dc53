/*
 * Runs the file helpers on real files in a temporary folder that belongs to one test and is
 * deleted with its fixture. Tests name files relative to that folder: write() prepares them, the
 * helper under test acts on the full path, and read() fetches the result. Much of the checking
 * concerns outcomes at the edges, such as absent sources, targets that already exist and missing
 * parent folders. The standard folders are checked by their paths, partly with a redirected data
 * directory.
 */
#include "DQBaseCore/Classes/FileHelper.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

class FileHelperTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    void write(const QString& relative, const QByteArray& data) const
    {
        // Creates missing parents first, because opening a file for writing does not create
        // folders.
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // A file that cannot be opened reads as empty, so the tests compare with contents that are not
    // empty.
    QByteArray read(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(FileHelperTest, ExistenceCreationAndDeletion)
{
    write(u"plain.txt"_s, "x");
    EXPECT_TRUE(FileHelper::fileExistsWithPath(path(u"plain.txt"_s)));
    EXPECT_FALSE(FileHelper::directoryExistsWithPath(path(u"plain.txt"_s)));
    EXPECT_TRUE(FileHelper::directoryExistsWithPath(m_dir.path()));

    // Missing parents are created for a folder but not for a file, which is why creating
    // missing/empty fails below.
    EXPECT_TRUE(FileHelper::createDirectoryWithPath(path(u"a/b/c"_s)));
    EXPECT_TRUE(FileHelper::directoryExistsWithPath(path(u"a/b"_s)));
    EXPECT_TRUE(FileHelper::createFileWithPath(path(u"a/empty"_s)));
    EXPECT_EQ(FileHelper::getFileSizeWithPath(path(u"a/empty"_s)), 0u);
    EXPECT_FALSE(FileHelper::createFileWithPath(path(u"missing/empty"_s)));

    EXPECT_TRUE(FileHelper::deleteFileWithPath(path(u"plain.txt"_s)));
    EXPECT_FALSE(FileHelper::deleteFileWithPath(path(u"plain.txt"_s)));
    EXPECT_TRUE(FileHelper::deleteDirectoryWithPath(path(u"a"_s)));
    EXPECT_FALSE(FileHelper::fileExistsWithPath(path(u"a"_s)));

    // With false as the second argument the path becomes a folder, not a file.
    EXPECT_TRUE(FileHelper::checkAndCreateFileAtPath(path(u"made"_s), false));
    EXPECT_TRUE(FileHelper::directoryExistsWithPath(path(u"made"_s)));
}

TEST_F(FileHelperTest, SizesAndDiskFull)
{
    write(u"five"_s, "12345");
    EXPECT_EQ(FileHelper::getFileSizeWithPath(path(u"five"_s)), 5u);
    // An absent file has size 0 just like an empty one, so the size alone does not prove that a
    // file exists.
    EXPECT_EQ(FileHelper::getFileSizeWithPath(path(u"none"_s)), 0u);
    // The limit itself still counts as enough: 587202560 bytes, or 560 MiB, is not full, and one
    // byte less is.
    EXPECT_FALSE(FileHelper::isDiskFull(587202560));
    EXPECT_TRUE(FileHelper::isDiskFull(587202559));
    EXPECT_EQ(FileHelper::isDiskFull(), FileHelper::getFileSystemFreeSize() < FileHelper::kDiskFullBytes);
}

TEST_F(FileHelperTest, MoveAndCopyReportTheirOutcome)
{
    write(u"src.txt"_s, "data");
    EXPECT_TRUE(FileHelper::copyFile(path(u"src.txt"_s), path(u"copy.txt"_s)));
    EXPECT_EQ(read(u"copy.txt"_s), QByteArray("data"));

    // Neither copying nor moving overwrites a target. After the refused move the source must still
    // be there, or its data would be lost.
    write(u"other.txt"_s, "keep");
    EXPECT_FALSE(FileHelper::copyFile(path(u"src.txt"_s), path(u"other.txt"_s)));
    EXPECT_EQ(read(u"other.txt"_s), QByteArray("keep"));
    EXPECT_FALSE(FileHelper::moveFile(path(u"src.txt"_s), path(u"other.txt"_s)));
    EXPECT_EQ(read(u"other.txt"_s), QByteArray("keep"));
    EXPECT_TRUE(FileHelper::fileExistsWithPath(path(u"src.txt"_s)));

    EXPECT_TRUE(FileHelper::moveFile(path(u"src.txt"_s), path(u"moved.txt"_s)));
    EXPECT_FALSE(FileHelper::fileExistsWithPath(path(u"src.txt"_s)));
    EXPECT_EQ(read(u"moved.txt"_s), QByteArray("data"));

    EXPECT_FALSE(FileHelper::moveFile(path(u"absent"_s), path(u"x"_s)));
    EXPECT_FALSE(FileHelper::copyFile(path(u"absent"_s), path(u"x"_s)));
    EXPECT_FALSE(FileHelper::copyFile(path(u"moved.txt"_s), path(u"no/such/folder/x"_s)));

    write(u"tree/sub/leaf"_s, "leaf");
    // Copying a folder takes everything below it along, and here the target folder does not exist
    // yet.
    EXPECT_TRUE(FileHelper::copyFile(path(u"tree"_s), path(u"tree2"_s)));
    EXPECT_EQ(read(u"tree2/sub/leaf"_s), QByteArray("leaf"));
}

TEST_F(FileHelperTest, FindFileSearchesDepthFirstForTheExactName)
{
    write(u"x/y/target.txt"_s, "t");
    write(u"x/other.txt"_s, "o");
    EXPECT_EQ(FileHelper::findFile(m_dir.path(), QStringLiteral("target.txt")), path(u"x/y/target.txt"_s));
    EXPECT_FALSE(FileHelper::findFile(m_dir.path(), QStringLiteral("Target.txt")).has_value());
    // The link leads back to the folder where the search starts. A search that followed it would
    // go through the same tree again and again instead of reporting no match.
    ASSERT_TRUE(QFile::link(m_dir.path(), path(u"x/y/loop"_s)));
    EXPECT_FALSE(FileHelper::findFile(m_dir.path(), QStringLiteral("absent")).has_value());
}

TEST_F(FileHelperTest, StandardFoldersLieInTheUserDataFolders)
{
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    // The library path follows this variable, so the folder created below lands in the temporary
    // directory and not among the user's data.
    qputenv("XDG_DATA_HOME", QFile::encodeName(path(u"data"_s)));
    const QString library = FileHelper::getLibraryPath();
    EXPECT_EQ(library, path(u"data"_s));
    EXPECT_EQ(FileHelper::getADImagesPath(), library + QStringLiteral("/Caches/AdImages"));
    // Asking for the image folder does not create it, whereas asking for the language file creates
    // the folder around it.
    EXPECT_FALSE(FileHelper::directoryExistsWithPath(FileHelper::getADImagesPath()));
    EXPECT_EQ(FileHelper::getLangConfigPath(), library + QStringLiteral("/Caches/lang/lang.dat"));
    EXPECT_TRUE(FileHelper::directoryExistsWithPath(library + QStringLiteral("/Caches/lang")));
    qputenv("XDG_DATA_HOME", savedData);

    // The environment is restored by now, so the real location varies by machine. The paths are
    // compared with one another, and the helpers called here are not checked for creating
    // anything.
    const QString data = FileHelper::dataDirectory();
    EXPECT_EQ(data, FileHelper::getDocumentsPath());
    EXPECT_EQ(FileHelper::getDownloadListFile(), data + QStringLiteral("/downloadlist"));
    EXPECT_EQ(FileHelper::getDownloadMediaDirectory(), data + QStringLiteral("/Caches/Media"));
    EXPECT_EQ(FileHelper::getDownloadTempDirectory(), data + QStringLiteral("/Caches/Temp"));
    EXPECT_EQ(FileHelper::getTemporaryPath(), QDir::tempPath());
}

} // namespace
