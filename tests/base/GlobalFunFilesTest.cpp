/*
 * Checks the file helpers of GlobalFun against real files: free file names, folder creation,
 * bookmarks and recursive listings by extension. The fixture owns a temporary folder and turns
 * relative names into full paths, so a test builds a small tree, calls one helper and compares the
 * result with names from that tree. The tests at the end need no tree: they compare home folders
 * with the user's password entry, or change HOME to steer the result. HOME belongs to the whole
 * process, so those tests put the saved value back.
 */
#include "DQBaseCore/Classes/DQPasswordEntry.h"
#include "DQBaseCore/Classes/GlobalFun.h"
#include "platform/Bookmark/Bookmark.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// GoogleTest builds a new fixture for each test, so each starts with an empty folder, and
// QTemporaryDir deletes it with its content when the fixture goes.
class FolderTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    void touch(const QString& relative) const
    {
        // Opening a file for writing does not create its folders, so they are made first;
        // "sub/d.mp3" needs "sub".
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        // A failure here leaves only this helper: the calling test records it and goes on. Fatal
        // assertions also require a void return type.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void link(const QString& target, const QString& relative) const
    {
        // The target does not have to exist, which is how a test gets a broken link.
        ASSERT_TRUE(QFile::link(target, path(relative)));
    }
    // Sorting makes the comparisons independent of the order in which a listing visits folders.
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
    // Also becomes the name of the generated test, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    // Files created before the call; like the argument and the expected name, they are relative to
    // the test folder.
    QStringList present;
    const char* argument;
    const char* extension;
    const char* expected;
};
// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failures rather than raw bytes.
void PrintTo(const FreeNameCase& c, std::ostream* os) { *os << c.name; }

class FreeNameTest : public FolderTest, public ::testing::WithParamInterface<FreeNameCase> {};

TEST_P(FreeNameTest, FindsTheFirstFreeName)
{
    for (const QString& file : GetParam().present)
        touch(file);
    const QString result = GlobalFun::makeSureFullPathIdentical(path(QString::fromUtf8(GetParam().argument)),
                                                                QString::fromUtf8(GetParam().extension));
    EXPECT_EQ(result, path(QString::fromUtf8(GetParam().expected)));
    // The call only picks a name: the file must not exist before, nor be created by it.
    EXPECT_FALSE(QFileInfo::exists(result));
}

