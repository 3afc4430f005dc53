#include "Editor/Quenlit/DQLrcTagOperations.h"

#include <gtest/gtest.h>

#include <QTextDocument>

#include <limits>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A document holding the text, and the operations on it.
struct Lyric {
    explicit Lyric(const QString& text) { document.setPlainText(text); }
    QString text() const { return DQLrcTagOperations::textOf(document); }

    QTextDocument document;
    DQLrcTagOperations operations{&document};
};

// One edit of the caret's line: what it does, the text and caret before and after (none: the
// edit refused and changed nothing).
struct LineEditCase {
    const char* edit;
    const char* before;
    qsizetype caret;
    const char* after;
    std::optional<qsizetype> caretAfter;

    friend void PrintTo(const LineEditCase& c, std::ostream* out)
    {
        *out << c.edit << " on " << c.before << " @" << c.caret;
    }
};

std::optional<qsizetype> runEdit(DQLrcTagOperations& operations, const QString& edit, qsizetype caret)
{
    // "time [tag]", "id key" or "delete".
    const QString argument = edit.section(u' ', 1);
    if (edit.startsWith(QLatin1String("time")))
        return operations.insertTimeTag(caret, argument);
    if (edit.startsWith(QLatin1String("id")))
        return operations.insertPropertyTag(caret, argument);
    return operations.deleteLineTag(caret);
}

class LineEdit : public ::testing::TestWithParam<LineEditCase> {};

