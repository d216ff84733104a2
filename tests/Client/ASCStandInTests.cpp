// The client against the loopback App Store Connect: real transport, real tokens, real JSON.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "Core/Client/ASCClient.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using testing::RecordedRequest;
using testing::ScriptedAnswer;
using testing::StandInASC;

class StandInTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (expectGoodTokens_) {
            EXPECT_EQ(server_.tokenFaults(), std::vector<std::string>{});
        }
    }

    bool expectGoodTokens_ = true;
    // Must stay above client_: members are initialised in order of declaration, and client_ is
    // made by a call on this server. Destruction runs the other way, so the client goes first.
    StandInASC server_;
    ASCClient client_ = server_.makeClient();
};

TEST_F(StandInTest, ReadsAppsWithAVerifiedTokenAndDropsPaging) {
    server_.serveFixture("GET", "/v1/apps", "apps.json");
    const auto apps = client_.getApps("com.example.tidepool", 1);
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].id, "6447052839");
    EXPECT_EQ(apps[0].attributes.name, "Tidepool Notes");
    EXPECT_EQ(apps[0].attributes.isOrEverWasMadeForKids, false);
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "filter%5BbundleId%5D=com.example.tidepool&limit=1");
    EXPECT_EQ(headerValue(requests[0].headers, "Accept"), "application/json");
}

// The team has 250 apps and a page holds 200, so the listing takes two requests: one for the first
// 200 and one, at cursor 200, for the remaining 50. The first and last apps show that the pages
// are joined in order.
TEST_F(StandInTest, AllAppsFollowsTheNextPagesUnderTheBaseAddressOnly) {
    server_.serveTeam(250);
    const auto apps = client_.getAllApps();
    ASSERT_EQ(apps.size(), 250u);
    EXPECT_EQ(apps.front().id, "700001");
    EXPECT_EQ(apps.back().attributes.bundleId, "com.team.app250");
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].query, "limit=200");
    EXPECT_EQ(requests[1].query, "cursor=200&limit=200");

    // A next page elsewhere would carry the token away: refused, nothing more is asked.
    server_.serveDocument(
        "GET", "/v1/apps",
        {{"data", JSON::array()}, {"links", {{"next", "https://elsewhere.example/v1/apps"}}}});
    try {
        client_.getAllApps();
        FAIL() << "a foreign next page was followed";
    } catch (const ASCError& error) {
        EXPECT_EQ(error.kind(), ASCError::Kind::networkFailure);
    }
    EXPECT_EQ(server_.requests().size(), 3u);
}

// On the manual clock the first token is issued at 0 s and expires at 1200 s. The second call
// starts at 1110 s and still gets that token, since 90 s is more than the 60 s the cache wants
// left. After a wait of 120 s it is 1230 s, so the first retry needs a new token; that one lasts
// until 2430 s and also serves the retries at 1350 s and 1470 s.
TEST_F(StandInTest, ARetryAfterALongWaitCarriesATokenStillValidWhenSent) {
    using namespace std::chrono_literals;
    auto clock = std::make_shared<testing::ManualClock>();
    server_.useClock(clock);
    // client_ was made before the manual clock was installed, so this test makes its own client
    // after useClock.
    const ASCClient client = server_.makeClient();
    server_.serveFixture("GET", "/v1/apps", "apps.json");
    client.getApps(std::nullopt, std::nullopt);
    clock->advance(1200s - 90s);  // the cached token has 90 s left: still handed out

    // One answer for the first attempt and one for each of the three retries. Queued answers come
    // before the fixture route, which would otherwise let a retry succeed.
    for (int i = 0; i < 4; ++i)
        server_.enqueue("GET", "/v1/apps", StandInASC::rateLimited("120"));
    try {
        client.getApps(std::nullopt, std::nullopt);
        FAIL() << "the rate limit was not reported";
    } catch (const ASCError& error) {
        EXPECT_EQ(error, ASCError::rateLimited(120.0)) << error.description();
    }

    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 5u);
    const auto tokenOf = [&](std::size_t i) { return headerValue(requests[i].headers, "Authorization"); };
    EXPECT_EQ(tokenOf(1), tokenOf(0));
    EXPECT_NE(tokenOf(2), tokenOf(1));  // the first retry goes out after the old token expired
    EXPECT_EQ(tokenOf(3), tokenOf(2));
    EXPECT_EQ(tokenOf(4), tokenOf(2));
    EXPECT_EQ(server_.sleeps(), (std::vector<double>{120, 120, 120}));
}

