/*
 * Checks a set of path strings: a path counts once, membership survives growth and removal, and a
 * copy is independent of its source.
 */
#include "library/DQPathSet.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// arg() replaces both %1 places, so the paths differ only in their number and share a long
// beginning.
QString pathNumber(int i) { return u"/music/artist %1/album/%1 title.mp3"_s.arg(i); }

} // namespace

TEST(DQPathSet, KeepsEveryPathThroughItsGrowth)
{
    DQPathSet set;
    constexpr int Count = 5000;
    for (int i = 0; i < Count; ++i)
        set.insert(pathNumber(i));
    // Inserting a path again must not raise the size.
    set.insert(pathNumber(7));
    EXPECT_EQ(set.size(), Count);
    for (int i = 0; i < Count; ++i)
        ASSERT_TRUE(set.contains(pathNumber(i))) << i;
    EXPECT_FALSE(set.contains(pathNumber(Count)));
    // Paths are compared as they are written.
    EXPECT_FALSE(set.contains(pathNumber(1).toUpper()));

    // Removes the even numbers, leaving 2500; removing number 0 again reports false.
    for (int i = 0; i < Count; i += 2)
        EXPECT_TRUE(set.remove(pathNumber(i)));
    EXPECT_FALSE(set.remove(pathNumber(0)));
    EXPECT_EQ(set.size(), Count / 2);
    EXPECT_FALSE(set.contains(pathNumber(10)));
    EXPECT_TRUE(set.contains(pathNumber(11)));
    set.clear();
    EXPECT_TRUE(set.isEmpty());
    EXPECT_FALSE(set.contains(pathNumber(11)));
}

TEST(DQPathSet, ACopyIsASnapshot)
{
    // A load reads the library's paths as they were when it began.
    DQPathSet library;
    library.insert(u"/m/a.mp3"_s);
    DQPathSet snapshot = library;
    library.insert(u"/m/b.mp3"_s);
    library.remove(u"/m/a.mp3"_s);
    // Both sides are changed after the copy, so shared contents would show up in either direction.
    snapshot.insert(u"/m/c.mp3"_s);
    EXPECT_TRUE(snapshot.contains(u"/m/a.mp3"_s));
    EXPECT_FALSE(snapshot.contains(u"/m/b.mp3"_s));
    EXPECT_FALSE(library.contains(u"/m/a.mp3"_s));
    EXPECT_FALSE(library.contains(u"/m/c.mp3"_s));
    EXPECT_EQ(library.size(), 1);
    EXPECT_EQ(snapshot.size(), 2);
}
