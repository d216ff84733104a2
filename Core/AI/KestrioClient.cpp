/*
 * Sends one AI request to the chat-completion proxy and turns what comes back into a reply or a
 * ClaudeError. send checks the settings, encodes the body, signs it, and hands the post to the
 * retry policy as a callable. The callable translates transport failures, and the status of the
 * last answer then picks between decode and an error kind. decode reads the whole document before
 * it judges the finish reason and the text. The signed headers are made once, ahead of the first
 * attempt, and shared by the later ones.
 */
#include "Core/AI/KestrioClient.hpp"

#include <algorithm>
#include <chrono>

#include "Core/AI/ClaudeError.hpp"
#include "Core/AI/KestrioAuth.hpp"
#include "Core/AI/KestrioConfig.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Client/RetryPolicy.hpp"
#include "Core/Client/URLPolicy.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

constexpr const char* kDefaultErrorText = "Kestrio proxy error";

std::string completionsURL(std::string base) {
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/v1/chat/completions";
}

std::int64_t wholeSeconds(TimePoint time) {
    return static_cast<std::int64_t>(std::chrono::duration<double>(time.time_since_epoch()).count());
}

// A finish reason as an error text shows it: a short word from outside, so bounded and plain.
std::string shownReason(std::string_view reason) {
    constexpr std::size_t kLimit = 40;
    std::string shown;
    // The limit counts bytes, not characters. A cut inside a multi-byte character leaves no broken
    // sequence, because each of its bytes becomes its own "?".
    for (const char c : reason.substr(0, kLimit)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-' || c == '.';
        shown += plain ? c : '?';
    }
    return reason.size() > kLimit ? shown + "\u2026" : shown;
}

// Keeps the two places an error text may stand in apart, so that parseErrorMessage can prefer the
// nested one.
struct WireErrorEnvelope {
    std::optional<std::string> errorMessage;
    std::optional<std::string> message;
};

void from_json(const JSONReader& reader, WireErrorEnvelope& out) {
    if (!reader.isObject())
        reader.fail("expected an object");
    // An "error" that is not an object, as in {"error": "quota"}, fails the decode, and
    // parseErrorMessage then returns the whole body, so the text is not lost.
    if (auto error = reader.optional("error")) {
        if (!error->isObject())
            error->fail("expected an object");
        out.errorMessage = error->getOptional<std::string>("message");
    }
    out.message = reader.getOptional<std::string>("message");
}

}  // namespace

// The retry policy receives the waiting step as a callable and signatureWindow as its bound on the
// waits. The sleeper is called without a null check and must be given; a null clock falls back to
// the system clock.
KestrioClient::KestrioClient(std::string proxyURL, std::string bundleID,
                             std::shared_ptr<const HTTPClient> http, int maxRetries, Backoff backoff,
                             std::shared_ptr<const Sleeper> sleeper, std::shared_ptr<const Clock> clock,
                             std::string setupHint)
    : proxyURL_(std::move(proxyURL)),
      bundleID_(std::move(bundleID)),
      http_(std::move(http)),
      retries_(
          maxRetries, std::move(backoff),
          [sleeper = std::move(sleeper)](Seconds wait, std::stop_token stop) {
              // A false result is taken as an interrupted wait. Throwing leaves the retry loop,
              // where returning would let the next attempt start early.
              if (!sleeper->sleep(wait, stop))
                  throw OperationCancelled{};
          },
          signatureWindow),
      clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      setupHint_(std::move(setupHint)),
      logger_("com.dravesk.vantrel", "KestrioClient") {}

void KestrioClient::throwNotSet(const char* variable) const {
    std::string message = std::string(variable) + " is not set.";
    if (!setupHint_.empty())
        message += " " + setupHint_;
    throw ClaudeError::notConfigured(std::move(message));
}

