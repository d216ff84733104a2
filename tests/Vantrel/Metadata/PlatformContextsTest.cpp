/*
 * Checks how makeContexts reduces a list of App Store versions to at most one context per platform
 * and class, editable or live. Each case feeds in versions built by a small helper, turns the
 * resulting contexts into one-line descriptions and compares them with the expected lines. The
 * comparison is ordered, so it covers which version was chosen, the platform order and the absence
 * of extra contexts at once.
 */
#include "Vantrel/Metadata/PlatformContexts.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel::app {
namespace {

using Version = ASCResource<AppStoreVersionAttributes>;

// Platform, version string and state are optional so that a case can pass nullopt for a field the
// server left out.
Version version(std::string id, std::optional<std::string> platform, std::optional<std::string> versionString,
                std::optional<std::string> state) {
    Version result;
    result.id = std::move(id);
    result.type = "appStoreVersions";
    result.attributes.platform = std::move(platform);
    result.attributes.versionString = std::move(versionString);
    result.attributes.appStoreState = std::move(state);
    return result;
}

// "IOS-editable 1.1 WAITING_FOR_REVIEW v1": id, version, state and the version's resource id.
std::string describe(const PlatformContext& context) {
    // The resource id at the end tells which version won when several compete for the same
    // platform and class.
    return context.id() + " " + context.versionString + " " + context.appStoreState + " " + context.versionId;
}

// The name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation. The order of the versions matters, since the first listed wins; the expected lines
// are in output order.
struct MakeContextsCase {
    std::string name;
    std::vector<Version> versions;
    std::vector<std::string> expected;
};

class MakeContextsTest : public ::testing::TestWithParam<MakeContextsCase> {};

TEST_P(MakeContextsTest, KeepsOneContextPerPlatformAndClassInPlatformOrder) {
    std::vector<std::string> described;
    // The loop keeps the order makeContexts returns, without sorting, so a wrong platform order
    // shows up as a mismatch.
    for (const auto& context : makeContexts(GetParam().versions))
        described.push_back(describe(context));
    EXPECT_EQ(described, GetParam().expected);
}

// Inputs are mostly listed out of platform order, so that passing them through unsorted would
// fail: m, l, e must come out as e, l, m. In the skipping case seven versions each have one flaw,
// such as lower-case "ios" or a missing state, and only h, the valid one, yields a context.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeContextsTest,
    ::testing::Values(
        MakeContextsCase{"Empty", {}, {}},
        // A new version created while another is in review: the first listed wins.
        MakeContextsCase{
            "FirstOfTwoEditableWins",
            {version("v2", "IOS", "1.2", "PREPARE_FOR_SUBMISSION"), version("v1", "IOS", "1.1", "IN_REVIEW")},
            {"IOS-editable 1.2 PREPARE_FOR_SUBMISSION v2"}},
        MakeContextsCase{
            "PlatformOrderThenEditableBeforeLive",
            {version("m", "MAC_OS", "2.0", "READY_FOR_SALE"), version("l", "IOS", "1.0", "READY_FOR_SALE"),
             version("e", "IOS", "1.1", "WAITING_FOR_REVIEW")},
            {"IOS-editable 1.1 WAITING_FOR_REVIEW e", "IOS-live 1.0 READY_FOR_SALE l",
             "MAC_OS-live 2.0 READY_FOR_SALE m"}},
        MakeContextsCase{
            "AllFourPlatforms",
            {version("v", "VISION_OS", "1.0", "REJECTED"), version("t", "TV_OS", "1.0", "ACCEPTED"),
             version("m", "MAC_OS", "1.0", "DEVELOPER_REMOVED_FROM_SALE"),
             version("i", "IOS", "1.0", "PENDING_CONTRACT")},
            {"IOS-editable 1.0 PENDING_CONTRACT i", "MAC_OS-live 1.0 DEVELOPER_REMOVED_FROM_SALE m",
             "TV_OS-editable 1.0 ACCEPTED t", "VISION_OS-editable 1.0 REJECTED v"}},
        MakeContextsCase{
            "SkipsUnknownPlatformsStatesAndMissingFields",
            {version("a", "IPADOS", "1.0", "READY_FOR_SALE"), version("b", "ios", "1.0", "READY_FOR_SALE"),
             version("c", "IOS", "1.0", "SOMETHING_NEW"), version("d", "IOS", "1.0", "ready_for_sale"),
             version("e", std::nullopt, "1.0", "IN_REVIEW"), version("f", "IOS", std::nullopt, "IN_REVIEW"),
             version("g", "IOS", "1.0", std::nullopt), version("h", "TV_OS", "3.0", "READY_FOR_SALE")},
            {"TV_OS-live 3.0 READY_FOR_SALE h"}},
        MakeContextsCase{"EverythingSkipped", {version("a", "IOS", "1.0", "UNKNOWN")}, {}}),
    [](const ::testing::TestParamInfo<MakeContextsCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vantrel::app
