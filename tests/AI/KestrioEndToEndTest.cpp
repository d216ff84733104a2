/*
 * Sends chat requests from ClaudeClient through the Curl transport to a StandInAIService and
 * checks both ends: what the caller gets back or catches, and what reached the service. Tests
 * queue the service's answers before sending, then read its arrivals and the delays held by the
 * sleeper, so a retry shows as one more arrival and one more delay. Client and service must agree
 * on a secret, which the client takes from the environment. The last test puts CachedClaudeClient
 * in front to check caching and cost logging together.
 */
#include <gtest/gtest.h>

#include "Core/AI/CachedClaudeClient.hpp"
#include "Core/AI/ClaudeClient.hpp"
#include "Core/AI/ClaudeError.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/RecordingSleeper.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInAIService.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using testing::RecordingSleeper;
using testing::ScopedEnvironment;
using testing::StandInAIService;

// Given to the service and also placed in the environment, so signatures match unless a test
// changes one side.
const std::string kSecret = "stand-in-secret";

// Members are built in the order written, and client depends on it: its constructor takes the
// service's address and the sleeper, so neither may move below it.
class KestrioEndToEndTest : public ::testing::Test {
protected:
    StandInAIService service{kSecret};
    ScopedEnvironment secret{"VANTREL_AI_PROXY_SECRET", kSecret};
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    // The 3 counts retries after the first try, so one send can reach the service four times. The
    // lambda gives the wait between tries, used when the service names none.
    ClaudeClient client{
        "",     service.baseURL(), CurlHTTPClient::shared(), 3, [](std::int64_t) { return Seconds(0.25); },
        sleeper};

    static ClaudeRequest request() {
        return ClaudeRequest{"openai/gpt-4.1-mini", 64,
                             "Translate.",          {ClaudeRequest::Message::user("Hello")},
                             std::nullopt,          "json_object"};
    }
};

TEST_F(KestrioEndToEndTest, SignedRequestSurvivesARateLimit) {
    service.rateLimited("1");
    service.reply("Bonjour", 21, 4);
    const auto response = client.send(request());
    EXPECT_EQ(response.combinedText(), "Bonjour");
    EXPECT_EQ(response.usage, (ClaudeResponse::Usage{21, 4}));
    EXPECT_EQ(response.model, "stand-in-model");
    // The wait is the 1 second the service asked for, not the 0.25 of the client's own backoff.
    EXPECT_EQ(sleeper->delays(), std::vector<double>{1.0});

    const auto arrivals = service.arrivals();
    // One arrival for the refused try and one for the retry; the retry has to carry a valid
    // signature and body of its own.
    ASSERT_EQ(arrivals.size(), 2u);
    for (const auto& arrival : arrivals) {
        EXPECT_TRUE(arrival.signatureValid) << arrival.problem;
        EXPECT_TRUE(arrival.bodyValid) << arrival.problem;
        EXPECT_EQ(arrival.request.path, "/v1/chat/completions");
        // The body carries 256 although request() asks for 64.
        EXPECT_EQ(arrival.body["max_tokens"], 256);
        EXPECT_EQ(arrival.body["messages"][0]["role"], "system");
        EXPECT_EQ(arrival.body["response_format"]["type"], "json_object");
    }
}

TEST_F(KestrioEndToEndTest, WrongSecretIsUnauthorized) {
    // Set after the fixture built client, yet it still takes effect: the secret is read when a
    // request is sent, not when the client is constructed.
    ScopedEnvironment wrong{"VANTREL_AI_PROXY_SECRET", "not-the-secret"};
    // Queued so that a wrongly accepted signature would produce an answer and run into FAIL below.
    service.reply("never");
    try {
        client.send(request());
        // FAIL returns from the test instead of throwing, so the catch below can't swallow it.
        FAIL() << "expected unauthorized";
    } catch (const ClaudeError& error) {
        EXPECT_EQ(error, ClaudeError::unauthorized("bad token"));
    }
    // A single arrival shows that an unauthorized answer isn't retried.
    ASSERT_EQ(service.arrivals().size(), 1u);
    EXPECT_FALSE(service.arrivals()[0].signatureValid);
}

