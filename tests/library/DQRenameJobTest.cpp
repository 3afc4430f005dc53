/*
 * Checks how a file gets its new name on disk, using temporary folders. destinationPath turns a
 * built name into a path below a chosen folder, moveFile carries out the move without replacing an
 * existing file, and renameOne goes from a built name to an outcome with its kind, target, folder
 * and error. The two message functions then sum up failed and kept files for the user, listing at
 * most five names.
 */
#include "library/DQRenameJob.h"

#include "library/DQRenameNameBuilder.h"
#include "tests/library/LibraryTestFiles.h"

#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct DestinationCase {
    const char* name;
    const char* builtName;
    const char* extension;
    const char* expected; // under the chosen folder; "" for no destination
    // With -1, fromUtf8 measures the text up to its first NUL. The name "a\0b.mp3" would end after
    // the "a", so its row gives the length 7.
    qsizetype builtLength = -1; // for a name that holds a NUL
    // googletest calls this to print a parameter, so a failing row appears under its name.
    friend void PrintTo(const DestinationCase& c, std::ostream* os) { *os << c.name; }
};

class RenameDestinationTest : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(RenameDestinationTest, StaysInsideTheChosenFolder)
{
    const DestinationCase& c = GetParam();
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/out");
    // Only the chosen folder itself is created here; folders below it are left to destinationPath.
    ASSERT_TRUE(QDir().mkpath(root));
    QString error;
    const QString path =
        DQRenameJob::destinationPath(root, QString::fromUtf8(c.builtName, c.builtLength), QString::fromLatin1(c.extension),
                                     &error);
    // A rejected name must give both an empty path and an error text; the checks further down need
    // a real path.
    if (*c.expected == '\0') {
        EXPECT_TRUE(path.isEmpty()) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    EXPECT_EQ(path, root + u'/' + QString::fromUtf8(c.expected));
    // The parent folder must exist once the call returns, so for "Artist/Album/01 Intro.mp3" both
    // levels were made on the way.
    EXPECT_TRUE(QFileInfo(QFileInfo(path).absolutePath()).isDir());
    // The slash at the end of the prefix matters: without it a neighbour such as "/outer" would
    // also match "/out".
    EXPECT_TRUE(QFileInfo(path).absoluteFilePath().startsWith(root + u'/'));
}

// Parts made of "." or ".." are dropped, not resolved: "../x/./../y.mp3" gives "x/y.mp3", where
// resolving would have lost the "x". If the last part is empty or only dots, there is no
// destination. The extension is compared with the expected one, so the dot in "Mr. X" does not
// count and ".mp3" is added. Control characters turn into "_". A name with nothing but dots before
// its extension gets "_" there: "...mp3" is ".." plus ".mp3" and becomes "_.mp3".
INSTANTIATE_TEST_SUITE_P(
    Table, RenameDestinationTest,
    ::testing::Values(DestinationCase{"Plain", "Song.mp3", "mp3", "Song.mp3"},
                      DestinationCase{"SubFolders", "Artist/Album/01 Intro.mp3", "mp3", "Artist/Album/01 Intro.mp3"},
                      DestinationCase{"DotPartsNeverUsed", "../x/./../y.mp3", "mp3", "x/y.mp3"},
                      DestinationCase{"TagValueClimbing", "../../x.mp3", "mp3", "x.mp3"},
                      DestinationCase{"EmptyParts", "/a//b.mp3", "mp3", "a/b.mp3"},
                      DestinationCase{"ExtensionAdded", "a/Mr. X", "mp3", "a/Mr. X.mp3"},
                      DestinationCase{"NoExtension", "a/b", "", "a/b"},
                      DestinationCase{"EmptyName", "", "mp3", ""},
                      DestinationCase{"EndsWithSlash", "Artist/", "mp3", ""},
                      DestinationCase{"DotDotName", "a/..", "mp3", ""},
                      DestinationCase{"DotName", ".", "mp3", ""},
                      DestinationCase{"NulInAName", "a\0b.mp3", "mp3", "a_b.mp3", 7},
                      DestinationCase{"ControlCharacters", "a\tb/c\x7f\x1b.mp3", "mp3", "a_b/c__.mp3"},
                      DestinationCase{"OnlyDotsBeforeTheExtension", "...mp3", "mp3", "_.mp3"},
                      DestinationCase{"OnlyTheExtension", "x/.mp3", "mp3", "x/_.mp3"},
                      DestinationCase{"DotsInsideANameStay", "a..b.mp3", "mp3", "a..b.mp3"}),
    [](const auto& info) { return std::string(info.param.name); });

// Returns the path so that a test can create a file and keep its path in one step.
QString makeFile(const QString& path, const QByteArray& bytes)
{
    EXPECT_TRUE(testsupport::writeBytes(path, bytes));
    return path;
}

// Each pair holds the title tag and the file name that must end up on disk.
class RenameHostileTitleTest : public ::testing::TestWithParam<std::pair<QString, QString>> {};

TEST_P(RenameHostileTitleTest, KeepsTheExtensionAndAVisibleName)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir.filePath(QStringLiteral("old.mp3")), "audio");
    const ZORAudioFilePtr file = librarytest::makeFile(path, {{QStringLiteral("title"), GetParam().first}});
    // The pattern is the title token alone, so the tag text goes into the built name without any
    // literal text around it.
    const QString built = DQRenameNameBuilder::getDestNameWithTokenString(DQRenameNameBuilder::title(1), *file,
                                                                         QStringLiteral("x"));
    // An empty folder argument keeps the file in the folder it is already in, as the target check
    // shows.
    const DQRenameJob::Outcome outcome = DQRenameJob::renameOne({file, path, built}, QString());
    ASSERT_EQ(outcome.kind, DQRenameJob::Outcome::Moved) << outcome.error.toStdString();
    EXPECT_EQ(outcome.target, dir.filePath(GetParam().second));
    EXPECT_TRUE(QFileInfo::exists(outcome.target)) << "the list takes this path";
    // Hidden files are listed too, so a result starting with a dot could not go unnoticed; the
    // exact list also proves that the old name is gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{GetParam().second});
}

