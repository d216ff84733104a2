/*
 * Checks the functions that turn an app's App Store context into the words, colours and tone of
 * the home screen, and the sorting of apps into buckets. The state rows are plain data fed through
 * one parameterised test, with no file or event loop involved. The bucket test takes the longer
 * path: it saves contexts under a temporary home, has a WorkspaceIndex read them through a
 * hand-driven pool, and only then asks for the buckets.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Home/HomeRules.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app::home {
namespace {

namespace fs = std::filesystem;
using enum ProgressColor;
using Colors = std::array<ProgressColor, 6>;

// The class, version number and last field are fixed, so rows built with this differ only in the
// raw state string and, where given, the platform.
PlatformContext editable(std::string state, ASCPlatform platform = ASCPlatform::iOS) {
    return {platform, AppStoreVersionStateClass::editable, "2.4.1", std::move(state), "v1"};
}

// One row of the state table. A headline of nullopt stands for an app that was never pulled, and
// neutralTone is true where toneState returns no value.
struct StateCase {
    Headline headline;
    std::string explanation;
    std::string action;
    Colors colors;
    bool neutralTone;
};

class HomeStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(HomeStateTest, ExplainsTheStateOffersTheNextStepAndDrawsTheStrip) {
    const auto& c = GetParam();
    EXPECT_EQ(stateExplanation(c.headline), c.explanation);
    EXPECT_EQ(nextActionTitle(c.headline), c.action);
    EXPECT_EQ(progressColors(c.headline), c.colors);
    // Only the presence of a tone is compared, so a row does not say which state the tone carries.
    EXPECT_EQ(!toneState(c.headline).has_value(), c.neutralTone);
}

// An unknown state such as SOMETHING_NEW falls back to the label of its class, "Next version", and
// draws the same strip as PREPARE_FOR_SUBMISSION, yet it has a tone and offers "Open" rather than
// "Continue". The live row builds its expected text from stateLabel, so it pins the sentence
// around the label and not the label itself.
INSTANTIATE_TEST_SUITE_P(
    States, HomeStateTest,
    ::testing::Values(
        StateCase{std::nullopt,
                  "Open the app and click Pull to fetch its App Store state.",
                  "Pull",
                  {border, border, border, border, border, border},
                  true},
        StateCase{editable("PREPARE_FOR_SUBMISSION"),
                  "A new version is in progress. Finish metadata, attach a build, then submit.",
                  "Continue",
                  {success, success, border, border, border, border},
                  true},
        StateCase{editable("WAITING_FOR_REVIEW"),
                  "Submitted and queued. Apple hasn't opened it yet \u2014 most submissions move within "
                  "24\u201348 h.",
                  "Open",
                  {success, success, success, success, warning, border},
                  false},
        StateCase{editable("METADATA_REJECTED"),
                  "Apple rejected the metadata. Fix the flagged field and push \u2014 the binary is not "
                  "re-reviewed.",
                  "Fix metadata",
                  {danger, success, success, danger, border, border},
                  false},
        StateCase{editable("REJECTED"),
                  "Apple rejected this version. Read the feedback in Resolution Center, fix, then resubmit.",
                  "See rejection",
                  {success, success, success, danger, danger, border},
                  false},
        // The developer's own withdrawal is back in preparation, not Apple's rejection.
        StateCase{
            editable("DEVELOPER_REJECTED"),
            "You took this version out of review \u2014 this is not an Apple rejection. Change what you "
            "need, then submit it again.",
            "Continue",
            {success, success, border, border, border, border},
            true},
        StateCase{editable("INVALID_BINARY"),
                  "Apple rejected this version. Read the feedback in Resolution Center, fix, then resubmit.",
                  "See rejection",
                  {success, success, success, danger, danger, border},
                  false},
        StateCase{editable("PENDING_DEVELOPER_RELEASE"),
                  "Approved. It goes live the moment you press Release on App Store Connect.",
                  "Release",
                  {success, success, success, success, success, warning},
                  false},
        StateCase{
            PlatformContext{ASCPlatform::iOS, AppStoreVersionStateClass::live, "2.4", "READY_FOR_SALE", "v"},
            stateLabel(PlatformContext{ASCPlatform::iOS, AppStoreVersionStateClass::live, "2.4",
                                       "READY_FOR_SALE", "v"}) +
                " on App Store Connect.",
            "Open",
            {success, success, success, success, success, success},
            false},
        StateCase{editable("SOMETHING_NEW"),
                  "Next version on App Store Connect.",
                  "Open",
                  {success, success, border, border, border, border},
                  false}));

TEST(HomeRulesTest, LabelsSubtitlesAndTheAppCount) {
    EXPECT_EQ(stateLabel(std::nullopt), "Not pulled");
    EXPECT_EQ(stateLabel(editable("SOMETHING_NEW")), "Next version");
    // The card has its own lower-case wording for a missing context, while a row falls back to the
    // bundle ID it is given. The card also puts a "v" before the version and the row does not.
    EXPECT_EQ(cardSubtitle(std::nullopt), "not pulled");
    EXPECT_EQ(cardSubtitle(editable("IN_REVIEW", ASCPlatform::macOS)), "macOS \u00B7 v2.4.1");
    EXPECT_EQ(rowSubtitle(std::nullopt, "com.x.lumen"), "com.x.lumen");
    EXPECT_EQ(rowSubtitle(editable("IN_REVIEW"), "com.x.lumen"), "iOS \u00B7 2.4.1");
    EXPECT_EQ(appCountText(0), "0 apps");
    EXPECT_EQ(appCountText(1), "1 app");
    EXPECT_EQ(appCountText(7), "7 apps");
}

TEST(HomeRulesTest, BucketsKeepTheOrderOfTheAppsAndCountUnsummarisedAppsAsNotPulled) {
    vantrel::testing::TemporaryHome home;
    vantrel::testing::ManualTaskPool pool;
    // The index is declared after the pool it works on, so it is destroyed first.
    WorkspaceIndex index(pool);
    const fs::path documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    // The number becomes the last digit of the id, so it must stay below 10 for the id to keep its
    // UUID length. Without a state no contexts are saved, which is what makes app 3 count as not
    // pulled.
    auto app = [&](int n, std::optional<std::string> state) {
        ManagedApp result;
        result.id = "00000000-0000-4000-8000-00000000000" + std::to_string(n);
        result.slug = "app" + std::to_string(n);
        if (state)
            ContextsStore(documents / "Pondrel" / result.slug).save({editable(*state)}, std::nullopt);
        return result;
    };
    const std::vector<ManagedApp> apps{app(1, "IN_REVIEW"), app(2, "REJECTED"), app(3, std::nullopt),
                                       app(4, "METADATA_REJECTED")};
    // Three apps already have contexts on disk here, but bucketsOf goes by the index, which has no
    // summary of them until a rebuild has finished.
    EXPECT_EQ(bucketsOf(apps, index).notPulled.size(), 4u) << "before the first rebuild";
    // The rebuild is driven by hand: the pool runs the queued work and the event loop then
    // delivers what it posted, before the buckets are read.
    index.rebuild(apps);
    pool.runAll();
    QCoreApplication::processEvents();
    const Buckets buckets = bucketsOf(apps, index);
    // An assertion that ends the test, because the indexing below needs both elements.
    ASSERT_EQ(buckets.attention.size(), 2u);
    // REJECTED and METADATA_REJECTED share a bucket. They are apps 2 and 4 of the input, and keep
    // that order although another app lies between them.
    EXPECT_EQ(buckets.attention[0].id, apps[1].id);
    EXPECT_EQ(buckets.attention[1].id, apps[3].id);
    ASSERT_EQ(buckets.inReview.size(), 1u);
    EXPECT_EQ(buckets.inReview[0].id, apps[0].id);
    EXPECT_TRUE(buckets.live.empty());
    ASSERT_EQ(buckets.notPulled.size(), 1u);
    EXPECT_EQ(buckets.notPulled[0].id, apps[2].id);
}

}  // namespace
}  // namespace vantrel::app::home
