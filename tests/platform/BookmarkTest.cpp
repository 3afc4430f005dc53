/*
 * Exercises the round trip from a path to bookmark bytes and back, using real folders in a
 * temporary directory that each test gets anew and that is deleted with the fixture. Failure shows
 * as empty data when making a bookmark and as an empty optional when resolving one.
 */
#include "platform/Bookmark/Bookmark.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using platform::Bookmark;

class BookmarkTest : public ::testing::Test {
protected:
    QTemporaryDir root;

    QString makeFolder(const QString& name)
    {
        const QString path = root.filePath(name);
        QDir().mkpath(path);
        return path;
    }
};

TEST_F(BookmarkTest, ResolvesToTheSameFolder)
{
    const QString folder = makeFolder(QStringLiteral("music"));
    // Starts as the opposite of the expected value, so the check also proves that resolve writes
    // it.
    bool stale = true;
    EXPECT_EQ(Bookmark::resolve(Bookmark::dataForPath(folder + QStringLiteral("/")), &stale), folder);
    EXPECT_FALSE(stale);
    EXPECT_TRUE(Bookmark::startAccessing(folder));
}

TEST_F(BookmarkTest, ARelativePathIsRecordedAbsolute)
{
    const QString folder = makeFolder(QStringLiteral("rel"));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(root.path());
    const QByteArray data = Bookmark::dataForPath(QStringLiteral("rel"));
    // The current directory belongs to the whole process, so it is put back before resolving,
    // which also shows that the data does not depend on it.
    QDir::setCurrent(previous);
    EXPECT_EQ(Bookmark::resolve(data, nullptr), folder);
}

TEST_F(BookmarkTest, NothingIsMadeForAMissingPath)
{
    EXPECT_TRUE(Bookmark::dataForPath(root.filePath(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(Bookmark::dataForPath(QString()).isEmpty());
}

TEST_F(BookmarkTest, AFolderThatIsGoneResolvesToNothing)
{
    const QString folder = makeFolder(QStringLiteral("gone"));
    const QByteArray data = Bookmark::dataForPath(folder);
    QDir(folder).removeRecursively();
    bool stale = true;
    EXPECT_FALSE(Bookmark::resolve(data, &stale).has_value());
}

TEST_F(BookmarkTest, AnotherFileUnderTheSamePathIsStale)
{
    const QString folder = makeFolder(QStringLiteral("swap"));
    const QByteArray data = Bookmark::dataForPath(folder);
    // Renaming keeps the old folder in existence, so the new one cannot be given its file-system
    // identity.
    ASSERT_TRUE(QDir(root.path()).rename(QStringLiteral("swap"), QStringLiteral("swap-old")));
    makeFolder(QStringLiteral("swap"));
    bool stale = false;
    // Staleness is not failure: the path still comes back, with the flag set.
    EXPECT_EQ(Bookmark::resolve(data, &stale), folder);
    EXPECT_TRUE(stale);
}

TEST_F(BookmarkTest, DataThatIsNoBookmarkResolvesToNothing)
{
    const QByteArray good = Bookmark::dataForPath(makeFolder(QStringLiteral("x")));
    QByteArray otherVersion = good;
    // Writing through the index detaches this copy, so the good data keeps its bytes.
    otherVersion[7] = char(otherVersion[7] + 1);
    for (const QByteArray& data : {QByteArray(), QByteArray("plain text"), good.left(6), otherVersion})
        EXPECT_FALSE(Bookmark::resolve(data, nullptr).has_value()) << data.toHex().constData();
}

} // namespace