// The title ".." is built into "...mp3", whose part before the extension is only dots, and so ends
// as "_.mp3". The cases are named by index because the titles hold characters that a test name may
// not contain.
INSTANTIATE_TEST_SUITE_P(RenameJob, RenameHostileTitleTest,
                         ::testing::Values(std::pair{QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"),
                                                     QStringLiteral("a_b.mp3")},
                                           std::pair{QStringLiteral(".."), QStringLiteral("_.mp3")},
                                           std::pair{QStringLiteral("line\nbreak"), QStringLiteral("line_break.mp3")}),
                         [](const auto& info) { return std::to_string(info.index); });

// The wanted name is taken, but by the file itself, so the outcome is Unchanged and no
// "Song(1).mp3" appears. The audio file may be null, as the path and the built name are enough
// here.
TEST(RenameJob, ANameEqualToTheCurrentPathLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir.filePath(QStringLiteral("Song.mp3")), "audio");
    const DQRenameJob::Outcome outcome = DQRenameJob::renameOne({nullptr, path, QStringLiteral("Song.mp3")}, QString());
    EXPECT_EQ(outcome.kind, DQRenameJob::Outcome::Unchanged);
    EXPECT_EQ(outcome.target, path);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Song.mp3")});
}

TEST(RenameJob, ATakenNameGetsACounter)
{
    QTemporaryDir dir;
    makeFile(dir.filePath(QStringLiteral("Song.mp3")), "first");
    const QString second = makeFile(dir.filePath(QStringLiteral("b.mp3")), "second");
    const DQRenameJob::Outcome outcome = DQRenameJob::renameOne({nullptr, second, QStringLiteral("Song.mp3")}, QString());
    EXPECT_EQ(outcome.kind, DQRenameJob::Outcome::Moved);
    // The counter goes before the extension. The contents are compared as well, to show which file
    // ended up under which name.
    EXPECT_EQ(outcome.target, dir.filePath(QStringLiteral("Song(1).mp3")));
    EXPECT_EQ(testsupport::readBytes(outcome.target), QByteArray("second"));
    EXPECT_EQ(testsupport::readBytes(dir.filePath(QStringLiteral("Song.mp3"))), QByteArray("first"));
    EXPECT_FALSE(QFileInfo::exists(second));
}

