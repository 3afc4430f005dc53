/*
 * Exercises the lyric editor against a fake main controller and the shared audio player. The
 * fixture tests open a file, place the caret or a play position, run an editor action and compare
 * the file's lyric, the view's text or the fake's call log. File and view may differ for a while:
 * typing reaches the file at once, but a time offset stays in the view until done, next or
 * previous writes it back. The player outlives a single test, so it is unloaded before and after.
 * The last test runs the editor inside its sheet window.
 */
#include "EditorTestSupport.h"
#include "LyricEditorTestSupport.h"

#include "DQUIKit/ProgressSliderView.h"
#include "Editor/Quenlit/DQLRCTextView.h"
#include "Editor/Quenlit/DQQuenlitViewCtl.h"
#include "Editor/Quenlit/DQQuenlitWindowCtl.h"
#include "Editor/Quenlit/HNMenuDisabledTextView.h"
#include "Editor/Quenlit/HNNoResponseTextFiled.h"
#include "Editor/Quenlit/HNPreviewViewController.h"
#include "player/RVAudioPlayer.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

using namespace editortest;

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

ZORAudioFilePtr lyricFile(const QString& lyric, const QString& fixture = QStringLiteral("mp3-id3v24.mp3"))
{
    ZORAudioFilePtr file = makeFile({{u"lyric"_s, lyric}, {u"title"_s, u"Song"_s}}, testsupport::fixturePath(fixture));
    // Gives the labels a known length: 185.25 seconds is 3 minutes and 5.25 seconds, shown as
    // 03:05.25.
    file->setDuration(185.25);
    return file;
}

class LyricEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A file left in the shared player by an earlier test would change what opening, the time
        // label and stamping do here.
        unloadSharedPlayer();
        editor.setMainCtl(&main);
        editor.view();
    }
    void TearDown() override { unloadSharedPlayer(); }

    void open(const ZORAudioFilePtr& opened)
    {
        file = opened;
        editor.flushWithAudioItem(file);
    }
    void caretAt(qsizetype position)
    {
        QTextCursor cursor = editor.textView()->textCursor();
        cursor.setPosition(int(position));
        editor.textView()->setTextCursor(cursor);
    }
    qsizetype caret() const { return editor.textView()->textCursor().position(); }
    QString lyric() const { return file->lyric().value_or(QString()); }
    // The file plays in the shared player, at the position.
    void playAt(double seconds)
    {
        // The order matters: the player must hold the file before trytoUpdatePlayerStatus looks at
        // it. The progress is then passed in by hand, so the tests get exact times without waiting
        // for playback.
        RVAudioPlayer::shareAudioPlayer().setPlayingMusic(file);
        editor.trytoUpdatePlayerStatus();
        editor.updatePlayerProgress(seconds);
    }

    // Declared before the editor, which keeps working with it, so that the editor is destroyed
    // first.
    FakeQuenlitMainCtl main;
    DQQuenlitViewCtl editor;
    ZORAudioFilePtr file;
};

// The text goes in through the view as typing would, and downClicked is not called: the edit alone
// must reach the file and be reported once.
TEST_F(LyricEditorTest, TypingStoresTheLyricAndMarksTheFileDirtyAtOnce)
{
    open(lyricFile(text("Hello")));
    ASSERT_FALSE(file->isDirty());
    caretAt(5);
    editor.textView()->insertPlainText(text("!"));
    EXPECT_EQ(lyric(), text("Hello!"));
    EXPECT_TRUE(file->isDirty());
    EXPECT_EQ(main.count(u"currentLyricChanged"_s), 1);
}

TEST_F(LyricEditorTest, TheWindowsRefreshKeepsCaretAndUndo)
{
    open(lyricFile(text("Hello\nWorld")));
    // The main controller answers a lyric change by flushing the same file back into the editor,
    // in the middle of the edit. That must not reload the text, or the caret would jump and the
    // undo step below would be gone.
    main.onLyricChanged = [this] { editor.flushWithAudioItem(file); };
    caretAt(11);
    editor.textView()->insertPlainText(text("s"));
    EXPECT_EQ(caret(), 12);
    EXPECT_EQ(editor.textView()->string(), text("Hello\nWorlds"));
    editor.textView()->undo();
    EXPECT_EQ(lyric(), text("Hello\nWorld"));
}