// GET /v1/apps answered by `page`, from the cursor of the query ("" for the first page): the ids of
// its apps and its next link's query.
using TeamPage =
    std::function<std::pair<std::vector<std::string>, std::optional<std::string>>(const std::string& cursor)>;

// Installs a handler that builds list documents from `page`. It looks at the query alone, not at
// the method or path. It holds copies of base and page because it runs after this function has
// returned.
void serveTeamPages(StandInASC& server, TeamPage page) {
    const std::string base = server.baseURL();
    server.setFallback([base, page](const RecordedRequest& request) -> std::optional<ScriptedAnswer> {
        std::string cursor;
        // Skips the seven characters of "cursor=" and stops at the next "&". In
        // "cursor=B&limit=200" the match is at 0 and the "&" at 8, so the length is 1 and the
        // result "B". In "limit=200&cursor=A" no "&" follows; the length computed from npos is
        // huge and substr cuts it at the end of the text, giving "A".
        if (const auto at = request.query.find("cursor="); at != std::string::npos)
            cursor = request.query.substr(at + 7, request.query.find('&', at) - at - 7);
        const auto [ids, next] = page(cursor);
        // Starts as an array so that a page without ids is sent as an empty list; a default JSON
        // value would be null.
        JSON data = JSON::array();
        for (const auto& id : ids)
            data.push_back({{"type", "apps"}, {"id", id}, {"attributes", {{"name", "App " + id}}}});
        JSON document = {{"data", data}, {"links", {{"self", base + "/v1/apps"}}}};
        if (next)
            document["links"]["next"] = base + "/v1/apps?" + *next;
        return ScriptedAnswer{200, {}, document.dump()};
    });
}

std::vector<std::string> idsOf(const std::vector<ASCResource<ASCAppAttributes>>& apps) {
    std::vector<std::string> ids;
    for (const auto& app : apps)
        ids.push_back(app.id);
    return ids;
}

// B points back to A with its query items swapped. The client has to see that "limit=200&cursor=A"
// and "cursor=A&limit=200" are the same page and end there, not ask a fourth time. App 2 stands on
// both A and B and keeps the place where it was first seen.
TEST_F(StandInTest, AllAppsEndsAtALinkBackWithItsItemsReorderedAndListsEachAppOnce) {
    serveTeamPages(server_, [](const std::string& cursor) {
        if (cursor.empty())
            return std::pair{std::vector<std::string>{"1"}, std::optional<std::string>("cursor=A&limit=200")};
        if (cursor == "A")
            return std::pair{std::vector<std::string>{"2", "3"},
                             std::optional<std::string>("cursor=B&limit=200")};
        // B lists app 2 again and links back to A, its items the other way round.
        return std::pair{std::vector<std::string>{"2", "4"},
                         std::optional<std::string>("limit=200&cursor=A")};
    });
    EXPECT_EQ(idsOf(client_.getAllApps()), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(server_.requests().size(), 3u);
}

// Each page links to a cursor not seen before, so noticing a link back can't end this listing; the
// page limit has to. Page 500 is still fetched, and its link to 501 makes the call fail rather
// than return a partial list.
TEST_F(StandInTest, AllAppsFailsOnAListThatNeverEnds) {
    serveTeamPages(server_, [](const std::string& cursor) {
        const int page = cursor.empty() ? 1 : std::stoi(cursor);
        return std::pair{std::vector<std::string>{"1"},
                         std::optional<std::string>("cursor=" + std::to_string(page + 1))};
    });
    try {
        client_.getAllApps();
        FAIL() << "an endless list was called complete";
    } catch (const ASCError& error) {
        EXPECT_EQ(error.kind(), ASCError::Kind::networkFailure);
        EXPECT_NE(error.description().find("past 500 pages"), std::string::npos) << error.description();
    }
    EXPECT_EQ(server_.requests().size(), 500u);
}

// The id has to stay one path segment, with its slashes as %2F. Sent raw, it would spell several
// segments with a step upwards among them and could name another resource. The route is registered
// under the encoded path, so a request for a different path would miss the fixture.
TEST_F(StandInTest, IdsReachTheServerAsOneSegment) {
    server_.serveFixture("GET", "/v1/apps/a%2F..%2Fb/appStoreVersions", "appStoreVersions.json");
    const auto versions = client_.getRecentAppStoreVersions("a/../b");
    std::vector<std::string> ids;
    for (const auto& version : versions)
        ids.push_back(version.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"v-2024", "v-2023", "v-undated"}));
}