TEST(RenameJob, AnEmptyNameLeavesTheFileUnderItsOwnName)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir.filePath(QStringLiteral("a.mp3")), "audio");
    // An empty built name gives Kept, not Unchanged, even though a folder was chosen; the target
    // stays the old path and the listing shows that nothing was created.
    const DQRenameJob::Outcome outcome = DQRenameJob::renameOne({nullptr, path, QString()}, dir.path());
    EXPECT_EQ(outcome.kind, DQRenameJob::Outcome::Kept);
    EXPECT_EQ(outcome.target, path);
    EXPECT_TRUE(outcome.folder.isEmpty()) << "no folder to open";
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("a.mp3")});
}

// A source that is not on disk yields Failed with an error text, and the wanted name must not
// appear as an empty file.
TEST(RenameJob, AMissingSourceFailsAndTouchesNothing)
{
    QTemporaryDir dir;
    const DQRenameJob::Outcome outcome =
        DQRenameJob::renameOne({nullptr, dir.filePath(QStringLiteral("gone.mp3")), QStringLiteral("x.mp3")}, QString());
    EXPECT_EQ(outcome.kind, DQRenameJob::Outcome::Failed);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.mp3"))));
}

TEST(RenameJob, MovesAcrossFileSystemsByACheckedCopy)
{
    QTemporaryDir disk;
    // On Linux /dev/shm is held in memory, apart from a temporary folder on disk. A plain rename
    // cannot cross file systems, so the move has to copy the bytes and then remove the source.
    QTemporaryDir memory(QStringLiteral("/dev/shm/orrelby-rename-XXXXXX"));
    ASSERT_TRUE(memory.isValid());
    const QByteArray bytes(200000, 'a');
    const QString source = makeFile(disk.filePath(QStringLiteral("a.mp3")), bytes);
    const QString target = memory.filePath(QStringLiteral("b.mp3"));
    QString error;
    ASSERT_TRUE(DQRenameJob::moveFile(source, target, &error)) << error.toStdString();
    EXPECT_EQ(testsupport::readBytes(target), bytes);
    EXPECT_FALSE(QFileInfo::exists(source));
}

TEST(RenameJob, NeverReplacesAFileAtTheTarget)
{
    QTemporaryDir dir;
    const QString source = makeFile(dir.filePath(QStringLiteral("a.mp3")), "new");
    const QString target = makeFile(dir.filePath(QStringLiteral("b.mp3")), "old");
    QString error;
    // The direct move and the copying fallback are both called, as each has to refuse an existing
    // target by itself. After a refusal the source must still be there with its contents.
    EXPECT_FALSE(DQRenameJob::moveFile(source, target, &error));
    EXPECT_FALSE(DQRenameJob::copyThenRemove(source, target, &error));
    EXPECT_EQ(testsupport::readBytes(target), QByteArray("old"));
    EXPECT_EQ(testsupport::readBytes(source), QByteArray("new"));
}

TEST(RenameJob, TheReportNamesFiveFilesAndTheFirstError)
{
    // QMap keeps its keys sorted, so the reason quoted in the heading belongs to the first name in
    // order, f1.mp3. With seven errors the last two names are left out of the list.
    QMap<QString, QString> errors;
    for (int i = 1; i <= 7; ++i)
        errors.insert(QStringLiteral("f%1.mp3").arg(i), QStringLiteral("reason %1").arg(i));
    EXPECT_EQ(DQRenameJob::renameErrorMessage(errors),
              QStringLiteral("Failed to rename files(reason 1):\n\nf1.mp3\nf2.mp3\nf3.mp3\nf4.mp3\nf5.mp3"));
}

struct KeptCase {
    int count;
    const char* expected;
};

class KeptNamesTest : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptNamesTest, ListsAtMostFiveNamesAfterWhy)
{
    QStringList names;
    for (int i = 1; i <= GetParam().count; ++i)
        names << QStringLiteral("f%1.mp3").arg(i);
    EXPECT_EQ(DQRenameJob::keptNamesMessage(names), QString::fromUtf8(GetParam().expected));
}

// No names give an empty text, so there is nothing to show. The sentence switches between singular
// and plural, and its number is the full count: 7 files are reported while five are listed.
INSTANTIATE_TEST_SUITE_P(
    Table, KeptNamesTest,
    ::testing::Values(KeptCase{0, ""},
                      KeptCase{1, "1 file kept its name, as the pattern gives no text from its tags:\nf1.mp3"},
                      KeptCase{7, "7 files kept their names, as the pattern gives no text from their tags:\n"
                                  "f1.mp3\nf2.mp3\nf3.mp3\nf4.mp3\nf5.mp3"}));

} // namespace
