/*
 * Runs the proxy client against scripted HTTP answers, a recording sleeper and a manual clock, so
 * that no test touches the network or really waits. A test queues answers, sends a request, then
 * looks at the response or error, at the recorded posts and at the recorded waits. Tables cover
 * unreadable replies, the retry rules, error messages and unusable settings. The last tests go
 * through ClaudeClient, which wraps the proxy client with its fixed configuration. The secret
 * comes from the environment, so it has to be set before a request is sent.
 */
#include "Core/AI/KestrioClient.hpp"

#include <gtest/gtest.h>

#include "Core/AI/ClaudeClient.hpp"
#include "Core/AI/ClaudeError.hpp"
#include "Core/AI/KestrioConfig.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/RecordingSleeper.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"

namespace vantrel {
namespace {

using testing::ManualClock;
using testing::RecordingSleeper;
using testing::ScopedEnvironment;
using testing::ScriptedExchange;
using testing::ScriptedHTTPClient;

// Equal to the secret in the signing vectors, so a token known from there can be expected here as
// well.
const std::string kSecret = "test-secret";

// The model differs from the one simpleRequest asks for, which shows whether a response takes its
// model from the reply or from the request.
const std::string kOK =
    R"({"id":"c1","model":"served","choices":[{"message":{"content":"Bonjour"},"finish_reason":"stop"}],)"
    R"("usage":{"prompt_tokens":11,"completion_tokens":3,"total_tokens":14}})";

// Temperature and response format stay absent, so tests can see what the client does without them.
ClaudeRequest simpleRequest() {
    return ClaudeRequest{"openai/gpt-4.1-mini", 1024,
                         "Be brief.",           {ClaudeRequest::Message::user("Hello")},
                         std::nullopt,          std::nullopt};
}

// Each test gets a fresh fixture, and thus its own script, recorded requests and recorded waits.
class KestrioClientTest : public ::testing::Test {
protected:
    ScopedEnvironment secret_{"VANTREL_AI_PROXY_SECRET", kSecret};
    std::shared_ptr<ScriptedHTTPClient> http = std::make_shared<ScriptedHTTPClient>();
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::vector<ScriptedExchange> script;

    // The whole script is handed over again after each addition. A test that wants to start anew
    // must clear the script first.
    void add(int status, std::string body = "", HTTPHeaders headers = {}) {
        script.push_back(ScriptedExchange{status, std::move(body), std::move(headers), {}});
        http->setScript(script);
    }
    template <class E>
    void addError(E error) {
        // The error is captured by value and thrown with its own type E, so the client's catch
        // clauses see the same type as in real use.
        script.push_back(ScriptedExchange{0, "", {}, [error] { throw error; }});
        http->setScript(script);
    }

    // The backoff is 10 seconds times the attempt, without a random part. A recorded wait of 20
    // therefore shows that it was the second attempt and that no Retry-After was used.
    KestrioClient client(int maxRetries = 3, std::string url = "https://proxy.example") {
        return KestrioClient(
            std::move(url), "com.dravesk.vantrel", http, maxRetries,
            [](std::int64_t attempt) { return Seconds(10.0 * attempt); }, sleeper, clock);
    }

