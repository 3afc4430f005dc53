/*
 * Drives a real library view controller through its public calls, its widgets and its table model,
 * and checks what the list shows, what the delegate hears and what the user defaults keep. The
 * fixture makes files in a temporary folder and hands the controller a factory that builds audio
 * files from names and prepared tags, so most tests need no real audio. Loads finish
 * asynchronously: load() spins the event loop until the delegate reports a content change, and
 * tests read the list after that. Tags and factory hooks therefore have to be set before the load
 * that uses them.
 */
#include "DQUIKit/DQSegmentedControl.h"
#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableHeaderView.h"
#include "DQUIKit/MyTableView.h"
#include "app/core/DQAppNotifications.h"
#include "engine/ZORAudioFileMgr.h"
#include "engine/ZOREngineNotifications.h"
#include "library/DQLibraryColumns.h"
#include "library/DQLibraryTableModel.h"
#include "library/DQLibraryViewController.h"
#include "library/DQLibraryViewCtlDelegate.h"
#include "platform/core/UserDefaults.h"
#include "player/RVAudioPlayer.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"
#include "tests/library/LibraryTestFiles.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using testsupport::spinUntil;

// Records what the controller announces. A null file is recorded as well, since an emptied
// selection is announced as null, and tests assign a fresh instance to start counting from zero.
class RecordingDelegate : public DQLibraryViewCtlDelegate {
public:
    void libraryDidSelectObj(DQLibraryViewController*, const ZORAudioFilePtr& file) override { selections.append(file); }
    void libraryContentDidChanged(DQLibraryViewController*) override { ++contentChanges; }

    QList<ZORAudioFilePtr> selections;
    int contentChanges = 0;
};

class DQLibraryViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Stored columns and widths outlive a controller, so they are removed before a new one is
        // built; otherwise the layout of an earlier test would shift the column indexes used here.
        platform::UserDefaults::standard().removeObject(DQLibraryColumns::kColumnsKey);
        platform::UserDefaults::standard().removeObject(DQLibraryColumns::kWidthsKey);
        m_ctl = std::make_unique<DQLibraryViewController>();
        // Stands in for reading a file from disk. A path ending in .bad answers null, as an
        // unreadable file would, and other paths get the tags listed in m_tags under their bare
        // file name.
        m_ctl->setAudioFileFactory([this](const QString& path) -> ZORAudioFilePtr {
            // The count is taken before the hook and the .bad check, so failed files are counted
            // too.
            const int call = ++m_factoryCalls;
            if (m_onFactoryCall)
                m_onFactoryCall(call);
            if (path.endsWith(QLatin1String(".bad")))
                return nullptr;
            return librarytest::makeFile(path, m_tags.value(QFileInfo(path).fileName()));
        });
        m_ctl->setDelegate(&m_delegate);
        m_ctl->view();
        // Building the view may already have reported something; a fresh recorder makes the counts
        // in the tests start at zero. The controller keeps its pointer, because the member is
        // assigned to and not replaced.
        m_delegate = RecordingDelegate();
    }

    QString touch(const QString& relative)
    {
        const QString path = m_dir.filePath(relative);
        // Parent folders are made first, because opening a file for writing does not create them.
        // The file itself stays empty.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    QStringList touchAll(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names)
            paths.append(touch(name));
        return paths;
    }

    // Runs a load to its end and answers the status messages it gave.
    QStringList load(const QStringList& paths, qint32 index = -1)
    {
        // The spy and the old count are both taken before the load starts, so nothing announced
        // early is missed. The wait ends at the next content change, whichever load caused it,
        // which matters when two loads overlap.
        QSignalSpy messages(m_ctl.get(), &DQLibraryViewController::bottomNotification);
        const int before = m_delegate.contentChanges;
        m_ctl->loadMediasWithPaths(paths, index);
        EXPECT_TRUE(spinUntil([&] { return m_delegate.contentChanges > before; }, 10000));
        QStringList texts;
        for (const auto& args : messages)
            texts.append(args.first().toString());
        return texts;
    }

    // Names in table order, with the filter applied; aryItems() gives the whole library instead.
    QStringList shownNames() const
    {
        QStringList names;
        for (const auto& file : m_ctl->filteredItems())
            names.append(file->fileName());
        return names;
    }

    void select(const QList<int>& rows) { librarytest::selectRows(*m_ctl->tableView(), rows); }
    QList<int> selectedRows() const { return librarytest::selectedRows(*m_ctl->tableView()); }

    // Column items are found by their identifier property and commands such as Hide Column by
    // their visible text. The first match wins, and null means there is none.
    QAction* menuItem(const QString& identifierOrTitle)
    {
        for (QAction* item : m_ctl->columnMenu()->actions()) {
            if (item->property("identifier").toString() == identifierOrTitle || item->text() == identifierOrTitle)
                return item;
        }
        return nullptr;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<DQLibraryViewController> m_ctl;
    RecordingDelegate m_delegate;
    // Atomic, so that the factory may count on a different thread from the one that reads the
    // number.
    std::atomic<int> m_factoryCalls{0};
    // Gets the running number of the call, starting at 1, and may sleep to slow a load down.
    std::function<void(int)> m_onFactoryCall;
    QMap<QString, QMap<QString, QString>> m_tags;
};

TEST_F(DQLibraryViewControllerTest, LoadsFoldersByExtensionAndFilesAsGiven)
{
    // The extension check ignores case, so a.MP3 and sub/c.FlAc pass while b.txt and d do not. The
    // folder scan also meets loose/e.txt and skips it; that file enters because it is named
    // directly, and so it is not reported as a duplicate.
    touchAll({u"a.MP3"_s, u"b.txt"_s, u"sub/c.FlAc"_s, u"d"_s});
    const QString direct = touch(u"loose/e.txt"_s);
    EXPECT_TRUE(load({m_dir.path(), direct}).isEmpty());
    QStringList names = shownNames();
    // The order inside a folder is not what this test is about, so the names are sorted before
    // comparing. That the directly named file follows the folder's files is checked separately.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QStringList{u"a.MP3"_s, u"c.FlAc"_s, u"e.txt"_s}));
    EXPECT_EQ(m_ctl->filteredItems().last()->fileName(), QStringLiteral("e.txt"));
}

