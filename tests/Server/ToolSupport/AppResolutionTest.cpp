/*
 * Checks how a user's words are turned into one App Store Connect app, and how an editable version
 * is then required. The fake client hands out queued answers per method, so a test queues one for
 * each call it expects and can check the count or arguments afterwards. resolveApp is tested with
 * its listing calls, while matchApp is tested on a fixed list without a client. The split that
 * matters throughout is AppUse: a read settles for the best guess, a write refuses when several
 * apps fit.
 */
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

// Resolves as a read, so the tests using it see the lenient rules, where a partial name is enough.
std::string resolvedID(vantrel::testing::FakeASCClient& client, const std::string& query) {
    return resolveApp(client, query, AppUse::read).id;
}

TEST(AppResolutionTest, ExactNameBeatsPrefixAndTheShortestPrefixWins) {
    vantrel::testing::FakeASCClient client;
    client.enqueueAnswer("getApps", Apps{app("1", "Notes Pro"), app("2", "Notes")});
    EXPECT_EQ(resolvedID(client, "notes"), "2");
    // No name equals the query here, so the prefixes compete: "Notes Pro" and "Notes Max" have 9
    // characters, "Notes Plus Max" has 14. Blanks and the line feed around the query are dropped.
    client.enqueueAnswer("getApps",
                         Apps{app("1", "Notes Plus Max"), app("2", "Notes Pro"), app("3", "Notes Max")});
    EXPECT_EQ(resolvedID(client, " NOTES \n"), "2");  // equal lengths: the earlier one
    // The query is not even a prefix here; a name that merely contains it is the last resort.
    client.enqueueAnswer("getApps", Apps{app("1", "My Notes App")});
    EXPECT_EQ(resolvedID(client, "notes"), "1");
    EXPECT_EQ(client.callCount("getApps"), 3u);
}

TEST(AppResolutionTest, NumericQueriesMatchIdsFirstThenNames) {
    vantrel::testing::FakeASCClient client;
    // The first app is named "123" and the second has that id: the id wins although it is listed
    // later.
    client.enqueueAnswer("getApps", Apps{app("999", "123"), app("123", "Real")});
    EXPECT_EQ(resolvedID(client, "123"), "123");
    client.enqueueAnswer("getApps", Apps{app("999", "2048")});
    EXPECT_EQ(resolvedID(client, "2048"), "999");
    EXPECT_EQ(client.callCount("getApps"), 2u);  // one listing each: ids and names are read from it
}

TEST(AppResolutionTest, BundleIdsAreFilteredThenMatchedWithoutCase) {
    vantrel::testing::FakeASCClient client;
    client.enqueueAnswer("getApps", Apps{app("7", "Seven", "com.example.seven")});
    EXPECT_EQ(resolvedID(client, "com.example.seven"), "7");
    // The filtered request finds nothing, so a second, unfiltered listing is matched without
    // regard to case. That is why two answers are queued for one query.
    client.enqueueAnswer("getApps", Apps{});
    client.enqueueAnswer("getApps", Apps{app("8", "Eight", "com.example.eight")});
    EXPECT_EQ(resolvedID(client, "COM.EXAMPLE.EIGHT"), "8");
}

TEST(AppResolutionTest, NoMatchQuotesTheQueryAsGiven) {
    vantrel::testing::FakeASCClient client;
    // The second app has no name, which must neither match "Zeta" nor break the search. The
    // message keeps the blanks that matching ignores.
    client.enqueueAnswer("getApps", Apps{app("1", "Alpha"), app("2", std::nullopt)});
    EXPECT_EQ(errorText([&] { resolveApp(client, "  Zeta ", AppUse::read); }),
              "Could not find an ASC app matching '  Zeta '.");
    client.enqueueAnswer("getApps", Apps{app("1", "Alpha"), app("2", std::nullopt)});
    EXPECT_EQ(resolvedID(client, "  "), "2");  // an empty query matches the app without a name
}