    // at() throws if no such request was made, so a missing post fails the test instead of reading
    // past the end.
    JSON sentBody(std::size_t index = 0) { return JSON::parse(http->requests().at(index).body); }
};

// Other exception types pass through and fail the test by themselves. ADD_FAILURE does not leave
// the function, so a placeholder error is returned when nothing was thrown.
template <class Body>
ClaudeError claudeErrorOf(Body&& body) {
    try {
        body();
    } catch (const ClaudeError& error) {
        return error;
    }
    ADD_FAILURE() << "no ClaudeError thrown";
    return ClaudeError::emptyResponse();
}

TEST_F(KestrioClientTest, PostsTheSignedChatCompletionsRequest) {
    add(200, kOK);
    // The slash at the end of the address must not be doubled in the URL that is posted to.
    const auto response = client(3, "https://proxy.example/").send(simpleRequest());
    const auto requests = http->requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& sent = requests[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.url, "https://proxy.example/v1/chat/completions");
    EXPECT_EQ(sent.timeout, std::chrono::seconds(60));
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("Accept"), "application/json");
    EXPECT_EQ(sent.header("X-Bundle-ID"), "com.dravesk.vantrel");
    // Bundle ID, second and secret are those of the first signing vector, so the token below is
    // the one expected there too.
    EXPECT_EQ(sent.header("X-Timestamp"), "1800000000");
    EXPECT_EQ(sent.header("X-App-Token"), "ef71819bd41be78958eb7f962d7c7fe26772571fe4b956a69b275287c2dd1525");
    // The system prompt becomes the first message, and a temperature of 0.3 is filled in because
    // the request has none.
    EXPECT_EQ(sentBody(), JSON::parse(R"({"model":"openai/gpt-4.1-mini","messages":[{"role":"system",
        "content":"Be brief."},{"role":"user","content":"Hello"}],"temperature":0.3,"max_tokens":1024})"));

    EXPECT_EQ(response.id, "c1");
    // The reply has no such member; the client supplies the type itself.
    EXPECT_EQ(response.type, "message");
    EXPECT_EQ(response.model, "served");
    EXPECT_EQ(response.stopReason, "stop");
    EXPECT_EQ(response.combinedText(), "Bonjour");
    EXPECT_EQ(response.usage, (ClaudeResponse::Usage{11, 3}));
}

TEST(KestrioEncodeTest, MapsTheRequestOntoTheWireBody) {
    auto request = simpleRequest();
    request.system = "";
    // Limits under 256 are raised to 256, so 0 and 100 both send 256, while 256 and 4000 go out
    // unchanged.
    for (const auto& [asked, sent] :
         std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 256}, {100, 256}, {256, 256}, {4000, 4000}}) {
        request.maxTokens = asked;
        const JSON body = JSON::parse(KestrioClient::encode(request));
        EXPECT_EQ(body["max_tokens"], sent) << asked;
        EXPECT_EQ(body["messages"].size(), 1u);  // an empty system prompt sends no system message
        EXPECT_FALSE(body.contains("response_format"));
    }
    // Zero is a chosen temperature and must not be replaced by the 0.3 that stands in for an
    // absent one.
    request.temperature = 0.0;
    request.responseFormat = "json_object";
    const JSON body = JSON::parse(KestrioClient::encode(request));
    EXPECT_EQ(body["temperature"], 0.0);
    // The plain string of the request is wrapped in an object with a type member on the wire.
    EXPECT_EQ(body["response_format"], JSON::parse(R"({"type":"json_object"})"));
}

TEST_F(KestrioClientTest, ReplyWithOnlyAContentTakesTheFallbacks) {
    add(200, R"({"choices":[{"message":{"content":"Hi"}}]})");
    const auto response = client().send(simpleRequest());
    EXPECT_EQ(response.combinedText(), "Hi");
    // Without an id in the reply, one is built from the clock's whole seconds; without a model,
    // the requested one is reported.
    EXPECT_EQ(response.id, "kestrio-1800000000");
    EXPECT_EQ(response.model, "openai/gpt-4.1-mini");
    EXPECT_EQ(response.stopReason, std::nullopt);
    // Missing usage reads as zero counts, which are known values, unlike the out-of-range counts
    // in the next test.
    EXPECT_EQ(response.usage, (ClaudeResponse::Usage{0, 0}));
}

TEST_F(KestrioClientTest, CountsNoReplyCanHaveReadAsUnknownAndTheTextStays) {
    // The completion count is 10^20, too large for a 64-bit integer, and the prompt count is
    // negative. Bad numbers in the usage must not cost the user a reply whose text is good.
    add(200,
        R"({"choices":[{"message":{"content":"Hi"}}],)"
        R"("usage":{"prompt_tokens":-2000000,"completion_tokens":100000000000000000000,"total_tokens":1e30}})");
    const auto response = client().send(simpleRequest());
    EXPECT_EQ(response.combinedText(), "Hi");
    EXPECT_EQ(response.usage, (ClaudeResponse::Usage{ClaudeResponse::Usage::unknownCount,
                                                     ClaudeResponse::Usage::unknownCount}));
    EXPECT_FALSE(response.usage.isKnown());
}

struct BadReplyCase {
    std::string body;
    ClaudeError::Kind kind;
};