TEST_F(DQLibraryViewControllerTest, FollowsALinkToAFolderAndSkipsWhatIsNoFile)
{
    testsupport::ScriptedPrompter prompter;
    touch(u"real/x.mp3"_s);
    const QString link = m_dir.filePath(u"link"_s);
    ASSERT_TRUE(QFile::link(m_dir.filePath(u"real"_s), link));
    const QString pipe = m_dir.filePath(u"pipe.mp3"_s);
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    load({link, pipe, m_dir.filePath(u"missing.mp3"_s)});
    EXPECT_EQ(shownNames(), (QStringList{u"x.mp3"_s}));
    // One factory call for three paths shows that the pipe and the missing file are sorted out
    // before a file object is made.
    EXPECT_EQ(m_factoryCalls.load(), 1);
    // The missing path is passed over silently; the one prompt is about the pipe. A single refused
    // file is named in a sentence of its own, without the heading line used for several.
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().message, u"“pipe.mp3” is not a regular file, so it was not added."_s);
}

// A pipe's open waits for a writer and a device's reads never end: an import names them and
// goes on at once with the folder's files, whether it meets them in a folder or as links.
TEST_F(DQLibraryViewControllerTest, AnImportSkipsPipesAndDevicesAtOnceAndNamesThem)
{
    testsupport::ScriptedPrompter prompter;
    touchAll({u"music/1 good.mp3"_s, u"music/2 good.mp3"_s});
    const QString pipe = m_dir.filePath(u"music/pipe.mp3"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A link to a device carries an accepted extension, so the name alone cannot keep it out.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, m_dir.filePath(u"music/zero.mp3"_s)));
    // load() gives up after ten seconds; a blocked load would never end.
    load({m_dir.filePath(u"music"_s)});
    EXPECT_EQ(shownNames(), (QStringList{u"1 good.mp3"_s, u"2 good.mp3"_s}));
    ASSERT_EQ(prompter.asked.size(), 1);
    QStringList lines = prompter.asked.first().message.split(u'\n');
    // Three lines are the heading with the count and one line for each of the two refused files.
    ASSERT_EQ(lines.size(), 3) << prompter.asked.first().message.toStdString();
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("2 files were not added to the library:"));
    EXPECT_EQ(lines,
              (QStringList{u"“pipe.mp3” is not a regular file, so it was not added."_s,
                           u"“zero.mp3” is not a regular file, so it was not added."_s}));
}

// Files the engine could never save are left out and named with their kind, the way a
// refused file is; a folder's other files still load.
TEST_F(DQLibraryViewControllerTest, LeavesOutFilesOfKindsItCannotEditAndNamesThem)
{
    testsupport::ScriptedPrompter prompter;
    touch(u"music/song.mp3"_s);
    // The same Opus data goes in under two extensions. Both copies are refused with the same kind,
    // so the .ogg name does not get the file accepted.
    for (const char* name : {"music/voice.opus", "music/other.ogg"})
        ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("ogg-opus.ogg")),
                                m_dir.filePath(QString::fromUtf8(name))));
    load({m_dir.filePath(u"music"_s)});
    EXPECT_EQ(shownNames(), (QStringList{u"song.mp3"_s}));
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().style, DQPromptRequest::Informational);
    QStringList lines = prompter.asked.first().message.split(u'\n');
    ASSERT_EQ(lines.size(), 3) << prompter.asked.first().message.toStdString();
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("2 files were not added to the library:"));
    // The two lines may come in either order here, so they are sorted.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines,
              (QStringList{u"“other.ogg” is an Ogg Opus file, which Orrelby cannot edit."_s,
                           u"“voice.opus” is an Ogg Opus file, which Orrelby cannot edit."_s}));

    // Naming such a file directly does not get it in either, unlike the .txt file of the first
    // test. The library still holds just song.mp3 afterwards.
    ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("ogg-opus.ogg")), m_dir.filePath(u"one.opus"_s)));
    load({m_dir.filePath(u"one.opus"_s)});
    ASSERT_EQ(prompter.asked.size(), 2);
    EXPECT_EQ(prompter.asked.last().message, QStringLiteral("“one.opus” is an Ogg Opus file, which Orrelby cannot edit."));
    EXPECT_EQ(m_ctl->aryItems().size(), 1);
}

TEST_F(DQLibraryViewControllerTest, RefusesDuplicatesAndSaysHowMany)
{
    const QStringList files = touchAll({u"f.mp3"_s});
    EXPECT_TRUE(load(files).isEmpty());
    // The same path a second time adds nothing and is reported through the status message, not
    // through a prompt.
    EXPECT_EQ(load(files), (QStringList{u"1 file was not imported because it is already in the library."_s}));
    EXPECT_EQ(m_ctl->aryItems().size(), 1);
    touchAll({u"D/g.mp3"_s});
    // Here the repeat lies within one load: the folder brings in D/g.mp3 and the direct path names
    // it again. One file is added and one is counted as a repeat.
    EXPECT_EQ(load({m_dir.filePath(u"D"_s), m_dir.filePath(u"D/g.mp3"_s)}),
              (QStringList{u"1 file was not imported because it is already in the library."_s}));
    EXPECT_EQ(m_ctl->aryItems().size(), 2);
}

