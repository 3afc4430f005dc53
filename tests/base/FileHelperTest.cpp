#include "DQBaseCore/Classes/FileHelper.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class FileHelperTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    void write(const QString& relative, const QByteArray& data) const
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    QByteArray read(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(FileHelperTest, ExistenceCreationAndDeletion)
{
    write("plain.txt", "x");
    EXPECT_TRUE(FileHelper::fileExistsWithPath(path("plain.txt")));
    EXPECT_FALSE(FileHelper::directoryExistsWithPath(path("plain.txt")));
    EXPECT_TRUE(FileHelper::directoryExistsWithPath(m_dir.path()));

    EXPECT_TRUE(FileHelper::createDirectoryWithPath(path("a/b/c")));
    EXPECT_TRUE(FileHelper::directoryExistsWithPath(path("a/b")));
    EXPECT_TRUE(FileHelper::createFileWithPath(path("a/empty")));
    EXPECT_EQ(FileHelper::getFileSizeWithPath(path("a/empty")), 0u);
    EXPECT_FALSE(FileHelper::createFileWithPath(path("missing/empty")));

    EXPECT_TRUE(FileHelper::deleteFileWithPath(path("plain.txt")));
    EXPECT_FALSE(FileHelper::deleteFileWithPath(path("plain.txt")));
    EXPECT_TRUE(FileHelper::deleteDirectoryWithPath(path("a")));
    EXPECT_FALSE(FileHelper::fileExistsWithPath(path("a")));

    EXPECT_TRUE(FileHelper::checkAndCreateFileAtPath(path("made"), false));
    EXPECT_TRUE(FileHelper::directoryExistsWithPath(path("made")));
}

TEST_F(FileHelperTest, SizesAndDiskFull)
{
    write("five", "12345");
    EXPECT_EQ(FileHelper::getFileSizeWithPath(path("five")), 5u);
    EXPECT_EQ(FileHelper::getFileSizeWithPath(path("none")), 0u);
    EXPECT_FALSE(FileHelper::isDiskFull(587202560));
    EXPECT_TRUE(FileHelper::isDiskFull(587202559));
    EXPECT_EQ(FileHelper::isDiskFull(), FileHelper::getFileSystemFreeSize() < FileHelper::kDiskFullBytes);
}

TEST_F(FileHelperTest, MoveAndCopyReportTheirOutcome)
{
    write("src.txt", "data");
    EXPECT_TRUE(FileHelper::copyFile(path("src.txt"), path("copy.txt")));
    EXPECT_EQ(read("copy.txt"), QByteArray("data"));

    write("other.txt", "keep");
    EXPECT_FALSE(FileHelper::copyFile(path("src.txt"), path("other.txt")));
    EXPECT_EQ(read("other.txt"), QByteArray("keep"));
    EXPECT_FALSE(FileHelper::moveFile(path("src.txt"), path("other.txt")));
    EXPECT_EQ(read("other.txt"), QByteArray("keep"));
    EXPECT_TRUE(FileHelper::fileExistsWithPath(path("src.txt")));

    EXPECT_TRUE(FileHelper::moveFile(path("src.txt"), path("moved.txt")));
    EXPECT_FALSE(FileHelper::fileExistsWithPath(path("src.txt")));
    EXPECT_EQ(read("moved.txt"), QByteArray("data"));

    EXPECT_FALSE(FileHelper::moveFile(path("absent"), path("x")));
    EXPECT_FALSE(FileHelper::copyFile(path("absent"), path("x")));
    EXPECT_FALSE(FileHelper::copyFile(path("moved.txt"), path("no/such/folder/x")));

    write("tree/sub/leaf", "leaf");
    EXPECT_TRUE(FileHelper::copyFile(path("tree"), path("tree2")));
    EXPECT_EQ(read("tree2/sub/leaf"), QByteArray("leaf"));
}

TEST_F(FileHelperTest, FindFileSearchesDepthFirstForTheExactName)
{
    write("x/y/target.txt", "t");
    write("x/other.txt", "o");
    EXPECT_EQ(FileHelper::findFile(m_dir.path(), QStringLiteral("target.txt")), path("x/y/target.txt"));
    EXPECT_FALSE(FileHelper::findFile(m_dir.path(), QStringLiteral("Target.txt")).has_value());
    ASSERT_TRUE(QFile::link(m_dir.path(), path("x/y/loop")));
    EXPECT_FALSE(FileHelper::findFile(m_dir.path(), QStringLiteral("absent")).has_value());
}

TEST_F(FileHelperTest, StandardFoldersLieInTheUserDataFolders)
{
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
    const QString library = FileHelper::getLibraryPath();
    EXPECT_EQ(library, path("data"));
    EXPECT_EQ(FileHelper::getADImagesPath(), library + QStringLiteral("/Caches/AdImages"));
    EXPECT_FALSE(FileHelper::directoryExistsWithPath(FileHelper::getADImagesPath()));
    EXPECT_EQ(FileHelper::getLangConfigPath(), library + QStringLiteral("/Caches/lang/lang.dat"));
    EXPECT_TRUE(FileHelper::directoryExistsWithPath(library + QStringLiteral("/Caches/lang")));
    qputenv("XDG_DATA_HOME", savedData);

    const QString data = FileHelper::dataDirectory();
    EXPECT_EQ(data, FileHelper::getDocumentsPath());
    EXPECT_EQ(FileHelper::getDownloadListFile(), data + QStringLiteral("/downloadlist"));
    EXPECT_EQ(FileHelper::getDownloadMediaDirectory(), data + QStringLiteral("/Caches/Media"));
    EXPECT_EQ(FileHelper::getDownloadTempDirectory(), data + QStringLiteral("/Caches/Temp"));
    EXPECT_EQ(FileHelper::getTemporaryPath(), QDir::tempPath());
}

} // namespace
