/*
 * Checks the CSV text and files made by the export helper, and how the export of a library behaves
 * around the save panel. The simpler tests build file objects, pass them to the helper and compare
 * the result. A derived fixture loads ten files into a real library controller and narrows the
 * view to three, so that what is written can be told apart from what is offered. A scripted
 * prompter plays the user, and a handler records the addresses the export asks to open. The helper
 * is a shared instance, so one test exports twice to see that checked boxes do not carry over.
 */
#include "library/DQExportCSVHelper.h"
#include "library/DQCsvCustomTagsViewCtl.h"
#include "library/DQLibraryColumns.h"
#include "library/DQLibraryUtils.h"
#include "library/DQLibraryViewController.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/UserDefaults.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"
#include "tests/library/LibraryTestFiles.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Helper = DQExportCSVHelper;

ZORAudioFilePtr fileWith(const QString& name, const QMap<QString, QString>& tags, const QMap<QString, QString>& custom = {},
                         const QMap<QString, QString>& urls = {})
{
    return librarytest::makeFile(QStringLiteral("/music/") + name, tags, custom, urls);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ExportCSVTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::Workspace::setUrlHandler([this](const QUrl& url) {
            revealed << url;
            return true;
        });
    }
    // The handler captures this, so it has to go before the fixture object is destroyed.
    void TearDown() override { platform::Workspace::setUrlHandler({}); }

    QTemporaryDir dir;
    QList<QUrl> revealed;
    testsupport::ScriptedPrompter prompter;
};