// The undo history must not cross files: undoing in the second file would otherwise bring back the
// first one's lyric and store it there.
TEST_F(LyricEditorTest, AnotherFileReplacesTheText)
{
    open(lyricFile(text("one")));
    open(lyricFile(text("two")));
    EXPECT_EQ(editor.textView()->string(), text("two"));
    EXPECT_FALSE(editor.textView()->document()->isUndoAvailable());
}

// The view holds the line break as a plain \n, so its text differs from the file's \r\n without
// any edit. Comparing the two strings would therefore be a wrong test for a change; done must
// write only after a real one.
TEST_F(LyricEditorTest, UntouchedTextWritesNothingEvenWhereTheViewNormalisesIt)
{
    open(lyricFile(text("a\r\nb")));
    editor.downClicked();
    EXPECT_EQ(lyric(), text("a\r\nb"));
    EXPECT_FALSE(file->isDirty());
    EXPECT_EQ(main.count(u"currentLyricChanged"_s), 0);
}

TEST_F(LyricEditorTest, OpeningStartsAFileThatIsNotLoaded)
{
    open(lyricFile(text("a")));
    EXPECT_EQ(main.count(u"playCurrentFile"_s), 1);
    // This file is in the player before it is opened, so the count stays at 1 instead of rising to
    // 2.
    ZORAudioFilePtr loaded = lyricFile(text("b"));
    RVAudioPlayer::shareAudioPlayer().setPlayingMusic(loaded);
    open(loaded);
    EXPECT_EQ(main.count(u"playCurrentFile"_s), 1);
}

