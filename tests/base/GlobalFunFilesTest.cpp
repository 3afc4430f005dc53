#include "DQBaseCore/Classes/DQPasswordEntry.h"
#include "DQBaseCore/Classes/GlobalFun.h"
#include "platform/Bookmark/Bookmark.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <unistd.h>

namespace {

class FolderTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    void touch(const QString& relative) const
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void link(const QString& target, const QString& relative) const
    {
        ASSERT_TRUE(QFile::link(target, path(relative)));
    }
    QStringList relativeSorted(const QStringList& paths) const
    {
        QStringList out;
        for (const QString& p : paths)
            out.append(QDir(m_dir.path()).relativeFilePath(p));
        out.sort();
        return out;
    }

    QTemporaryDir m_dir;
};

struct FreeNameCase {
    const char* name;
    QStringList present;
    const char* argument;
    const char* extension;
    const char* expected;
};
void PrintTo(const FreeNameCase& c, std::ostream* os) { *os << c.name; }

class FreeNameTest : public FolderTest, public ::testing::WithParamInterface<FreeNameCase> {};

TEST_P(FreeNameTest, FindsTheFirstFreeName)
{
    for (const QString& file : GetParam().present)
        touch(file);
    const QString result = GlobalFun::makeSureFullPathIdentical(path(QString::fromUtf8(GetParam().argument)),
                                                                QString::fromUtf8(GetParam().extension));
    EXPECT_EQ(result, path(QString::fromUtf8(GetParam().expected)));
    EXPECT_FALSE(QFileInfo::exists(result));
}

INSTANTIATE_TEST_SUITE_P(
    Names, FreeNameTest,
    ::testing::Values(FreeNameCase{"Free", {}, "b.mp3", "mp3", "b.mp3"},
                      FreeNameCase{"First", {"a.mp3"}, "a.mp3", "mp3", "a(1).mp3"},
                      FreeNameCase{"Second", {"a.mp3", "a(1).mp3"}, "a.mp3", "mp3", "a(2).mp3"},
                      FreeNameCase{"Third", {"a.mp3", "a(1).mp3", "a(2).mp3"}, "a.mp3", "mp3", "a(3).mp3"},
                      FreeNameCase{"NumberedName", {"x(3).mp3"}, "x(3).mp3", "mp3", "x(3)(1).mp3"},
                      FreeNameCase{"CaseSensitiveExtension", {}, "Song.MP3", "mp3", "Song.MP3.mp3"},
                      FreeNameCase{"NoExtension", {"c.flac"}, "c", "flac", "c(1).flac"},
                      FreeNameCase{"NoExtensionWanted", {"c", "c(1)"}, "c", "", "c(2)"},
                      FreeNameCase{"FolderKept", {"d(1)/a.mp3"}, "d(1)/a.mp3", "mp3", "d(1)/a(1).mp3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolderTest, MakeSureFolderExsist)
{
    EXPECT_FALSE(GlobalFun::MakeSureFolderExsist(std::nullopt));
    EXPECT_TRUE(GlobalFun::MakeSureFolderExsist(m_dir.path()));
    EXPECT_TRUE(GlobalFun::MakeSureFolderExsist(path("a/b/c")));
    EXPECT_TRUE(QFileInfo(path("a/b/c")).isDir());
    touch("plain");
    EXPECT_FALSE(GlobalFun::MakeSureFolderExsist(path("plain")));
    EXPECT_FALSE(GlobalFun::MakeSureFolderExsist(path("plain/sub")));
}

TEST_F(FolderTest, BookmarkDataNamesLocalFoldersOnly)
{
    QDir().mkpath(path("music"));
    const QByteArray data = GlobalFun::BookmarkDataForURL(QUrl::fromLocalFile(path("music") + "/"));
    ASSERT_FALSE(data.isEmpty());
    bool stale = true;
    EXPECT_EQ(platform::Bookmark::resolve(data, &stale), std::optional<QString>(path("music")));
    EXPECT_FALSE(stale);
    EXPECT_TRUE(GlobalFun::BookmarkDataForURL(QUrl()).isEmpty());
    EXPECT_TRUE(GlobalFun::BookmarkDataForURL(QUrl("https://example.invalid/music")).isEmpty());
    EXPECT_TRUE(GlobalFun::BookmarkDataForURL(QUrl::fromLocalFile(path("missing"))).isEmpty());
}

TEST_F(FolderTest, ListingFollowsLinksAndFiltersByExtension)
{
    touch("A.MP3");
    touch("b.flac");
    touch("c");
    touch(".h.mp3");
    touch("sub/d.mp3");
    link(path("sub"), "link");
    link(path("gone"), "broken.mp3");
    const QStringList found = GlobalFun::fileListAtDirenctory(m_dir.path(), {QStringLiteral("mp3")});
    EXPECT_EQ(relativeSorted(found), (QStringList{".h.mp3", "A.MP3", "link/d.mp3", "sub/d.mp3"}));

    const QStringList two = GlobalFun::fileListAtDirenctory(m_dir.path(), {QStringLiteral("FLAC"), QStringLiteral("mp3")});
    EXPECT_EQ(two.size(), 5);
    EXPECT_TRUE(GlobalFun::fileListAtDirenctory(m_dir.path(), {}).isEmpty());
}

TEST_F(FolderTest, ListingEndsOnLinkLoops)
{
    touch("top.mp3");
    touch("sub/inner.mp3");
    link(m_dir.path(), "sub/up");
    link(path("sub"), "sub/self");
    const QStringList found = GlobalFun::fileListAtDirenctory(m_dir.path(), {QStringLiteral("mp3")});
    EXPECT_EQ(relativeSorted(found), (QStringList{"sub/inner.mp3", "top.mp3"}));
}

TEST_F(FolderTest, UnreadableFolderContributesNothing)
{
    EXPECT_TRUE(GlobalFun::fileListAtDirenctory(path("missing"), {QStringLiteral("mp3")}).isEmpty());
    touch("file.mp3");
    EXPECT_TRUE(GlobalFun::fileListAtDirenctory(path("file.mp3"), {QStringLiteral("mp3")}).isEmpty());
}

TEST(RealHome, IsThePasswordEntryOfTheUser)
{
    const std::optional<QString> entry = DQPasswordEntry::homeDirectoryOfUser(::getuid());
    if (!entry)
        GTEST_SKIP() << "this user has no password entry";
    EXPECT_EQ(GlobalFun::RealHomeDirectory(), *entry);
}

TEST(RealHome, FallsBackWithoutPasswordEntry)
{
    const uid_t nobodyKnown = 3999999999u;
    ASSERT_FALSE(DQPasswordEntry::homeDirectoryOfUser(nobodyKnown).has_value());
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", "/tmp/some-home");
    EXPECT_EQ(DQPasswordEntry::homeDirectoryForUser(nobodyKnown), QStringLiteral("/tmp/some-home"));
    qunsetenv("HOME");
    EXPECT_EQ(DQPasswordEntry::homeDirectoryForUser(nobodyKnown), QDir::homePath());
    qputenv("HOME", savedHome);
}

} // namespace
