#include "Core/PublicStore/ITunesSearchClient.hpp"

#include <gtest/gtest.h>

#include "Core/Client/ASCError.hpp"
#include "tests/PublicStore/PublicStoreTesting.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"

namespace vantrel {
namespace {

using testing::errorOf;
using testing::ok;
using testing::searchBody;

class ITunesSearchClientTest : public ::testing::Test {
protected:
    testing::PublicStoreStandIn standIn;
    // Built from standIn, so it has to stay declared after it: members are initialised in
    // declaration order. The base ends in a slash, yet the server must still see "/search" and not
    // "//search".
    ITunesSearchClient client{standIn.http, standIn.base() + "/"};

    // Call this only after a request has reached the server; back() on an empty list is undefined.
    std::string lastQuery() const { return standIn.server.requests().back().query; }
};

TEST_F(ITunesSearchClientTest, LookupsSendTheValueAsGivenAndTheCountryInLowerCase) {
    // Two rows come back, so the check below also shows that lookup takes the first one.
    standIn.server.on("GET", "/lookup", ok(searchBody({{123456789}, {5}})));
    EXPECT_EQ(client.lookup("123456789", "US").trackId, 123456789);
    EXPECT_EQ(lastQuery(), "id=123456789&country=us");
    EXPECT_EQ(headerValue(standIn.server.requests().back().headers, "Accept"), "application/json");

    // The bundle id keeps its capitals and only its space is escaped, while the country "De" is
    // lowered to "de".
    client.lookupBundleId("com.Example.Notes App", "De");
    EXPECT_EQ(lastQuery(), "bundleId=com.Example.Notes%20App&country=de");
}

struct LimitCase {
    // Signed, so that a negative limit can be asked for.
    std::int64_t asked;
    std::string sent;
};

class SearchLimit : public ITunesSearchClientTest, public ::testing::WithParamInterface<LimitCase> {};

// Values outside the range are moved to the nearer end and not refused: -5 is sent as 1, 500 as
// 200. The leading space of the term is sent as %20, not trimmed, and zero rows give an empty
// list, not an error.
TEST_P(SearchLimit, IsClampedToOneThroughTwoHundred) {
    standIn.server.on("GET", "/search", ok(searchBody({})));
    EXPECT_TRUE(client.search(" photo editor", "GB", GetParam().asked).empty());
    EXPECT_EQ(standIn.server.requests().back().path, "/search");
    EXPECT_EQ(lastQuery(), "term=%20photo%20editor&country=gb&entity=software&limit=" + GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchLimit,
                         ::testing::Values(LimitCase{0, "1"}, LimitCase{-5, "1"}, LimitCase{1, "1"},
                                           LimitCase{200, "200"}, LimitCase{500, "200"}));

class SearchStatus : public ITunesSearchClientTest, public ::testing::WithParamInterface<int> {};

// The body is a valid envelope with one row, so the status alone must cause the error. Even 201, a
// success code in HTTP, is refused.
TEST_P(SearchStatus, AnythingButTwoHundredIsAnHTTPError) {
    standIn.server.on("GET", "/search",
                      testing::ScriptedAnswer{GetParam(), {}, searchBody({{1}}), "application/json"});
    const auto error = errorOf<ASOError>([&] { client.search("notes", "us", 10); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, ASOError::httpError(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchStatus, ::testing::Values(404, 500, 201, 304));

// In turn: no "results" member, a second row without "trackName", and text that is not JSON. The
// second shows that one bad row fails the whole answer instead of being skipped.
TEST_F(ITunesSearchClientTest, BodiesThatAreNotTheEnvelopeAreParseFailures) {
    for (const auto* body :
         {R"({"resultCount":0})",
          R"({"resultCount":2,"results":[{"trackId":1,"trackName":"A"},{"trackId":2}]})", "<html>"}) {
        standIn.server.on("GET", "/search", ok(body));
        const auto error = errorOf<ASOError>([&] { client.search("notes", "us", 10); });
        ASSERT_TRUE(error) << body;
        EXPECT_EQ(error->kind(), ASOError::Kind::parseFailure);
        // rfind with position 0 tests for a prefix; the decoder's own wording after it is left
        // open.
        EXPECT_EQ(error->text().rfind("JSON decode: ", 0), 0u) << error->text();
    }
}

TEST_F(ITunesSearchClientTest, AnEmptyAnswerIsNotFoundForLookupsAndEmptyForSearchAndRank) {
    standIn.server.on("*", "*", ok(R"({"resultCount":0,"results":[]})"));
    // The error carries the id exactly as passed, leading space included.
    EXPECT_EQ(errorOf<ASOError>([&] { client.lookup(" 42", "us"); }), ASOError::appNotFound(" 42"));
    EXPECT_EQ(errorOf<ASOError>([&] { client.lookupBundleId("com.x", "us"); }),
              ASOError::appNotFound("com.x"));
    EXPECT_TRUE(client.search("notes", "us", 5).empty());
    EXPECT_EQ(client.rankPosition("42", "notes", "us"), std::nullopt);
}

TEST_F(ITunesSearchClientTest, RankIsTheFirstPositionOfTheIdAmongTwoHundred) {
    std::vector<testing::ResultRow> rows;
    // The ids run 10, 20, ... 2000, so the id at position n is n * 10 until two rows are
    // overwritten.
    for (std::int64_t i = 1; i <= 200; ++i)
        rows.push_back({i * 10});
    // Indexes 3 and 7 are positions 4 and 8 counted from one; the earlier must win, so the rank is
    // 4.
    rows[3].trackId = 42;
    rows[7].trackId = 42;
    standIn.server.on("GET", "/search", ok(searchBody(rows)));
    // "+42" is read as the number 42, so ids are compared as numbers and not as text.
    EXPECT_EQ(client.rankPosition("+42", "notes", "us"), 4);
    EXPECT_EQ(lastQuery(), "term=notes&country=us&entity=software&limit=200");
    EXPECT_EQ(client.rankPosition("10", "notes", "us"), 1);
    EXPECT_EQ(client.rankPosition("2000", "notes", "us"), 200);
    EXPECT_EQ(client.rankPosition("7", "notes", "us"), std::nullopt);
}

// The id is parsed before anything is sent. " 4" is refused here, although lookup passes " 42" on
// as it stands.
TEST_F(ITunesSearchClientTest, RankOfANonNumericIdSendsNothingAndSearchFailuresAreThrown) {
    EXPECT_EQ(client.rankPosition("abc", "notes", "us"), std::nullopt);
    EXPECT_EQ(client.rankPosition("", "notes", "us"), std::nullopt);
    EXPECT_EQ(client.rankPosition(" 4", "notes", "us"), std::nullopt);
    EXPECT_TRUE(standIn.server.requests().empty());
    // With a numeric id the request goes out, and its failure is thrown, so a caller can tell "not
    // ranked" from "could not ask".
    standIn.server.on("GET", "/search", testing::status(503));
    EXPECT_EQ(errorOf<ASOError>([&] { client.rankPosition("42", "notes", "us"); }), ASOError::httpError(503));
}

// An answer past the bound is no transport failure: nothing tells the user to check the connection.
TEST_F(ITunesSearchClientTest, AnAnswerPastTheBoundIsUnreadableNotUnreachable) {
    // The exchange's callback throws the transport's size error, so no large body has to be
    // produced. The client must turn that ASCError into an ASOError.
    const auto tooLarge =
        std::make_shared<testing::ScriptedHTTPClient>(std::vector<testing::ScriptedExchange>{
            {200, "", {}, [] { throw ASCError::answerTooLarge(HTTPRequest::kDefaultMaxResponseBytes); }}});
    ITunesSearchClient client(tooLarge, standIn.base() + "/");
    EXPECT_EQ(errorOf<ASOError>([&] { client.lookup("1", "us"); }),
              ASOError::parseFailure("the answer is too large to read (over 64 MB)"));
}

TEST_F(ITunesSearchClientTest, TransportFailuresNameTheAppStoreAndABadBaseSendsNothing) {
    ITunesSearchClient unreachable(standIn.http, testing::closedBase());
    const auto transport = errorOf<ASOError>([&] { unreachable.lookup("1", "us"); });
    ASSERT_TRUE(transport);
    EXPECT_EQ(transport->kind(), ASOError::Kind::networkFailure);
    EXPECT_EQ(transport->description().rfind("Couldn't reach the App Store (", 0), 0u)
        << transport->description();
    // The search is case-sensitive: "Connect" is ruled out, "connection" is not.
    EXPECT_EQ(transport->description().find("Connect"), std::string::npos);
    std::stop_source stopped;
    // Stopped before the call starts. Cancellation must come out as the ASCError itself, not
    // wrapped as a network failure.
    stopped.request_stop();
    EXPECT_EQ(errorOf<ASCError>([&] { client.lookup("1", "us", stopped.get_token()); })->kind(),
              ASCError::Kind::cancelled);

    // In turn: empty, a scheme other than HTTP, no host, a query already present, and a space in
    // the host.
    for (const auto* base : {"", "ftp://host", "https://", "https://host/path?q", "https://ho st"}) {
        ITunesSearchClient broken(standIn.http, base);
        EXPECT_EQ(errorOf<ASOError>([&] { broken.search("notes", "us", 1); }), ASOError::invalidURL())
            << base;
    }
}

}  // namespace
}  // namespace vantrel