// KestrioClientTest already brings in ::testing::Test, so only the parameter interface is added.
// TestWithParam would add a second Test base and make the class ambiguous.
class KestrioBadReplyTest : public KestrioClientTest, public ::testing::WithParamInterface<BadReplyCase> {};

TEST_P(KestrioBadReplyTest, RaisesEmptyOrDecodingErrors) {
    add(200, GetParam().body);
    EXPECT_EQ(claudeErrorOf([&] { client().send(simpleRequest()); }).kind(), GetParam().kind);
    // A reply with status 200 is final: an empty or unreadable one is not asked for again.
    EXPECT_EQ(http->requests().size(), 1u);
}

// An empty choices list means an empty response, but a missing one is a decoding error. The text
// comes from the first choice alone, so "later" does not rescue an empty or null first content.
// Later choices are still decoded, which is why the content 5 fails. A usage count that is a
// string also fails, whereas a number out of range would read as unknown.
INSTANTIATE_TEST_SUITE_P(
    Cases, KestrioBadReplyTest,
    ::testing::Values(
        BadReplyCase{R"({"choices":[]})", ClaudeError::Kind::emptyResponse},
        BadReplyCase{R"({"choices":[{"message":{"content":""}},{"message":{"content":"later"}}]})",
                     ClaudeError::Kind::emptyResponse},
        BadReplyCase{R"({"choices":[{"message":{"content":null}},{"message":{"content":"later"}}]})",
                     ClaudeError::Kind::emptyResponse},
        BadReplyCase{"not json", ClaudeError::Kind::decoding},
        BadReplyCase{R"({"id":"x"})", ClaudeError::Kind::decoding},
        BadReplyCase{R"({"choices":[{"message":{"content":"Hi"}}],"usage":{"prompt_tokens":"many"}})",
                     ClaudeError::Kind::decoding},
        BadReplyCase{R"({"choices":[{"message":{"content":"Hi"}},{"message":{"content":5}}]})",
                     ClaudeError::Kind::decoding}));

// One row of the retry matrix: the answers in order, the retry limit, and what must happen.
struct RetryCase {
    std::string name;
    std::vector<std::pair<int, std::optional<std::string>>> answers;  // status, Retry-After
    // Counts the posts after the first one, so 3 allows up to four posts.
    int maxRetries;
    // The exact waits in seconds, in order; empty if the client must give up without waiting.
    std::vector<double> sleeps;
    std::optional<ClaudeError> error;  // absent: the last answer (200) is returned
};

class KestrioRetryTest : public KestrioClientTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(KestrioRetryTest, FollowsTheRetryRules) {
    const auto& c = GetParam();
    for (const auto& [status, retryAfter] : c.answers) {
        HTTPHeaders headers;
        if (retryAfter)
            headers.emplace_back("Retry-After", *retryAfter);
        // Failing answers have the body "busy", which then turns up as the message of the expected
        // errors.
        add(status, status == 200 ? kOK : "busy", headers);
    }
    if (c.error) {
        // Compares the payload as well as the kind, so the reported Retry-After value or status
        // must match too.
        EXPECT_EQ(claudeErrorOf([&] { client(c.maxRetries).send(simpleRequest()); }), *c.error);
    } else {
        EXPECT_EQ(client(c.maxRetries).send(simpleRequest()).combinedText(), "Bonjour");
    }
    // Every scripted answer must be used up, with no post beyond them. This catches a client that
    // gives up early as well as one that retries too often.
    EXPECT_EQ(http->requests().size(), c.answers.size());
    EXPECT_EQ(sleeper->delays(), c.sleeps);
}