std::string KestrioClient::encode(const ClaudeRequest& request) {
    JSON messages = JSON::array();
    // The body has no separate system member, so the system text becomes the first message, ahead
    // of the conversation. An empty text adds no message.
    if (request.system && !request.system->empty()) {
        messages.push_back(JSON{{"role", "system"}, {"content", *request.system}});
    }
    for (const auto& message : request.messages) {
        messages.push_back(JSON{{"role", message.role}, {"content", message.content}});
    }
    // The token limit is raised to minOutputTokens when it is lower: a request for 100 sends 256,
    // one for 4000 sends 4000. An absent temperature sends 0.3.
    JSON body = {
        {"model", request.model},
        {"messages", std::move(messages)},
        {"temperature", request.temperature.value_or(KestrioConfig::defaultTemperature)},
        {"max_tokens", std::max(request.maxTokens, minOutputTokens)},
    };
    if (request.responseFormat)
        body["response_format"] = JSON{{"type", *request.responseFormat}};
    return compactJSON(body);
}

std::optional<std::string> KestrioClient::parseErrorMessage(std::string_view body) {
    // Tested before parsing because the fallback at the end hands out the raw body as text.
    if (!text::isValidUTF8(body))
        return std::nullopt;
    try {
        const JSON json = parseJSON(body);
        const auto envelope = JSONReader(json).as<WireErrorEnvelope>();
        if (envelope.errorMessage)
            return envelope.errorMessage;
        if (envelope.message)
            return envelope.message;
    } catch (const JSONDecodeError&) {
        // Not an error document: the body itself is the message.
    }
    return std::string(body);
}

// Failures are ranked. A malformed document comes first, then an empty list of choices, then a
// finish reason that is not normal, and last an empty text. Values are gathered in locals and the
// reply is built only after all four checks, so a partly filled reply is never returned.
ClaudeResponse KestrioClient::decode(std::string_view body, const std::string& requestedModel) const {
    std::optional<std::string> id;
    std::optional<std::string> model;
    std::optional<std::string> finishReason;
    std::string content;
    // Both counts stay 0 when the reply reports no usage, which Usage treats as known. A reported
    // number that is no usable count becomes -1 instead.
    std::int64_t promptTokens = 0;
    std::int64_t completionTokens = 0;
    try {
        const JSON json = parseJSON(body);
        const JSONReader reader(json);
        if (!reader.isObject())
            reader.fail("expected an object");
        id = reader.getOptional<std::string>("id");
        model = reader.getOptional<std::string>("model");
        const auto choices = reader.required("choices").elements();
        // The shape of every choice is checked, but only the first supplies the answer, so a
        // malformed second choice fails the reply even when the first is sound.
        for (std::size_t i = 0; i < choices.size(); ++i) {
            const auto message = choices[i].required("message");
            if (!message.isObject())
                message.fail("expected an object");
            const auto text = message.getOptional<std::string>("content");
            const auto reason = choices[i].getOptional<std::string>("finish_reason");
            if (i == 0) {
                content = text.value_or("");
                finishReason = reason;
            }
        }
        if (auto usage = reader.optional("usage")) {
            if (!usage->isObject())
                usage->fail("expected an object");
            if (const auto prompt = usage->optional("prompt_tokens"))
                promptTokens = tokenCount(*prompt);
            if (const auto completion = usage->optional("completion_tokens"))
                completionTokens = tokenCount(*completion);
            // Read for its type alone: a total that is no number fails the reply, and the value
            // itself is dropped.
            if (const auto total = usage->optional("total_tokens"))
                (void)tokenCount(*total);
        }
        if (choices.empty())
            throw ClaudeError::emptyResponse();
    } catch (const JSONDecodeError& error) {
        throw ClaudeError::decoding(error.what());
    }
    // A cut-off or withheld answer reads like a whole one; only its finish reason tells them apart.
    if (finishReason && !ClaudeResponse::isNormalStop(*finishReason))
        throw ClaudeError::incompleteAnswer(shownReason(*finishReason), {promptTokens, completionTokens});
    // Comes after the finish reason check, so an answer cut off before its first word reports the
    // reason and the token counts, not mere emptiness.
    if (content.empty())
        throw ClaudeError::emptyResponse();

    ClaudeResponse response;
    // A reply without an id gets one from the clock, such as "kestrio-1700000000"; two of them
    // within the same second share it.
    response.id = id.value_or("kestrio-" + std::to_string(wholeSeconds(clock_->now())));
    response.type = "message";
    response.model = model.value_or(requestedModel);
    response.stopReason = finishReason;
    response.content.push_back(ClaudeResponse::Block{"text", content});
    response.usage = ClaudeResponse::Usage{promptTokens, completionTokens};
    return response;
}

