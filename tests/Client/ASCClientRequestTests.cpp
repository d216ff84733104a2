/*
 * Pins down how ASCClient sends requests: when it retries, how long it waits, what it logs, which
 * error it ends with and when it drops its token. A fixture joins a real client and token provider
 * to a scripted transport, a fixed clock and a sleep that records instead of waiting, so the retry
 * rules run without network or delay. A table then drives the read, write and upload loops through
 * the same checks. The remaining tests cover decoding, cancellation, addresses, the Retry-After
 * header and the default backoff, sleep and base address.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "Core/Client/ASCClient.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "tests/support/ASCClientTesting.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedExchange;
using testing::ScriptedHTTPClient;

// A decodable document with one required member.
struct Probe {
    std::string name;
};
// The member is required: a success answer without name, or with one that isn't a string, has to
// fail decoding.
void from_json(const JSONReader& reader, Probe& out) {
    out.name = reader.get<std::string>("name");
}

// The client's three ways to send: read decodes the answer, write ignores the body of a success,
// and upload follows rules of its own for logging, tokens and error documents.
enum class Loop { read, write, upload };

// A client over a scripted transport, a counting minter and a recording sleep.
class RequestCoreFixture {
public:
    // The callbacks capture this and change the fixture's members, so a fixture has to stay where
    // it was built. Three retries mean up to four sends.
    explicit RequestCoreFixture(std::int64_t maxRetries = 3)
        : http_(std::make_shared<ScriptedHTTPClient>()),
          tokens_(std::make_shared<ASCTokenProvider>(
              [this](TimePoint now) {
                  // Numbering the tokens shows whether a cached one was reused. The clock stands
                  // still and each token is given 1200 seconds, so none runs out during a test; a
                  // second mint means that the first token was dropped.
                  ++mints_;
                  return ASCToken{"token-" + std::to_string(mints_.load()), now + 1200s};
              },
              [] { return TimePoint{} + 1000000s; })),
          client_(
              "https://asc.test", http_, tokens_, maxRetries,
              [](std::int64_t n) { return Seconds(n + 0.25); },
              [this](Seconds wait, std::stop_token) {
                  // The wait is recorded before a possible throw, and no time passes. With the
                  // backoff of n + 0.25, the waits before the first three retries are 1.25, 2.25
                  // and 3.25 seconds, values a double holds exactly, so they can be compared for
                  // equality.
                  sleeps_.push_back(wait.count());
                  // Stands for a stop that arrives while the client is waiting between two
                  // attempts.
                  if (failSleep_)
                      throw OperationCancelled{};
              }) {}

    HTTPRequest request(std::string method = "GET") const {
        // Preparing a request already asks for the token, so token-1 is minted here and not in the
        // send loop.
        return ASCClientTesting::makeRequest(client_, std::move(method), "https://asc.test/v1/apps");
    }

    // Runs one call through the chosen loop; returns the decoded name for a read.
    std::string run(Loop loop, std::stop_token stop = {}) const {
        // The method matters for the log, where write lines name it, as in "ASC PATCH 503", and
        // read lines don't. The upload loop logs nothing, so it can share the write's request.
        const HTTPRequest prepared = request(loop == Loop::read ? "GET" : "PATCH");
        switch (loop) {
            case Loop::read:
                return ASCClientTesting::send<Probe>(client_, prepared, stop).name;
            case Loop::write:
                ASCClientTesting::sendDiscarding(client_, prepared, stop);
                return {};
            case Loop::upload:
                ASCClientTesting::sendUploadPUT(client_, prepared, stop);
                return {};
        }
        // Not reached for the three values of Loop; it gives the function a result on every path
        // the compiler considers.
        return {};
    }

    std::shared_ptr<ScriptedHTTPClient> http_;
    std::atomic<int> mints_ = 0;
    std::shared_ptr<ASCTokenProvider> tokens_;
    std::vector<double> sleeps_;
    bool failSleep_ = false;
    // Declared last because its constructor takes http_ and tokens_, which have to exist by then.
    ASCClient client_;
};

// The last member is a hook that can throw in place of an answer; it stays empty here.
ScriptedExchange answer(int status, std::string body = {}, HTTPHeaders headers = {}) {
    return ScriptedExchange{status, std::move(body), std::move(headers), {}};
}
// The status can be changed, but it's 429 unless a caller says otherwise.
ScriptedExchange retryAfter(std::string value, int status = 429) {
    return answer(status, "", {{"Retry-After", value}});
}

// The second error has nothing but a code, to show that the members of an error are optional.
const std::string kErrorDocument =
    R"({"errors":[{"status":"409","code":"ENTITY_ERROR","title":"Conflict","detail":"busy"},{"code":"X"}]})";
// What the document above has to decode to: absent members become empty optionals, not empty
// strings.
const std::vector<ASCError::APIError> kErrors = {{"409", "ENTITY_ERROR", "Conflict", "busy"},
                                                 {std::nullopt, "X", std::nullopt, std::nullopt}};

// One row of the table: what the transport answers and what has to be seen from outside the
// client. GoogleTest uses name as part of the test's name, so it has to be unique and made of
// letters, digits and underscores.
struct RetryCase {
    std::string name;
    Loop loop;
    // Counts the sends after the first: with 3 a call that keeps failing makes 4 requests, with 0
    // just one.
    std::int64_t maxRetries;
    // The last exchange is repeated once the script runs out, so a single 503 can stand for a
    // server that stays down.
    std::vector<ScriptedExchange> script;
    std::size_t requests;
    // In seconds, one entry for each retry. A usable Retry-After replaces the backoff, and its
    // wait is capped at 300.
    std::vector<double> sleeps;
    // One line for each retry, written for reads and writes; uploads leave it empty even when they
    // retry.
    std::vector<std::string> logLines;
    std::optional<ASCError> error;  // absent: the call succeeds
    // True for a 401 on a read or a write. An upload keeps the token after a 401, so its row
    // leaves this false.
    bool tokenDropped = false;
};

class RetryMatrixTest : public ::testing::TestWithParam<RetryCase> {};

TEST_P(RetryMatrixTest, SendsWaitsLogsAndFailsAsTheRulesSay) {
    const RetryCase& c = GetParam();
    testing::CapturedLog log("ASCClient");
    RequestCoreFixture fixture(c.maxRetries);
    // Set before the call, since each send takes the next exchange from the script.
    fixture.http_->setScript(c.script);
    if (c.error) {
        try {
            fixture.run(c.loop);
            ADD_FAILURE() << "succeeded";
        } catch (const ASCError& error) {
            // Compares the whole error and not just its kind, so the body, the waiting time and
            // the decoded errors have to match too.
            EXPECT_EQ(error, *c.error) << error.description();
        }
    } else {
        EXPECT_NO_THROW(fixture.run(c.loop));
    }
    const auto requests = fixture.http_->requests();
    // An assertion that ends the test, because the checks after it would mean little with the
    // wrong number of requests.
    ASSERT_EQ(requests.size(), c.requests);
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("Authorization"), "Bearer token-1");  // the same request every time
    }
    EXPECT_EQ(fixture.sleeps_, c.sleeps);
    EXPECT_EQ(log.lines(), c.logLines);
    // Asks for a token once more after the call. A cached token leaves the count at 1, while a
    // dropped one has to be minted again and makes it 2.
    fixture.tokens_->token();
    EXPECT_EQ(fixture.mints_, c.tokenDropped ? 2 : 1);
}

// The smallest body a read can decode, since Probe requires name.
const std::string kOK = R"({"name":"ok"})";

// The rows fix the limits of each rule. 500 and 599 are retried, 600 is not; 299 is still a
// success, 300 no longer. A Retry-After of 100000 waits 300 seconds, but the error reports 100000,
// and -5 is passed on as it is. A 401 on a read or write gives apiErrors even without a document,
// whereas other statuses need at least one decoded error and otherwise keep the body as text, or
// nothing if it isn't UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, RetryMatrixTest,
    ::testing::Values(
        RetryCase{"server_errors_four_times",
                  Loop::read,
                  3,
                  {answer(503, "a"), answer(503, "b"), answer(503, "c"), answer(503, "last")},
                  4,
                  {1.25, 2.25, 3.25},
                  {"ASC 503 \u2014 retrying in 1.25s (attempt 1 of 3)",
                   "ASC 503 \u2014 retrying in 2.25s (attempt 2 of 3)",
                   "ASC 503 \u2014 retrying in 3.25s (attempt 3 of 3)"},
                  ASCError::httpStatus(503, "last")},
        RetryCase{"server_error_then_success",
                  Loop::read,
                  3,
                  {answer(500), answer(200, kOK)},
                  2,
                  {1.25},
                  {"ASC 500 \u2014 retrying in 1.25s (attempt 1 of 3)"},
                  std::nullopt},
        RetryCase{"edge_statuses_599_then_299",
                  Loop::read,
                  3,
                  {answer(599), answer(299, kOK)},
                  2,
                  {1.25},
                  {"ASC 599 \u2014 retrying in 1.25s (attempt 1 of 3)"},
                  std::nullopt},
        RetryCase{"rate_limited_with_retry_after",
                  Loop::read,
                  3,
                  {retryAfter("30")},
                  4,
                  {30, 30, 30},
                  {"ASC 429 \u2014 retrying in 30.00s (attempt 1 of 3)",
                   "ASC 429 \u2014 retrying in 30.00s (attempt 2 of 3)",
                   "ASC 429 \u2014 retrying in 30.00s (attempt 3 of 3)"},
                  ASCError::rateLimited(30)},
        RetryCase{"retry_after_with_blanks",
                  Loop::read,
                  1,
                  {retryAfter(" \t7 "), answer(200, kOK)},
                  2,
                  {7},
                  {"ASC 429 \u2014 retrying in 7.00s (attempt 1 of 1)"},
                  std::nullopt},
        RetryCase{"retry_after_fraction",
                  Loop::read,
                  1,
                  {retryAfter("1.5"), answer(200, kOK)},
                  2,
                  {1.5},
                  {"ASC 429 \u2014 retrying in 1.50s (attempt 1 of 1)"},
                  std::nullopt},
        RetryCase{"retry_after_date_counts_as_absent",
                  Loop::read,
                  1,
                  {retryAfter("Wed, 21 Oct 2026 07:28:00 GMT")},
                  2,
                  {1.25},
                  {"ASC 429 \u2014 retrying in 1.25s (attempt 1 of 1)"},
                  ASCError::rateLimited(std::nullopt)},
        RetryCase{"retry_after_infinite_counts_as_absent",
                  Loop::read,
                  1,
                  {retryAfter("inf")},
                  2,
                  {1.25},
                  {"ASC 429 \u2014 retrying in 1.25s (attempt 1 of 1)"},
                  ASCError::rateLimited(std::nullopt)},
        RetryCase{"retry_after_negative",
                  Loop::read,
                  1,
                  {retryAfter("-5"), answer(200, kOK)},
                  2,
                  {-5},
                  {"ASC 429 \u2014 retrying in -5.00s (attempt 1 of 1)"},
                  std::nullopt},
        RetryCase{"retry_after_is_capped",
                  Loop::read,
                  1,
                  {retryAfter("100000")},
                  2,
                  {300},
                  {"ASC 429 \u2014 retrying in 300.00s (attempt 1 of 1)"},
                  ASCError::rateLimited(100000)},
        RetryCase{
            "no_retries_rate_limited", Loop::read, 0, {retryAfter("3")}, 1, {}, {}, ASCError::rateLimited(3)},
        RetryCase{"no_retries_server_error",
                  Loop::read,
                  0,
                  {answer(500, "x")},
                  1,
                  {},
                  {},
                  ASCError::httpStatus(500, "x")},
        RetryCase{"unauthorized_drops_token",
                  Loop::read,
                  3,
                  {answer(401, kErrorDocument)},
                  1,
                  {},
                  {},
                  ASCError::apiErrors(kErrors),
                  true},
        RetryCase{"unauthorized_without_document",
                  Loop::read,
                  3,
                  {answer(401, "<html>")},
                  1,
                  {},
                  {},
                  ASCError::apiErrors({}),
                  true},
        RetryCase{"not_found_with_document",
                  Loop::read,
                  3,
                  {answer(404, kErrorDocument)},
                  1,
                  {},
                  {},
                  ASCError::apiErrors(kErrors)},
        RetryCase{"not_found_empty", Loop::read, 3, {answer(404)}, 1, {}, {}, ASCError::httpStatus(404, "")},
        RetryCase{"not_found_not_utf8",
                  Loop::read,
                  3,
                  {answer(404, "\xff\xfe")},
                  1,
                  {},
                  {},
                  ASCError::httpStatus(404, std::nullopt)},
        RetryCase{"document_without_errors",
                  Loop::read,
                  3,
                  {answer(404, R"({"errors":[]})")},
                  1,
                  {},
                  {},
                  ASCError::httpStatus(404, R"({"errors":[]})")},
        RetryCase{"other_member_only",
                  Loop::read,
                  3,
                  {answer(400, R"({"message":"no"})")},
                  1,
                  {},
                  {},
                  ASCError::httpStatus(400, R"({"message":"no"})")},
        RetryCase{"status_300",
                  Loop::read,
                  3,
                  {answer(300, "moved")},
                  1,
                  {},
                  {},
                  ASCError::httpStatus(300, "moved")},
        RetryCase{"status_600", Loop::read, 3, {answer(600)}, 1, {}, {}, ASCError::httpStatus(600, "")},
        RetryCase{"write_server_errors",
                  Loop::write,
                  3,
                  {answer(503, "busy")},
                  4,
                  {1.25, 2.25, 3.25},
                  {"ASC PATCH 503 \u2014 retrying in 1.25s (attempt 1 of 3)",
                   "ASC PATCH 503 \u2014 retrying in 2.25s (attempt 2 of 3)",
                   "ASC PATCH 503 \u2014 retrying in 3.25s (attempt 3 of 3)"},
                  ASCError::httpStatus(503, "busy")},
        RetryCase{"write_rate_limited_then_no_content",
                  Loop::write,
                  3,
                  {retryAfter("2"), answer(204)},
                  2,
                  {2},
                  {"ASC PATCH 429 \u2014 retrying in 2.00s (attempt 1 of 3)"},
                  std::nullopt},
        RetryCase{
            "write_ignores_success_body", Loop::write, 3, {answer(200, "not json")}, 1, {}, {}, std::nullopt},
        RetryCase{"write_unauthorized",
                  Loop::write,
                  3,
                  {answer(401, "")},
                  1,
                  {},
                  {},
                  ASCError::apiErrors({}),
                  true},
        RetryCase{"write_conflict",
                  Loop::write,
                  3,
                  {answer(409, kErrorDocument)},
                  1,
                  {},
                  {},
                  ASCError::apiErrors(kErrors)},
        RetryCase{"upload_server_errors_without_log",
                  Loop::upload,
                  2,
                  {answer(500, "e")},
                  3,
                  {1.25, 2.25},
                  {},
                  ASCError::httpStatus(500, "e")},
        RetryCase{
            "upload_rate_limited", Loop::upload, 1, {retryAfter("4")}, 2, {4}, {}, ASCError::rateLimited(4)},
        RetryCase{"upload_unauthorized_keeps_token",
                  Loop::upload,
                  3,
                  {answer(401, "<Error>denied</Error>")},
                  1,
                  {},
                  {},
                  ASCError::httpStatus(401, "<Error>denied</Error>")},
        RetryCase{"upload_ignores_error_documents",
                  Loop::upload,
                  3,
                  {answer(403, kErrorDocument)},
                  1,
                  {},
                  {},
                  ASCError::httpStatus(403, kErrorDocument)},
        RetryCase{
            "upload_success_body_unread", Loop::upload, 3, {answer(201, "<xml/>")}, 1, {}, {}, std::nullopt}),
    [](const ::testing::TestParamInfo<RetryCase>& info) { return info.param.name; });

TEST(RequestCoreTest, SuccessThatDoesNotDecodeFailsWithTheDecoderDescription) {
    // The last four hold a secret cut off, unquoted, of the wrong type and a number out of range: the
    // description names kind and position but never quotes the answer.
    const std::vector<std::string> bodies = {"",
                                             R"({"other":1})",
                                             R"({"name":5})",
                                             "[1",
                                             "{\"name\":\"x\",\"demoAccountPassword\":\"hunter2-secret",
                                             "{\"name\":\"x\",\"demoAccountPassword\":hunter2-secret}",
                                             "{\"name\":[\"hunter2-secret\"]}",
                                             "{\"name\":1.5e999}"};
    // A fixture for each body keeps scripts and requests apart. The status is 200 throughout, so
    // the failure comes from decoding and not from the status.
    for (const auto& body : bodies) {
        RequestCoreFixture fixture;
        fixture.http_->setScript({answer(200, body)});
        try {
            fixture.run(Loop::read);
            ADD_FAILURE() << body;
        } catch (const ASCError& error) {
            EXPECT_EQ(error.kind(), ASCError::Kind::decodingFailed) << body;
            // The description has to say something: leaving out the answer's text must not leave
            // it empty.
            EXPECT_FALSE(error.text().empty());
            // Error texts can end up in logs or on screen, so no part of a password in the answer
            // may be repeated there.
            EXPECT_EQ(error.text().find("hunter2"), std::string::npos) << error.text();
            EXPECT_EQ(error.text().find("1.5e999"), std::string::npos) << error.text();
        }
    }
    RequestCoreFixture fixture;
    // Members that Probe doesn't know are ignored, so an answer may gain new ones without breaking
    // a read.
    fixture.http_->setScript({answer(200, R"({"name":"x","extra":[1]})")});
    EXPECT_EQ(fixture.run(Loop::read), "x");
}

TEST(RequestCoreTest, TransportFailuresAreNotRetried) {
    testing::CapturedLog log("ASCClient");
    RequestCoreFixture fixture;
    // The hook throws during the send, so status 0 is never looked at. An ASCError thrown by the
    // transport comes out as it went in.
    fixture.http_->setScript(
        {ScriptedExchange{0, "", {}, [] { throw ASCError::networkFailure("offline"); }}});
    try {
        fixture.run(Loop::read);
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error, ASCError::networkFailure("offline"));
    }
    // An ordinary exception is turned into a networkFailure that carries its text, so callers have
    // one error type to catch.
    fixture.http_->setScript(
        {ScriptedExchange{0, "", {}, [] { throw std::runtime_error("socket closed"); }}});
    try {
        fixture.run(Loop::write);
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error, ASCError::networkFailure("socket closed"));
    }
    // The recorded requests go on across both scripts: one read and one write, each sent a single
    // time.
    EXPECT_EQ(fixture.http_->requests().size(), 2u);
    EXPECT_TRUE(fixture.sleeps_.empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST(RequestCoreTest, StopBeforeAnAttemptOrDuringAWaitEndsWithCancellation) {
    RequestCoreFixture fixture;
    std::stop_source stop;
    stop.request_stop();
    // The stop is checked before the first attempt as well, so a cancelled call sends nothing.
    EXPECT_THROW(fixture.run(Loop::read, stop.get_token()), OperationCancelled);
    EXPECT_TRUE(fixture.http_->requests().empty());

    // The cancellation comes from the wait after the 503. It has to leave as OperationCancelled,
    // not wrapped as a network failure, and no second request may follow.
    fixture.failSleep_ = true;
    fixture.http_->setScript({answer(503)});
    EXPECT_THROW(fixture.run(Loop::write), OperationCancelled);
    EXPECT_EQ(fixture.http_->requests().size(), 1u);
}

TEST(RequestCoreTest, PreparedRequestCarriesOnlyTokenAndAccept) {
    RequestCoreFixture fixture;
    const HTTPRequest request = fixture.request("DELETE");
    EXPECT_EQ(request.method, "DELETE");
    EXPECT_EQ(request.url, "https://asc.test/v1/apps");
    EXPECT_EQ(request.timeout, 60s);
    // Compares the full set of headers, so one added for every request, such as a content type,
    // would fail here even when there is no body.
    EXPECT_EQ(request.headers,
              (HTTPHeaders{{"Authorization", "Bearer token-1"}, {"Accept", "application/json"}}));
    EXPECT_TRUE(request.body.empty());
}

TEST(RequestCoreTest, AddressesJoinTheBaseAndEncodeTheQueryInOrder) {
    RequestCoreFixture fixture;
    EXPECT_EQ(ASCClientTesting::address(fixture.client_, "v1/apps"), "https://asc.test/v1/apps");
    // The brackets and the blank are percent-encoded, the blank as %20 and not as a plus sign, and
    // the parameters keep the order given.
    EXPECT_EQ(
        ASCClientTesting::address(fixture.client_, "v1/apps", {{"filter[bundleId]", "a b"}, {"limit", "2"}}),
        "https://asc.test/v1/apps?filter%5BbundleId%5D=a%20b&limit=2");
    // A base with a path and a closing slash: the path is kept, and the join doesn't double the
    // slash.
    ASCClient slashed("http://127.0.0.1:9/base/", fixture.http_, fixture.tokens_, 0,
                      ASCClient::defaultBackoff, ASCClient::defaultSleep);
    EXPECT_EQ(ASCClientTesting::address(slashed, "v1/apps"), "http://127.0.0.1:9/base/v1/apps");
}

struct RetryAfterCase {
    // The raw header value, before any trimming.
    std::string header;
    // Seconds, or empty when the header counts as absent and the backoff applies instead.
    std::optional<double> expected;
};

class RetryAfterTest : public ::testing::TestWithParam<RetryAfterCase> {};

TEST_P(RetryAfterTest, ReadsWholeFiniteNumbers) {
    // Parsing alone doesn't cap or refuse negative values; the cap of 300 seconds is applied
    // later, to the wait.
    EXPECT_EQ(parseRetryAfter(GetParam().header), GetParam().expected) << GetParam().header;
}

// Spaces and tabs around the number are trimmed, but a newline isn't, and the whole of the rest
// has to be a number: 7s and a date are refused. 1e2 is read as 100, while 1e400 doesn't fit a
// double and counts as absent, like inf and nan.
INSTANTIATE_TEST_SUITE_P(
    Cases, RetryAfterTest,
    ::testing::Values(RetryAfterCase{"7", 7}, RetryAfterCase{" 7 ", 7}, RetryAfterCase{"7.0", 7},
                      RetryAfterCase{"\t1.5", 1.5}, RetryAfterCase{"-5", -5}, RetryAfterCase{"1e2", 100},
                      RetryAfterCase{"", std::nullopt}, RetryAfterCase{"  ", std::nullopt},
                      RetryAfterCase{"7s", std::nullopt}, RetryAfterCase{"7\n", std::nullopt},
                      RetryAfterCase{"Wed, 21 Oct 2026 07:28:00 GMT", std::nullopt},
                      RetryAfterCase{"inf", std::nullopt}, RetryAfterCase{"nan", std::nullopt},
                      RetryAfterCase{"1e400", std::nullopt}));

TEST(DefaultsTest, BackoffDoublesWithJitterBelowHalfASecond) {
    // The floor doubles with each attempt from 1: attempt 2 gives 2, attempt 3 gives 4 and attempt
    // 4 gives 8. Zero and negative attempts are treated like the first.
    const std::vector<std::pair<std::int64_t, double>> floors = {{-3, 1}, {0, 1}, {1, 1},
                                                                 {2, 2},  {3, 4}, {4, 8}};
    for (const auto& [attempt, floor] : floors) {
        // The jitter is random, so many draws are taken for each attempt to make a value outside
        // the half second likely to show.
        for (int i = 0; i < 200; ++i) {
            const double value = ASCClient::defaultBackoff(attempt).count();
            EXPECT_GE(value, floor) << attempt;
            EXPECT_LT(value, floor + 0.5) << attempt;
        }
    }
}

TEST(DefaultsTest, SleepEndsAtOnceForNegativeWaitsAndRequestedStops) {
    EXPECT_NO_THROW(ASCClient::defaultSleep(Seconds(-5), {}));
    // Every ordered comparison with NaN is false, so a test for a negative wait alone wouldn't
    // catch it.
    EXPECT_NO_THROW(ASCClient::defaultSleep(Seconds(std::nan("")), {}));
    std::stop_source stop;
    stop.request_stop();
    // The stop is already requested, so a wait of a full minute has to end at once by throwing,
    // which tells the caller apart from a wait that ran its course.
    EXPECT_THROW(ASCClient::defaultSleep(Seconds(60), stop.get_token()), OperationCancelled);
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

TEST(DefaultsTest, BaseAddressComesFromTheEnvironmentWhenSet) {
    // Read once per process on first use; no other test asks for it.
    ::setenv("VANTREL_ASC_BASE_URL", "http://127.0.0.1:8099", 1);
    // The variable has to be set before this first call. If something earlier in the process had
    // asked for the address, the value kept from then would come back and this check would fail.
    EXPECT_EQ(ASCClient::defaultBaseURL(), "http://127.0.0.1:8099");
    ::unsetenv("VANTREL_ASC_BASE_URL");
}

}  // namespace
}  // namespace vantrel