TEST_F(ExportCSVTest, OnlyStatusAndNumberGiveTheNumbersAlone)
{
    const QList<ZORAudioFilePtr> files{fileWith(QStringLiteral("a.mp3"), {}), fileWith(QStringLiteral("b.mp3"), {})};
    // The status column is dropped and the number column is not returned, because the export
    // writes the numbers itself as the first column, under #.
    const QStringList columns = Helper::getCustomCSVColumns({DQLibraryStatusColumn, DQLibraryNumberColumn});
    EXPECT_TRUE(columns.isEmpty());
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    ASSERT_TRUE(Helper::sharedInstance().doExportCSV(files, columns, {}, path));
    EXPECT_EQ(readAll(path), QByteArray("#\n1\n2\n"));
    EXPECT_FALSE(revealed.isEmpty());
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST_F(ExportCSVTest, QuotesAreDoubledAndCommasAndLineBreaksStayInTheirCell)
{
    const QList<ZORAudioFilePtr> files{
        fileWith(QStringLiteral("a.mp3"), {{QStringLiteral("artist"), QStringLiteral("Two\nLines")}}),
        fileWith(QStringLiteral("b.mp3"), {{QStringLiteral("artist"), QStringLiteral("He said \"hi\", ok")}})};
    // The number column stands third in this list but comes first in the file, and the status
    // column yields nothing.
    const QStringList columns =
        Helper::getCustomCSVColumns({DQLibraryStatusColumn, QStringLiteral("fileName"), DQLibraryNumberColumn,
                                     QStringLiteral("artist")});
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    ASSERT_TRUE(Helper::sharedInstance().doExportCSV(files, columns, {}, path));
    // Text cells are wrapped in quotes and a quote inside is doubled, so "hi" becomes ""hi"". The
    // line break of the first artist stays in its cell, so the header and two records take up four
    // lines.
    EXPECT_EQ(readAll(path), QByteArray("#,\"File Name\",\"Artist\"\n"
                                        "1,\"a.mp3\",\"Two\nLines\"\n"
                                        "2,\"b.mp3\",\"He said \"\"hi\"\", ok\"\n"));
}

TEST_F(ExportCSVTest, ACheckedCustomTagReadsItsOwnDictionary)
{
    const QString name = QStringLiteral("MOOD2");
    const QList<ZORAudioFilePtr> files{
        fileWith(QStringLiteral("a.mp3"), {}, {{name, QStringLiteral("calm")}}, {{name, QStringLiteral("http://x")}}),
        fileWith(QStringLiteral("b.mp3"), {})};
    // The number in an item picks the dictionary: 0 the custom texts, 1 the web addresses. The
    // second file has neither and gets empty quoted cells, so its row keeps the same number of
    // columns.
    const QString text = Helper::csvText(files, {}, {{name, 0, true}, {name, 1, true}});
    EXPECT_EQ(text, QStringLiteral("#,\"MOOD2\",\"MOOD2\"\n1,\"calm\",\"http://x\"\n2,\"\",\"\"\n"));
}

TEST_F(ExportCSVTest, TheChecklistListsEachTagOnceByNameAndType)
{
    const QList<ZORAudioFilePtr> files{
        fileWith(QStringLiteral("a.mp3"), {}, {{QStringLiteral("MOOD"), QStringLiteral("calm")}, {QStringLiteral("EMPTY"), QString()}},
                 {{QStringLiteral("MOOD"), QStringLiteral("http://x")}}),
        fileWith(QStringLiteral("b.mp3"), {}, {{QStringLiteral("MOOD"), QStringLiteral("wild")}})};
    const QList<DQCsvCustomTagItem> items = Helper::getAllCustomTagItems(files);
    // MOOD as text occurs in both files and counts once, MOOD as a web address is an item of its
    // own, and EMPTY without a value is left out, which makes two items.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0), (DQCsvCustomTagItem{QStringLiteral("MOOD"), 0}));
    EXPECT_EQ(items.at(1), (DQCsvCustomTagItem{QStringLiteral("MOOD"), 1}));
    DQCsvCustomTagsViewCtl checklist;
    checklist.updateTagItems(files);
    EXPECT_EQ(checklist.tableView()->item(0, 2)->text(), QStringLiteral("Normal Text"));
    EXPECT_EQ(checklist.tableView()->item(1, 2)->text(), QStringLiteral("Web Url"));
    checklist.checkAllClick();
    EXPECT_TRUE(checklist.tagItems().at(1).allChecked);
    EXPECT_EQ(checklist.tableView()->item(1, 0)->checkState(), Qt::Checked);
    checklist.tableView()->item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(checklist.tagItems().at(0).allChecked);
    checklist.unCheckAllClick();
    EXPECT_FALSE(checklist.tagItems().at(1).allChecked);
}

TEST_F(ExportCSVTest, AFailedWriteIsToldAndLeavesNoFile)
{
    const QString path = dir.filePath(QStringLiteral("missing/out.csv"));
    prompter.answer.button = 1; // the folder's grant is declined; the write is tried all the same
    EXPECT_FALSE(Helper::sharedInstance().doExportCSV({fileWith(QStringLiteral("a.mp3"), {})}, {}, {}, path));
    ASSERT_EQ(prompter.asked.size(), 2);
    EXPECT_TRUE(prompter.asked.at(0).informative.contains(path));
    EXPECT_TRUE(prompter.asked.at(1).message.startsWith(QStringLiteral("Export CSV Failed! (")));
    EXPECT_TRUE(prompter.asked.at(1).message.endsWith(u')'));
    EXPECT_EQ(prompter.asked.at(1).buttons, QStringList{QStringLiteral("OK")});
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(revealed.isEmpty());
}

// A library of ten files whose filter shows three.
class ExportLibraryTest : public ExportCSVTest {
protected:
    void SetUp() override
    {
        ExportCSVTest::SetUp();
        platform::UserDefaults::standard().setObject(DQLibraryColumns::kColumnsKey, QStringList{QStringLiteral("title")});
        QStringList paths;
        for (int index = 0; index < 10; ++index) {
            // Empty files are enough, because the factory below makes up the tags from the file
            // name.
            QFile file(dir.filePath(QStringLiteral("f%1.mp3").arg(index)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            paths << file.fileName();
        }
        library.setAudioFileFactory([](const QString& path) {
            const QString name = QFileInfo(path).completeBaseName();
            // The digit after f is the index: f1.mp3 gives 1, title "keep 1" and tag TAG1 with
            // value v1, while f9.mp3 gets the title "other" and tag TAG9.
            const int index = name.mid(1).toInt();
            auto file = librarytest::makeFile(path, {{QStringLiteral("title"), index < 3 ? QStringLiteral("keep %1").arg(index)
                                                                                           : QStringLiteral("other")}});
            asRead(*file).setDicCustomTags({{QStringLiteral("TAG%1").arg(index), QStringLiteral("v%1").arg(index)}});
            return file;
        });
        library.view();
        library.loadMediasWithPaths(paths, -1);
        ASSERT_TRUE(testsupport::spinUntil([&] { return library.aryItems().size() == 10; }));
        library.setSearchCategoryFrom(library.FilterMenu()->actions().at(1));
        library.searchField()->setText(QStringLiteral("keep"));
        ASSERT_EQ(library.filteredItems().size(), 3);
    }
    void TearDown() override
    {
        // The setting lives outside the fixture and could change the columns seen by later tests.
        platform::UserDefaults::standard().removeObject(DQLibraryColumns::kColumnsKey);
        ExportCSVTest::TearDown();
    }

    DQLibraryViewController library;
};

TEST_F(ExportLibraryTest, EveryFileIsWrittenWhileTheChecklistOffersTheShownFilesTags)
{
    const QString path = dir.filePath(QStringLiteral("library.csv"));
    QStringList offered;
    prompter.onSavePanelOpen = [&](const DQSavePanelRequest& request) {
        EXPECT_EQ(request.proposedName, QStringLiteral("MyMusicTagsLibrary.csv"));
        EXPECT_EQ(request.title, QStringLiteral("Export current library to CSV file:"));
        ASSERT_TRUE(request.accessory);
        DQCsvCustomTagsViewCtl* checklist = Helper::sharedInstance().tagsViewCtl();
        for (const DQCsvCustomTagItem& item : checklist->tagItems())
            offered << item.key;
        // Row 1 is TAG1, the tag of the second file; the hook checks it while the panel is open,
        // as a user would.
        checklist->tableView()->item(1, 0)->setCheckState(Qt::Checked);
    };
    // A single answer is queued, so the second export below finds none and counts as cancelled.
    prompter.savePanelAnswers.push_back(path);
    Helper::sharedInstance().exportCSV(&library, nullptr);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("TAG0"), QStringLiteral("TAG1"), QStringLiteral("TAG2")}));
    ASSERT_TRUE(testsupport::spinUntil([&] { return QFile::exists(path); }));
    const QList<QByteArray> lines = readAll(path).split('\n');
    ASSERT_EQ(lines.size(), 12) << "header, ten files and the end";
    EXPECT_EQ(lines.at(0), QByteArray("#,\"Title\",\"TAG1\""));
    EXPECT_EQ(lines.at(2), QByteArray("2,\"keep 1\",\"v1\""));
    EXPECT_EQ(lines.at(10), QByteArray("10,\"other\",\"\""));
    EXPECT_TRUE(lines.at(11).isEmpty());

    // A second export starts with every box clear again; Cancel writes nothing.
    bool anyChecked = true;
    // The flag starts as true and is cleared in here, so the test also fails if the panel never
    // opens.
    prompter.onSavePanelOpen = [&](const DQSavePanelRequest&) {
        anyChecked = false;
        for (const DQCsvCustomTagItem& item : Helper::sharedInstance().tagsViewCtl()->tagItems())
            anyChecked = anyChecked || item.allChecked;
    };
    QFile::remove(path);
    Helper::sharedInstance().exportCSV(&library, nullptr);
    EXPECT_FALSE(anyChecked);
    // Leaves time for a late write to show before its absence is checked.
    testsupport::spinFor(50);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ExportLibraryTest, NoCustomTagsInTheShownFilesGiveNoAccessory)
{
    // Just the three shown files lose their tags; the other seven keep theirs, which must not be
    // enough for a checklist.
    for (const ZORAudioFilePtr& file : library.filteredItems())
        asRead(*file).setDicCustomTags({});
    Helper::sharedInstance().exportCSV(&library, nullptr);
    ASSERT_EQ(prompter.savePanelRequests.size(), 1);
    EXPECT_EQ(prompter.savePanelRequests.at(0).accessory, nullptr);
}

} // namespace