TEST_F(KestrioEndToEndTest, StaleClockIsUnauthorized) {
    // The secret is right here; only the time an hour in the past makes the service refuse.
    auto stale =
        std::make_shared<testing::ManualClock>(std::chrono::system_clock::now() - std::chrono::hours(1));
    ClaudeClient late{"",
                      service.baseURL(),
                      CurlHTTPClient::shared(),
                      3,
                      [](std::int64_t) { return Seconds(0); },
                      sleeper,
                      stale};
    service.reply("never");
    try {
        late.send(request());
        FAIL() << "expected unauthorized";
    } catch (const ClaudeError& error) {
        EXPECT_EQ(error, ClaudeError::unauthorized("stale timestamp"));
    }
}

TEST_F(KestrioEndToEndTest, ServiceFailuresBecomeTheirErrors) {
    service.emptyChoices();
    try {
        client.send(request());
        FAIL() << "expected an empty response";
    } catch (const ClaudeError& error) {
        EXPECT_EQ(error, ClaudeError::emptyResponse());
    }

    // Four failures use up one send: the first try and its three retries. With fewer queued, a
    // retry would not meet the same error.
    for (int i = 0; i < 4; ++i)
        service.serverError(502, "bad gateway");
    try {
        client.send(request());
        FAIL() << "expected a server error";
    } catch (const ClaudeError& error) {
        EXPECT_EQ(error, ClaudeError::serverError(502, "bad gateway"));
    }
    // One arrival for the empty answer plus four for the 502s. The three delays belong to the 502s
    // alone, so an empty answer isn't retried.
    EXPECT_EQ(service.arrivals().size(), 5u);
    EXPECT_EQ(sleeper->delays(), (std::vector<double>{0.25, 0.25, 0.25}));
}

// Standing answers are picked by text in the request, go before the queue and aren't used up:
// German is answered twice, and the queued reply is still there for French, which matches neither.
TEST_F(KestrioEndToEndTest, StandingAnswersFollowWhatIsAsked) {
    service.replyWhenAsked("German", "Hallo");
    service.replyWhenAsked("Japanese", "Konnichiwa");
    service.reply("queued");
    const auto asking = [&](const std::string& text) {
        return client
            .send(ClaudeRequest{"openai/gpt-4.1-mini",
                                64,
                                "Translate.",
                                {ClaudeRequest::Message::user(text)},
                                std::nullopt,
                                std::nullopt})
            .combinedText();
    };
    EXPECT_EQ(asking("Into Japanese: Hello"), "Konnichiwa");
    EXPECT_EQ(asking("Into German: Hello"), "Hallo");
    EXPECT_EQ(asking("Into German: Bye"), "Hallo");
    EXPECT_EQ(asking("Into French: Hello"), "queued");
}

TEST_F(KestrioEndToEndTest, UnreachableProxyIsANetworkError) {
    // Nothing is expected to listen on this local port, so the connection itself fails and no HTTP
    // status exists.
    ClaudeClient nowhere{
        "",     "http://127.0.0.1:1", CurlHTTPClient::shared(), 3, [](std::int64_t) { return Seconds(0); },
        sleeper};
    try {
        nowhere.send(request());
        FAIL() << "expected a network error";
    } catch (const ClaudeError& error) {
        EXPECT_EQ(error.kind(), ClaudeError::Kind::network);
    }
    // Retries are allowed, but no wait was recorded, so a network error ends the send at once.
    EXPECT_TRUE(sleeper->delays().empty());
}

