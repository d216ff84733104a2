// The last guard around event delivery: a handler's exception is logged and reported once, later, and
// the program goes on.
#include "Vantrel/Shell/EventGuard.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Core/Foundation/Files.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/CapturedLog.hpp"

namespace vantrel::app {
namespace {

TEST(EventGuardTest, AHandlersExceptionIsLoggedAndReportedOnceTheHandlerIsOver) {
    vantrel::testing::CapturedLog log("EventLoop");
    EventGuard guard;
    std::vector<QString> reports;
    guard.setReport([&](const QString& message) { reports.push_back(message); });

    EXPECT_TRUE(guard.deliver([] { return true; }));
    const bool delivered =
        guard.deliver([]() -> bool { throw files::FileError("de-DE copy", "not a locale code"); });

    EXPECT_FALSE(delivered);
    EXPECT_TRUE(reports.empty());  // never inside the failed handler
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"An event handler failed: de-DE copy: not a locale code"});
    ASSERT_TRUE(testing::processUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, std::vector<QString>{EventGuard::reportText("de-DE copy: not a locale code")});
    EXPECT_TRUE(reports.front().startsWith(QStringLiteral("de-DE copy: not a locale code\n")));
}

TEST(EventGuardTest, FailuresWhileAReportIsShownAreOnlyLogged) {
    vantrel::testing::CapturedLog log("EventLoop");
    EventGuard guard;
    int reports = 0;
    guard.setReport([&](const QString&) {
        ++reports;
        // A notice runs an event loop of its own, in which a repaint may fail again, and so may the report.
        guard.deliver([]() -> bool { throw std::runtime_error("again"); });
        throw std::runtime_error("the notice failed");
    });

    guard.deliver([]() -> bool { throw 7; });
    ASSERT_TRUE(testing::processUntil([&] { return reports == 1; }));
    testing::processUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"An event handler failed: Unknown error",
                                                     "An event handler failed: again",
                                                     "An event handler failed: the notice failed"}));

    guard.deliver([]() -> bool { throw std::runtime_error("later"); });
    EXPECT_TRUE(testing::processUntil([&] { return reports == 2; }));
}

}  // namespace
}  // namespace vantrel::app
