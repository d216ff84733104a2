/*
 * Answers chat-completion requests on a loopback server after checking their signature and body.
 * Each request passes through handle, which records it with the outcome of its checks and then
 * picks an error, a standing answer or the next scripted one. The scripting methods build a
 * ScriptedAnswer and put it either in the queue, where it is used once, or in the standing list,
 * where it stays. One lock covers the queue, the standing list and the record, so a test can add
 * answers while requests arrive.
 */
#include "tests/support/StandInAIService.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>

namespace vantrel::testing {

namespace {

// SHA-256 gives 32 bytes, so the result has 64 characters. `%02x` keeps the leading zero of small
// bytes (10 becomes "0a"), and `pair` has room for two digits and the terminator.
std::string hmacHex(const std::string& key, const std::string& message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

// The message sits in a nested object: {"error":{"message":"slow down"}}.
ScriptedAnswer errorAnswer(int status, const std::string& message) {
    return ScriptedAnswer{status, {}, JSON{{"error", {{"message", message}}}}.dump()};
}

// A 200 chat-completions reply whose first choice carries `content`.
ScriptedAnswer replyAnswer(const std::string& content, std::int64_t promptTokens,
                           std::int64_t completionTokens, const std::string& finishReason) {
    // The id is built from the prompt token count, so replies with the same count share it:
    // "chatcmpl-12" by default. The extra braces around the choice make "choices" an array of one
    // object.
    const JSON body = {
        {"id", "chatcmpl-" + std::to_string(promptTokens)},
        {"model", "stand-in-model"},
        {"choices",
         {{{"index", 0},
           {"message", {{"role", "assistant"}, {"content", content}}},
           {"finish_reason", finishReason}}}},
        {"usage",
         {{"prompt_tokens", promptTokens},
          {"completion_tokens", completionTokens},
          {"total_tokens", promptTokens + completionTokens}}},
    };
    return ScriptedAnswer{200, {}, body.dump()};
}

// Returns the first problem found, or an empty string for a good body, which handle reads as
// valid. Each key is tested with contains before it is read, because operator[] on a const JSON
// object must not be given an absent key.
std::string checkBody(const JSON& body) {
    if (!body.is_object())
        return "body is not an object";
    if (!body.contains("model") || !body["model"].is_string())
        return "model missing";
    if (!body.contains("messages") || !body["messages"].is_array() || body["messages"].empty()) {
        return "messages missing";
    }
    for (const auto& message : body["messages"]) {
        if (!message.is_object() || !message.contains("role") || !message["role"].is_string() ||
            !message.contains("content") || !message["content"].is_string()) {
            return "bad message";
        }
    }
    if (!body.contains("temperature") || !body["temperature"].is_number())
        return "temperature missing";
    // The integer test comes before the comparison, so 1.5 or "100" is refused by type and 0 by
    // value.
    if (!body.contains("max_tokens") || !body["max_tokens"].is_number_integer() || body["max_tokens"] < 1) {
        return "max_tokens missing";
    }
    if (body.contains("response_format") &&
        (!body["response_format"].is_object() || !body["response_format"].contains("type") ||
         !body["response_format"]["type"].is_string())) {
        return "bad response_format";
    }
    return "";
}

}  // namespace

StandInAIService::StandInAIService(std::string secret, std::string bundleID, std::chrono::seconds tolerance,
                                   std::shared_ptr<const Clock> clock)
    : secret_(std::move(secret)),
      bundleID_(std::move(bundleID)),
      tolerance_(tolerance),
      clock_(std::move(clock)) {
    // server_ is declared last in the class, so the lock, queue and lists that the handler uses
    // are built before it and destroyed after it.
    server_.on("POST", "/v1/chat/completions",
               [this](const RecordedRequest& request) { return handle(request); });
}

// Checks run in a fixed order, and the first that fails names the problem: bundle, timestamp
// format, timestamp age, token, then body. The body is looked at only once the signature holds, so
// a request wrong in both ways gets a 401, not a 400.
ScriptedAnswer StandInAIService::handle(const RecordedRequest& request) {
    Arrival arrival;
    arrival.request = request;
    const auto bundle = headerValue(request.headers, "X-Bundle-ID");
    const auto timestamp = headerValue(request.headers, "X-Timestamp");
    const auto token = headerValue(request.headers, "X-App-Token");
    if (!bundle || *bundle != bundleID_) {
        arrival.problem = "wrong bundle identifier";
    } else if (!timestamp || timestamp->empty() ||
               timestamp->find_first_not_of("-0123456789") != std::string::npos) {
        arrival.problem = "bad timestamp";
    } else {
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(clock_->now().time_since_epoch());
        const auto sent = std::chrono::seconds(std::stoll(*timestamp));
        // Both ends count as fresh: with the clock at 1000 and a tolerance of 300, 700 and 1300
        // pass while 699 and 1301 are stale.
        if (sent < now - tolerance_ || sent > now + tolerance_) {
            // The HMAC is taken over the timestamp text exactly as sent, not over the parsed
            // number, so the client must sign the same characters it puts in the header.
            arrival.problem = "stale timestamp";
        } else if (!token || *token != hmacHex(secret_, *bundle + ":" + *timestamp)) {
            arrival.problem = "bad token";
        } else {
            arrival.signatureValid = true;
        }
    }
    if (arrival.signatureValid) {
        try {
            arrival.body = JSON::parse(request.body);
            arrival.problem = checkBody(arrival.body);
        } catch (const JSON::exception&) {
            // arrival.body keeps its default value here, and the request is still recorded.
            arrival.problem = "body is not JSON";
        }
        arrival.bodyValid = arrival.problem.empty();
    }

    // The checks above use only the request and members set at construction, so the lock starts
    // here. Holding it to the end makes recording a request and taking its answer one step.
    std::lock_guard guard(lock_);
    const bool valid = arrival.signatureValid && arrival.bodyValid;
    // Copied out because the arrival is moved into the record on the next lines and must not be
    // read afterwards.
    const std::string problem = arrival.problem;
    const bool signatureValid = arrival.signatureValid;
    arrivals_.push_back(std::move(arrival));
    if (!signatureValid)
        return errorAnswer(401, problem);
    if (!valid)
        return errorAnswer(400, problem);
    // back() is the request just recorded, as the lock is still held. A standing answer leaves the
    // script untouched, so the queued answers wait for requests that match no needle.
    if (auto standing = standingAnswerFor(arrivals_.back().body))
        return *standing;
    if (script_.empty())
        return errorAnswer(500, "no scripted answer");
    ScriptedAnswer next = std::move(script_.front());
    script_.pop_front();
    return next;
}

// Relies on checkBody having passed: `messages` is an array whose entries each have a string
// `content`, without which get_ref would throw. Needles are the outer loop, so the one registered
// first wins even if a later one matches an earlier message. The search is a case-sensitive
// substring match.
std::optional<ScriptedAnswer> StandInAIService::standingAnswerFor(const JSON& body) const {
    for (const auto& [needle, answer] : standing_) {
        for (const auto& message : body["messages"]) {
            if (message["content"].get_ref<const std::string&>().find(needle) != std::string::npos)
                return answer;
        }
    }
    return std::nullopt;
}

void StandInAIService::reply(const std::string& content, std::int64_t promptTokens,
                             std::int64_t completionTokens, const std::string& finishReason) {
    answer(replyAnswer(content, promptTokens, completionTokens, finishReason));
}

// The usage is fixed at 12 prompt and 7 completion tokens, the defaults of reply; a test that
// needs other counts passes its own answer to answerWhenAsked.
void StandInAIService::replyWhenAsked(std::string needle, const std::string& content,
                                      const std::string& finishReason) {
    answerWhenAsked(std::move(needle), replyAnswer(content, 12, 7, finishReason));
}

void StandInAIService::answerWhenAsked(std::string needle, ScriptedAnswer raw) {
    std::lock_guard guard(lock_);
    standing_.emplace_back(std::move(needle), std::move(raw));
}

void StandInAIService::unauthorized(const std::string& message) {
    answer(errorAnswer(401, message));
}

// Without a value the Retry-After header is left out altogether, so a client's own fallback delay
// can be tested. The text goes out as given, with no check that it is a number.
void StandInAIService::rateLimited(std::optional<std::string> retryAfter) {
    ScriptedAnswer limited = errorAnswer(429, "slow down");
    if (retryAfter)
        limited.headers.emplace_back("Retry-After", *retryAfter);
    answer(std::move(limited));
}

// The body is sent as it stands, not wrapped in the JSON error object, so a client meets an error
// it cannot parse as JSON.
void StandInAIService::serverError(int status, const std::string& body) {
    answer(ScriptedAnswer{status, {}, body, "text/plain"});
}

// A success status with valid JSON but no choice to read, for the client's handling of an answer
// without content.
void StandInAIService::emptyChoices() {
    answer(ScriptedAnswer{200, {}, R"({"id":"chatcmpl-empty","choices":[]})"});
}

void StandInAIService::answer(ScriptedAnswer raw) {
    std::lock_guard guard(lock_);
    script_.push_back(std::move(raw));
}

// Returns a copy made under the lock, so a test can walk it while further requests are being
// recorded.
std::vector<StandInAIService::Arrival> StandInAIService::arrivals() const {
    std::lock_guard guard(lock_);
    return arrivals_;
}

}  // namespace vantrel::testing