// An answer the service stopped (cut off at max_tokens, withheld by a filter) reads like a whole one
// but for its finish reason: it is an error naming the reason, with what it cost, beside a normal answer.
struct FinishCase {
    // Becomes the test's name suffix, where only letters, digits and underscores are allowed.
    const char* label;
    std::string finishReason;
    std::string content;
    std::optional<std::string> error;  // the text a user reads; absent for a usable answer
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class KestrioFinishReasonTest : public KestrioEndToEndTest,
                                public ::testing::WithParamInterface<FinishCase> {};

TEST_P(KestrioFinishReasonTest, OnlyAnAnswerThatEndedByItselfIsAnAnswer) {
    const auto& c = GetParam();
    service.reply(c.content, 880, 1024, c.finishReason);
    try {
        const auto response = client.send(request());
        // The streamed text is evaluated only when the expectation fails, which is exactly when
        // c.error holds a value.
        EXPECT_FALSE(c.error) << "expected: " << *c.error;
        EXPECT_EQ(response.combinedText(), c.content);
    } catch (const ClaudeError& error) {
        // Must stay an ASSERT: it leaves the test before c.error is dereferenced below.
        ASSERT_TRUE(c.error) << error.description();
        EXPECT_EQ(error, ClaudeError::incompleteAnswer(c.finishReason, {880, 1024}));
        EXPECT_EQ(error.description(), *c.error);
    }
    EXPECT_EQ(service.arrivals().size(), 1u);  // never retried by the client
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, KestrioFinishReasonTest,
    ::testing::Values(
        FinishCase{"stop", "stop", "Bonjour", std::nullopt},
        FinishCase{
            "length", "length", "\u3069\u3093\u306A\u30A2\u30A4\u30C7\u30A2\u3082\u3001",
            "Kestrio's answer was cut off at its length limit (finish reason \"length\"), so it was not "
            "used."},
        FinishCase{
            "contentFilter", "content_filter", "I",
            "Kestrio's answer was withheld by a content filter (finish reason \"content_filter\"), so it "
            "was not used."},
        FinishCase{
            "toolCalls", "tool_calls", "{",
            "Kestrio's answer did not end normally (finish reason \"tool_calls\"), so it was not used."}),
    [](const auto& info) { return std::string(info.param.label); });

// In front of the real client, the caching client logs what a cut-off answer cost and keeps nothing of
// it: the same request asked again reaches the service, and only the whole answer is kept.
TEST_F(KestrioEndToEndTest, ACutOffAnswerIsPaidForButNeverKept) {
    // Declared first so that it is destroyed last, after the cache and the recorder that keep
    // their files in it.
    testing::TemporaryFolder folder;
    auto cache = std::make_shared<ClaudeResponseCache>(folder.path() / "cache", 3600);
    auto costs = std::make_shared<ClaudeCostRecorder>(folder.path() / "costs.jsonl");
    const CachedClaudeClient cached(std::make_shared<ClaudeClient>(
                                        "", service.baseURL(), CurlHTTPClient::shared(), 3,
                                        [](std::int64_t) { return Seconds(0); }, sleeper),
                                    cache, costs);
    service.reply("Das Notizbuch f\u00FCr jede", 40, 64, "length");
    service.reply("Das Notizbuch f\u00FCr jede Idee.", 40, 9);

    EXPECT_THROW(cached.send(request()), ClaudeError);
    // The failed send must leave no entry under the request's key.
    EXPECT_FALSE(cache->get(CachedClaudeClient::cacheKey(request())));
    EXPECT_EQ(cached.send(request()).combinedText(), "Das Notizbuch f\u00FCr jede Idee.");
    EXPECT_EQ(cached.send(request()).combinedText(), "Das Notizbuch f\u00FCr jede Idee.");
    // Three sends but two arrivals: the third was answered from the cache.
    EXPECT_EQ(service.arrivals().size(), 2u);
    // Both paid answers are logged, the cut-off one included, while the cache hit adds no entry.
    const auto logged = costs->readLog();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].outputTokens, 64);
    EXPECT_EQ(logged[1].outputTokens, 9);

    // A cut-off answer a cache kept before is not given: the service is asked again.
    ClaudeResponse kept = *cache->get(CachedClaudeClient::cacheKey(request()));
    // Turns the whole answer stored above into a cut-off one under the same key, so the next send
    // finds an entry it has to reject.
    kept.stopReason = "length";
    cache->put(CachedClaudeClient::cacheKey(request()), kept);
    service.reply("Ein Notizbuch.", 40, 5);
    EXPECT_EQ(cached.send(request()).combinedText(), "Ein Notizbuch.");
    EXPECT_EQ(service.arrivals().size(), 3u);
}

}  // namespace
}  // namespace vantrel
