/*
 * Exercises the lyrics panel on files built in memory: showing one or several lyrics, typing,
 * restoring, applying to all, searching the web and opening the separate lyric editor. The fixture
 * stores known search sites and clears the stored alignment before each test, because user
 * defaults, the URL handler and the player are shared by the whole process. Tests put files in
 * through show() and text through type(), then compare the widgets with the values and dirty flags
 * of the files. Searches end in a handler that records the URL, so no browser opens.
 */
#include "EditorTestSupport.h"
#include "LyricEditorTestSupport.h"

#include "DQUIKit/DQSegmentedControl.h"
#include "Editor/DQLyricsViewController.h"
#include "Editor/Quenlit/DQLRCTextView.h"
#include "Editor/Quenlit/DQQuenlitViewCtl.h"
#include "Editor/Quenlit/DQQuenlitWindowCtl.h"
#include "app/controls/DQMyTextView.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

using namespace editortest;

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The lyric is inserted last and so replaces one given in the other tags. Without a path the file
// points at the MP3 fixture; a test passes its own path when the file name matters.
ZORAudioFilePtr lyricFile(const char* lyric, const ZORAudioFile::TagDic& more = {}, const QString& path = {})
{
    ZORAudioFile::TagDic values = more;
    values.insert(QStringLiteral("lyric"), text(lyric));
    return makeFile(values, path.isEmpty() ? testsupport::fixturePath(QStringLiteral("mp3-id3v24.mp3")) : path);
}

class LyricsPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        silenceSaveAllTip();
        unloadSharedPlayer();
        platform::UserDefaults::standard().removeObject(LyricAligenKey);
        // Two sites with known formats, one with the placeholders in the path and one in the
        // query. Tests address them as index 0 and 1.
        platform::UserDefaults::standard().setObject(
            DQLyricSearchSitesKey,
            QVariantList{
                QVariantMap{{u"title"_s, u"Wiki"_s}, {u"format"_s, u"http://127.0.0.1/wiki/%@:%@"_s}},
                QVariantMap{{u"title"_s, u"Search"_s}, {u"format"_s, u"http://127.0.0.1/search?q=%@+%@&lang=en"_s}}});
    }
    void TearDown() override
    {
        // The handlers set by tests capture local variables by reference, so none may stay
        // installed once the test has returned.
        platform::Workspace::setUrlHandler({});
        unloadSharedPlayer();
    }
    void show(const QList<ZORAudioFilePtr>& list)
    {
        // Kept so that tests can look at the files after the panel has worked on them; the panel
        // gets the same shared objects.
        files = list;
        panel.view();
        panel.flushWithAudioItems(list);
    }
    void type(const QString& typed)
    {
        // textCursor() returns a copy, so moving it has no effect on the view until it is set
        // back. Typing at the end makes the outcome predictable: "a" followed by "b" gives "ab".
        QTextCursor cursor = panel.txtContent()->textCursor();
        cursor.movePosition(QTextCursor::End);
        panel.txtContent()->setTextCursor(cursor);
        panel.txtContent()->insertPlainText(typed);
    }
    Qt::Alignment alignment() const { return panel.txtContent()->document()->defaultTextOption().alignment(); }

    DQLyricsViewController panel;
    QList<ZORAudioFilePtr> files;
};

TEST_F(LyricsPanelTest, WithoutAStoredAlignmentTheTextIsCentred)
{
    show({lyricFile("a")});
    EXPECT_EQ(panel.ctlAligen()->selectedSegment(), 1);
    EXPECT_EQ(alignment(), Qt::AlignHCenter);
    // Segments 0, 1 and 2 stand for left, centre and right. A click has to change the text and
    // also store the choice, as a 64-bit integer rather than as text.
    panel.ctlAligen()->segmentButton(2)->click();
    EXPECT_EQ(alignment(), Qt::AlignRight);
    const QVariant stored = platform::UserDefaults::standard().objectForKey(LyricAligenKey);
    EXPECT_EQ(stored.typeId(), QMetaType::LongLong);
    EXPECT_EQ(stored.toInt(), 2);
}