TEST_P(LineEdit, ChangesTheCaretLineAndMovesOn)
{
    Lyric lyric(text(GetParam().before));
    EXPECT_EQ(runEdit(lyric.operations, text(GetParam().edit), GetParam().caret), GetParam().caretAfter);
    EXPECT_EQ(lyric.text(), text(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(TimeTags, LineEdit, ::testing::Values(
    // First line: the caret goes to the start of the next line.
    LineEditCase{"time [01:02.50]", "Hello\nWorld", 0, "[01:02.50]Hello\nWorld", 16},
    // A tagged line gets its second tag behind the first, wherever the caret stood on it.
    LineEditCase{"time [01:02.50]", "[00:10.00]Hello\nWorld", 12, "[00:10.00][01:02.50]Hello\nWorld", 26},
    // The caret lands behind the next line's own tags.
    LineEditCase{"time [01:02.50]", "a\n[00:20.00]W", 0, "[01:02.50]a\n[00:20.00]W", 22},
    // The last line: a new empty line follows and takes the caret.
    LineEditCase{"time [01:02.50]", "a\nb", 2, "a\n[01:02.50]b\n", 14},
    // A next line of tags only ends at the end of the text: a new line follows too.
    LineEditCase{"time [01:02.50]", "a\n[00:20.00]", 1, "[01:02.50]a\n[00:20.00]\n", 23},
    // While the file is not playing the idle label is inserted as it reads.
    LineEditCase{"time [00:00:00]", "x", 0, "[00:00:00]x\n", 12},
    LineEditCase{"time [01:02.50]", "", 0, "[01:02.50]\n", 11},
    // Positions count UTF-16 units: the emoji is two.
    LineEditCase{"time [01:02.50]", "\xF0\x9F\x98\x80\nb", 3, "\xF0\x9F\x98\x80\n[01:02.50]b\n", 15}));

INSTANTIATE_TEST_SUITE_P(IdTags, LineEdit, ::testing::Values(
    LineEditCase{"id ar", "  Artist Name  \nx", 3, "[ar:Artist Name]\nx", 17},
    LineEditCase{"id ti", "Title", 5, "[ti:Title]", 10},
    LineEditCase{"id by", "a\nMe", 2, "a\n[by:Me]", 9},
    // Refusals: the line already holds that tag; an empty line.
    LineEditCase{"id ar", "[ar:X]", 0, "[ar:X]", std::nullopt},
    LineEditCase{"id ar", "a\n\nb", 2, "a\n\nb", std::nullopt},
    // Another ID tag is wrapped like any text.
    LineEditCase{"id ar", "[ti:T]", 0, "[ar:[ti:T]]", 11}));

INSTANTIATE_TEST_SUITE_P(Deletions, LineEdit, ::testing::Values(
    LineEditCase{"delete", "[ti:Title]\nx", 0, "Title\nx", 6},
    LineEditCase{"delete", "a\n[00:01.00]", 3, "a\n", 2},
    LineEditCase{"delete", "[00:12.34][00:45.10]Hello", 0, "Hello", 5},
    LineEditCase{"delete", "Hello", 2, "Hello", std::nullopt},
    LineEditCase{"delete", "", 0, "", std::nullopt},
    // An empty ID tag leaves an empty line.
    LineEditCase{"delete", "[ar:]\nb", 0, "\nb", 1}));

TEST(LineEdit, TimeTagsCanBeUndone)
{
    Lyric lyric(text("Hello"));
    lyric.operations.insertTimeTag(0, text("[01:02.50]"));
    lyric.document.undo();
    lyric.document.undo();
    EXPECT_EQ(lyric.text(), text("Hello"));
}

TEST(AllTagsDeletion, CleansEveryLineInOneStep)
{
    Lyric lyric(text("[ar:X]\n[00:01.00]a\nplain\n[00:02.00][00:03.00]b"));
    EXPECT_EQ(lyric.operations.deleteAllTags(), 11);
    EXPECT_EQ(lyric.text(), text("X\na\nplain\nb"));
    lyric.document.undo();
    EXPECT_EQ(lyric.text(), text("[ar:X]\n[00:01.00]a\nplain\n[00:02.00][00:03.00]b"));
}

TEST(AllTagsDeletion, WithoutTagsChangesNothing)
{
    Lyric lyric(text("a\nb"));
    EXPECT_EQ(lyric.operations.deleteAllTags(), std::nullopt);
    EXPECT_FALSE(lyric.document.isUndoAvailable());
}

struct OffsetCase {
    const char* before;
    double offset;
    const char* after;

    friend void PrintTo(const OffsetCase& c, std::ostream* out) { *out << c.before << " " << c.offset; }
};

class TimeTagOffset : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(TimeTagOffset, ShiftsEveryTimeTag)
{
    Lyric lyric(text(GetParam().before));
    EXPECT_EQ(lyric.operations.adjustTimeTag(GetParam().offset), text(GetParam().before) != text(GetParam().after));
    EXPECT_EQ(lyric.text(), text(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Offsets, TimeTagOffset, ::testing::Values(
    OffsetCase{"[00:12.34]a", 1.0, "[00:13.34]a"},
    OffsetCase{"[00:10.00]a\n[00:20.00]b", 0.01, "[00:10.01]a\n[00:20.01]b"},
    OffsetCase{"[00:10.00]a", 0.005, "[00:10.00]a"},
    OffsetCase{"[00:10.00]a", -0.005, "[00:10.00]a"},
    OffsetCase{"[00:59.00]a", 1.5, "[01:00.50]a"},
    OffsetCase{"[00:03.00]a", -5.0, "[00:00.00]a"},
    OffsetCase{"[00:01.00][00:02.00]x", 1.5, "[00:02.50][00:03.50]x"},
    // Short forms come out in full, each at its place, also on later lines.
    OffsetCase{"[1:2.3][1:4.5]x\n[1:2.3]y", 1.0, "[01:03.30][01:05.50]x\n[01:03.30]y"},
    // Blanks before a tag go with it; ID tags and plain lines stay.
    OffsetCase{"[ar:X]\n  [00:01.00]a\nplain", 2.0, "[ar:X]\n[00:03.00]a\nplain"},
    OffsetCase{"no tags", 1.0, "no tags"},
    OffsetCase{"[00:01.00]a", std::numeric_limits<double>::quiet_NaN(), "[00:01.00]a"}));

struct CaretLineCase {
    qsizetype location;
    qsizetype index;
    qsizetype start;

    friend void PrintTo(const CaretLineCase& c, std::ostream* out) { *out << "@" << c.location; }
};

class CaretLine : public ::testing::TestWithParam<CaretLineCase> {};

TEST_P(CaretLine, IsTheFirstLineWhoseSpanHoldsTheLocation)
{
    const std::optional<DQLrcLine> line = DQLrcTagOperations::lineAt(text("ab\ncd\nef"), GetParam().location);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->index, GetParam().index);
    EXPECT_EQ(line->start, GetParam().start);
}

INSTANTIATE_TEST_SUITE_P(Locations, CaretLine, ::testing::Values(
    CaretLineCase{0, 0, 0}, CaretLineCase{2, 0, 0}, CaretLineCase{3, 1, 3}, CaretLineCase{6, 2, 6},
    CaretLineCase{8, 2, 6}));

TEST(CaretLine, NoneBeyondTheText)
{
    EXPECT_FALSE(DQLrcTagOperations::lineAt(text("ab"), 3));
}

TEST(LyricDocumentText, KeepsNoBreakSpacesAndLineSeparators)
{
    const QString original = QStringLiteral("a\u00A0b\u2028c\nd");
    Lyric lyric(original);
    EXPECT_EQ(lyric.text(), original);
}

} // namespace
