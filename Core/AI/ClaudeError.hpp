// Core/AI/ClaudeError.hpp
//
// The error of every AI call, with the text a user sees. Raised by the proxy client for each kind of
// failed exchange, by feature services for an empty answer, and (`notConfigured`) before anything is
// sent when the proxy's address or shared secret is not set in the environment. Two values are equal
// when they are the same case with equal payloads; an absent retry-after differs from 0.
//
// Thread-safety: immutable values.
#pragma once

#include <exception>
#include <optional>
#include <string>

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
        notConfigured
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

    Kind kind() const noexcept { return kind_; }
    // Payloads; each is meaningful only for its case.
    const std::optional<std::string>& message() const noexcept { return message_; }
    int status() const noexcept { return status_; }
    const std::optional<double>& retryAfter() const noexcept { return retryAfter_; }

    std::string description() const;  // errorDescription
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const ClaudeError& a, const ClaudeError& b) {
        return a.kind_ == b.kind_ && a.message_ == b.message_ && a.status_ == b.status_ &&
               a.retryAfter_ == b.retryAfter_;
    }

private:
    ClaudeError(Kind kind, std::optional<std::string> message, int status, std::optional<double> retryAfter);

    Kind kind_;
    std::optional<std::string> message_;
    int status_ = 0;
    std::optional<double> retryAfter_;
    std::string description_;
};

}  // namespace vantrel