TEST_F(StandInTest, WaitsOutServerErrorsAndRateLimitsThenSucceeds) {
    server_.enqueue("GET", "/v1/apps", StandInASC::serverError(503));
    server_.enqueue("GET", "/v1/apps", StandInASC::rateLimited("2"));
    server_.enqueue("GET", "/v1/apps", StandInASC::rateLimited(std::nullopt));
    server_.serveFixture("GET", "/v1/apps", "apps.json");
    EXPECT_EQ(client_.getApps(std::nullopt, std::nullopt).size(), 1u);
    EXPECT_EQ(server_.requests().size(), 4u);
    // The 503 is followed by a backoff of 0.5 s, the 429 that names a wait by its 2 s, and the 429
    // that names none by a backoff again, now 1.5 s.
    EXPECT_EQ(server_.sleeps(), (std::vector<double>{0.5, 2, 1.5}));
}

TEST_F(StandInTest, RunsOutOfRetriesWithTheLastAnswer) {
    server_.serve("GET", "/v1/apps", StandInASC::rateLimited("30"));
    try {
        client_.getApps(std::nullopt, std::nullopt);
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error, ASCError::rateLimited(30));
        EXPECT_EQ(error.description(),
                  "App Store Connect is rate-limiting requests. Wait about 30 seconds and try again.");
    }
    server_.serve("PATCH", "/v1/appInfoLocalizations/l", StandInASC::serverError(502));
    try {
        client_.updateAppInfoLocalization("l", {.name = "Name"});
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error, ASCError::httpStatus(502, "<html>Service Unavailable</html>"));
    }
    // Four attempts for the GET and four for the PATCH: a write is retried after a 502 just as a
    // read is after a 429.
    EXPECT_EQ(server_.requests().size(), 8u);
}

TEST_F(StandInTest, UnknownPathsAndRefusalsArriveAsErrorLists) {
    try {
        client_.getAppInfoLocalizations("nothing");
        FAIL();
    } catch (const ASCError& error) {
        ASSERT_EQ(error.kind(), ASCError::Kind::apiErrors);
        EXPECT_EQ(error.errors().at(0).status, "404");
    }
    server_.serve("PATCH", "/v1/appStoreVersionLocalizations/l",
                  StandInASC::errorDocument(409, "ENTITY_STATE_INVALID", "Version is in review"));
    try {
        client_.updateAppStoreVersionLocalization("l", {.description = "d"});
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error.errors().at(0).code, "ENTITY_STATE_INVALID");
    }
}

TEST_F(StandInTest, CreatesALocalizationFromTheServersAnswer) {
    server_.serveFixture("POST", "/v1/appStoreVersionLocalizations", "createdVersionLocalization.json", 201);
    const auto created = client_.createAppStoreVersionLocalization(
        "ver-1", {.locale = "de-DE", .description = "Notizen am Strand"});
    EXPECT_EQ(created.id, "loc-de");
    EXPECT_FALSE(created.attributes.keywords);
    const auto sent = server_.requests().at(0);
    EXPECT_EQ(headerValue(sent.headers, "Content-Type"), "application/json");
    EXPECT_EQ(parseJSON(sent.body)["data"]["relationships"],
              (JSON{{"appStoreVersion", {{"data", {{"type", "appStoreVersions"}, {"id", "ver-1"}}}}}}));
}

// The file's ten bytes are split into six for part-1, "PNGDAT", and four for part-2, "A123". The
// client uploads in the order of the reservation, part-2 first. As part-2 fails once, it is sent
// twice before part-1 follows, which makes three uploads.
TEST_F(StandInTest, ReservesUploadsInServedOrderWithoutTokenAndCommits) {
    testing::TemporaryFolder folder;
    const auto file = folder.path() / "home.png";
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the client reads the file.
    std::ofstream(file, std::ios::binary) << "PNGDATA123";
    server_.serveFixture("POST", "/v1/appScreenshots", "screenshotReservation.json", 201);
    server_.enqueue("PUT", "/upload/part-2", StandInASC::serverError(500));  // one part fails once
    server_.serve("PATCH", "/v1/appScreenshots/shot-1", {200, {}, ""});

    const auto reserved = client_.reserveAppScreenshot("set-1", "home.png", 10);
    ASSERT_TRUE(reserved.attributes.uploadOperations);
    client_.uploadAppScreenshotBytes(*reserved.attributes.uploadOperations, file);
    client_.commitAppScreenshot(reserved.id, "abc123");

    const auto parts = server_.uploads();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].path, "/upload/part-2");
    EXPECT_EQ(parts[1].path, "/upload/part-2");
    EXPECT_EQ(parts[1].body, "A123");
    EXPECT_EQ(parts[2].path, "/upload/part-1");
    EXPECT_EQ(parts[2].body, "PNGDAT");
    EXPECT_EQ(headerValue(parts[2].headers, "Content-Type"), "image/png");
    const auto commit = server_.requests().back();
    EXPECT_EQ(parseJSON(commit.body)["data"]["attributes"],
              (JSON{{"uploaded", true}, {"sourceFileChecksum", "abc123"}}));
}