// Uses no fixture, because the fixture removes the stored alignment and already owns a panel. Here
// the value has to be in place before the panel is created. The suite has a name of its own, as
// GoogleTest does not allow TEST and TEST_F to share one.
TEST(LyricsPanelAlignment, AStoredSegmentIsSelected)
{
    platform::UserDefaults::standard().setInteger(LyricAligenKey, 0);
    DQLyricsViewController panel;
    panel.view();
    EXPECT_EQ(panel.ctlAligen()->selectedSegment(), 0);
    EXPECT_EQ(panel.txtContent()->document()->defaultTextOption().alignment(), Qt::AlignLeft);
    // No TearDown does this here, and a value left behind would reach later tests.
    platform::UserDefaults::standard().removeObject(LyricAligenKey);
}

TEST_F(LyricsPanelTest, DifferentLyricsWriteNothingUntilTheUserTypes)
{
    show({lyricFile("one"), lyricFile("two")});
    EXPECT_TRUE(panel.txtContent()->toPlainText().isEmpty());
    EXPECT_EQ(panel.txtContent()->placeholder(), text("<Multiple Values>"));
    EXPECT_FALSE(panel.chkApplyAll()->isEnabled());
    // The view is empty although the files have lyrics. Writing back what it shows would erase
    // both, so serializing must do nothing, before and after the same files are shown again.
    panel.serializeToAudioItem();
    panel.flushWithAudioItems(files);
    panel.serializeToAudioItem();
    EXPECT_EQ(valuesOf(files, u"lyric"_s), QStringList({u"one"_s, u"two"_s}));
    EXPECT_FALSE(files.at(0)->isDirty() || files.at(1)->isDirty());
    // Real typing is the point at which the panel may write, and then the one text goes to both
    // files.
    type(text("new"));
    EXPECT_EQ(valuesOf(files, u"lyric"_s), QStringList({u"new"_s, u"new"_s}));
    EXPECT_TRUE(files.at(0)->isDirty() && files.at(1)->isDirty());
}

TEST_F(LyricsPanelTest, ALyricTheViewShowsDifferentlyIsLeftAlone)
{
    // A text document turns \r\n into a plain newline and hands out no-break spaces as ordinary
    // ones, so the shown text differs from the stored lyric with no edit made. Comparing the two
    // naively would make the file dirty and change its lyric.
    show({lyricFile("a\r\nb\u00A0c")});
    panel.serializeToAudioItem();
    EXPECT_EQ(files.at(0)->lyric(), text("a\r\nb\u00A0c"));
    EXPECT_FALSE(files.at(0)->isDirty());
}

TEST_F(LyricsPanelTest, EditorButtonOnlyForOneFile)
{
    show({lyricFile("a")});
    EXPECT_TRUE(panel.btnLrcSetting()->isEnabled());
    EXPECT_TRUE(panel.chkApplyAll()->isEnabled());
    // Two files with equal lyrics can still apply to all, since there is one common value, but the
    // editor works on a single file. With an empty selection everything is off.
    show({lyricFile("a"), lyricFile("a")});
    EXPECT_FALSE(panel.btnLrcSetting()->isEnabled());
    EXPECT_TRUE(panel.chkApplyAll()->isEnabled());
    show({});
    EXPECT_FALSE(panel.btnLrcSetting()->isEnabled());
    EXPECT_FALSE(panel.chkApplyAll()->isEnabled());
    EXPECT_FALSE(panel.btnLrcDownload()->isEnabled());
}

TEST_F(LyricsPanelTest, TheDownloadButtonRunsTheWindowsAction)
{
    show({lyricFile("a")});
    EXPECT_FALSE(panel.btnLrcDownload()->isEnabled()) << "no download command given";
    int downloads = 0;
    panel.setLrcDownloadAction([&] { ++downloads; });
    // The files are shown again after the action is set, and the button is checked only after
    // that.
    show({lyricFile("a")});
    ASSERT_TRUE(panel.btnLrcDownload()->isEnabled());
    panel.btnLrcDownload()->click();
    EXPECT_EQ(downloads, 1);
}

TEST_F(LyricsPanelTest, RestoreButtonFollowsTheDirtyLyric)
{
    show({lyricFile("a")});
    // Created after the files are shown, so that notifications sent while filling the panel are
    // not counted.
    RestoreStatusRecorder notes;
    EXPECT_TRUE(panel.btnRestore()->isHidden());
    type(text("b"));
    EXPECT_FALSE(panel.btnRestore()->isHidden());
    EXPECT_TRUE(panel.groupIsDirty());
    type(text("c"));
    // One notification for two edits: only the step from unchanged to changed is announced, not
    // each keystroke. The restore below is the second change of state and brings the count to 2.
    EXPECT_EQ(notes.count(u"lyric"_s), 1);
    panel.btnRestore()->click();
    EXPECT_TRUE(panel.btnRestore()->isHidden());
    EXPECT_EQ(panel.txtContent()->toPlainText(), text("a"));
    EXPECT_EQ(files.at(0)->lyric(), text("a"));
    EXPECT_EQ(notes.count(u"lyric"_s), 2);
    EXPECT_EQ(notes.total(), 2);
}

