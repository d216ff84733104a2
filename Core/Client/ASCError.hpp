// Core/Client/ASCError.hpp
//
// The one error of all App Store Connect work, with the user-facing text of each case, and the two
// JSON:API error records a failed request carries in its body. Thrown by the HTTP seam, the request
// path, token signing, the credentials loader and every endpoint; services pass it on.
//
// Thread-safety: immutable values.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {

class ASCError : public std::exception {
public:
    enum class Kind {
        invalidPrivateKey,
        httpStatus,
        apiErrors,
        rateLimited,
        decodingFailed,
        networkFailure,
        jwtEncodingFailed,
        missingCredentials,
        partialCredentials,
        invalidResponse,
        cancelled,
        // An answer longer than the request's byte bound: no connection trouble, and no retry helps.
        answerTooLarge,
    };

    struct APIError {
        std::optional<std::string> status;
        std::optional<std::string> code;
        std::optional<std::string> title;
        std::optional<std::string> detail;
        friend bool operator==(const APIError&, const APIError&) = default;
    };

    static ASCError invalidPrivateKey(std::string reason);
    static ASCError httpStatus(int code, std::optional<std::string> body);
    static ASCError apiErrors(std::vector<APIError> errors);
    static ASCError rateLimited(std::optional<double> retryAfter);
    static ASCError decodingFailed(std::string description);
    static ASCError networkFailure(std::string description);
    static ASCError jwtEncodingFailed();
    static ASCError missingCredentials();
    // An app's or workspace's own key with some of its three values stored and others not.
    static ASCError partialCredentials();
    static ASCError invalidResponse();
    static ASCError cancelled();
    static ASCError answerTooLarge(std::size_t maxBytes);

    Kind kind() const noexcept { return kind_; }
    // Payloads; each is meaningful only for its case.
    // reason / description; answerTooLarge: the bound in words ("over 64 MB")
    const std::string& text() const noexcept { return text_; }
    int statusCode() const noexcept { return code_; }
    const std::optional<std::string>& body() const noexcept { return body_; }
    const std::vector<APIError>& errors() const noexcept { return errors_; }
    const std::optional<double>& retryAfter() const noexcept { return retryAfter_; }

    // App Store Connect already has what the request would make or add (a localization, an attached
    // build, a submission item, a reply): a case apiErrors one of whose codes contains
    // "INVALID.DUPLICATE". A write that meets it has, in effect, been done before.
    bool isDuplicate() const;
    // The same question of anything thrown; false for anything but an ASCError and for no error.
    static bool isDuplicate(const std::exception_ptr& error);

    // A refused token (HTTP 401) whose answer was dated more than clockTolerance seconds away from this
    // computer's clock: `secondsAhead` is how far the local clock runs ahead of App Store Connect's
    // (negative: behind). Such a token is refused for its times, whatever the key, so the text says
    // the clock is off by about so many minutes instead of blaming the key; the case and its API errors
    // stay as they are. Only apiErrors takes it; any other case is returned unchanged.
    static constexpr double clockTolerance = 60;
    ASCError withClockOffset(double secondsAhead) const;
    const std::optional<double>& clockOffset() const noexcept { return clockOffset_; }

    // The same error of an app's own key: a text that sends the user to the global key's pane
    // ("Settings → App Store Connect") names the app's own key block in its Settings tab instead, with
    // its "Pick .p8 file…" button. Texts that name no place stay as they are.
    ASCError ofAppsOwnKey() const;

    std::string description() const;  // errorDescription
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const ASCError& a, const ASCError& b);

private:
    explicit ASCError(Kind kind);
    void word();

    Kind kind_;
    std::string text_;
    int code_ = 0;
    std::optional<std::string> body_;
    std::vector<APIError> errors_;
    std::optional<double> retryAfter_;
    std::optional<double> clockOffset_;
    bool appsOwnKey_ = false;
    std::string description_;
};

// The body of a failed request: {"errors": [...]}; the key is required.
struct ASCErrorEnvelope {
    std::vector<ASCError::APIError> errors;
};

void from_json(const JSONReader& reader, ASCError::APIError& out);
void from_json(const JSONReader& reader, ASCErrorEnvelope& out);
JSON toJSON(const ASCError::APIError& error);

}  // namespace vantrel