// A load of many batches into a library that holds files already ends with every file once, in
// import order at the given index, the repeat counted, the table and the path set at their
// counts, and every row sortable.
TEST_F(DQLibraryViewControllerTest, ALoadOfManyBatchesEndsWithEveryRowInOrder)
{
    load(touchAll({u"a.mp3"_s, u"b.mp3"_s}));
    QStringList folder;
    // Three full batches and seven files more, so the last batch is a partial one and the insert
    // position has to carry over from batch to batch.
    for (qsizetype i = 0; i < 3 * DQLibraryLoader::BatchFiles + 7; ++i) {
        // Padding to five digits makes the order by name equal to the order by number, which both
        // the expected import order and the later descending sort rely on.
        folder.append(QStringLiteral("%1.mp3").arg(i, 5, 10, QLatin1Char('0')));
        touch(u"many/"_s + folder.last());
    }
    const int changesBefore = m_delegate.contentChanges;
    // Index 1 puts the folder's files between a.mp3 and b.mp3. The a.mp3 given at the end is
    // already listed and makes up the one repeat in the message.
    EXPECT_EQ(load({m_dir.filePath(u"many"_s), m_dir.filePath(u"a.mp3"_s)}, 1),
              (QStringList{u"1 file was not imported because it is already in the library."_s}));
    EXPECT_EQ(m_delegate.contentChanges, changesBefore + 1) << "the end is told once";
    const QStringList expected = QStringList{u"a.mp3"_s} + folder + QStringList{u"b.mp3"_s};
    EXPECT_EQ(shownNames(), expected);
    EXPECT_EQ(m_ctl->model()->rowCount(), expected.size());
    // The path set must grow with the rows, with one path for each listed file; a smaller set
    // would mean that a file was listed twice or not registered.
    EXPECT_EQ(m_ctl->model()->list().paths().size(), expected.size());

    // Setting the sort indicator has the same effect as a click on the header, so the sort runs
    // over rows from all the batches.
    m_ctl->tableView()->horizontalHeader()->setSortIndicator(m_ctl->model()->columnOf(QStringLiteral("fileName")),
                                                             Qt::DescendingOrder);
    QStringList descending = expected;
    std::sort(descending.begin(), descending.end(), std::greater<>());
    EXPECT_EQ(shownNames(), descending);
}

TEST_F(DQLibraryViewControllerTest, OverlappingLoadsNeverListAPathTwice)
{
    const QStringList files = touchAll({u"p.mp3"_s, u"q.mp3"_s});
    // This load is started but not waited for, so the next one can begin while the first is still
    // running and before its paths are listed.
    m_ctl->loadMediasWithPaths(files, -1);
    load(files);
    // load() returns at the first content change, which may belong to either load. The second
    // change has to arrive before the size says anything about duplicates.
    ASSERT_TRUE(spinUntil([&] { return m_delegate.contentChanges >= 2; }));
    EXPECT_EQ(m_ctl->aryItems().size(), 2);
}

TEST_F(DQLibraryViewControllerTest, InsertsAtTheGivenIndexAlsoUnderAFilter)
{
    load(touchAll({u"A.mp3"_s, u"B.mp3"_s}));
    load(touchAll({u"x.mp3"_s, u"y.mp3"_s, u"z.mp3"_s}), 0);
    EXPECT_EQ(shownNames(), (QStringList{u"x.mp3"_s, u"y.mp3"_s, u"z.mp3"_s, u"A.mp3"_s, u"B.mp3"_s}));
    m_ctl->searchField()->setText(QStringLiteral("B."));
    // Action 0 is a category that matches file names. A new category does not search again by
    // itself, so the pass is run by hand on the next line.
    m_ctl->setSearchCategoryFrom(m_ctl->FilterMenu()->actions().at(0));
    m_ctl->searchKeywordChanged();
    // The index counts in the whole library, not in the filtered rows: w.mp3 lands at position 1,
    // right after x.mp3, while the table goes on showing B.mp3 alone.
    load(touchAll({u"w.mp3"_s}), 1);
    EXPECT_EQ(m_ctl->aryItems().at(1)->fileName(), QStringLiteral("w.mp3"));
    EXPECT_EQ(shownNames(), (QStringList{u"B.mp3"_s}));
}

TEST_F(DQLibraryViewControllerTest, CancelMidLoadKeepsTheFilesAcceptedSoFar)
{
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names.append(QStringLiteral("%1.mp3").arg(i, 2, 10, QLatin1Char('0')));
    const QStringList files = touchAll(names);
    // At 20 milliseconds a file, 40 files take about 800 milliseconds one after another, which
    // leaves time for the cancel to arrive midway.
    m_onFactoryCall = [](int) { QThread::msleep(20); };
    // Cancel as soon as the first files have reached the table.
    QObject::connect(m_ctl->model(), &QAbstractItemModel::rowsInserted, m_ctl.get(),
                     [this] { m_ctl->setBLoadCanceled(true); });
    load(files);
    const QStringList shown = shownNames();
    EXPECT_GT(shown.size(), 0);
    EXPECT_LT(shown.size(), names.size());
    // The files kept are an unbroken run from the start: no gaps, and nothing out of order.
    EXPECT_EQ(shown, names.mid(0, shown.size()));
    // Fewer factory calls than files shows that the cancel stops the reading itself and not just
    // the display.
    EXPECT_LT(m_factoryCalls.load(), names.size());
}

TEST_F(DQLibraryViewControllerTest, SkipsAFileThatCannotBeRead)
{
    // The .bad path makes the factory answer null. It is named directly, so the extension check
    // for folders plays no part, and the load carries on with c.mp3.
    load(touchAll({u"a.mp3"_s, u"broken.bad"_s, u"c.mp3"_s}));
    EXPECT_EQ(shownNames(), (QStringList{u"a.mp3"_s, u"c.mp3"_s}));
}