// Waits are limited by their sum as well as their number. In WaitsStayInsideTheSignatureWindow,
// 200 and 99.5 make 299.5 seconds and are waited; another 0.6 would make 300.1, so the error is
// raised although a third retry was left. "inf", "nan", a date and "soon" count as no Retry-After
// and lead to the backoff. A negative value becomes a wait of zero, which is still recorded.
// Server errors use the backoff even with a Retry-After: the 500 with "1" waits 10 seconds.
INSTANTIATE_TEST_SUITE_P(
    Matrix, KestrioRetryTest,
    ::testing::Values(
        RetryCase{"RetryAfterIsObeyed", {{429, "2"}, {200, std::nullopt}}, 3, {2.0}, std::nullopt},
        RetryCase{"RetryAfterIsTrimmed", {{429, " 2\t"}, {200, std::nullopt}}, 3, {2.0}, std::nullopt},
        RetryCase{"HTTPDateFallsBackToBackoff",
                  {{429, "Wed, 21 Oct 2026 07:28:00 GMT"}, {200, std::nullopt}},
                  3,
                  {10.0},
                  std::nullopt},
        RetryCase{"NonFiniteCountsAsAbsent",
                  {{429, "inf"}, {429, "nan"}, {200, std::nullopt}},
                  3,
                  {10.0, 20.0},
                  std::nullopt},
        RetryCase{"WaitsStayInsideTheSignatureWindow",
                  {{429, "200"}, {429, "99.5"}, {429, "0.6"}},
                  3,
                  {200.0, 99.5},
                  ClaudeError::rateLimited(0.6)},
        RetryCase{
            "AWaitAsLongAsTheWindowIsNotMade", {{429, "100000"}}, 3, {}, ClaudeError::rateLimited(100000.0)},

        RetryCase{"NegativeWaitsAreNone", {{429, "-3"}, {200, std::nullopt}}, 3, {0.0}, std::nullopt},
        RetryCase{"LastRetryAfterIsReported",
                  {{429, "1"}, {429, "100000"}},
                  1,
                  {1.0},
                  ClaudeError::rateLimited(100000.0)},
        RetryCase{"No429RetryWithoutRetries", {{429, "5"}}, 0, {}, ClaudeError::rateLimited(5.0)},
        RetryCase{"RateLimitedWithoutValue",
                  {{429, std::nullopt}, {429, "soon"}},
                  1,
                  {10.0},
                  ClaudeError::rateLimited(std::nullopt)},
        RetryCase{
            "No5xxRetryWithoutRetries", {{503, std::nullopt}}, 0, {}, ClaudeError::serverError(503, "busy")},
        RetryCase{"FourServerErrors",
                  {{503, std::nullopt}, {503, std::nullopt}, {503, std::nullopt}, {503, std::nullopt}},
                  3,
                  {10.0, 20.0, 30.0},
                  ClaudeError::serverError(503, "busy")},
        RetryCase{"ServerErrorIgnoresRetryAfter", {{500, "1"}, {200, std::nullopt}}, 3, {10.0}, std::nullopt},
        RetryCase{
            "UnauthorizedIsNotRetried", {{401, std::nullopt}}, 3, {}, ClaudeError::unauthorized("busy")},
        RetryCase{"ForbiddenIsNotRetried", {{403, std::nullopt}}, 3, {}, ClaudeError::unauthorized("busy")},
        RetryCase{
            "OtherStatusIsAnAPIError", {{302, std::nullopt}}, 3, {}, ClaudeError::apiError(302, "busy")}),
    [](const auto& info) { return info.param.name; });

TEST_F(KestrioClientTest, RetriesRepeatTheSameSignedRequestAndLogOnlyTheRetries) {
    std::vector<std::string> lines;
    // The sink holds a reference to the local list, so it must be removed before this test
    // returns.
    setLogSink([&](const LogRecord& record) {
        if (record.category == "KestrioClient") {
            EXPECT_EQ(record.subsystem, "com.dravesk.vantrel");
            lines.emplace_back(record.message);
        }
    });
    for (int i = 0; i < 4; ++i)
        add(503, "down");
    const auto send = client();
    clock->advance(std::chrono::seconds(0));
    EXPECT_EQ(claudeErrorOf([&] { send.send(simpleRequest()); }), ClaudeError::serverError(503, "down"));
    // Removed before the checks, because a failing ASSERT below leaves the function at once and
    // would leave the sink pointing at a dead list.
    setLogSink({});

    const auto requests = http->requests();
    // The first post and three retries. They must carry the same timestamp, token and body, as the
    // request is signed once for the whole send.
    ASSERT_EQ(requests.size(), 4u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("X-Timestamp"), requests[0].header("X-Timestamp"));
        EXPECT_EQ(request.header("X-App-Token"), requests[0].header("X-App-Token"));
        EXPECT_EQ(request.body, requests[0].body);
    }
    // Three lines for four failures: the last failure is raised as an error and not logged as a
    // retry.
    EXPECT_EQ(lines, (std::vector<std::string>{"Kestrio 503 — retrying in 10.00s (attempt 1 of 3)",
                                               "Kestrio 503 — retrying in 20.00s (attempt 2 of 3)",
                                               "Kestrio 503 — retrying in 30.00s (attempt 3 of 3)"}));
    // The log must not give away the signing secret.
    for (const auto& line : lines)
        EXPECT_EQ(line.find(kSecret), std::string::npos);
}