TEST(AppResolutionTest, ListsEveryPageAndTakesTheFilteredAppOnlyWhenItIsTheOne) {
    vantrel::testing::FakeASCClient client;
    // The filtered answer holds another app: the full listing decides.
    client.enqueueAnswer("getApps", Apps{app("1", "Other", "com.example.other")});
    client.enqueueAnswer("getApps", Apps{app("2", "Quill", "com.example.quill")});
    EXPECT_EQ(resolveApp(client, "com.example.quill", AppUse::write).id, "2");
    const auto calls = client.calls("getApps");
    ASSERT_EQ(calls.size(), 2u);
    // The filtered request asks for a single app; only when that is not the one wanted does the
    // listing without a filter follow.
    EXPECT_EQ(calls[0].arguments, (JSON{{"filterBundleId", "com.example.quill"}, {"limit", 1}}));
    EXPECT_EQ(calls[1].arguments, (JSON{{"filterBundleId", nullptr}, {"limit", 200}}));  // getAllApps
}

// The rules over one listing. "Quill Pro" comes first and "Quill" far after it, as in a team whose
// listing runs over pages.
Apps team() {
    Apps apps{app("10", "Quill Pro", "com.example.quillpro"), app("11", "Quillon", "com.example.quillon")};
    // Filler with ids 100 to 119 and names that none of the queries below match. The range stops
    // short of 123, which must stay the id of "Real" alone.
    for (int i = 0; i < 20; ++i)
        apps.push_back(app(std::to_string(100 + i), "Team app " + std::to_string(i)));
    // Elements of an initializer list are const, so the loop copies each one and then moves the
    // copy.
    for (auto more :
         {app("450", "Quill", "com.example.quill"), app("12", "Caf\u00e9", "com.example.cafe"),
          app("13", "My Notes", "com.example.mynotes"), app("14", "Notes Archive", "com.example.na"),
          app("123", "Real", "com.example.real"), app("15", "123", "com.example.digits"),
          app("16", "Twin", "com.example.twin1"), app("17", "twin", "com.example.twin2")})
        apps.push_back(std::move(more));
    return apps;
}

// One query against team(). Ids here are digits, so an `expected` that starts with a single quote
// can only be a refusal.
struct MatchCase {
    std::string query;
    AppUse use;
    std::string expected;  // an id, or the start of the refusal's text
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << "'" << c.query << "' " << (c.use == AppUse::write ? "write" : "read");
}

class AppMatchTest : public ::testing::TestWithParam<MatchCase> {};

// Refusals are compared by their start, so a case may stop after the first candidate. The text
// streamed after the check is computed only when the check fails.
TEST_P(AppMatchTest, ExactAnywhereBeatsAGuessAndAWriteNeverGuesses) {
    const auto& c = GetParam();
    const Apps apps = team();
    if (c.expected.starts_with("'")) {
        EXPECT_TRUE(
            errorText([&] { matchApp(apps, c.query, c.use); }).starts_with("Invalid argument: " + c.expected))
            << errorText([&] { matchApp(apps, c.query, c.use); });
    } else {
        EXPECT_EQ(matchApp(apps, c.query, c.use).id, c.expected);
    }
}

