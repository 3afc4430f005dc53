#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>
#include <utility>

using platform::Notification;
using platform::NotificationCenter;

namespace {

struct Center : ::testing::Test {
    NotificationCenter center;
};

TEST_F(Center, DeliversByNameAndSenderFilter)
{
    int sender1 = 0, sender2 = 0;
    QStringList seen;
    center.addObserver("A", nullptr, [&](const Notification& n) { seen << "anyA:" + n.name; });
    center.addObserver("A", &sender1, [&](const Notification& n) { seen << "s1A:" + n.userInfo.value("k").toString(); });
    center.addObserver({}, &sender2, [&](const Notification& n) { seen << "s2any:" + n.name; });

    center.post("A", &sender1, {{"k", "v"}});
    center.post("B", &sender2);
    center.post("A", &sender2);
    center.post("C");

    EXPECT_EQ(seen, (QStringList{"anyA:A", "s1A:v", "s2any:B", "anyA:A", "s2any:A"}));
}

TEST_F(Center, SharedObjectTravelsWithTheNotification)
{
    auto value = std::make_shared<QString>("payload");
    std::shared_ptr<QString> got;
    const void* sender = nullptr;
    center.addObserver("N", value.get(), [&](const Notification& n) {
        got = n.objectAs<QString>();
        sender = n.object;
    });
    center.post("N", value);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, "payload");
    EXPECT_EQ(sender, value.get());
    EXPECT_FALSE(Notification{}.objectAs<QString>());
}

// Many senders at once reach the same observers, in the same order, as one post each.
TEST_F(Center, PostEachDeliversLikeOnePostPerSender)
{
    const QList<std::shared_ptr<QString>> senders{std::make_shared<QString>("a"), std::make_shared<QString>("b"),
                                                  std::make_shared<QString>("c")};
    QStringList seen;
    center.addObserver("N", nullptr, [&](const Notification& n) { seen << "any:" + *n.objectAs<QString>(); });
    center.addObserver("N", senders.at(1).get(), [&](const Notification& n) { seen << "b:" + *n.objectAs<QString>(); });
    center.addObserver({}, nullptr, [&](const Notification& n) { seen << "all:" + n.name; });
    center.addObserver("Other", nullptr, [&](const Notification& n) { seen << "other:" + n.name; });

    center.postEach("N", senders);
    const QStringList each = std::exchange(seen, {});
    for (const std::shared_ptr<QString>& sender : senders)
        center.post("N", sender);

    EXPECT_EQ(each, (QStringList{"any:a", "all:N", "any:b", "b:b", "all:N", "any:c", "all:N"}));
    EXPECT_EQ(seen, each);
}

TEST_F(Center, AnObserverRemovedDuringPostEachHearsNoLaterSender)
{
    const QList<std::shared_ptr<QString>> senders{std::make_shared<QString>("a"), std::make_shared<QString>("b")};
    int heard = 0;
    NotificationCenter::Token token = 0;
    token = center.addObserver("N", nullptr, [&](const Notification&) {
        ++heard;
        center.removeObserver(token);
    });
    center.postEach("N", senders);
    EXPECT_EQ(heard, 1);
}

TEST_F(Center, ObserversRemovedDuringAPostAreSkipped)
{
    QStringList seen;
    NotificationCenter::Token second = 0, self = 0;
    self = center.addObserver("N", nullptr, [&](const Notification&) {
        seen << "first";
        center.removeObserver(self);
        center.removeObserver(second);
    });
    second = center.addObserver("N", nullptr, [&](const Notification&) { seen << "second"; });
    center.addObserver("N", nullptr, [&](const Notification&) { seen << "third"; });

    center.post("N");
    center.post("N");
    EXPECT_EQ(seen, (QStringList{"first", "third", "third"}));
}

TEST_F(Center, ObserverAddedDuringAPostWaitsForTheNextOne)
{
    int late = 0;
    center.addObserver("N", nullptr, [&](const Notification&) {
        center.addObserver("N", nullptr, [&](const Notification&) { ++late; });
    });
    center.post("N");
    EXPECT_EQ(late, 0);
    center.post("N");
    EXPECT_EQ(late, 1);
}

TEST_F(Center, ContextDestructionRemovesTheObserver)
{
    int calls = 0;
    auto context = std::make_unique<QObject>();
    center.addObserver("N", nullptr, [&](const Notification&) { ++calls; }, context.get());
    center.post("N");
    context.reset();
    center.post("N");
    EXPECT_EQ(calls, 1);
}

TEST(ScopedObserver, RemovesOnDestructionAndMove)
{
    int calls = 0;
    auto& center = NotificationCenter::defaultCenter();
    {
        platform::ScopedObserver outer;
        {
            platform::ScopedObserver inner("ScopedObserverTest", nullptr, [&](const Notification&) { ++calls; });
            outer = std::move(inner);
        }
        center.post("ScopedObserverTest");
    }
    center.post("ScopedObserverTest");
    EXPECT_EQ(calls, 1);
}

} // namespace
