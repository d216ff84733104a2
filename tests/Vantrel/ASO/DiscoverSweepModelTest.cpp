// The discover sweep's model on a scripted hints service and a manual task pool.
#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "Vantrel/ASO/DiscoverSweepModel.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/PublicStoreBodies.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"

namespace vantrel::app {
namespace {

// Runs a step at the sweep's first pause between probes, then pauses as a stoppable wait does.
class SteppingSleeper final : public Sleeper {
public:
    explicit SteppingSleeper(std::function<void()> atFirstPause) : atFirstPause_(std::move(atFirstPause)) {}
    bool sleep(Seconds, std::stop_token stop) const override {
        if (auto step = std::exchange(atFirstPause_, {}))
            step();
        return !stop.stop_requested();
    }

private:
    mutable std::function<void()> atFirstPause_;
};

TEST(DiscoverSweepModelTest, TheSweepAsksNothingMoreOnceItsModelIsGone) {
    const auto http = std::make_shared<vantrel::testing::ScriptedHTTPClient>(
        std::vector<vantrel::testing::ScriptedExchange>{
            {200, vantrel::testing::hintsPlist({"quill notes"}), {}, {}}});
    vantrel::testing::ManualTaskPool pool;
    std::unique_ptr<DiscoverSweepModel> model;
    const auto sleeper = std::make_shared<SteppingSleeper>([&] { model.reset(); });
    model = std::make_unique<DiscoverSweepModel>(http, pool, sleeper);
    model->sweep({"qu", "jo", "ab", "st"}, "us");
    pool.runAll();
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(http->requests().size(), 1u) << "the model went during the pause after the first probe";
}

}  // namespace
}  // namespace vantrel::app
