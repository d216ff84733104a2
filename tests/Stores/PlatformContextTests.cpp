#include "Core/Stores/PlatformContext.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {
namespace {

using Class = AppStoreVersionStateClass;

PlatformContext context(std::string state, std::string version = "1.0",
                        ASCPlatform platform = ASCPlatform::iOS, Class stateClass = Class::editable) {
    return PlatformContext{platform, stateClass, std::move(version), std::move(state), "v-1"};
}

TEST(AppStoreVersionStateSets, HaveTheirSizesAndRelations) {
    const auto& editable = AppStoreVersionStateSets::editableStates();
    const auto& raw = AppStoreVersionStateSets::editableRawStates();
    const auto& locked = AppStoreVersionStateSets::reviewLockedStates();
    const auto& live = AppStoreVersionStateSets::liveStates();
    EXPECT_EQ(editable.size(), 12u);
    EXPECT_EQ(raw.size(), 5u);
    EXPECT_EQ(locked.size(), 7u);
    EXPECT_EQ(live.size(), 8u);
    std::set<std::string, std::less<>> joined(raw);
    joined.insert(locked.begin(), locked.end());
    EXPECT_EQ(joined, editable);
    for (const auto& state : live)
        EXPECT_EQ(editable.count(state), 0u) << state;
}

struct StateCase {
    std::string state;
    std::optional<Class> stateClass;
    bool editable;
    bool locked;
    std::optional<std::string> label;
    std::optional<std::string> reason;  // for version 1.0
};

class StateTable : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateTable, ClassifiesLabelsAndExplains) {
    const auto& c = GetParam();
    const auto ctx = context(c.state);
    EXPECT_EQ(AppStoreVersionStateSets::classify(c.state), c.stateClass);
    EXPECT_EQ(ctx.isEditable(), c.editable);
    EXPECT_EQ(ctx.isLockedByReview(), c.locked);
    EXPECT_EQ(ctx.friendlyStateLabel(), c.label);
    EXPECT_EQ(ctx.lockReason(), c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    States, StateTable,
    ::testing::Values(
        StateCase{"PREPARE_FOR_SUBMISSION", Class::editable, true, false, std::nullopt, std::nullopt},
        StateCase{
            "ACCEPTED", Class::editable, false, true, "Approved",
            "v1.0 was approved and is being processed for the App Store. Bump to start the next version."},
        StateCase{"READY_FOR_SALE", Class::live, false, false, std::nullopt,
                  "v1.0 is live. Bump to start the next version."},
        StateCase{"REPLACED_WITH_NEW_VERSION", Class::live, false, false, "Replaced",
                  "v1.0 is Replaced on App Store Connect and can't be edited."},
        StateCase{"DEVELOPER_REMOVED_FROM_SALE", Class::live, false, false, "Removed from Sale",
                  "v1.0 is Removed from Sale on App Store Connect and can't be edited."},
        StateCase{
            "WAITING_FOR_REVIEW", Class::editable, false, true, "Waiting for Review",
            "v1.0 is waiting for review \u2014 Apple has locked it. Wait for the result, or remove it from "
            "review on App Store Connect to edit it again."},
        StateCase{"PENDING_CONTRACT", Class::editable, false, true, "Pending Contract",
                  "v1.0 is blocked by an unsigned agreement. Sign it under Agreements on App Store Connect."},
        StateCase{"REJECTED", Class::editable, true, false, "Rejected", std::nullopt},
        // Taken out of review by the developer: no rejection of Apple's.
        StateCase{"DEVELOPER_REJECTED", Class::editable, true, false, "Removed from review", std::nullopt},
        StateCase{"SOMETHING_NEW", std::nullopt, false, false, std::nullopt,
                  "v1.0 is SOMETHING_NEW on App Store Connect and can't be edited."},
        // Exact comparison: lower case matches nothing.
        StateCase{"ready_for_sale", std::nullopt, false, false, std::nullopt,
                  "v1.0 is ready_for_sale on App Store Connect and can't be edited."}),
    [](const auto& info) { return info.param.state; });

TEST(PlatformContextText, IdsFoldersAndDisplayTexts) {
    const auto next = context("PREPARE_FOR_SUBMISSION", "2.1");
    EXPECT_EQ(next.id(), "IOS-editable");
    EXPECT_EQ(next.folderRelativePath(), "ios/next");
    EXPECT_EQ(next.displayName(), "iOS Next version \u00B7 v2.1");
    EXPECT_EQ(next.shortBadge(), "iOS \u00B7 Next version");

    const auto live = context("READY_FOR_SALE", "1.0", ASCPlatform::macOS, Class::live);
    EXPECT_EQ(live.id(), "MAC_OS-live");
    EXPECT_EQ(live.folderRelativePath(), "macos/live");
    EXPECT_EQ(live.displayName(), "macOS Live \u00B7 v1.0");

    const auto review = context("WAITING_FOR_REVIEW", "2.1", ASCPlatform::visionOS);
    EXPECT_EQ(review.folderRelativePath(), "visionos/next");
    EXPECT_EQ(review.displayName(), "visionOS Waiting for Review \u00B7 v2.1");
    EXPECT_EQ(review.shortBadge(), "visionOS \u00B7 Waiting for Review");
    EXPECT_EQ(context("X", "", ASCPlatform::tvOS, Class::live).id(), "TV_OS-live");
}

TEST(PlatformContextText, EmptyVersionString) {
    const auto ctx = context("IN_REVIEW", "");
    EXPECT_EQ(ctx.lockReason(),
              "This version is in review right now. Nothing can change until Apple finishes.");
    EXPECT_EQ(ctx.displayName(), "iOS In Review \u00B7 v");
}

TEST(PlatformContextRules, EditabilityIgnoresTheClassAndIdIgnoresTheVersion) {
    EXPECT_TRUE(context("PREPARE_FOR_SUBMISSION", "1.0", ASCPlatform::iOS, Class::live).isEditable());
    const auto a = context("PREPARE_FOR_SUBMISSION", "2.0");
    const auto b = context("PREPARE_FOR_SUBMISSION", "2.1");
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    EXPECT_EQ(std::hash<PlatformContext>{}(a),
              std::hash<PlatformContext>{}(context("PREPARE_FOR_SUBMISSION", "2.0")));
}

TEST(PlatformContextCoding, RoundTripsAndRejectsUnknownValues) {
    const auto ctx = context("IN_REVIEW", "3.0", ASCPlatform::tvOS, Class::editable);
    const JSON json = toJSON(ctx);
    EXPECT_EQ(json, parseJSON(R"({"platform":"TV_OS","stateClass":"editable","versionString":"3.0",
                                  "appStoreState":"IN_REVIEW","versionId":"v-1"})"));
    JSON extra = json;
    extra["other"] = 5;
    EXPECT_EQ(JSONReader(extra).as<PlatformContext>(), ctx);

    for (auto [key, value] : std::vector<std::pair<std::string, JSON>>{{"platform", "WATCH_OS"},
                                                                       {"platform", "ios"},
                                                                       {"stateClass", "next"},
                                                                       {"versionId", 7},
                                                                       {"versionString", nullptr}}) {
        JSON bad = json;
        bad[key] = value;
        EXPECT_THROW(JSONReader(bad).as<PlatformContext>(), JSONDecodeError) << key << "=" << value.dump();
    }
    JSON missing = json;
    missing.erase("appStoreState");
    EXPECT_THROW(JSONReader(missing).as<PlatformContext>(), JSONDecodeError);
}

}  // namespace
}  // namespace vantrel
