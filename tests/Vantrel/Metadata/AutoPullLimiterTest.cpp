/*
 * Checks how a limiter shares a fixed number of slots among callers: two by default, one when
 * built with 1. acquire() passes a Slot to the callback, at once if one is free and otherwise in
 * arrival order as slots come back. A Caller stores its Slot and so decides when it returns.
 * Grants happen inside the call that frees a slot, so the counts can be checked on the next line
 * without running an event loop. Each test declares the limiter before the callers, so that it
 * outlives their slots.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QObject>

#include "Vantrel/Metadata/AutoPullLimiter.hpp"

namespace vantrel::app {
namespace {

using Slot = AutoPullLimiter::Slot;

// A caller that keeps the slot it was granted until told to drop it.
struct Caller {
    // Ties a waiting request to its caller: once this is destroyed, the callback with its raw this
    // must not run.
    QObject context;
    std::unique_ptr<Slot> slot;
    void ask(AutoPullLimiter& limiter) {
        limiter.acquire(&context,
                        [this](Slot granted) { slot = std::make_unique<Slot>(std::move(granted)); });
    }
    // A stored Slot can be empty after a move or a release, so the pointer alone does not tell.
    bool holds() const { return slot && slot->held(); }
    void drop() { slot.reset(); }
};

TEST(AutoPullLimiterTest, ThreeAtOnceRunTwoAndTheThirdStartsWhenOneReturns) {
    AutoPullLimiter limiter;
    Caller a, b, c;
    a.ask(limiter);
    b.ask(limiter);
    c.ask(limiter);
    EXPECT_TRUE(a.holds());
    EXPECT_TRUE(b.holds());
    EXPECT_FALSE(c.holds());
    EXPECT_EQ(limiter.running(), 2);
    EXPECT_EQ(limiter.waiting(), 1);

    b.drop();
    EXPECT_TRUE(c.holds());
    EXPECT_EQ(limiter.running(), 2);  // the slot passed over, it was not returned
    EXPECT_EQ(limiter.waiting(), 0);
}

TEST(AutoPullLimiterTest, WaitersAreServedInArrivalOrderAndTheLastReturnLowersTheCount) {
    AutoPullLimiter limiter;
    Caller held1, held2, first, second;
    held1.ask(limiter);
    held2.ask(limiter);
    first.ask(limiter);
    second.ask(limiter);

    held2.drop();
    EXPECT_TRUE(first.holds());
    EXPECT_FALSE(second.holds());
    held1.drop();
    EXPECT_TRUE(second.holds());
    EXPECT_EQ(limiter.running(), 2);

    first.drop();
    EXPECT_EQ(limiter.running(), 1);
    second.slot->release();
    second.slot->release();  // a second release returns nothing more
    EXPECT_EQ(limiter.running(), 0);
}

TEST(AutoPullLimiterTest, AWaiterWhoseContextIsGoneIsPassedOver) {
    AutoPullLimiter limiter;
    Caller held1, held2, next;
    held1.ask(limiter);
    held2.ask(limiter);
    auto gone = std::make_unique<Caller>();
    gone->ask(limiter);
    next.ask(limiter);
    gone.reset();

    held1.drop();
    EXPECT_TRUE(next.holds());
    EXPECT_EQ(limiter.running(), 2);
}

TEST(AutoPullLimiterTest, ASlotDroppedByItsReceiverPassesOnAtOnce) {
    AutoPullLimiter limiter;
    Caller held1, held2, after;
    held1.ask(limiter);
    held2.ask(limiter);
    QObject context;
    int grantedCount = 0;
    // This waiter's controller went away meanwhile: it takes the slot and drops it unused.
    limiter.acquire(&context, [&](Slot) { ++grantedCount; });
    after.ask(limiter);

    // The slot passes through the first waiter to the second within this one call, since the
    // callback's Slot parameter dies as the callback ends.
    held1.drop();
    EXPECT_EQ(grantedCount, 1);
    EXPECT_TRUE(after.holds());
    EXPECT_EQ(limiter.running(), 2);
}

TEST(AutoPullLimiterTest, AMovedSlotIsReturnedOnceByItsLastHolder) {
    AutoPullLimiter limiter(1);
    Caller a;
    a.ask(limiter);
    Slot moved = std::move(*a.slot);
    EXPECT_FALSE(a.slot->held());
    // Destroys only the emptied Slot, so the count stays at 1.
    a.drop();
    EXPECT_EQ(limiter.running(), 1);
    moved = Slot();
    EXPECT_EQ(limiter.running(), 0);
}

}  // namespace
}  // namespace vantrel::app