// "Quil" fits "Quill Pro", "Quillon" and "Quill": a read takes the shortest, id 450, and a write
// is refused with a count of 3. A write does accept part of a name when a single app holds it, as
// "otes arch" shows. For "TWIN" both names are equal without case, so a read takes the earlier
// one, id 16.
INSTANTIATE_TEST_SUITE_P(
    Rules, AppMatchTest,
    ::testing::Values(
        // An exact name anywhere in the listing beats the earlier prefix match.
        MatchCase{"Quill", AppUse::write, "450"}, MatchCase{" quill\n", AppUse::read, "450"},
        // A read takes the shortest prefix; a write names every app it could mean.
        MatchCase{"Quil", AppUse::read, "450"},
        MatchCase{"Quil", AppUse::write, "'Quil' names 3 apps: it is part of the names of \"Quill Pro\""},
        // A prefix with one owner is still a guess when another name holds the query too.
        MatchCase{"Notes", AppUse::read, "14"},
        MatchCase{"Notes", AppUse::write, "'Notes' names 2 apps: it is part of the names of \"My Notes\""},
        MatchCase{"otes arch", AppUse::write, "14"},
        // One Unicode form and case folding: decomposed and capital forms find the precomposed name.
        MatchCase{"Cafe\u0301", AppUse::write, "12"}, MatchCase{"CAF\u00c9", AppUse::write, "12"},
        MatchCase{"COM.EXAMPLE.QUILLPRO", AppUse::write, "10"},
        // An id beats a name of the same digits.
        MatchCase{"123", AppUse::write, "123"},
        // Two names that differ only in case are two candidates for a write.
        MatchCase{"TWIN", AppUse::read, "16"},
        MatchCase{"TWIN", AppUse::write,
                  "'TWIN' names 2 apps: it is the name of \"Twin\" (com.example.twin1, id 16), "
                  "\"twin\" (com.example.twin2, id 17). Nothing was sent"}));

// Seven names contain "quill" and none equals it, so five are listed and the other two become "and
// 2 more". With no candidate at all, a write gets the same not-found text as a read.
TEST(AppResolutionTest, ARefusedWriteNamesAtMostFiveCandidates) {
    Apps apps;
    for (int i = 1; i <= 7; ++i)
        apps.push_back(
            app(std::to_string(i), "Quill " + std::to_string(i), "com.example.q" + std::to_string(i)));
    EXPECT_EQ(
        errorText([&] { matchApp(apps, "quill", AppUse::write); }),
        "Invalid argument: 'quill' names 7 apps: it is part of the names of \"Quill 1\" (com.example.q1, id "
        "1), \"Quill 2\" (com.example.q2, id 2), \"Quill 3\" (com.example.q3, id 3), \"Quill 4\" "
        "(com.example.q4, id 4), \"Quill 5\" (com.example.q5, id 5) and 2 more. Nothing was sent; name the "
        "app by its exact name, bundle id or numeric id.");
    EXPECT_EQ(errorText([&] { matchApp(apps, "Zeta", AppUse::write); }),
              "Could not find an ASC app matching 'Zeta'.");
}

TEST(AppResolutionTest, EditableVersionNamesThePlatformsToRetryWith) {
    vantrel::testing::FakeASCClient client;
    // The two versions can share an id because the message is built from their platforms.
    const auto mac = testing::version("v1", "MAC_OS");
    const auto tv = testing::version("v1", "TV_OS");
    // An empty optional means nothing is editable on the platform asked for. The second call then
    // looks across platforms, and its answer fills the hint: both are listed, the first is
    // suggested.
    client.enqueueAnswer("getEditableAppStoreVersion",
                         std::optional<ASCResource<AppStoreVersionAttributes>>{});
    client.enqueueAnswer("getEditableAppStoreVersions", Versions{mac, tv});
    EXPECT_EQ(errorText([&] { requireEditableVersion(client, "1", ASCPlatform::iOS); }),
              "Invalid argument: No editable IOS App Store version for this app. Editable right now: MAC_OS, "
              "TV_OS. Retry with platform: \"MAC_OS\" to target that one.");
    client.enqueueAnswer("getEditableAppStoreVersion",
                         std::optional<ASCResource<AppStoreVersionAttributes>>{});
    // With nothing editable on another platform either, there is nothing to suggest, but the call
    // must still throw.
    client.enqueueAnswer("getEditableAppStoreVersions", Versions{});
    EXPECT_THROW(requireEditableVersion(client, "1", ASCPlatform::iOS), ToolError);
    // A version found at once is returned as it is, so no answer is queued for the search across
    // platforms.
    client.enqueueAnswer("getEditableAppStoreVersion",
                         std::optional<ASCResource<AppStoreVersionAttributes>>{mac});
    EXPECT_EQ(requireEditableVersion(client, "1", ASCPlatform::macOS).id, "v1");
}

}  // namespace
}  // namespace vantrel::mcp