TEST_F(StandInTest, AnUnsignedOrForeignTokenIsRefusedAndTheCacheIsDropped) {
    testing::TestSigningKey otherKey;
    // Key ID and issuer ID are the ones the server knows; only the signing key differs, so the
    // refusal comes from the signature check.
    auto tokens = std::make_shared<ASCTokenProvider>(
        ASCAuth(StandInASC::keyID, StandInASC::issuerID, otherKey.pkcs8PEM()));
    ASCClient foreign(server_.baseURL(), std::make_shared<CurlHTTPClient>(), tokens, 3,
                      ASCClient::defaultBackoff, ASCClient::defaultSleep);
    try {
        foreign.getApps(std::nullopt, std::nullopt);
        FAIL();
    } catch (const ASCError& error) {
        ASSERT_EQ(error.kind(), ASCError::Kind::apiErrors);
        EXPECT_EQ(error.errors().at(0).detail, "bad ES256 signature");
    }
    EXPECT_EQ(server_.requests().size(), 1u) << "a 401 is never retried";
    EXPECT_EQ(server_.tokenFaults(), (std::vector<std::string>{"bad ES256 signature"}));
    expectGoodTokens_ = false;
}

// App Store Connect refuses a token whose times lie out of its range, whatever the key: when the
// refusal's Date is more than a minute away from this computer's clock, the error says the clock is off
// by about so many minutes; a smaller difference leaves the key's own text.
struct ClockCase {
    const char* label;
    std::chrono::seconds serviceAhead;  // how far App Store Connect's clock runs ahead of this computer's
    bool foreignKey;                    // a key the service does not know, for a refusal within the range
    std::string expected;
};

// StandInTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class StandInClockTest : public StandInTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(StandInClockTest, ARefusedTokenNamesAClockThatIsOff) {
    const auto& c = GetParam();
    server_.setClockOffset(c.serviceAhead);
    server_.serveFixture("GET", "/v1/apps", "apps.json");
    const ASCClient client = c.foreignKey
                                 ? server_.makeClient(ASCAuth(StandInASC::keyID, StandInASC::issuerID,
                                                              testing::TestSigningKey().pkcs8PEM()))
                                 : server_.makeClient();
    try {
        client.getApps(std::nullopt, std::nullopt);
        FAIL() << "expected a refusal";
    } catch (const ASCError& error) {
        EXPECT_EQ(error.kind(), ASCError::Kind::apiErrors);
        ASSERT_EQ(error.errors().size(), 1u);
        EXPECT_EQ(error.errors()[0].status, "401");
        EXPECT_NE(error.description().find(c.expected), std::string::npos) << error.description();
    }
    ASSERT_EQ(server_.tokenFaults().size(), 1u);
    expectGoodTokens_ = false;
}

// With the service at -5 minutes, a new token seems to be issued in the future, and this computer
// is the one ahead. At +30 minutes a token that lasts 20 minutes has already expired when it
// arrives. A difference of 30 seconds is within the range, so that case needs a foreign key to be
// refused at all and must get the text about the key.
INSTANTIATE_TEST_SUITE_P(
    Offsets, StandInClockTest,
    ::testing::Values(ClockCase{"fiveMinutesAhead", -std::chrono::minutes(5), false,
                                "this computer's clock is off by about 5 minutes (ahead)."},
                      ClockCase{"thirtyMinutesBehind", std::chrono::minutes(30), false,
                                "this computer's clock is off by about 30 minutes (behind)."},
                      ClockCase{
                          "thirtySecondsAndAForeignKey", std::chrono::seconds(30), true,
                          "Apple didn't accept this key. Check that the Key ID, the Issuer ID and the .p8 "
                          "file all come from the same key"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vantrel