TEST_F(DQLibraryViewControllerTest, AFilterThatMatchesNothingEmptiesTheTableAndShowsItIsOn)
{
    load(touchAll({u"a.mp3"_s, u"b.mp3"_s}));
    EXPECT_EQ(m_ctl->filterImgView()->toolTip(), QStringLiteral("Filter is off"));
    m_ctl->searchField()->setText(QStringLiteral("zzz"));
    // Text set by code filters at once; the pause before a search applies to typed keys, as the
    // next test shows.
    EXPECT_EQ(m_ctl->model()->rowCount(), 0);
    EXPECT_EQ(m_ctl->filterImgView()->toolTip(), QStringLiteral("Filter is on"));
    // With a filter on, clearing removes the matching files. Nothing matches zzz, so both files
    // stay in the library.
    m_ctl->clearLibraryDown();
    EXPECT_EQ(m_ctl->aryItems().size(), 2);
    m_ctl->searchField()->clear();
    EXPECT_EQ(m_ctl->model()->rowCount(), 2);
    EXPECT_EQ(m_ctl->filterImgView()->toolTip(), QStringLiteral("Filter is off"));
}

TEST_F(DQLibraryViewControllerTest, TypingSearchesOnceAfterAPause)
{
    load(touchAll({u"one.mp3"_s, u"two.mp3"_s, u"three.mp3"_s}));
    m_ctl->setSearchCategoryFrom(m_ctl->FilterMenu()->actions().at(0));
    // A filter pass resets the model, so counting resets counts searches. The spy is made after
    // the load to leave out anything the load did.
    QSignalSpy passes(m_ctl->model(), &QAbstractItemModel::modelReset);
    m_ctl->searchField()->setFocus();
    QTest::keyClicks(m_ctl->searchField(), QStringLiteral("tw"));
    // Two keys have been typed and no search has run yet, so the three rows still stand.
    EXPECT_EQ(passes.count(), 0);
    EXPECT_EQ(m_ctl->model()->rowCount(), 3);
    ASSERT_TRUE(spinUntil([&] { return passes.count() > 0; }, 2000));
    // Waiting on shows that the two keystrokes share one pass instead of each starting its own.
    testsupport::spinFor(300);
    EXPECT_EQ(passes.count(), 1);
    EXPECT_EQ(shownNames(), (QStringList{u"two.mp3"_s}));

    QTest::keyClicks(m_ctl->searchField(), QStringLiteral("x"));
    // Return does not wait for the pause. It also uses up the pending search: the count is still 2
    // after another 300 milliseconds, so no late pass follows.
    QTest::keyClick(m_ctl->searchField(), Qt::Key_Return);
    EXPECT_EQ(passes.count(), 2) << "Return searches at once";
    EXPECT_TRUE(m_ctl->filteredItems().isEmpty());
    testsupport::spinFor(300);
    EXPECT_EQ(passes.count(), 2);
}

TEST_F(DQLibraryViewControllerTest, AFileLeavingTheSelectionGivesBackItsPictureBytes)
{
    // Real files and the real factory are needed here, because the test is about picture data that
    // is read from disk on demand.
    m_ctl->setAudioFileFactory([](const QString& path) { return ZORAudioFileMgr::createAudioFileWithPath(path, true); });
    QStringList paths;
    for (const QString& name : {QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}) {
        const QString path = m_dir.filePath(name);
        ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("mp3-id3v23.mp3")), path));
        TagLib::MPEG::File mpeg(QFile::encodeName(path).constData());
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
        const QByteArray jpeg = testsupport::readBytes(testsupport::fixturePath(QStringLiteral("cover.jpg")));
        frame->setPicture(TagLib::ByteVector(jpeg.constData(), unsigned(jpeg.size())));
        frame->setMimeType("image/jpeg");
        // The tag takes ownership of the frame, so it must not be deleted here. Passing true
        // creates an ID3v2 tag if the file has none.
        mpeg.ID3v2Tag(true)->addFrame(frame);
        ASSERT_TRUE(mpeg.save());
        paths.append(path);
    }
    load(paths);
    ASSERT_EQ(m_ctl->aryItems().size(), 2);
    select({0});
    const ZORAudioAlbumImgItemPtr first = m_ctl->selectedItem()->albumImgs().value(0);
    ASSERT_TRUE(first);
    // Selecting a file does not load the picture bytes; asking for imageData() on the next line
    // does, and the item then holds on to them.
    EXPECT_FALSE(first->isImageDataInMemory());
    EXPECT_FALSE(first->imageData().isEmpty());
    // This adds row 1 to the selection and leaves row 0 in it, so the bytes have to stay.
    m_ctl->tableView()->selectionModel()->select(m_ctl->model()->index(1, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(first->isImageDataInMemory()) << "still selected";
    select({1});
    EXPECT_FALSE(first->isImageDataInMemory());
    // Giving back the bytes does not lose the picture: the image can still be had from the item.
    EXPECT_FALSE(first->albumImg().isNull());
}

TEST_F(DQLibraryViewControllerTest, TheSearchCategoryIsRememberedAndAppliesFromTheNextPass)
{
    m_tags[QStringLiteral("a.mp3")] = {{QStringLiteral("genre"), QStringLiteral("Jazz")}};
    load(touchAll({u"a.mp3"_s, u"b.mp3"_s}));
    // Category 6 covers the genre. The lower-case jaz finds Jazz, and b.mp3 drops out because it
    // has no genre.
    m_ctl->setSearchCategoryFrom(m_ctl->FilterMenu()->actions().at(6));
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(QStringLiteral("SearchType")), 6);
    m_ctl->searchField()->setText(QStringLiteral("jaz"));
    EXPECT_EQ(shownNames(), (QStringList{u"a.mp3"_s}));
    // A second controller reads the category from the user defaults, not from the first one.
    DQLibraryViewController other;
    other.view();
    EXPECT_EQ(other.eumSearchType(), 6);
}

