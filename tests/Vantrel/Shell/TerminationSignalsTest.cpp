// The signals that end a terminal's or a session's programs reach the event loop as a quit request.
#include "Vantrel/Shell/TerminationSignals.hpp"

#include <signal.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/Vantrel/LogicSupport.hpp"

namespace vantrel::app {
namespace {

class TerminationSignalsTest : public ::testing::TestWithParam<int> {};

TEST_P(TerminationSignalsTest, ASignalIsAQuitRequestAndTheOldHandlerComesBack) {
    const int number = GetParam();
    struct sigaction before {};
    ::sigaction(number, nullptr, &before);
    {
        TerminationSignals termination;
        std::vector<int> received;
        QObject::connect(&termination, &TerminationSignals::received,
                         [&](int signal) { received.push_back(signal); });
        ASSERT_EQ(::raise(number), 0);  // the process lives on
        EXPECT_TRUE(testing::processUntil([&] { return !received.empty(); }));
        EXPECT_EQ(received, std::vector<int>{number});
    }
    struct sigaction after {};
    ::sigaction(number, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace vantrel::app