// With another file loaded the label shows the idle form, which has a colon before the last pair
// of digits. With its own file it shows minutes, seconds and hundredths with a dot: 62.5 seconds
// is 1 minute and 2.50 seconds, so [01:02.50].
TEST_F(LyricEditorTest, TimeLabelHoldsTheTagOfThePlayPosition)
{
    open(lyricFile(text("a")));
    RVAudioPlayer::shareAudioPlayer().setPlayingMusic(lyricFile(text("other")));
    editor.trytoUpdatePlayerStatus();
    EXPECT_EQ(editor.lblTabTime()->text(), text("[00:00:00]"));
    playAt(7.25);
    EXPECT_EQ(editor.lblTabTime()->text(), text("[00:07.25]"));
    editor.updatePlayerProgress(62.5);
    EXPECT_EQ(editor.lblTabTime()->text(), text("[01:02.50]"));
    EXPECT_TRUE(editor.lblPlayerTime()->text().startsWith(text("01:02.50/")));
    EXPECT_DOUBLE_EQ(editor.prgSlider()->dCurValue(), 62.5);
    EXPECT_TRUE(editor.lblTabTime()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(editor.btnPlay()->text(), text("Play")) << "the loaded file is not playing";
}

// Repeated status updates must keep the token they have. A new observer on each update would leave
// the old ones running; the observer goes away as soon as another file is loaded.
TEST_F(LyricEditorTest, OneTimeObserverWhileTheFileIsLoaded)
{
    open(lyricFile(text("a")));
    EXPECT_FALSE(editor.playObserver());
    playAt(1.0);
    const std::optional<DQAVPlayer::ObserverToken> token = editor.playObserver();
    ASSERT_TRUE(token);
    editor.trytoUpdatePlayerStatus();
    editor.trytoUpdatePlayerStatus();
    EXPECT_EQ(editor.playObserver(), token);
    RVAudioPlayer::shareAudioPlayer().setPlayingMusic(lyricFile(text("other")));
    editor.trytoUpdatePlayerStatus();
    EXPECT_FALSE(editor.playObserver());
    EXPECT_EQ(editor.lblTabTime()->text(), text("[00:00:00]"));
}

// One stamping run: the lyric and caret position before it, and both after it. Positions count
// characters from the start of the whole text, line breaks included.
struct StampCase {
    const char* before;
    qsizetype caret;
    const char* after;
    qsizetype caretAfter;

    // Gives GoogleTest a readable name for a failing case in place of a dump of the struct's
    // bytes.
    friend void PrintTo(const StampCase& c, std::ostream* out) { *out << c.before << " @" << c.caret; }
};

class LyricEditorStamping : public LyricEditorTest, public ::testing::WithParamInterface<StampCase> {};

TEST_P(LyricEditorStamping, StampsAt62AndAHalfSeconds)
{
    open(lyricFile(text(GetParam().before)));
    playAt(62.5);
    caretAt(GetParam().caret);
    editor.insertTimeTag();
    EXPECT_EQ(lyric(), text(GetParam().after));
    EXPECT_EQ(caret(), GetParam().caretAfter);
    EXPECT_TRUE(file->isDirty());
}

// The tag goes in front of the line's words but behind tags already there, wherever the caret is
// in the line, and the caret moves to the next line. In the first case that is 10 characters of
// tag, 5 of "Hello" and the line break, so 16; the second has one more tag, so 26. The third
// stamps the last line, which gets a line break so that there is a next line: 6 + 10 + 5 + 1 = 22.
INSTANTIATE_TEST_SUITE_P(Lines, LyricEditorStamping, ::testing::Values(
    StampCase{"Hello\nWorld", 0, "[01:02.50]Hello\nWorld", 16},
    StampCase{"[00:10.00]Hello\nWorld", 0, "[00:10.00][01:02.50]Hello\nWorld", 26},
    StampCase{"Hello\nWorld", 8, "Hello\n[01:02.50]World\n", 22}));

TEST_F(LyricEditorTest, StampingWhileIdleInsertsTheIdleLabelAndAsksToPlay)
{
    open(lyricFile(text("x")));
    // Opening has already asked for playback once, so the log is emptied to count the stamping's
    // own request.
    main.calls.clear();
    caretAt(0);
    editor.insertTimeTag();
    EXPECT_EQ(lyric(), text("[00:00:00]x\n"));
    EXPECT_EQ(main.count(u"playCurrentFile"_s), 1);
}

// Each insertion trims its line, wraps it and moves the caret on, which is why one caretAt serves
// three calls. Unlike stamping, tagging the last line adds no line break. A line that already has
// its tag is refused, without even a report to the main controller.
TEST_F(LyricEditorTest, IdTagsWrapTheLineOrRefuse)
{
    open(lyricFile(text("  Artist Name  \nTitle\nMe")));
    caretAt(0);
    editor.insertArtistTag();
    editor.insertTitleTag();
    editor.insertEditedByTag();
    EXPECT_EQ(lyric(), text("[ar:Artist Name]\n[ti:Title]\n[by:Me]"));
    caretAt(0);
    const int writes = main.count(u"currentLyricChanged"_s);
    editor.insertArtistTag();
    EXPECT_EQ(main.count(u"currentLyricChanged"_s), writes);
    EXPECT_EQ(lyric(), text("[ar:Artist Name]\n[ti:Title]\n[by:Me]"));
}

// An id tag gives back the words it wraps, so [ti:Title] becomes Title, while a time tag is
// dropped whole. The single-line form must leave the tags of the other lines alone.
TEST_F(LyricEditorTest, DeletingOneLinesTagsAndAllTags)
{
    open(lyricFile(text("[ti:Title]\n[00:01.00]a\n[00:02.00]b")));
    caretAt(0);
    editor.deleteLineTag();
    EXPECT_EQ(lyric(), text("Title\n[00:01.00]a\n[00:02.00]b"));
    editor.deleteAllTags();
    EXPECT_EQ(lyric(), text("Title\na\nb"));
}

// Shifting changes just the view: 12.34 plus 1 second shows 13.34 while the file keeps 12.34,
// until downClicked writes it back.
TEST_F(LyricEditorTest, OffsetReachesTheFileAtDoneAndLeavesItDirty)
{
    open(lyricFile(text("[00:12.34]a")));
    editor.adjustTimeTag(1.0);
    EXPECT_EQ(editor.textView()->string(), text("[00:13.34]a"));
    EXPECT_EQ(lyric(), text("[00:12.34]a"));
    editor.downClicked();
    EXPECT_EQ(lyric(), text("[00:13.34]a"));
    EXPECT_TRUE(file->isDirty());
}

TEST_F(LyricEditorTest, NextAndPreviousWriteBackFirst)
{
    open(lyricFile(text("[00:01.00]a")));
    QStringList seen;
    // Records the lyric at the moment of each call, which proves the order: the file must hold the
    // shifted text before the main controller hears of the move to another file.
    main.onCall = [&](const QString& call) { seen << call + u' ' + lyric(); };
    editor.adjustTimeTag(1.0);
    editor.nextClicked();
    editor.adjustTimeTag(1.0);
    editor.prevClicked();
    EXPECT_EQ(seen,
              QStringList({u"currentLyricChanged [00:02.00]a"_s, u"nextDown [00:02.00]a"_s,
                           u"currentLyricChanged [00:03.00]a"_s, u"previousDown [00:03.00]a"_s}));
    EXPECT_TRUE(file->isDirty());
}

// The shift carries over into minutes: 59 plus 1.5 seconds is 60.5, so 01:00.50. Accepting text
// that is no number, or rejecting the dialog with a valid number in it, must leave the text as it
// is; the last check covers both.
TEST_F(LyricEditorTest, OffsetDialogShiftsByTheTypedNumber)
{
    open(lyricFile(text("[00:59.00]a")));
    editor.moveForward();
    ASSERT_TRUE(editor.offsetDialog());
    EXPECT_TRUE(editor.offsetDialog()->isVisible());
    editor.lblOffsetTime()->setText(text("1.5"));
    editor.offsetDialog()->accept();
    EXPECT_EQ(editor.textView()->string(), text("[01:00.50]a"));
    editor.moveForward();
    editor.lblOffsetTime()->setText(text("soon"));
    editor.offsetDialog()->accept();
    editor.moveForward();
    editor.lblOffsetTime()->setText(text("-5"));
    editor.offsetDialog()->reject();
    EXPECT_EQ(editor.textView()->string(), text("[01:00.50]a"));
}

struct CaretStatusCase {
    qsizetype location;
    const char* status;

    friend void PrintTo(const CaretStatusCase& c, std::ostream* out) { *out << "@" << c.location; }
};

class LyricEditorCaretStatus : public LyricEditorTest, public ::testing::WithParamInterface<CaretStatusCase> {};

TEST_P(LyricEditorCaretStatus, ShowsLineAndColumn)
{
    open(lyricFile(text("ab\ncd\nef")));
    caretAt(GetParam().location);
    EXPECT_EQ(editor.lblStatus()->text(), text(GetParam().status));
}

INSTANTIATE_TEST_SUITE_P(Locations, LyricEditorCaretStatus, ::testing::Values(
    CaretStatusCase{6, "Line : 03 | Colume : 01"}, CaretStatusCase{8, "Line : 03 | Colume : 03"},
    CaretStatusCase{3, "Line : 02 | Colume : 01"}, CaretStatusCase{2, "Line : 01 | Colume : 03"}));

TEST_F(LyricEditorTest, TheCaretIsWideAndGreen)
{
    open(lyricFile(text("Hello")));
    EXPECT_EQ(editor.textView()->caretRect().width(), 3);
    EXPECT_EQ(editor.textView()->insertionPointColor(), QColor::fromRgbF(0.118f, 0.663f, 0.337f, 1.0f));
    // Painted where it stands, in its colour.
    QWidget window;
    editor.view()->setParent(&window);
    window.resize(600, 400);
    window.show();
    window.activateWindow();
    editor.textView()->setFocus();
    // Activation and focus arrive through the event loop, and a text view paints its caret only
    // while focused.
    testsupport::spinUntil([&] { return editor.textView()->hasFocus(); }, 1000);
    ASSERT_TRUE(editor.textView()->hasFocus());
    caretAt(2);
    const QRect caret = editor.textView()->caretRect();
    const QImage image = editor.textView()->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(caret.center()).rgb(), editor.textView()->insertionPointColor().rgb());
    // A widget deletes its children, so the view is taken out before the local window is
    // destroyed; the editor still uses it.
    editor.view()->setParent(nullptr);
}

