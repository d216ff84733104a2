/*
 * Creates the error values of AI calls and words them for the user. Each factory fills only the
 * payloads its kind uses and goes through one private constructor, which builds the text once.
 * what() can therefore return a pointer into the object without allocating; that pointer lasts
 * only as long as the error itself.
 */
#include "Core/AI/ClaudeError.hpp"

#include <cmath>
#include <cstdint>

namespace vantrel {

// The text is built in the body because description() reads the members initialised above. A
// payload that should appear in the text has to be set before this point.
ClaudeError::ClaudeError(Kind kind, std::optional<std::string> message, int status,
                         std::optional<double> retryAfter)
    : kind_(kind), message_(std::move(message)), status_(status), retryAfter_(retryAfter) {
    description_ = description();
}

ClaudeError ClaudeError::unauthorized(std::string message) {
    return ClaudeError(Kind::unauthorized, std::move(message), 0, std::nullopt);
}
ClaudeError ClaudeError::rateLimited(std::optional<double> retryAfter) {
    return ClaudeError(Kind::rateLimited, std::nullopt, 0, retryAfter);
}
// An absent message and an empty one are worded differently: status 503 gives "Kestrio 503"
// without a message and "Kestrio 503: " with an empty one.
ClaudeError ClaudeError::serverError(int status, std::optional<std::string> message) {
    return ClaudeError(Kind::serverError, std::move(message), status, std::nullopt);
}
ClaudeError ClaudeError::apiError(int status, std::string message) {
    return ClaudeError(Kind::apiError, std::move(message), status, std::nullopt);
}
ClaudeError ClaudeError::decoding(std::string message) {
    return ClaudeError(Kind::decoding, std::move(message), 0, std::nullopt);
}
ClaudeError ClaudeError::network(std::string message) {
    return ClaudeError(Kind::network, std::move(message), 0, std::nullopt);
}
ClaudeError ClaudeError::emptyResponse() {
    return ClaudeError(Kind::emptyResponse, std::nullopt, 0, std::nullopt);
}
ClaudeError ClaudeError::notConfigured(std::string message) {
    return ClaudeError(Kind::notConfigured, std::move(message), 0, std::nullopt);
}
// The finish reason travels as the message, where isCutAtLength and description look for it. Usage
// can be set after construction because the stored text does not mention it.
ClaudeError ClaudeError::incompleteAnswer(std::string finishReason, ClaudeResponse::Usage usage) {
    ClaudeError error(Kind::incompleteAnswer, std::move(finishReason), 0, std::nullopt);
    error.usage_ = usage;
    return error;
}

// The kind is tested first, so another error whose message happens to read like a length stop does
// not count.
bool ClaudeError::isCutAtLength() const {
    return kind_ == Kind::incompleteAnswer && ClaudeResponse::isLengthStop(message_.value_or(""));
}

std::string ClaudeError::description() const {
    const std::string message = message_.value_or("");
    // There is no default label, which lets a compiler warn when a new kind has no wording; the
    // return after the switch covers a value outside the enumeration.
    switch (kind_) {
        case Kind::unauthorized:
            return "Kestrio is not available: " + message;
        // Converting a double that does not fit in 64 bits is undefined, and the limit of 9.2e18
        // lies just under 2^63, about 9.22e18. The cast drops the fraction, so 2.9 reads "2s" and
        // 0.5 reads "0s".
        case Kind::rateLimited: {
            // A value that has no whole-second form (not finite, beyond 64 bits) reads as no value.
            if (!retryAfter_ || !std::isfinite(*retryAfter_) || std::fabs(*retryAfter_) >= 9.2e18) {
                return "Kestrio rate-limited.";
            }
            return "Kestrio rate-limited. Retry in " +
                   std::to_string(static_cast<std::int64_t>(*retryAfter_)) + "s.";
        }
        case Kind::serverError:
            if (!message_)
                return "Kestrio " + std::to_string(status_);
            return "Kestrio " + std::to_string(status_) + ": " + message;
        case Kind::apiError:
            return "Kestrio " + std::to_string(status_) + ": " + message;
        case Kind::decoding:
            return "Failed to decode Kestrio response: " + message;
        case Kind::network:
            return "Network failure talking to Kestrio: " + message;
        case Kind::emptyResponse:
            return "Kestrio returned an empty response.";
        case Kind::notConfigured:
            return "The AI service is not configured: " + message;
        case Kind::incompleteAnswer: {
            // The raw reason is quoted in all three wordings, so an unfamiliar one still reaches
            // the reader. For "content_filter" the text ends: withheld by a content filter (finish
            // reason "content_filter"), so it was not used.
            const std::string reason = " (finish reason \"" + message + "\"), so it was not used.";
            if (ClaudeResponse::isLengthStop(message))
                return "Kestrio's answer was cut off at its length limit" + reason;
            if (message == "content_filter")
                return "Kestrio's answer was withheld by a content filter" + reason;
            return "Kestrio's answer did not end normally" + reason;
        }
    }
    return {};
}

}  // namespace vantrel