// The address is checked before the secret is read, so nothing is signed for an address that is
// refused. Both settings are checked before the retry policy is entered, so a missing one fails at
// once without a wait.
ClaudeResponse KestrioClient::send(const ClaudeRequest& request, std::stop_token stop) const {
    if (proxyURL_.empty())
        throwNotSet(KestrioConfig::proxyURLVariable);
    if (!isPermittedURL(proxyURL_)) {
        throw ClaudeError::notConfigured(std::string(KestrioConfig::proxyURLVariable) +
                                         " must be an https address.");
    }

    HTTPRequest post;
    post.method = "POST";
    post.url = completionsURL(proxyURL_);
    post.timeout = std::chrono::seconds(60);
    post.body = encode(request);
    post.setHeader("Content-Type", "application/json");
    post.setHeader("Accept", "application/json");
    {
        auto secret = KestrioConfig::proxySharedSecret();
        // throwNotSet does not return, so the secret holds a value from here on.
        if (!secret)
            throwNotSet(KestrioConfig::proxySecretVariable);
        const auto headers = KestrioAuth::makeHeaders(
            bundleID_, [this] { return clock_->now(); }, *secret);
        std::fill(secret->begin(), secret->end(), '\0');
        post.setHeader(KestrioAuth::tokenHeader, headers.token);
        post.setHeader(KestrioAuth::bundleIDHeader, headers.bundleID);
        post.setHeader(KestrioAuth::timestampHeader, headers.timestamp);
    }

    // Every attempt carries the timestamp signed above, so the waits together must end inside the
    // window the proxy accepts it for; past it a retry could only fail as a stale timestamp.
    const auto exchange = [&]() -> std::pair<std::string, HTTPResponse> {
        try {
            return http_->data(post, stop);
        } catch (const ASCError& error) {
            // The server did answer in this case, so it counts as an unreadable reply and not as a
            // network failure.
            if (error.kind() == ASCError::Kind::answerTooLarge)
                throw ClaudeError::decoding("the answer is too large to read (" + error.text() + ")");
            const auto description = error.description();
            throw ClaudeError::network(description.empty() ? "network failure" : description);
        } catch (const ClaudeError&) {
            // Passed on unchanged; the general handler below must not turn it into a network
            // failure.
            throw;
        } catch (const std::exception& error) {
            throw ClaudeError::network(error.what());
        }
    };
    // The waits belong to the policy and not to the callable, so the OperationCancelled of an
    // interrupted wait does not meet the handlers above, which would report it as a network
    // failure.
    const auto [body, response] = retries_.send(exchange, stop, &logger_, "Kestrio");
    const int status = response.statusCode;

    if (status >= 200 && status <= 299)
        return decode(body, request.model);
    if (status == 401 || status == 403)
        throw ClaudeError::unauthorized(parseErrorMessage(body).value_or(kDefaultErrorText));
    if (status == 429) {
        const auto header = response.header("Retry-After");
        // The wait is passed on for the caller to use; without the header it is absent.
        throw ClaudeError::rateLimited(header ? parseRetryAfter(*header) : std::nullopt);
    }
    // An unreadable body stays absent here, while the 401, 403 and remaining statuses put the
    // default text in its place.
    if (status >= 500 && status <= 599)
        throw ClaudeError::serverError(status, parseErrorMessage(body));
    // Takes whatever is left, such as a 404 or a redirect that was handed back as the answer.
    throw ClaudeError::apiError(status, parseErrorMessage(body).value_or(kDefaultErrorText));
}

}  // namespace vantrel