// Check-all carries a lyric the files share; an empty one only from a box ticked by hand.
TEST_F(LyricsPanelTest, ApplyToAllCarriesTheFirstFilesLyric)
{
    show({lyricFile("same"), lyricFile("same")});
    EXPECT_EQ(panel.getApplyAllItems(), QList<QVariantMap>());
    panel.switchAllApplyToAllCheckboxState(1);
    EXPECT_EQ(panel.getApplyAllItems(),
              QList<QVariantMap>({QVariantMap{{u"MapKey"_s, u"lyric"_s}, {u"String"_s, u"same"_s}}}));
    panel.switchAllApplyToAllCheckboxState(0);
    EXPECT_EQ(panel.getApplyAllItems(), QList<QVariantMap>());
    show({lyricFile(""), lyricFile("")});
    panel.switchAllApplyToAllCheckboxState(1);
    EXPECT_EQ(panel.getApplyAllItems(), QList<QVariantMap>()) << "check-all ticked an empty lyric";
    // A click on the box itself is taken as intent, so here the empty lyric is carried, as a way
    // to clear it in the other files.
    panel.chkApplyAll()->click();
    EXPECT_EQ(panel.getApplyAllItems(),
              QList<QVariantMap>({QVariantMap{{u"MapKey"_s, u"lyric"_s}, {u"String"_s, u""_s}}}));
    panel.switchAllApplyToAllCheckboxState(0);
    show({lyricFile("one"), lyricFile("two")});
    // Files with different lyrics have no common value to carry, so check-all must leave the box
    // alone.
    panel.switchAllApplyToAllCheckboxState(1);
    EXPECT_EQ(panel.getApplyAllItems(), QList<QVariantMap>());
}

TEST_F(LyricsPanelTest, SearchEncodesArtistAndTitleApart)
{
    show({lyricFile("", {{u"artist"_s, u"A & B"_s}, {u"title"_s, u"What? #1/2"_s}})});
    const std::optional<QUrl> url = panel.searchURL(1);
    ASSERT_TRUE(url);
    // Artist and title are encoded before they go into the format, while the format's own
    // characters stay. The & of "A & B" becomes %26 and cannot start a new query item; the #
    // becomes %23 and cannot start a fragment; the + between the two is the format's.
    EXPECT_EQ(url->toString(QUrl::FullyEncoded),
              text("http://127.0.0.1/search?q=A%20%26%20B+What%3F%20%231%2F2&lang=en"));
    EXPECT_EQ(url->path(), text("/search"));
    EXPECT_FALSE(url->hasFragment());
    // Just q and lang. A bare & from the artist would have made a third item.
    EXPECT_EQ(QUrlQuery(*url).queryItems().size(), 2);
    EXPECT_EQ(panel.searchURL(0)->toString(QUrl::FullyEncoded),
              text("http://127.0.0.1/wiki/A%20%26%20B:What%3F%20%231%2F2"));
    // One past the last of the two stored sites, then a negative index: both give no URL.
    EXPECT_FALSE(panel.searchURL(2));
    EXPECT_FALSE(panel.searchURL(-1));
}

