// The sort index and the search index on their own, over a slot table with free slots and rows
// that lie in the slots in no particular order, as the list hands them over.
#include "library/DQLibrarySearchIndex.h"
#include "library/DQLibrarySortIndex.h"
#include "tests/library/LibraryTestFiles.h"

#include <gtest/gtest.h>

namespace {

using librarytest::makeFile;

const QString Title = QStringLiteral("title");

// Files by slot, with the slots given in the titles' places; a null title leaves the slot free.
class SlotTable {
public:
    explicit SlotTable(const QList<const char*>& titles)
    {
        for (const char* title : titles)
            put(title);
    }

    // Gives the slot a new file, as the list does with the slot of a removed one.
    void put(const char* title, std::optional<quint32> slot = std::nullopt)
    {
        ZORAudioFilePtr file;
        if (title)
            file = makeFile(QStringLiteral("/m/%1").arg(m_owned.size()), {{Title, QString::fromUtf8(title)}});
        m_owned.append(file);
        if (!slot) {
            m_slots.push_back(file.get());
            return;
        }
        m_slots[*slot] = file.get();
    }
    ZORAudioFile& at(quint32 slot) { return *const_cast<ZORAudioFile*>(m_slots[slot]); }
    const std::vector<const ZORAudioFile*>& files() const { return m_slots; }

private:
    QList<ZORAudioFilePtr> m_owned;
    std::vector<const ZORAudioFile*> m_slots;
};

TEST(DQLibrarySortIndex, OrdersRowsByTheirSlotsAndRemembersTheLastSort)
{
    SlotTable table({"b", nullptr, "a", "c", "a"});
    DQLibrarySortIndex index;
    // Rows in slots 3, 4, 0, 2: c, a, b, a.
    EXPECT_EQ(index.order(table.files(), {3, 4, 0, 2}, {{Title, true}}), (std::vector<quint32>{1, 3, 2, 0}));
    // The rows as that sort left them, the direction turned: ties keep their order.
    EXPECT_EQ(index.order(table.files(), {4, 2, 0, 3}, {{Title, false}}), (std::vector<quint32>{3, 2, 0, 1}));
    // A value changed since: a full sort, not the last one turned.
    table.at(0).setter(Title, QStringLiteral("d"));
    EXPECT_EQ(index.order(table.files(), {3, 0, 4, 2}, {{Title, true}}), (std::vector<quint32>{2, 3, 0, 1}));
}

TEST(DQLibrarySortIndex, AReleasedSlotGivenToAnotherFileSortsByThatFile)
{
    SlotTable table({"b", "a", "c"});
    DQLibrarySortIndex index;
    while (!index.prepare(Title, table.files())) {}
    ASSERT_EQ(index.order(table.files(), {0, 1, 2}, {{Title, true}}), (std::vector<quint32>{1, 0, 2}));
    // The new file's values are at the same revision as the old one's were.
    index.release(1);
    table.put("z", 1);
    ASSERT_EQ(table.at(1).valuesRevision(), table.at(0).valuesRevision());
    EXPECT_EQ(index.order(table.files(), {1, 0, 2}, {{Title, true}}), (std::vector<quint32>{1, 2, 0}));
}

TEST(DQLibrarySortIndex, NoDescriptorKeepsTheRows)
{
    SlotTable table({"b", "a"});
    DQLibrarySortIndex index;
    EXPECT_EQ(index.order(table.files(), {1, 0}, {}), (std::vector<quint32>{0, 1}));
}

std::vector<char> matching(std::initializer_list<int> flags) { return std::vector<char>(flags.begin(), flags.end()); }

TEST(DQLibrarySearchIndex, MatchesEverySlotOfTheTableAndNoFreeOne)
{
    SlotTable table({"Alpha", nullptr, "beta", "ALPS"});
    DQLibrarySearchIndex index;
    constexpr qint32 ByTitle = 1;
    EXPECT_EQ(index.matches(ByTitle, QStringLiteral("alp"), table.files()), matching({1, 0, 0, 1}));
    // The file names are searched once the type changes, whatever was read for the titles.
    EXPECT_EQ(index.matches(0, QStringLiteral("3"), table.files()), matching({0, 0, 0, 1}));
    EXPECT_EQ(index.matches(11, QStringLiteral("a"), table.files()), matching({0, 0, 0, 0}));
    EXPECT_EQ(index.matches(-1, QStringLiteral("a"), table.files()), matching({0, 0, 0, 0}));
}

TEST(DQLibrarySearchIndex, TextsStayRightAsValuesChangeAndSlotsAreGivenAgain)
{
    SlotTable table({"one", "two", "three", "four"});
    DQLibrarySearchIndex index;
    constexpr qint32 ByTitle = 1;
    // Read ahead for some slots only, then changed often enough for the texts to be packed.
    index.refresh(ByTitle, table.files(), {2, 0});
    for (int round = 0; round < 20; ++round) {
        table.at(1).setter(Title, QStringLiteral("round %1 of many").arg(round));
        ASSERT_EQ(index.matches(ByTitle, QStringLiteral("o"), table.files()), matching({1, 1, 0, 1})) << round;
    }
    EXPECT_EQ(index.matches(ByTitle, QStringLiteral("19 OF"), table.files()), matching({0, 1, 0, 0}));
    index.release(3);
    table.put("Thor", 3);
    EXPECT_EQ(index.matches(ByTitle, QStringLiteral("th"), table.files()), matching({0, 0, 1, 1}));
}

} // namespace