TEST_F(KestrioClientTest, LogsTheRateLimitRetry) {
    testing::CapturedLog log("KestrioClient");
    add(429, "", {{"Retry-After", "1.5"}});
    add(200, kOK);
    client().send(simpleRequest());
    // The line shows the 1.5 seconds asked for by the server, with two decimals, and not the 10
    // seconds of the backoff.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Kestrio 429 — retrying in 1.50s (attempt 1 of 3)"}));
}

struct MessageCase {
    std::string body;
    std::string message;
};

class KestrioErrorMessageTest : public KestrioClientTest,
                                public ::testing::WithParamInterface<MessageCase> {};

TEST_P(KestrioErrorMessageTest, ApiErrorCarriesTheBodysMessage) {
    // One scripted answer is enough, since a 404 is not retried.
    add(404, GetParam().body);
    EXPECT_EQ(claudeErrorOf([&] { client().send(simpleRequest()); }),
              ClaudeError::apiError(404, GetParam().message));
}

// The message inside "error" goes before the outer one. JSON without either, and plain text, are
// passed on whole, and an empty body stays empty. The last body is not valid UTF-8 and is replaced
// by a fixed text, so broken bytes do not get into an error message.
INSTANTIATE_TEST_SUITE_P(
    Cases, KestrioErrorMessageTest,
    ::testing::Values(MessageCase{"", ""}, MessageCase{R"({"error":{"message":"inner"}})", "inner"},
                      MessageCase{R"({"message":"outer"})", "outer"},
                      MessageCase{R"({"error":{"message":"inner"},"message":"outer"})", "inner"},
                      MessageCase{R"({"error":"flat"})", R"({"error":"flat"})"},
                      MessageCase{R"({"other":1})", R"({"other":1})"}, MessageCase{"Not Found", "Not Found"},
                      MessageCase{"\xff\xfe", "Kestrio proxy error"}));

TEST_F(KestrioClientTest, TransportFailuresAreNetworkErrorsWithoutRetry) {
    addError(ASCError::networkFailure("connection refused"));
    // For an ASCError the message is its description; for the plain runtime_error below it is the
    // text it was made with.
    EXPECT_EQ(claudeErrorOf([&] { client().send(simpleRequest()); }),
              ClaudeError::network(ASCError::networkFailure("connection refused").description()));
    // Takes out the first failure, which addError would otherwise hand over again ahead of the new
    // one.
    script.clear();
    addError(std::runtime_error("boom"));
    EXPECT_EQ(claudeErrorOf([&] { client().send(simpleRequest()); }), ClaudeError::network("boom"));
    // The count runs over both sends, so two posts mean that neither was retried.
    EXPECT_EQ(http->requests().size(), 2u);
    EXPECT_TRUE(sleeper->delays().empty());

    // An answer past the bound was no transport trouble.
    script.clear();
    // 64 times 1024 times 1024 is 67,108,864 bytes, which the expected message gives as 64 MB.
    addError(ASCError::answerTooLarge(64u * 1024 * 1024));
    EXPECT_EQ(claudeErrorOf([&] { client().send(simpleRequest()); }),
              ClaudeError::decoding("the answer is too large to read (over 64 MB)"));
    EXPECT_EQ(http->requests().size(), 3u);
}

TEST_F(KestrioClientTest, StopBeforeAPostOrDuringAWaitCancels) {
    std::stop_source stop;
    // The stop comes before the send, so the client has to check the token before its first post.
    // No answer is scripted because none may be asked for.
    stop.request_stop();
    EXPECT_THROW(client().send(simpleRequest(), stop.get_token()), OperationCancelled);
    EXPECT_TRUE(http->requests().empty());

    add(429, "", {{"Retry-After", "1"}});
    // Call 0 is the first wait. No stop token is passed this time: the cancellation comes out of
    // the sleeper and must reach the caller as it is, not turned into a network error.
    sleeper->stopAtCall(0);
    EXPECT_THROW(client().send(simpleRequest()), OperationCancelled);
    // The 429 was received, but the retry after the broken wait must not be posted.
    EXPECT_EQ(http->requests().size(), 1u);
}