TEST_F(DQLibraryViewControllerTest, RemovingSelectsTheRowBeforeAndAnnouncesBoth)
{
    DQSegmentedControl segments;
    // Seven segments have indexes 0 to 6; the loop at the end checks 1 to 6 and leaves segment 0
    // aside.
    segments.setSegmentCount(7);
    m_ctl->setSegmentCtl(&segments);
    load(touchAll({u"0.mp3"_s, u"1.mp3"_s, u"2.mp3"_s, u"3.mp3"_s, u"4.mp3"_s}));
    // Rows 2 and 3 go, so the selection moves to row 1, the one before the first removed row. The
    // recorder is reset after selecting, so it holds just what the removal announces.
    select({2, 3});
    m_delegate = RecordingDelegate();
    m_ctl->removeDown();
    EXPECT_EQ(shownNames(), (QStringList{u"0.mp3"_s, u"1.mp3"_s, u"4.mp3"_s}));
    EXPECT_EQ(selectedRows(), (QList<int>{1}));
    EXPECT_EQ(m_delegate.contentChanges, 1);
    ASSERT_EQ(m_delegate.selections.size(), 1);
    EXPECT_EQ(m_delegate.selections.first()->fileName(), QStringLiteral("1.mp3"));
    EXPECT_TRUE(segments.segmentButton(1)->isEnabled());

    select({0, 1, 2});
    m_ctl->removeDown();
    EXPECT_EQ(m_ctl->model()->rowCount(), 0);
    EXPECT_TRUE(selectedRows().isEmpty());
    // With no rows left the delegate is told null, so that nobody goes on showing a file that is
    // gone.
    EXPECT_EQ(m_delegate.selections.last(), nullptr);
    for (int segment = 1; segment <= 6; ++segment)
        EXPECT_FALSE(segments.segmentButton(segment)->isEnabled()) << segment;
}

TEST_F(DQLibraryViewControllerTest, RemovingTheFirstRowSelectsTheNewFirstRow)
{
    load(touchAll({u"0.mp3"_s, u"1.mp3"_s}));
    select({0});
    m_ctl->removeDown();
    // No row lies before row 0, so the selection stays at 0, where 1.mp3 has moved up.
    EXPECT_EQ(selectedRows(), (QList<int>{0}));
    EXPECT_EQ(m_ctl->selectedItem()->fileName(), QStringLiteral("1.mp3"));
}

TEST_F(DQLibraryViewControllerTest, ClearWithAFilterRemovesOnlyTheMatches)
{
    load(touchAll({u"keep.mp3"_s, u"drop.mp3"_s}));
    m_ctl->setSearchCategoryFrom(m_ctl->FilterMenu()->actions().at(0));
    m_ctl->searchField()->setText(QStringLiteral("drop"));
    // Reset after the filter is set, so that the counts below belong to the clearing alone.
    m_delegate = RecordingDelegate();
    m_ctl->clearLibraryDown();
    EXPECT_EQ(m_ctl->aryItems().size(), 1);
    EXPECT_EQ(m_ctl->aryItems().first()->fileName(), QStringLiteral("keep.mp3"));
    // keep.mp3 is still in the library but does not match drop. The search text stays, so the
    // table is empty until the field is cleared.
    EXPECT_EQ(m_ctl->model()->rowCount(), 0);
    EXPECT_EQ(m_ctl->searchField()->text(), QStringLiteral("drop"));
    EXPECT_EQ(m_delegate.selections.size(), 1);
    EXPECT_EQ(m_delegate.contentChanges, 1);
    m_ctl->searchField()->clear();
    // Without a filter the same command empties the whole library.
    m_ctl->clearLibraryDown();
    EXPECT_TRUE(m_ctl->aryItems().isEmpty());
}

TEST_F(DQLibraryViewControllerTest, SteppingWrapsAroundAndNeedsASelection)
{
    load(touchAll({u"A.mp3"_s, u"B.mp3"_s, u"C.mp3"_s}));
    // Without a selection there is no row to step from, so nothing gets selected, and nextItem()
    // answers null even for the first file.
    m_ctl->selectNextFile();
    EXPECT_TRUE(selectedRows().isEmpty());
    EXPECT_EQ(m_ctl->nextItem(m_ctl->aryItems().at(0)), nullptr);
    select({2});
    // From the last row the step goes to row 0, and back from row 0 to row 2. One more step back
    // ends at row 1, which is B.mp3.
    m_ctl->selectNextFile();
    EXPECT_EQ(selectedRows(), (QList<int>{0}));
    m_ctl->selectPrevFile();
    EXPECT_EQ(selectedRows(), (QList<int>{2}));
    m_ctl->selectPrevFile();
    EXPECT_EQ(selectedRows(), (QList<int>{1}));
    EXPECT_EQ(m_delegate.selections.last()->fileName(), QStringLiteral("B.mp3"));
    // nextItem() differs from stepping: a file outside the list is followed by the first file, and
    // after the last file comes null instead of a wrap.
    EXPECT_EQ(m_ctl->nextItem(librarytest::makeFile(QStringLiteral("/elsewhere.mp3")))->fileName(),
              QStringLiteral("A.mp3"));
    EXPECT_EQ(m_ctl->nextItem(m_ctl->aryItems().at(2)), nullptr);
}

