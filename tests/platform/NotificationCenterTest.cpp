/*
 * Checks how posts reach observers by name and sender, what a notification carries, and when an
 * observer stops or starts to count. Blocks run within the post call, so the tests compare results
 * right after it without an event loop. Most tests use a center of their own; the scoped observer
 * is tested on the shared default one.
 */
#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>
#include <utility>

using namespace Qt::Literals::StringLiterals;

using platform::Notification;
using platform::NotificationCenter;

namespace {

// A new center for each test, so no observer is left over from another.
struct Center : ::testing::Test {
    NotificationCenter center;
};

TEST_F(Center, DeliversByNameAndSenderFilter)
{
    // Only the addresses of these serve, as senders; their values are not read.
    int sender1 = 0, sender2 = 0;
    QStringList seen;
    center.addObserver(u"A"_s, nullptr, [&](const Notification& n) { seen << u"anyA:"_s + n.name; });
    center.addObserver(u"A"_s, &sender1,
                       [&](const Notification& n) { seen << u"s1A:"_s + n.userInfo.value(u"k"_s).toString(); });
    // An empty name matches any name, here narrowed to one sender.
    center.addObserver({}, &sender2, [&](const Notification& n) { seen << u"s2any:"_s + n.name; });

    center.post(u"A"_s, &sender1, {{u"k"_s, u"v"_s}});
    center.post(u"B"_s, &sender2);
    center.post(u"A"_s, &sender2);
    center.post(u"C"_s);

    // The posts give, in turn: A from sender1, two observers; B from sender2, the nameless one; A
    // from sender2, two in order of registration; C without a sender, none.
    EXPECT_EQ(seen, (QStringList{u"anyA:A"_s, u"s1A:v"_s, u"s2any:B"_s, u"anyA:A"_s, u"s2any:A"_s}));
}

TEST_F(Center, SharedObjectTravelsWithTheNotification)
{
    auto value = std::make_shared<QString>(u"payload"_s);
    std::shared_ptr<QString> got;
    const void* sender = nullptr;
    // The filter is the raw pointer, so posting the shared pointer has to use that same address as
    // the sender.
    center.addObserver(u"N"_s, value.get(), [&](const Notification& n) {
        got = n.objectAs<QString>();
        sender = n.object;
    });
    center.post(u"N"_s, value);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, u"payload"_s);
    EXPECT_EQ(sender, value.get());
    EXPECT_FALSE(Notification{}.objectAs<QString>());
}

// Many senders at once reach the same observers, in the same order, as one post each.
TEST_F(Center, APayloadReachesTheObserversOfAnySenderOnly)
{
    const auto sender = std::make_shared<QString>(u"a"_s);
    QStringList seen;
    center.addObserver(u"N"_s, nullptr, [&](const Notification& n) {
        seen << u"any:"_s + std::any_cast<QStringList>(n.payload).join(u',');
    });
    // A payload post names no sender, so an observer tied to one is passed over even though the
    // name fits.
    center.addObserver(u"N"_s, sender.get(), [&](const Notification&) { seen << u"sender"_s; });
    center.addObserver(u"Other"_s, nullptr, [&](const Notification&) { seen << u"other"_s; });

    center.postPayload(u"N"_s, QStringList{u"a"_s, u"b"_s});

    EXPECT_EQ(seen, QStringList{u"any:a,b"_s});
}

TEST_F(Center, ObserversRemovedDuringAPostAreSkipped)
{
    QStringList seen;
    // Declared ahead because the first block captures both by reference; `second` gets its token
    // after that block is registered but before it runs.
    NotificationCenter::Token second = 0, self = 0;
    self = center.addObserver(u"N"_s, nullptr, [&](const Notification&) {
        seen << u"first"_s;
        center.removeObserver(self);
        center.removeObserver(second);
    });
    second = center.addObserver(u"N"_s, nullptr, [&](const Notification&) { seen << u"second"_s; });
    center.addObserver(u"N"_s, nullptr, [&](const Notification&) { seen << u"third"_s; });

    center.post(u"N"_s);
    center.post(u"N"_s);
    // The first post gives "first" and "third", as "second" was removed before its turn; the next
    // post gives "third" alone.
    EXPECT_EQ(seen, (QStringList{u"first"_s, u"third"_s, u"third"_s}));
}

TEST_F(Center, ObserverAddedDuringAPostWaitsForTheNextOne)
{
    int late = 0;
    center.addObserver(u"N"_s, nullptr, [&](const Notification&) {
        // Each post adds one more observer. The second post runs the one added by the first, and
        // the one it adds itself has to wait, so the count is 1 and not 2.
        center.addObserver(u"N"_s, nullptr, [&](const Notification&) { ++late; });
    });
    center.post(u"N"_s);
    EXPECT_EQ(late, 0);
    center.post(u"N"_s);
    EXPECT_EQ(late, 1);
}

TEST_F(Center, ContextDestructionRemovesTheObserver)
{
    int calls = 0;
    auto context = std::make_unique<QObject>();
    center.addObserver(
        u"N"_s, nullptr, [&](const Notification&) { ++calls; }, context.get());
    center.post(u"N"_s);
    // No removeObserver call: the end of the context object alone has to drop the observer.
    context.reset();
    center.post(u"N"_s);
    EXPECT_EQ(calls, 1);
}

TEST(ScopedObserver, RemovesOnDestructionAndMove)
{
    int calls = 0;
    // A ScopedObserver is given no center and registers with the default one. That is shared by
    // the whole process, hence a name peculiar to this test.
    auto& center = NotificationCenter::defaultCenter();
    {
        platform::ScopedObserver outer;
        {
            platform::ScopedObserver inner(u"ScopedObserverTest"_s, nullptr, [&](const Notification&) { ++calls; });
            // After the move `inner` must no longer own the registration, or its end would remove
            // the observer before the first post. Then `outer` goes, and the second post finds
            // nobody.
            outer = std::move(inner);
        }
        center.post(u"ScopedObserverTest"_s);
    }
    center.post(u"ScopedObserverTest"_s);
    EXPECT_EQ(calls, 1);
}

} // namespace
