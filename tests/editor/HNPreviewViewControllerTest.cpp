/*
 * Checks a preview that renders timed lyrics and highlights the line that belongs to the playback
 * position. A test loads a file and a lyric text, reports positions in seconds, and reads the
 * highlight either as selected text or as a start and length in the rendered text. The highlight
 * is kept between reports, so the order of the positions matters within a test.
 */
#include "EditorTestSupport.h"

#include "DQUIKit/DQSegmentedControl.h"
#include "Editor/Quenlit/HNMenuDisabledTextView.h"
#include "Editor/Quenlit/HNPreviewViewController.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTextBlock>

using namespace Qt::Literals::StringLiterals;

using namespace editortest;

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Both callbacks write to one list, so a test can check their order as well as their number.
class RecordingDelegate : public HNPreviewViewCtlDelegate {
public:
    void previewCtlDismissed() override { calls << QStringLiteral("dismissed"); }
    void previewOffsetClicked() override { calls << QStringLiteral("offset"); }
    QStringList calls;
};

class LyricPreviewTest : public ::testing::Test {
protected:
    void show(const char* lrc)
    {
        // The file has a title and an artist but no album, which the test of the labels depends
        // on.
        preview.flushWithAudio(makeFile({{u"title"_s, u"T"_s}, {u"artist"_s, u"A"_s}}), text(lrc));
    }
    // The highlighted text at the position.
    QString highlightedAt(double seconds)
    {
        // This moves the preview to the position before reading, so each call can change the state
        // that later checks see.
        preview.notifyPlayProgress(seconds);
        return preview.textView()->textCursor().selectedText();
    }
    Qt::Alignment alignment() const
    {
        // Only the first block is read; it stands for the whole text.
        return preview.textView()->document()->firstBlock().blockFormat().alignment();
    }

    HNPreviewViewController preview;
};

TEST_F(LyricPreviewTest, HighlightsTheLineWhoseTimeHasCome)
{
    show("[00:01.00]a\n[00:03.00]b");
    EXPECT_EQ(highlightedAt(2.0), text("[00:01.00]a"));
    // A line becomes current exactly at its time, and going back to 2.99 returns to the earlier
    // line.
    EXPECT_EQ(highlightedAt(3.0), text("[00:03.00]b"));
    EXPECT_EQ(highlightedAt(2.99), text("[00:01.00]a"));
}

TEST_F(LyricPreviewTest, BeforeTheFirstTimeTheHighlightStays)
{
    show("[00:01.00]a\n[00:03.00]b");
    EXPECT_EQ(preview.selectedRange(), (HNTextRange{0, 0}));
    preview.notifyPlayProgress(0.5);
    EXPECT_EQ(preview.selectedRange(), (HNTextRange{0, 0}));
    EXPECT_EQ(highlightedAt(3.5), text("[00:03.00]b"));
    // Going back to a point before the first time matches no line, so the last highlight stays
    // instead of being cleared.
    preview.notifyPlayProgress(0.5);
    EXPECT_EQ(preview.textView()->textCursor().selectedText(), text("[00:03.00]b"));
}

TEST_F(LyricPreviewTest, BeforeTheFirstTimedLineAnIdTagLineIsCurrent)
{
    show("[ti:Song]\n[00:01.00]a");
    // The tag line has no time of its own, yet it is current until the first timed line starts,
    // unlike a text that begins with a timed line.
    EXPECT_EQ(highlightedAt(0.5), text("[ti:Song]"));
    EXPECT_EQ(highlightedAt(1.0), text("[00:01.00]a"));
}

TEST_F(LyricPreviewTest, ALineWithTwoTimesShowsAndLightsTwice)
{
    show("[00:01.00][00:03.00]x\n[00:02.00]y");
    // The line with two times is split into two lines, and all lines are put in order of time,
    // each ending in a line break.
    EXPECT_EQ(preview.textView()->toPlainText(), text("[00:01.00]x\n[00:02.00]y\n[00:03.00]x\n"));
    EXPECT_EQ(preview.selectedRange(), (HNTextRange{0, 0}));
    preview.notifyPlayProgress(1.5);
    const HNTextRange first = preview.selectedRange();
    preview.notifyPlayProgress(3.5);
    const HNTextRange second = preview.selectedRange();
    EXPECT_EQ(first, (HNTextRange{0, 11}));
    // Each rendered line has 10 characters of time, one letter and a line break, 12 in all. The
    // third line therefore starts at 24, and its length of 11 leaves out the break.
    EXPECT_EQ(second, (HNTextRange{24, 11}));
}