TEST_F(LyricEditorTest, DraggingTheSliderShowsPositionAndLength)
{
    open(lyricFile(text("a")));
    editor.sliderViewDidChangeValue(editor.prgSlider(), 62.5);
    EXPECT_EQ(editor.lblPlayerTime()->text(), text("01:02.50/03:05.25"));
    EXPECT_DOUBLE_EQ(editor.prgSlider()->dLength(), 185.25);
}

// The preview is a child of the editor's view and takes the place of the scroll view, which is
// hidden meanwhile. Opening another file feeds the open preview too. At 2.5 seconds the line
// stamped 00:02.00 is current, and its range covers all 11 characters, the 10 of the tag and the
// "b".
TEST_F(LyricEditorTest, PreviewCoversTheTextUntilItIsClosed)
{
    open(lyricFile(text("[00:01.00]a")));
    editor.previewClicked();
    HNPreviewViewController* preview = editor.previewingCtl();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(editor.editorScrollView()->isHidden());
    EXPECT_EQ(preview->view()->parentWidget(), editor.view());
    EXPECT_EQ(preview->lrcText(), text("[00:01.00]a"));
    open(lyricFile(text("[00:02.00]b")));
    EXPECT_EQ(preview->lrcText(), text("[00:02.00]b"));
    editor.updatePlayerProgress(2.5);
    EXPECT_EQ(preview->selectedRange(), (HNTextRange{0, 11}));
    preview->closeClicked();
    EXPECT_FALSE(editor.previewingCtl());
    EXPECT_FALSE(editor.editorScrollView()->isHidden());
}

