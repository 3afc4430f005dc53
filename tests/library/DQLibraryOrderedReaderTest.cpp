/*
 * Checks that a reader which calls a function for each slot hands the results back by slot number,
 * keeps a null file apart from no value at all, and ends its reading at a slot that gives no
 * value.
 */
#include "library/DQLibraryOrderedReader.h"
#include "tests/library/LibraryTestFiles.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(DQLibraryOrderedReader, HandsOutFilesInOrderWhateverOrderTheyAreReadIn)
{
    DQLibraryOrderedReader reader(200, [](qsizetype slot) -> std::optional<ZORAudioFilePtr> {
        // Uneven delays, such as 0, 419 and 338 microseconds for slots 0, 1 and 2, let a later
        // slot finish before an earlier one.
        QThread::usleep(static_cast<unsigned long>((slot * 7919) % 500));
        if (slot % 50 == 49)
            return ZORAudioFilePtr();
        return librarytest::makeFile(QString::number(slot));
    });
    for (qsizetype slot = 0; slot < 200; ++slot) {
        const std::optional<ZORAudioFilePtr> file = reader.take(slot);
        ASSERT_TRUE(file.has_value()) << slot;
        if (slot % 50 == 49)
            EXPECT_EQ(*file, nullptr);
        else
            EXPECT_EQ((*file)->filePath(), QString::number(slot));
    }
}

TEST(DQLibraryOrderedReader, AStopReadsNothingAfterIt)
{
    std::atomic<int> reads{0};
    DQLibraryOrderedReader reader(1000, [&](qsizetype slot) -> std::optional<ZORAudioFilePtr> {
        ++reads;
        if (slot >= 10)
            return std::nullopt;
        return librarytest::makeFile(QString::number(slot));
    });
    for (qsizetype slot = 0; slot < 10; ++slot)
        EXPECT_TRUE(reader.take(slot).has_value());
    EXPECT_FALSE(reader.take(10).has_value());
    reader.stop();
    // Slots 0 to 10 take eleven reads; the rest of the bound leaves room for slots read ahead.
    EXPECT_LT(reads.load(), 20);
}

} // namespace
