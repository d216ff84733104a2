// A screen's minute: refreshed when shown and each minute while shown, never while hidden or gone.
#include <memory>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "Vantrel/Foundation/MinuteRefresh.hpp"
#include "tests/support/ManualScheduler.hpp"

namespace vantrel::app {
namespace {

constexpr int minute = MinuteTicker::intervalMilliseconds;

void send(QObject& screen, QEvent::Type type) {
    QEvent event(type);
    QCoreApplication::sendEvent(&screen, &event);
}

TEST(MinuteRefreshTest, RefreshesWhenShownAndEachMinuteUntilHidden) {
    vantrel::testing::ManualScheduler scheduler;
    QObject screen;
    int refreshes = 0;
    new MinuteRefresh(
        screen, [&] { ++refreshes; }, &scheduler);
    scheduler.advance(3 * minute);
    EXPECT_EQ(refreshes, 0);  // never shown
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    send(screen, QEvent::Show);
    EXPECT_EQ(refreshes, 1);  // the times are read as the screen comes back, not a minute later
    scheduler.advance(minute - 1);
    EXPECT_EQ(refreshes, 1);
    scheduler.advance(1);
    EXPECT_EQ(refreshes, 2);
    scheduler.advance(2 * minute);
    EXPECT_EQ(refreshes, 4);

    send(screen, QEvent::Hide);
    EXPECT_EQ(refreshes, 4);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(5 * minute);
    EXPECT_EQ(refreshes, 4);

    send(screen, QEvent::Show);
    send(screen, QEvent::Show);  // a window restored after the screen's own show
    EXPECT_EQ(refreshes, 6);
    EXPECT_EQ(scheduler.pendingCount(), 1u);
}

TEST(MinuteRefreshTest, GoesWithItsScreen) {
    vantrel::testing::ManualScheduler scheduler;
    int refreshes = 0;
    auto screen = std::make_unique<QObject>();
    new MinuteRefresh(
        *screen, [&] { ++refreshes; }, &scheduler);
    send(*screen, QEvent::Show);
    screen.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(minute);
    EXPECT_EQ(refreshes, 1);
}

}  // namespace
}  // namespace vantrel::app
