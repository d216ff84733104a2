// The signals that end a terminal's or a session's programs reach the event loop as a quit request.
#include "Vantrel/Shell/TerminationSignals.hpp"

#include <signal.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/Vantrel/LogicSupport.hpp"

namespace vantrel::app {
namespace {

void earlierHandler(int) {}

using Handler = void (*)(int);

Handler handlerOf(int number) {
    struct sigaction current {};
    ::sigaction(number, nullptr, &current);
    return current.sa_handler;
}

// Each handled signal starts with a handler of the test's own, which must come back.
class TerminationSignalsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        struct sigaction earlier {};
        earlier.sa_handler = earlierHandler;
        sigemptyset(&earlier.sa_mask);
        for (std::size_t k = 0; k < TerminationSignals::handled.size(); ++k)
            ::sigaction(TerminationSignals::handled[k], &earlier, &original_[k]);
    }
    void TearDown() override {
        for (std::size_t k = 0; k < TerminationSignals::handled.size(); ++k)
            ::sigaction(TerminationSignals::handled[k], &original_[k], nullptr);
    }

private:
    std::array<struct sigaction, TerminationSignals::handled.size()> original_{};
};

TEST_P(TerminationSignalsTest, ASignalIsAQuitRequestAfterWhichASecondEndsTheProcess) {
    const int number = GetParam();
    {
        TerminationSignals termination;
        std::vector<int> received;
        QObject::connect(&termination, &TerminationSignals::received,
                         [&](int signal) { received.push_back(signal); });
        ASSERT_EQ(::raise(number), 0);  // the process lives on
        EXPECT_TRUE(testing::processUntil([&] { return !received.empty(); }));
        EXPECT_EQ(received, std::vector<int>{number});
        // While the quit runs, any of the three takes its default action: it ends the process.
        for (const int each : TerminationSignals::handled)
            EXPECT_EQ(handlerOf(each), SIG_DFL) << sigabbrev_np(each);
    }
    for (const int each : TerminationSignals::handled)
        EXPECT_EQ(handlerOf(each), &earlierHandler) << sigabbrev_np(each);
}

TEST_P(TerminationSignalsTest, ASecondSignalEndsAProcessWhoseQuitWaits) {
    const int number = GetParam();
    EXPECT_EXIT(
        {
            TerminationSignals termination;
            ::raise(number);  // read by nobody: the event loop has been left
            ::raise(number);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(number), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace vantrel::app
