// Core/AI/ClaudeError.hpp
//
// The error of every AI call, with the text a user sees. Raised by the proxy client for each kind of
// failed exchange and for an answer that did not end normally (`incompleteAnswer`: cut off at its
// length limit, withheld by a content filter), by feature services for an empty answer, and
// (`notConfigured`) before anything is sent when the proxy's address or shared secret is not set in the
// environment. Two values are equal when they are the same case with equal payloads; an absent
// retry-after differs from 0.
//
// Thread-safety: immutable values.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "Core/AI/ClaudeModels.hpp"

namespace vantrel {

class ClaudeError : public std::exception {
public:
    enum class Kind {
        unauthorized,
        rateLimited,
        serverError,
        apiError,
        decoding,
        network,
        emptyResponse,
        notConfigured,
        incompleteAnswer
    };

    static ClaudeError unauthorized(std::string message);
    static ClaudeError rateLimited(std::optional<double> retryAfter);
    static ClaudeError serverError(int status, std::optional<std::string> message);
    static ClaudeError apiError(int status, std::string message);
    static ClaudeError decoding(std::string message);
    static ClaudeError network(std::string message);
    static ClaudeError emptyResponse();
    // What is missing or wrong in the settings, for example "VANTREL_AI_PROXY_SECRET is not set."
    static ClaudeError notConfigured(std::string message);
    // The answer stopped for `finishReason` ("length", "content_filter", ...) instead of ending by
    // itself; `usage` is what it cost. Nothing of it may be used or kept.
    static ClaudeError incompleteAnswer(std::string finishReason, ClaudeResponse::Usage usage = {});

    Kind kind() const noexcept { return kind_; }
    // Payloads; each is meaningful only for its case.
    const std::optional<std::string>& message() const noexcept { return message_; }
    int status() const noexcept { return status_; }
    const std::optional<double>& retryAfter() const noexcept { return retryAfter_; }
    const ClaudeResponse::Usage& usage() const noexcept { return usage_; }
    // An incompleteAnswer that ran out of output tokens: asked again with more room, it may finish.
    bool isCutAtLength() const;

    std::string description() const;  // errorDescription
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const ClaudeError& a, const ClaudeError& b) {
        return a.kind_ == b.kind_ && a.message_ == b.message_ && a.status_ == b.status_ &&
               a.retryAfter_ == b.retryAfter_ && a.usage_ == b.usage_;
    }

private:
    ClaudeError(Kind kind, std::optional<std::string> message, int status, std::optional<double> retryAfter);

    Kind kind_;
    std::optional<std::string> message_;
    int status_ = 0;
    std::optional<double> retryAfter_;
    ClaudeResponse::Usage usage_;
    std::string description_;
};

}  // namespace vantrel