TEST_F(LyricsPanelTest, AnEmptyTitleSearchesTheFileName)
{
    show({lyricFile("", {{u"artist"_s, u"Me"_s}}, QStringLiteral("/m/Song One.mp3"))});
    QList<QUrl> opened;
    platform::Workspace::setUrlHandler([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // The site is taken from the current entry of the combo box, so it has to be chosen before the
    // search is started.
    panel.pBtnSites()->setCurrentIndex(1);
    panel.searchLyricDown();
    ASSERT_EQ(opened.size(), 1);
    // The title is missing, so the file name without folder and extension takes its place:
    // "/m/Song One.mp3" gives "Song One".
    EXPECT_EQ(opened.first().toString(QUrl::FullyEncoded), text("http://127.0.0.1/search?q=Me+Song%20One&lang=en"));
    show({});
    // With no files there is nothing to search for, and the count below stays at 1.
    panel.searchLyricDown();
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(LyricsPanelTest, TheRegisteredSitesAreNamedAndSearchForTheArtistAndTitle)
{
    auto& defaults = platform::UserDefaults::standard();
    // The fixture's own two sites are removed first, so that the registered ones come into use.
    // This happens before show(), which has the panel build its view.
    defaults.removeObject(DQLyricSearchSitesKey);
    defaults.registerDefaults({{DQLyricSearchSitesKey, DQDefaultLyricSearchSites()}});
    show({lyricFile("", {{u"artist"_s, u"Zoë"_s}, {u"title"_s, u"Blue Moon"_s}})});
    QList<QUrl> opened;
    platform::Workspace::setUrlHandler([&](const QUrl& url) {
        opened << url;
        return true;
    });
    ASSERT_EQ(panel.pBtnSites()->count(), 7);
    QStringList titles;
    for (int site = 0; site < panel.pBtnSites()->count(); ++site) {
        titles << panel.pBtnSites()->itemText(site);
        panel.pBtnSites()->setCurrentIndex(site);
        panel.searchLyricDown();
    }
    EXPECT_FALSE(titles.contains(QString())) << titles.join(u',').toStdString();
    // A set drops duplicates, so its size shows that no two sites share a title.
    EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()).size(), 7);
    ASSERT_EQ(opened.size(), 7);
    for (const QUrl& url : opened) {
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
        EXPECT_FALSE(url.host().isEmpty());
        // The ë has to be encoded as its UTF-8 bytes C3 AB and the blank as %20, with a literal +
        // between artist and title, whatever the rest of the site's URL looks like.
        EXPECT_TRUE(url.query(QUrl::FullyEncoded).contains(text("Zo%C3%AB+Blue%20Moon")))
            << url.toString().toStdString();
    }
}

TEST_F(LyricsPanelTest, TheEditorOpensAsASheetAndIsMadeAnewEachTime)
{
    FakeQuenlitMainCtl main;
    panel.setMainCtl(&main);
    show({lyricFile("[00:01.00]a")});
    EXPECT_FALSE(panel.isEdittingLyric());
    panel.lyricsettingsClicked();
    DQQuenlitWindowCtl* first = panel.editorCtl();
    ASSERT_TRUE(first);
    EXPECT_TRUE(panel.isEdittingLyric());
    EXPECT_EQ(first->quenlitCtl()->audioFile(), files.at(0));
    EXPECT_EQ(first->quenlitCtl()->textView()->string(), text("[00:01.00]a"));
    // An open editor follows the selection.
    ZORAudioFilePtr next = lyricFile("b");
    panel.flushWithAudioItems({next});
    EXPECT_EQ(first->quenlitCtl()->audioFile(), next);
    // Done closes the sheet and the panel lets go of its editor, so the pointer taken above is not
    // used from here on.
    first->quenlitCtl()->downClicked();
    EXPECT_FALSE(panel.editorCtl());
    EXPECT_FALSE(panel.isEdittingLyric());
    panel.lyricsettingsClicked();
    ASSERT_TRUE(panel.editorCtl());
    EXPECT_TRUE(panel.isEdittingLyric());
    // Closes the second editor as well, so that no sheet is left open when the test ends.
    panel.editorCtl()->quenlitCtl()->downClicked();
}

TEST_F(LyricsPanelTest, TheEditorsLyricComesBackThroughTheWindow)
{
    FakeQuenlitMainCtl main;
    // Stands in for the window: an edit in the editor reports here, and the panel then reloads its
    // text from the file. Without this link the panel would keep showing the old lyric.
    main.onLyricChanged = [this] { panel.refreshViewCtl(); };
    panel.setMainCtl(&main);
    show({lyricFile("a")});
    type(text("b"));
    panel.lyricsettingsClicked();
    DQQuenlitViewCtl* editor = panel.editorCtl()->quenlitCtl();
    // The editor starts from the file's current lyric, including what was just typed in the panel
    // and not yet saved.
    EXPECT_EQ(editor->textView()->string(), text("ab"));
    // Goes in wherever the editor's caret stands. The checks below therefore compare with the
    // editor's own text instead of a fixed string.
    editor->textView()->insertPlainText(text("!"));
    EXPECT_EQ(panel.txtContent()->toPlainText(), editor->textView()->string());
    EXPECT_EQ(files.at(0)->lyric(), editor->textView()->string());
    EXPECT_FALSE(panel.btnRestore()->isHidden());
    editor->downClicked();
}

} // namespace