TEST_F(DQLibraryViewControllerTest, AReloadKeepsTheSelectionWithoutAnnouncingIt)
{
    load(touchAll({u"A.mp3"_s, u"B.mp3"_s, u"C.mp3"_s}));
    select({0, 2});
    // Dropping the earlier announcements makes an empty list mean that the reload was silent.
    m_delegate = RecordingDelegate();
    m_ctl->reloadData();
    EXPECT_EQ(selectedRows(), (QList<int>{0, 2}));
    EXPECT_TRUE(m_delegate.selections.isEmpty());
    EXPECT_EQ(m_ctl->selectedItems().size(), 2);
    // With several files selected, selectedItem() answers the one in row 2 here, not the first of
    // them.
    EXPECT_EQ(m_ctl->selectedItem()->fileName(), QStringLiteral("C.mp3"));
}

TEST_F(DQLibraryViewControllerTest, ABurstOfDirtyChangesGivesOneReload)
{
    load(touchAll({u"A.mp3"_s}));
    QSignalSpy resets(m_ctl->model(), &QAbstractItemModel::modelReset);
    const ZORAudioFilePtr file = m_ctl->aryItems().first();
    // Ten status changes in a row must not rebuild the table ten times; they are gathered into one
    // reload.
    for (int i = 0; i < 10; ++i)
        platform::NotificationCenter::defaultCenter().post(DQAudioItemStatusChangeNotification, file);
    testsupport::spinFor(100);
    // After 100 milliseconds the reload is still pending. The later wait of 300 milliseconds
    // checks that no second one follows the first.
    EXPECT_EQ(resets.size(), 0);
    ASSERT_TRUE(spinUntil([&] { return resets.size() == 1; }, 2000));
    testsupport::spinFor(300);
    EXPECT_EQ(resets.size(), 1);
}

TEST_F(DQLibraryViewControllerTest, TheStatusColumnMarksDirtyAndPlayingFiles)
{
    const QString path = testsupport::fixturePath(QStringLiteral("mp3-id3v23.mp3"));
    // Row 0 is a real audio fixture because it is handed to the player; row 1 is just edited, so
    // an empty file will do.
    load({path, touch(u"other.mp3"_s)});
    const auto status = [this](int row) {
        return m_ctl->model()->index(row, 0).data(DQLibraryTableModel::StatusImageRole).toString();
    };
    // Four images cover two questions, whether the file plays and whether it has unsaved changes:
    // available and unavailable for files at rest, green and red for the playing one.
    EXPECT_EQ(status(0), QStringLiteral("NSStatusAvailable"));
    m_ctl->aryItems().at(1)->setter(QStringLiteral("title"), QStringLiteral("changed"));
    EXPECT_EQ(status(1), QStringLiteral("NSStatusUnavailable"));
    QSignalSpy resets(m_ctl->model(), &QAbstractItemModel::modelReset);
    RVAudioPlayer::shareAudioPlayer().setPlayingMusic(m_ctl->aryItems().at(0));
    RVAudioPlayer::shareAudioPlayer().play();
    // Starting playback reloads the table at once, without the delay used for dirty changes.
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(status(0), QStringLiteral("greenCurrentState"));
    m_ctl->aryItems().at(0)->setter(QStringLiteral("title"), QStringLiteral("changed"));
    EXPECT_EQ(status(0), QStringLiteral("redCurrentState"));
    EXPECT_FALSE(m_ctl->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    // The player is shared by the whole process, so it is stopped here to keep the playing state
    // out of later tests.
    RVAudioPlayer::shareAudioPlayer().stop();
}

TEST_F(DQLibraryViewControllerTest, EditingACellStoresADifferentValueAndMarksTheFileDirty)
{
    m_tags[QStringLiteral("a.mp3")] = {{QStringLiteral("title"), QStringLiteral("Intro")}};
    // The title and genre columns are stored first and the table is then rebuilt from them,
    // because columnOf() can find a column only once it is shown.
    platform::UserDefaults::standard().setObject(DQLibraryColumns::kColumnsKey,
                                                 QStringList{QStringLiteral("title"), QStringLiteral("genre")});
    m_ctl->setUpTableColumns();
    load(touchAll({u"a.mp3"_s}));
    int refreshes = 0;
    platform::ScopedObserver observer(DQTagsEditorViewCtlRefreshViewNotification, nullptr,
                                      [&](const platform::Notification&) { ++refreshes; });
    DQLibraryTableModel* model = m_ctl->model();
    const ZORAudioFilePtr file = m_ctl->aryItems().first();
    // Storing the text that is already there counts as no edit: the call answers false, the editor
    // is not told to refresh and the file stays clean.
    EXPECT_FALSE(model->setData(model->index(0, model->columnOf(QStringLiteral("title"))), QStringLiteral("Intro")));
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(file->isDirty());
    // The genre was absent, and an empty text differs from an absent one, so this counts as a
    // change and sends a refresh.
    EXPECT_TRUE(model->setData(model->index(0, model->columnOf(QStringLiteral("genre"))), QString()));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(file->genre(), QString());
    EXPECT_TRUE(model->setData(model->index(0, model->columnOf(QStringLiteral("title"))), QStringLiteral("Outro")));
    EXPECT_EQ(file->title(), QStringLiteral("Outro"));
    EXPECT_TRUE(file->isDirty());
    EXPECT_EQ(refreshes, 2);
    for (const char* fixed : {"Status", "Number"})
        EXPECT_FALSE(model->flags(model->index(0, model->columnOf(QString::fromLatin1(fixed)))) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, model->columnOf(QStringLiteral("genre")))) & Qt::ItemIsEditable);
    // Column 1 is Number. Its missing edit flag keeps the view from opening an editor, and the
    // model also refuses a direct write.
    EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("5")));
}

