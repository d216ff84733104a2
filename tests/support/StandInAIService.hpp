// tests/support/StandInAIService.hpp
//
// A loopback stand-in for the hosted chat-completion proxy. Every POST to /v1/chat/completions is
// checked as the real proxy checks it: "X-Bundle-ID" must be the expected identifier, "X-Timestamp"
// whole seconds within the tolerance of the service's clock, and "X-App-Token" the lower-case hex
// HMAC-SHA256 of "<bundle>:<timestamp>" under the test secret (computed here with OpenSSL, apart from
// the code under test); a failed check answers 401. The body must be a chat-completions request
// (model, messages of role and content, temperature, max_tokens, optional response_format); a bad
// body answers 400. Otherwise the first standing answer whose text occurs in one of the request's
// messages is given (requests that run at once cannot rely on an order), else the next scripted answer
// (500 when none is left). Everything that arrived is recorded with the outcome of its checks.
//
// Thread-safety: locked; the server's threads answer while the test scripts and reads.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Time.hpp"
#include "tests/support/LoopbackServer.hpp"

namespace vantrel::testing {

class StandInAIService {
public:
    struct Arrival {
        RecordedRequest request;
        bool signatureValid = false;
        bool bodyValid = false;
        std::string problem;  // why a check failed
        JSON body;            // the parsed body, when it parsed
    };

    explicit StandInAIService(std::string secret, std::string bundleID = "com.dravesk.vantrel",
                              std::chrono::seconds tolerance = std::chrono::seconds(300),
                              std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    std::string baseURL() const { return server_.baseURL(); }

    // A 200 chat-completions reply whose first choice carries `content` and ends for `finishReason`
    // ("length" for an answer cut off at max_tokens, "content_filter" for one withheld).
    void reply(const std::string& content, std::int64_t promptTokens = 12, std::int64_t completionTokens = 7,
               const std::string& finishReason = "stop");
    void unauthorized(const std::string& message);
    void rateLimited(std::optional<std::string> retryAfter);
    void serverError(int status, const std::string& body = "");
    void emptyChoices();
    void answer(ScriptedAnswer raw);
    // Answers every later request that mentions `needle` in a message, for as long as the service runs;
    // standing answers are tried in the order they were given.
    void replyWhenAsked(std::string needle, const std::string& content,
                        const std::string& finishReason = "stop");
    void answerWhenAsked(std::string needle, ScriptedAnswer raw);

    std::vector<Arrival> arrivals() const;

private:
    ScriptedAnswer handle(const RecordedRequest& request);
    std::optional<ScriptedAnswer> standingAnswerFor(const JSON& body) const;  // under lock_

    std::string secret_;
    std::string bundleID_;
    std::chrono::seconds tolerance_;
    std::shared_ptr<const Clock> clock_;
    mutable std::mutex lock_;
    std::deque<ScriptedAnswer> script_;
    std::vector<std::pair<std::string, ScriptedAnswer>> standing_;
    std::vector<Arrival> arrivals_;
    LoopbackServer server_;
};

}  // namespace vantrel::testing