struct SettingsCase {
    std::string name;
    std::optional<std::string> url;  // passed to the client; absent: the configured address
    std::optional<std::string> configuredURL;
    std::optional<std::string> secret;
    std::string message;
};

// Does not build on KestrioClientTest, whose fixture sets a secret; here each case decides for
// itself whether there is one.
class KestrioSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(KestrioSettingsTest, NothingIsSentWithoutUsableSettings) {
    const auto& c = GetParam();
    // Must be set before the client is built, because defaultBaseURL() is called in the
    // constructor's arguments. value_or evaluates it even if the case passes its own address.
    ScopedEnvironment url("VANTREL_AI_PROXY_URL", c.configuredURL);
    ScopedEnvironment secret("VANTREL_AI_PROXY_SECRET", c.secret);
    // A good answer is ready, so a request sent in spite of the bad settings would succeed and be
    // noticed.
    auto http = std::make_shared<ScriptedHTTPClient>(std::vector<ScriptedExchange>{{200, kOK, {}, {}}});
    ClaudeClient client(
        "", c.url.value_or(ClaudeClient::defaultBaseURL()), http, 3, [](std::int64_t) { return Seconds(0); },
        std::make_shared<RecordingSleeper>());
    // The client is built outside this check, so bad settings must not throw until something is
    // sent.
    EXPECT_EQ(claudeErrorOf([&] { client.send(simpleRequest()); }), ClaudeError::notConfigured(c.message));
    EXPECT_TRUE(http->requests().empty());
}

// An empty address counts as not set. The scheme must be https: both http and file addresses are
// refused, and the message names the variable even if the address was passed in directly.
INSTANTIATE_TEST_SUITE_P(
    Cases, KestrioSettingsTest,
    ::testing::Values(SettingsCase{"NoAddress", std::nullopt, std::nullopt, "s",
                                   "VANTREL_AI_PROXY_URL is not set."},
                      SettingsCase{"EmptyAddress", std::nullopt, "", "s", "VANTREL_AI_PROXY_URL is not set."},
                      SettingsCase{"NoSecret", std::nullopt, "https://proxy.example", std::nullopt,
                                   "VANTREL_AI_PROXY_SECRET is not set."},
                      SettingsCase{"PlainHTTP", "http://proxy.example", std::nullopt, "s",
                                   "VANTREL_AI_PROXY_URL must be an https address."},
                      SettingsCase{"OtherScheme", "file:///etc/passwd", std::nullopt, "s",
                                   "VANTREL_AI_PROXY_URL must be an https address."}),
    [](const auto& info) { return info.param.name; });

TEST(ClaudeClientTest, ForwardsToAProxyClientOfTheFixedConfiguration) {
    ScopedEnvironment url("VANTREL_AI_PROXY_URL", "https://proxy.example");
    auto http = std::make_shared<ScriptedHTTPClient>();
    // Leaves out the retry limit, backoff and sleeper, so the checks below see the defaults.
    const ClaudeClient client(ClaudeClient::defaultBaseURL(), http);
    EXPECT_EQ(client.apiKey(), "");
    EXPECT_EQ(client.inner().proxyURL(), "https://proxy.example");
    EXPECT_EQ(client.inner().bundleID(), "com.dravesk.vantrel");
    EXPECT_EQ(client.inner().maxRetries(), 3);
    // Compares the pointers: the inner client must use the very object passed in.
    EXPECT_EQ(client.inner().http(), http);
    EXPECT_EQ(ClaudeClient::defaultModel, KestrioConfig::defaultModel);
    // The base is 1 second for attempts 0 and 1, then doubles to 2 and 4. Less than half a second
    // may come on top, so attempt 3 must give at least 4.0 and less than 4.5 seconds.
    for (int attempt : {0, 1, 2, 3}) {
        const double delay = ClaudeClient::defaultBackoff(attempt).count();
        const double base = attempt <= 1 ? 1.0 : attempt == 2 ? 2.0 : 4.0;
        EXPECT_GE(delay, base);
        EXPECT_LT(delay, base + 0.5);
    }
}

}  // namespace
}  // namespace vantrel