TEST_F(DQLibraryViewControllerTest, SortingByAHeaderKeepsTheSelectedFile)
{
    m_tags[QStringLiteral("a.mp3")] = {{QStringLiteral("track"), QStringLiteral("2")}};
    m_tags[QStringLiteral("b.mp3")] = {{QStringLiteral("track"), QStringLiteral("10")}};
    m_tags[QStringLiteral("c.mp3")] = {{QStringLiteral("track"), QStringLiteral("1")}};
    load(touchAll({u"a.mp3"_s, u"b.mp3"_s, u"c.mp3"_s}));
    select({0});
    QHeaderView* header = m_ctl->tableView()->horizontalHeader();
    header->setSortIndicator(m_ctl->model()->columnOf(QStringLiteral("track")), Qt::AscendingOrder);
    // Tracks compare as text and not as numbers: 1, 10, 2 puts c before b before a.
    EXPECT_EQ(shownNames(), (QStringList{u"c.mp3"_s, u"b.mp3"_s, u"a.mp3"_s}));
    EXPECT_EQ(m_ctl->selectedItem()->fileName(), QStringLiteral("a.mp3"));
    // a.mp3 stays selected and moves from row 0 to row 2, so the selection follows the file and
    // not the row.
    EXPECT_EQ(selectedRows(), (QList<int>{2}));
    // The Number column counts positions, so the first row reads 01 whichever file the sort puts
    // there.
    EXPECT_EQ(m_ctl->model()->index(0, 1).data().toString(), QStringLiteral("01"));
}

// A sort keeps one file of a larger selection, and the panels are told so: they must not go
// on editing files the list no longer shows selected.
TEST_F(DQLibraryViewControllerTest, SortingAWiderSelectionKeepsOneFileAndSaysSo)
{
    m_tags[QStringLiteral("a.mp3")] = {{QStringLiteral("track"), QStringLiteral("2")}};
    m_tags[QStringLiteral("b.mp3")] = {{QStringLiteral("track"), QStringLiteral("1")}};
    load(touchAll({u"a.mp3"_s, u"b.mp3"_s}));
    select({0, 1});
    // selectedItem() names the file that the sort is expected to keep. Track 2 before track 1
    // makes sure that the ascending sort really moves the rows.
    const ZORAudioFilePtr kept = m_ctl->selectedItem();
    ASSERT_TRUE(kept);
    const qsizetype told = m_delegate.selections.size();
    m_ctl->tableView()->horizontalHeader()->setSortIndicator(m_ctl->model()->columnOf(QStringLiteral("track")),
                                                             Qt::AscendingOrder);
    EXPECT_EQ(selectedRows().size(), 1);
    EXPECT_EQ(m_ctl->selectedItem(), kept);
    // Exactly one announcement, although the sort both reorders the rows and shrinks the
    // selection.
    ASSERT_EQ(m_delegate.selections.size(), told + 1);
    EXPECT_EQ(m_delegate.selections.last(), kept);
}

// After a load the sort keys of every column are made while the window idles, and again for
// the files whose values change, so that the first click on a header finds them ready.
TEST_F(DQLibraryViewControllerTest, TheSortKeysOfEveryColumnAreReadyAfterALoadAndAnEdit)
{
    m_tags[QStringLiteral("a.mp3")] = {{QStringLiteral("artist"), QStringLiteral("B")}};
    m_tags[QStringLiteral("b.mp3")] = {{QStringLiteral("artist"), QStringLiteral("C")}};
    m_tags[QStringLiteral("c.mp3")] = {{QStringLiteral("artist"), QStringLiteral("A")}};
    load(touchAll({u"a.mp3"_s, u"b.mp3"_s, u"c.mp3"_s}));
    // The timer is found by its object name, so renaming it in the controller breaks this lookup.
    auto* preparing = m_ctl->findChild<QTimer*>(QStringLiteral("sortKeysTimer"));
    ASSERT_TRUE(preparing);
    const QStringList& columns = m_ctl->model()->columnIdentifiers();
    const auto ready = [&] {
        // Ready means that the timer has stopped and prepareSortKeys() answers true for the
        // columns. The first two, Status and Number, are skipped.
        return !preparing->isActive() && std::all_of(columns.cbegin() + 2, columns.cend(), [&](const QString& column) {
            return m_ctl->model()->list().prepareSortKeys(column);
        });
    };
    ASSERT_TRUE(spinUntil(ready, 2000));

    // a.mp3 changes from B to D. With the old keys the order would be c, a, b; with fresh ones it
    // is c, b, a, as checked at the end.
    m_ctl->aryItems().first()->setter(QStringLiteral("artist"), QStringLiteral("D"));
    m_ctl->reloadData();
    EXPECT_TRUE(preparing->isActive()) << "a reload looks at the files again";
    ASSERT_TRUE(spinUntil(ready, 2000));
    m_ctl->tableView()->horizontalHeader()->setSortIndicator(m_ctl->model()->columnOf(QStringLiteral("artist")),
                                                             Qt::AscendingOrder);
    EXPECT_EQ(shownNames(), (QStringList{u"c.mp3"_s, u"b.mp3"_s, u"a.mp3"_s}));
}

TEST_F(DQLibraryViewControllerTest, TheDefaultColumnsAreShownAndStored)
{
    // Status and Number lead the table but are not part of the stored list, which holds just the
    // columns a user can choose.
    EXPECT_EQ(m_ctl->tableColumnIdentifiers(),
              QStringList({u"Status"_s, u"Number"_s}) + DQLibraryColumns::defaultColumns());
    EXPECT_EQ(DQLibraryColumns::getColumnsFromUserdefaults(), DQLibraryColumns::defaultColumns());
    // The check marks are read while the menu is open, after it has had its chance to update them
    // for the current columns.
    m_ctl->columnMenu()->popup(QPoint());
    EXPECT_TRUE(menuItem(QStringLiteral("artist"))->isChecked());
    EXPECT_FALSE(menuItem(QStringLiteral("title"))->isChecked());
    m_ctl->columnMenu()->hide();
}