TEST_F(LyricPreviewTest, TheSwitchRendersWithoutTagsAndTheHighlightFollows)
{
    show("[ti:T]\n[00:01.00]a");
    EXPECT_EQ(preview.textView()->toPlainText(), text("[ti:T]\n[00:01.00]a\n"));
    EXPECT_EQ(highlightedAt(1.0), text("[00:01.00]a"));
    preview.tagSwitch()->click();
    EXPECT_EQ(preview.textView()->toPlainText(), text("T\na\n"));
    EXPECT_EQ(highlightedAt(1.0), text("a"));
    // Without tags the text is "T", a break and "a", so the same lyric line now starts at 2 with
    // length 1. Ranges from before the switch no longer apply.
    EXPECT_EQ(preview.selectedRange(), (HNTextRange{2, 1}));
    EXPECT_EQ(highlightedAt(0.5), text("T"));
    preview.tagSwitch()->click();
    EXPECT_EQ(highlightedAt(1.0), text("[00:01.00]a"));
}

TEST_F(LyricPreviewTest, AnUpdatedTextIsRenderedAgain)
{
    show("[00:01.00]a");
    preview.notifyLrcTextUpdated(text("[00:02.00]a\n[00:03.00]b"));
    EXPECT_EQ(preview.lrcText(), text("[00:02.00]a\n[00:03.00]b"));
    EXPECT_EQ(highlightedAt(3.0), text("[00:03.00]b"));
}

TEST_F(LyricPreviewTest, AnEmptyTextHighlightsNothing)
{
    show("");
    // With no lines there is nothing to select at any position, and the range stays at its
    // starting value.
    preview.notifyPlayProgress(10);
    EXPECT_TRUE(preview.textView()->toPlainText().isEmpty());
    EXPECT_EQ(preview.selectedRange(), (HNTextRange{0, 0}));
}

TEST_F(LyricPreviewTest, ShowsTheFilesFacts)
{
    show("[00:01.00]a");
    EXPECT_EQ(preview.lblTitle()->text(), text("T"));
    EXPECT_EQ(preview.lblArtist()->text(), text("A"));
    EXPECT_TRUE(preview.lblAlbum()->text().isEmpty());
    EXPECT_TRUE(preview.textView()->isReadOnly());
    EXPECT_EQ(preview.textView()->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(LyricPreviewTest, AlignmentStartsCentredAndFollowsTheSegments)
{
    show("[00:01.00]a");
    EXPECT_EQ(alignment(), Qt::AlignHCenter);
    preview.aligenClick(0);
    EXPECT_EQ(alignment(), Qt::AlignLeft);
    preview.aligenClick(2);
    EXPECT_EQ(alignment(), Qt::AlignRight);
    // There is no segment 3, so the call changes nothing and the text stays on the right.
    preview.aligenClick(3);
    EXPECT_EQ(alignment(), Qt::AlignRight);
    preview.notifyLrcTextUpdated(text("[00:01.00]b"));
    // Rendering a new text keeps the chosen alignment and does not go back to centred.
    EXPECT_EQ(alignment(), Qt::AlignRight);
}

TEST_F(LyricPreviewTest, CloseRemovesTheViewThenTellsTheDelegate)
{
    RecordingDelegate delegate;
    preview.setDelegate(&delegate);
    QWidget editor;
    // Gives the view a parent so that its removal can be seen. A Qt parent deletes its children,
    // so closing must also detach the view before this local widget is destroyed.
    preview.view()->setParent(&editor);
    preview.offsetClick();
    preview.closeClicked();
    EXPECT_FALSE(preview.view()->parentWidget());
    // Asking for the offset reports only that, and the dismissal comes from closing alone.
    EXPECT_EQ(delegate.calls, QStringList({u"offset"_s, u"dismissed"_s}));
}

} // namespace
