#include <gtest/gtest.h>

#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"

namespace vantrel::mcp {
namespace {

using Apps = std::vector<ASCResource<ASCAppAttributes>>;
using Versions = std::vector<ASCResource<AppStoreVersionAttributes>>;

using testing::app;
using testing::errorText;

std::string resolvedID(vantrel::testing::FakeASCClient& client, const std::string& query) {
    return resolveApp(client, query).id;
}

TEST(AppResolutionTest, ExactNameBeatsPrefixAndTheShortestPrefixWins) {
    vantrel::testing::FakeASCClient client;
    client.enqueueAnswer("getApps", Apps{app("1", "Notes Pro"), app("2", "Notes")});
    EXPECT_EQ(resolvedID(client, "notes"), "2");
    client.enqueueAnswer("getApps",
                         Apps{app("1", "Notes Plus Max"), app("2", "Notes Pro"), app("3", "Notes Max")});
    EXPECT_EQ(resolvedID(client, " NOTES \n"), "2");  // equal lengths: the earlier one
    client.enqueueAnswer("getApps", Apps{app("1", "My Notes App")});
    EXPECT_EQ(resolvedID(client, "notes"), "1");
    EXPECT_EQ(client.callCount("getApps"), 3u);
}

TEST(AppResolutionTest, NumericQueriesMatchIdsFirstThenNames) {
    vantrel::testing::FakeASCClient client;
    client.enqueueAnswer("getApps", Apps{app("999", "123"), app("123", "Real")});
    EXPECT_EQ(resolvedID(client, "123"), "123");
    client.enqueueAnswer("getApps", Apps{app("999", "2048")});
    client.enqueueAnswer("getApps", Apps{app("999", "2048")});
    EXPECT_EQ(resolvedID(client, "2048"), "999");
    EXPECT_EQ(client.callCount("getApps"), 3u);
}

TEST(AppResolutionTest, BundleIdsAreFilteredThenMatchedWithoutCase) {
    vantrel::testing::FakeASCClient client;
    client.enqueueAnswer("getApps", Apps{app("7", "Seven", "com.example.seven")});
    EXPECT_EQ(resolvedID(client, "com.example.seven"), "7");
    client.enqueueAnswer("getApps", Apps{});
    client.enqueueAnswer("getApps", Apps{app("8", "Eight", "com.example.eight")});
    EXPECT_EQ(resolvedID(client, "COM.EXAMPLE.EIGHT"), "8");
}

TEST(AppResolutionTest, NoMatchQuotesTheQueryAsGiven) {
    vantrel::testing::FakeASCClient client;
    client.enqueueAnswer("getApps", Apps{app("1", "Alpha"), app("2", std::nullopt)});
    EXPECT_EQ(errorText([&] { resolveApp(client, "  Zeta "); }),
              "Could not find an ASC app matching '  Zeta '.");
    client.enqueueAnswer("getApps", Apps{app("1", "Alpha"), app("2", std::nullopt)});
    EXPECT_EQ(resolvedID(client, "  "), "2");  // an empty query matches the app without a name
}

TEST(AppResolutionTest, EditableVersionNamesThePlatformsToRetryWith) {
    vantrel::testing::FakeASCClient client;
    const auto mac = testing::version("v1", "MAC_OS");
    const auto tv = testing::version("v1", "TV_OS");
    client.enqueueAnswer("getEditableAppStoreVersion",
                         std::optional<ASCResource<AppStoreVersionAttributes>>{});
    client.enqueueAnswer("getEditableAppStoreVersions", Versions{mac, tv});
    EXPECT_EQ(errorText([&] { requireEditableVersion(client, "1", ASCPlatform::iOS); }),
              "Invalid argument: No editable IOS App Store version for this app. Editable right now: MAC_OS, "
              "TV_OS. Retry with platform: \"MAC_OS\" to target that one.");
    client.enqueueAnswer("getEditableAppStoreVersion",
                         std::optional<ASCResource<AppStoreVersionAttributes>>{});
    client.enqueueAnswer("getEditableAppStoreVersions", Versions{});
    EXPECT_THROW(requireEditableVersion(client, "1", ASCPlatform::iOS), ToolError);
    client.enqueueAnswer("getEditableAppStoreVersion",
                         std::optional<ASCResource<AppStoreVersionAttributes>>{mac});
    EXPECT_EQ(requireEditableVersion(client, "1", ASCPlatform::macOS).id, "v1");
}

}  // namespace
}  // namespace vantrel::mcp