TEST_F(DQLibraryViewControllerTest, TheHeaderMenuAddsAfterTheClickedColumnAndHides)
{
    platform::UserDefaults::standard().setObject(DQLibraryColumns::kColumnsKey,
                                                 QStringList{QStringLiteral("fileName"), QStringLiteral("artist")});
    m_ctl->setUpTableColumns();
    auto* header = static_cast<MyTableHeaderView*>(m_ctl->tableView()->horizontalHeader());
    // Asking for the menu also records the clicked column. Index 2 is fileName, so title goes in
    // at 3, between fileName and artist.
    EXPECT_EQ(m_ctl->menuForTableHeaderViewColumnIndex(header, 2), m_ctl->columnMenu());
    menuItem(QStringLiteral("title"))->trigger();
    EXPECT_EQ(m_ctl->tableColumnIdentifiers(),
              (QStringList{u"Status"_s, u"Number"_s, u"fileName"_s, u"title"_s, u"artist"_s}));
    QToolButton sortButton;
    // The sort button acts as if the last column had been clicked. That is index 4, artist, so
    // album is added at the end.
    m_ctl->sortBtnDown(&sortButton);
    EXPECT_EQ(DQLibraryViewController::clickedColumnIndex(), 4);
    m_ctl->columnMenu()->hide();
    menuItem(QStringLiteral("album"))->trigger();
    EXPECT_EQ(DQLibraryColumns::getColumnsFromUserdefaults(),
              (QStringList{u"fileName"_s, u"title"_s, u"artist"_s, u"album"_s}));
    // Triggering a column that is already shown takes it away again.
    menuItem(QStringLiteral("title"))->trigger();
    EXPECT_EQ(m_ctl->tableColumnIdentifiers(),
              (QStringList{u"Status"_s, u"Number"_s, u"fileName"_s, u"artist"_s, u"album"_s}));
    // With title gone, index 3 is artist, which Hide Column then removes.
    m_ctl->menuForTableHeaderViewColumnIndex(header, 3);
    menuItem(QStringLiteral("Hide Column"))->trigger();
    EXPECT_EQ(DQLibraryColumns::getColumnsFromUserdefaults(), (QStringList{u"fileName"_s, u"album"_s}));
}

TEST_F(DQLibraryViewControllerTest, TheHeaderMenuEnablesItsItemsByColumnAndRows)
{
    auto* header = static_cast<MyTableHeaderView*>(m_ctl->tableView()->horizontalHeader());
    const auto enabled = [this](const char* title) { return menuItem(QString::fromLatin1(title))->isEnabled(); };
    m_ctl->menuForTableHeaderViewColumnIndex(header, 2);
    // The items are enabled or disabled when the menu is about to show, so the signal is sent by
    // hand instead of opening the menu.
    emit m_ctl->columnMenu()->aboutToShow();
    // Without rows there is no content to measure, so both auto size commands are off, while
    // hiding a column still works.
    EXPECT_FALSE(enabled("Auto Size Column"));
    EXPECT_FALSE(enabled("Auto Size All Columns"));
    EXPECT_TRUE(enabled("Hide Column"));
    load(touchAll({u"a-rather-long-file-name-for-the-column.mp3"_s}));
    // Status and Number can be neither hidden nor sized on their own, yet sizing all columns stays
    // available from them.
    for (int fixed : {0, 1}) {
        m_ctl->menuForTableHeaderViewColumnIndex(header, fixed);
        emit m_ctl->columnMenu()->aboutToShow();
        EXPECT_FALSE(enabled("Auto Size Column"));
        EXPECT_FALSE(enabled("Hide Column"));
        EXPECT_TRUE(enabled("Auto Size All Columns"));
    }
    const int statusWidth = header->sectionSize(0);
    m_ctl->menuForTableHeaderViewColumnIndex(header, 2);
    menuItem(QStringLiteral("Auto Size All Columns"))->trigger();
    // Sizing all columns passes over Status. The fileName column at index 2 grows to fit the long
    // name.
    EXPECT_EQ(header->sectionSize(0), statusWidth);
    EXPECT_GT(header->sectionSize(2), 100);
}

TEST_F(DQLibraryViewControllerTest, ResizedWidthsAreRememberedForTheNextBuild)
{
    QHeaderView* header = m_ctl->tableView()->horizontalHeader();
    const int artist = m_ctl->model()->columnOf(QStringLiteral("artist"));
    // Resizing in code stores the widths just as dragging the edge does. They are kept by column
    // identifier, and columns that were not resized are stored along with the new one.
    header->resizeSection(artist, 222);
    const QVariantMap stored =
        platform::UserDefaults::standard().objectForKey(DQLibraryColumns::kWidthsKey).toMap();
    EXPECT_EQ(stored.value(QStringLiteral("artist")).toDouble(), 222.0);
    EXPECT_TRUE(stored.contains(QStringLiteral("Status")));
    DQLibraryViewController other;
    other.view();
    // The same index works for the second table because both controllers show the same stored
    // columns.
    EXPECT_EQ(other.tableView()->horizontalHeader()->sectionSize(artist), 222);
}

TEST_F(DQLibraryViewControllerTest, DraggingAColumnStoresTheNewOrder)
{
    QHeaderView* header = m_ctl->tableView()->horizontalHeader();
    // Position 2 is fileName, the first column after Status and Number. Moving it to 4 shifts
    // duration and artist one place to the left.
    header->moveSection(2, 4);
    EXPECT_EQ(DQLibraryColumns::getColumnsFromUserdefaults(),
              (QStringList{u"duration"_s, u"artist"_s, u"fileName"_s, u"track"_s, u"date"_s}));
    // The identifiers follow the order on screen, with the two fixed columns counted, so fileName
    // is at 4 here and at 2 in the stored list.
    EXPECT_EQ(m_ctl->tableColumnIdentifiers().at(4), QStringLiteral("fileName"));
}

} // namespace