TEST_F(LyricEditorTest, TheOffsetReachesAShownPreview)
{
    open(lyricFile(text("[00:01.00]a")));
    editor.previewClicked();
    editor.adjustTimeTag(1.0);
    EXPECT_EQ(editor.previewingCtl()->lrcText(), text("[00:02.00]a"));
}

// A button that took the focus would pull it out of the text while the user stamps line after
// line. The strings are the keys the editor files its buttons under, colon included.
TEST_F(LyricEditorTest, EveryOperationHasAButtonWithAKeyThatLeavesTheFocusInTheText)
{
    for (const char* action : {"insertTimeTag:", "insertArtistTag:", "insertTitleTag:", "insertEditedByTag:",
                               "deleteLineTag:", "deleteAllTags:", "moveForward:", "previewClicked:",
                               "prevClicked:", "nextClicked:", "downClicked:"}) {
        QPushButton* button = editor.button(QString::fromLatin1(action));
        ASSERT_TRUE(button) << action;
        EXPECT_FALSE(button->shortcut().isEmpty()) << action;
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << action;
    }
    open(lyricFile(text("[ar:X]\n[00:01.00]a")));
    editor.button(QStringLiteral("deleteAllTags:"))->click();
    EXPECT_EQ(lyric(), text("X\na"));
    editor.button(QStringLiteral("nextClicked:"))->click();
    EXPECT_EQ(main.count(u"nextDown"_s), 1);
}

// Both ways out must end the sheet with the same code and write the pending offset back first, so
// Escape does not discard the edit. The callback sets an empty optional, which tells "never
// called" from any code.
TEST(LyricEditorSheet, DoneAndEscapeEndTheSheetAfterWritingBack)
{
    unloadSharedPlayer();
    QWidget parent;
    FakeQuenlitMainCtl main;
    for (bool escape : {false, true}) {
        DQQuenlitWindowCtl sheet;
        sheet.quenlitCtl()->setMainCtl(&main);
        ZORAudioFilePtr file = lyricFile(text("[00:01.00]a"));
        sheet.quenlitCtl()->flushWithAudioItem(file);
        std::optional<int> ended;
        sheet.openSheet(&parent, [&](int code) { ended = code; });
        EXPECT_EQ(sheet.sheetParent(), &parent);
        sheet.quenlitCtl()->adjustTimeTag(1.0);
        if (escape)
            sheet.window()->reject();
        else
            sheet.quenlitCtl()->downClicked();
        EXPECT_EQ(ended, -1002);
        EXPECT_EQ(file->lyric(), text("[00:02.00]a"));
        EXPECT_FALSE(sheet.sheetParent());
    }
    unloadSharedPlayer();
}

} // namespace