// The number goes before the extension and counts up from 1 until a name is free. A number already
// in the name is kept as part of it, so a taken "x(3).mp3" gives "x(3)(1).mp3", not "x(4).mp3".
// The extension is compared with case, so "Song.MP3" does not end in "mp3" and becomes
// "Song.MP3.mp3". With an empty extension the number ends the name.
INSTANTIATE_TEST_SUITE_P(
    Names, FreeNameTest,
    ::testing::Values(FreeNameCase{"Free", {}, "b.mp3", "mp3", "b.mp3"},
                      FreeNameCase{"First", {u"a.mp3"_s}, "a.mp3", "mp3", "a(1).mp3"},
                      FreeNameCase{"Second", {u"a.mp3"_s, u"a(1).mp3"_s}, "a.mp3", "mp3", "a(2).mp3"},
                      FreeNameCase{"Third", {u"a.mp3"_s, u"a(1).mp3"_s, u"a(2).mp3"_s}, "a.mp3", "mp3", "a(3).mp3"},
                      FreeNameCase{"NumberedName", {u"x(3).mp3"_s}, "x(3).mp3", "mp3", "x(3)(1).mp3"},
                      FreeNameCase{"CaseSensitiveExtension", {}, "Song.MP3", "mp3", "Song.MP3.mp3"},
                      FreeNameCase{"NoExtension", {u"c.flac"_s}, "c", "flac", "c(1).flac"},
                      FreeNameCase{"NoExtensionWanted", {u"c"_s, u"c(1)"_s}, "c", "", "c(2)"},
                      FreeNameCase{"FolderKept", {u"d(1)/a.mp3"_s}, "d(1)/a.mp3", "mp3", "d(1)/a(1).mp3"}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder that already exists counts as success and missing parents are created. A plain file
// gives false both as the last part of the path and as a parent.
TEST_F(FolderTest, MakeSureFolderExsist)
{
    EXPECT_FALSE(GlobalFun::MakeSureFolderExsist(std::nullopt));
    EXPECT_TRUE(GlobalFun::MakeSureFolderExsist(m_dir.path()));
    EXPECT_TRUE(GlobalFun::MakeSureFolderExsist(path(u"a/b/c"_s)));
    EXPECT_TRUE(QFileInfo(path(u"a/b/c"_s)).isDir());
    touch(u"plain"_s);
    EXPECT_FALSE(GlobalFun::MakeSureFolderExsist(path(u"plain"_s)));
    EXPECT_FALSE(GlobalFun::MakeSureFolderExsist(path(u"plain/sub"_s)));
}

TEST_F(FolderTest, BookmarkDataNamesLocalFoldersOnly)
{
    QDir().mkpath(path(u"music"_s));
    // The slash at the end of the URL must not show up in the resolved path, which is compared
    // without one.
    const QByteArray data = GlobalFun::BookmarkDataForURL(QUrl::fromLocalFile(path(u"music"_s) + u"/"_s));
    ASSERT_FALSE(data.isEmpty());
    // Starts as true so that the check below proves that resolve() wrote false.
    bool stale = true;
    EXPECT_EQ(platform::Bookmark::resolve(data, &stale), std::optional<QString>(path(u"music"_s)));
    EXPECT_FALSE(stale);
    // Empty data is the sign of failure for an empty URL, a web address and a folder that does not
    // exist.
    EXPECT_TRUE(GlobalFun::BookmarkDataForURL(QUrl()).isEmpty());
    EXPECT_TRUE(GlobalFun::BookmarkDataForURL(QUrl(u"https://example.invalid/music"_s)).isEmpty());
    EXPECT_TRUE(GlobalFun::BookmarkDataForURL(QUrl::fromLocalFile(path(u"missing"_s))).isEmpty());
}

TEST_F(FolderTest, ListingFollowsLinksAndFiltersByExtension)
{
    touch(u"A.MP3"_s);
    touch(u"b.flac"_s);
    touch(u"c"_s);
    touch(u".h.mp3"_s);
    touch(u"sub/d.mp3"_s);
    link(path(u"sub"_s), u"link"_s);
    link(path(u"gone"_s), u"broken.mp3"_s);
    const QStringList found = GlobalFun::fileListAtDirenctory(m_dir.path(), {QStringLiteral("mp3")});
    // The linked folder is entered and its file is listed under the link's own name, so d.mp3
    // appears twice. Hidden files count, "MP3" matches "mp3", and the broken link is left out
    // although its name fits.
    EXPECT_EQ(relativeSorted(found), (QStringList{u".h.mp3"_s, u"A.MP3"_s, u"link/d.mp3"_s, u"sub/d.mp3"_s}));

    // The four mp3 entries from above plus b.flac make five; case is ignored in the filter as
    // well.
    const QStringList two = GlobalFun::fileListAtDirenctory(m_dir.path(), {QStringLiteral("FLAC"), QStringLiteral("mp3")});
    EXPECT_EQ(two.size(), 5);
    EXPECT_TRUE(GlobalFun::fileListAtDirenctory(m_dir.path(), {}).isEmpty());
}

TEST_F(FolderTest, ListingEndsOnLinkLoops)
{
    touch(u"top.mp3"_s);
    touch(u"sub/inner.mp3"_s);
    // Both links lead back to a folder that is already being walked. Following them blindly would
    // never end, or would list the same two files again under longer paths.
    link(m_dir.path(), u"sub/up"_s);
    link(path(u"sub"_s), u"sub/self"_s);
    const QStringList found = GlobalFun::fileListAtDirenctory(m_dir.path(), {QStringLiteral("mp3")});
    EXPECT_EQ(relativeSorted(found), (QStringList{u"sub/inner.mp3"_s, u"top.mp3"_s}));
}

TEST_F(FolderTest, UnreadableFolderContributesNothing)
{
    EXPECT_TRUE(GlobalFun::fileListAtDirenctory(path(u"missing"_s), {QStringLiteral("mp3")}).isEmpty());
    touch(u"file.mp3"_s);
    EXPECT_TRUE(GlobalFun::fileListAtDirenctory(path(u"file.mp3"_s), {QStringLiteral("mp3")}).isEmpty());
}

TEST(RealHome, IsThePasswordEntryOfTheUser)
{
    // A process can run under a user id that has no password entry, and then there is nothing to
    // compare with.
    const std::optional<QString> entry = DQPasswordEntry::homeDirectoryOfUser(::getuid());
    if (!entry)
        GTEST_SKIP() << "this user has no password entry";
    EXPECT_EQ(GlobalFun::RealHomeDirectory(), *entry);
}

TEST(DefaultOutputFolder, IsInTheDesktopsMusicFolderWhateverItIsCalled)
{
    const QString passwordHome = GlobalFun::RealHomeDirectory();
    {
        // The inner scope ends the localised home before the second half sets HOME itself.
        const testsupport::LocalisedHome home;
        // If both homes were equal, the next check could not tell which of them was used.
        ASSERT_NE(home.path(), passwordHome);
        EXPECT_EQ(GlobalFun::defaultOutputFolder(), home.path() + u"/Musik/Orrelby"_s)
            << "from $HOME and user-dirs.dirs, not from the password database";
    }
    const QTemporaryDir plainHome;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(plainHome.path()));
    EXPECT_EQ(GlobalFun::defaultOutputFolder(), plainHome.path() + u"/Music/Orrelby"_s) << "without user-dirs.dirs";
    qputenv("HOME", savedHome);
}

TEST(RealHome, FallsBackWithoutPasswordEntry)
{
    // The rest of the test only means something if this id really has no entry, so that is
    // asserted first.
    const uid_t nobodyKnown = 3999999999u;
    ASSERT_FALSE(DQPasswordEntry::homeDirectoryOfUser(nobodyKnown).has_value());
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", "/tmp/some-home");
    EXPECT_EQ(DQPasswordEntry::homeDirectoryForUser(nobodyKnown), QStringLiteral("/tmp/some-home"));
    // With HOME gone too, the last fallback is whatever QDir reports as home.
    qunsetenv("HOME");
    EXPECT_EQ(DQPasswordEntry::homeDirectoryForUser(nobodyKnown), QDir::homePath());
    qputenv("HOME", savedHome);
}

} // namespace
