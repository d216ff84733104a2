/*
 * Words failures of App Store Connect work for the user and holds them as values. A static factory
 * builds the error, stores its payload and then calls word(), which picks a text by kind, through
 * the friendly helpers where it depends on the payload, and leaves it in description_.
 * description() and what() therefore only hand out a finished string. withClockOffset() and
 * ofAppsOwnKey() work on a copy: they set one more field and call word() again. Payload first,
 * word() last is the order that keeps the text true to the fields. The JSON functions at the end
 * read and write the records apiErrors() takes.
 */
#include "Core/Client/ASCError.hpp"

#include <algorithm>

#include <cmath>
#include <cstdint>

#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

// Counted in graphemes, not bytes, so the cut of a long body does not split a character the user
// sees as one.
constexpr std::size_t kBodyNoteLength = 200;

// Where the user mends the key in use: the global key's pane, or an app's own key block.
constexpr const char* kGlobalKeyPlace = "Settings → App Store Connect";
// Both places are set into the middle of a sentence after "in", so they carry no full stop of
// their own.
constexpr const char* kAppsOwnKeyPlace =
    "the app's own key block in its Settings tab (\u201CPick .p8 file\u2026\u201D reads the key file)";

bool isPresentText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

// Words a bare HTTP status. The body is quoted only for 404, 409 and the fallback, where the
// server's own text can add something; the texts for 401, 403, 429 and 5xx leave it out.
std::string friendlyHTTP(int code, const std::optional<std::string>& body, const std::string& keyPlace) {
    const std::string status = std::to_string(code);
    // The note brings its own leading space and brackets, so an absent or empty body adds nothing
    // at all, not an empty "()".
    const std::string bodyNote =
        isPresentText(body) ? " (" + text::graphemePrefix(*body, kBodyNoteLength) + ")" : std::string();
    switch (code) {
        case 401:
            return "App Store Connect rejected the API key (401). Check the Key ID, Issuer ID and .p8 in " +
                   keyPlace + " — a revoked key fails the same way.";
        case 403:
            return "The API key isn't allowed to do this (403). Metadata and builds need the App Manager or "
                   "Admin role; sales reports need Admin, Finance or Sales.";
        case 404:
            return "App Store Connect couldn't find that (404). The app or version may have been removed, or "
                   "the key belongs to a different team." +
                   bodyNote;
        case 409:
            return "App Store Connect refused the change (409) — the version is in a state that doesn't "
                   "allow "
                   "it. Pull to see the current state." +
                   bodyNote;
        case 429:
            return "App Store Connect is rate-limiting requests (429). Wait a minute and try again.";
        default:
            break;
    }
    // Reached only by codes the switch has no case for: 503 gives "on Apple's side (503)", while
    // 418 falls through to the plain "answered HTTP 418." with the body note.
    if (code >= 500 && code <= 599) {
        return "App Store Connect is having trouble on Apple's side (" + status +
               "). Try again in a few minutes.";
    }
    return "App Store Connect answered HTTP " + status + "." + bodyNote;
}

// Words one record of an apiErrors case. The order of the checks matters: a status of "401" is
// taken first, then known codes by exact match, and only an unknown code shows Apple's title and
// detail without a sentence of ours in front.
std::string friendlyAPIError(const ASCError::APIError& e, const std::string& keyPlace) {
    std::string info;
    // Joins what is present: title "Invalid" and detail "Too long" give "Invalid: Too long", and
    // either one alone stands without the colon.
    for (const auto* part : {&e.title, &e.detail}) {
        if (!isPresentText(*part))
            continue;
        if (!info.empty())
            info += ": ";
        info += **part;
    }
    // Kept apart from the tail because two of the texts below end in the code alone, without title
    // and detail.
    const std::string codeTag = e.code ? " [" + *e.code + "]" : std::string();
    const std::string tail = (info.empty() ? std::string() : " " + info) + codeTag;

    // The status is text in these records, not a number. Testing it before the code means that a
    // 401 carrying NOT_AUTHORIZED is told as a key that wasn't accepted, not as a missing role.
    if (e.status && *e.status == "401") {
        return "Apple didn't accept this key. Check that the Key ID, the Issuer ID and the .p8 file all come "
               "from the same key — and that the key wasn't revoked." +
               codeTag;
    }
    // An absent code becomes an empty string, which matches none of the codes below and so reaches
    // the fallback.
    const std::string code = e.code.value_or("");
    if (code == "ENTITY_STATE_INVALID" || code == "STATE_ERROR") {
        return "The version is in a state that doesn't allow this change — pull to see where it is on App "
               "Store Connect." +
               tail;
    }
    if (code == "NOT_AUTHORIZED" || code == "FORBIDDEN_ERROR") {
        return "The API key isn't allowed to do this. Metadata and builds need App Manager or Admin; sales "
               "reports need Admin, Finance or Sales." +
               tail;
    }
    if (code == "NOT_FOUND" || code == "ENTITY_NOT_FOUND") {
        return "App Store Connect couldn't find that — it may have been removed, or the key belongs to "
               "another team." +
               tail;
    }
    if (code == "PARAMETER_ERROR.INVALID" || code == "ENTITY_ERROR.ATTRIBUTE.INVALID") {
        return "App Store Connect rejected a value." + tail;
    }
    if (code == "UNAUTHORIZED" || code == "NOT_AUTHENTICATED") {
        return "App Store Connect rejected the API key. Check it in " + keyPlace + "." + tail;
    }
    // The unknown code: title and detail with the code tag, else the bare code, else a fixed
    // phrase, so that a record with no members still yields some text.
    if (!info.empty())
        return info + codeTag;
    return e.code ? *e.code : "App Store Connect error";
}

std::string friendlyWait(const std::optional<double>& retryAfter) {
    // A wait that isn't a finite number within a 64-bit whole number reads as no usable wait.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // Must come before the cast below, since converting a double outside the target's range is
    // undefined behaviour. 2^63 itself is refused because the largest 64-bit value is 2^63 - 1,
    // while -2^63 can be represented and passes.
    if (!retryAfter || !std::isfinite(*retryAfter) || *retryAfter >= kLimit || *retryAfter < -kLimit) {
        return "App Store Connect is rate-limiting requests. Wait a minute and try again.";
    }
    // Fractions are dropped and the result is at least 1: 2.9 reads as 2 seconds, while 0.4, 0 and
    // negative waits read as 1.
    const auto seconds = std::max<std::int64_t>(static_cast<std::int64_t>(std::trunc(*retryAfter)), 1);
    return "App Store Connect is rate-limiting requests. Wait about " + std::to_string(seconds) +
           " seconds and try again.";
}

// A token refused for its times: the clock is off, not the key.
std::string friendlyClockOffset(double secondsAhead) {
    // Rounded to the nearest minute and never below 1: 200 seconds are 3.33 and read as "3
    // minutes", 90 seconds are 1.5 and read as "2 minutes". The sign is dropped here and only
    // chooses "(ahead)" or "(behind)" below.
    const auto minutes = std::max<long long>(1, std::llround(std::fabs(secondsAhead) / 60));
    return "App Store Connect refused the sign-in token because this computer's clock is off by about " +
           std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes") +
           (secondsAhead > 0 ? " (ahead)" : " (behind)") +
           ". Set the date and time automatically in the system settings, or correct them, and try again; "
           "the key itself may be fine.";
}

}  // namespace

// Leaves description_ empty; a factory has to call word() once its payload is in place.
ASCError::ASCError(Kind kind) : kind_(kind) {}

ASCError ASCError::invalidPrivateKey(std::string reason) {
    ASCError error(Kind::invalidPrivateKey);
    error.text_ = std::move(reason);
    error.word();
    return error;
}

ASCError ASCError::httpStatus(int code, std::optional<std::string> body) {
    ASCError error(Kind::httpStatus);
    error.code_ = code;
    error.body_ = std::move(body);
    error.word();
    return error;
}

// An empty list is accepted and gets a text of its own in word().
ASCError ASCError::apiErrors(std::vector<APIError> errors) {
    ASCError error(Kind::apiErrors);
    error.errors_ = std::move(errors);
    error.word();
    return error;
}

ASCError ASCError::rateLimited(std::optional<double> retryAfter) {
    ASCError error(Kind::rateLimited);
    error.retryAfter_ = retryAfter;
    error.word();
    return error;
}

ASCError ASCError::decodingFailed(std::string description) {
    ASCError error(Kind::decodingFailed);
    error.text_ = std::move(description);
    error.word();
    return error;
}

ASCError ASCError::networkFailure(std::string description) {
    ASCError error(Kind::networkFailure);
    error.text_ = std::move(description);
    error.word();
    return error;
}

ASCError ASCError::jwtEncodingFailed() {
    ASCError error(Kind::jwtEncodingFailed);
    error.word();
    return error;
}

ASCError ASCError::missingCredentials() {
    ASCError error(Kind::missingCredentials);
    error.word();
    return error;
}

ASCError ASCError::partialCredentials() {
    ASCError error(Kind::partialCredentials);
    error.word();
    return error;
}

ASCError ASCError::invalidResponse() {
    ASCError error(Kind::invalidResponse);
    error.word();
    return error;
}

ASCError ASCError::cancelled() {
    ASCError error(Kind::cancelled);
    error.word();
    return error;
}

ASCError ASCError::answerTooLarge(std::size_t maxBytes) {
    constexpr std::size_t kMegabyte = 1024 * 1024;
    ASCError error(Kind::answerTooLarge);
    // The bound is named in whole megabytes when it divides evenly: 67108864 gives "over 64 MB",
    // 1000 gives "over 1000 bytes". The test for more than 0 keeps a bound of zero from reading as
    // "0 MB".
    error.text_ = maxBytes % kMegabyte == 0 && maxBytes > 0
                      ? "over " + std::to_string(maxBytes / kMegabyte) + " MB"
                      : "over " + std::to_string(maxBytes) + " bytes";
    error.word();
    return error;
}

std::string ASCError::description() const {
    return description_;
}

ASCError ASCError::withClockOffset(double secondsAhead) const {
    // A NaN or infinite offset could not be rounded to minutes, so it leaves the error as it was,
    // like a call on another kind.
    if (kind_ != Kind::apiErrors || !std::isfinite(secondsAhead))
        return *this;
    ASCError error = *this;
    error.clockOffset_ = secondsAhead;
    error.word();
    return error;
}

// Works for any kind. The flag takes part in operator==, so the result differs from the original
// even where the two texts are the same.
ASCError ASCError::ofAppsOwnKey() const {
    ASCError error = *this;
    error.appsOwnKey_ = true;
    error.word();
    return error;
}

// Derives description_ from the kind and the payload alone, so it can run again after a field has
// changed. A new kind needs a case here, or its text stays empty.
void ASCError::word() {
    const std::string keyPlace = appsOwnKey_ ? kAppsOwnKeyPlace : kGlobalKeyPlace;
    switch (kind_) {
        case Kind::invalidPrivateKey:
            description_ =
                "The .p8 private key can't be read (" + text_ +
                "). Download it again from App Store Connect → Users and Access → Integrations and "
                "pick the new file in " +
                keyPlace + ".";
            break;
        case Kind::httpStatus:
            description_ = friendlyHTTP(code_, body_, keyPlace);
            break;
        case Kind::apiErrors:
            // A known clock offset replaces the texts of all the records, because those would
            // blame the key.
            if (clockOffset_) {
                description_ = friendlyClockOffset(*clockOffset_);
            } else if (errors_.empty()) {
                description_ = "App Store Connect refused the request without details.";
            } else {
                // On a copy the old text is still in place. The other branches assign, but this
                // one appends, so without the clearing the records would be told twice.
                description_.clear();
                for (const auto& apiError : errors_) {
                    if (!description_.empty())
                        description_ += ' ';
                    description_ += friendlyAPIError(apiError, keyPlace);
                }
            }
            break;
        case Kind::rateLimited:
            description_ = friendlyWait(retryAfter_);
            break;
        case Kind::decodingFailed:
            description_ = "App Store Connect sent a response Vantrel couldn't read (" + text_ +
                           "). Try again; if it keeps happening, update Vantrel.";
            break;
        case Kind::networkFailure:
            description_ =
                "Couldn't reach App Store Connect (" + text_ + "). Check your connection and try again.";
            break;
        case Kind::jwtEncodingFailed:
            description_ =
                "Couldn't sign the request to App Store Connect. Re-enter the API key in " + keyPlace + ".";
            break;
        case Kind::missingCredentials:
            description_ =
                "No App Store Connect API key yet. Add the Key ID, Issuer ID and .p8 in " + keyPlace + ".";
            break;
        case Kind::partialCredentials:
            description_ =
                "This app's own App Store Connect API key is incomplete. Enter its Key ID, Issuer ID and .p8 "
                "together, or remove it to use the global key, in the app's Settings tab.";
            break;
        case Kind::invalidResponse:
            description_ =
                "App Store Connect returned something that isn't an HTTP response. Check your connection or "
                "proxy and try again.";
            break;
        case Kind::cancelled:
            description_ = "Cancelled.";
            break;
        case Kind::answerTooLarge:
            description_ = "App Store Connect sent an answer too large to read (" + text_ + ").";
            break;
    }
}

bool ASCError::isDuplicate() const {
    if (kind_ != Kind::apiErrors)
        return false;
    // One matching record is enough, and the code is searched for the fragment instead of
    // compared, so a longer code such as ENTITY_ERROR.ATTRIBUTE.INVALID.DUPLICATE counts too.
    return std::any_of(errors_.begin(), errors_.end(), [](const APIError& error) {
        return error.code.value_or("").find("INVALID.DUPLICATE") != std::string::npos;
    });
}

bool ASCError::isDuplicate(const std::exception_ptr& error) {
    try {
        // The type behind an exception_ptr is found by throwing it again and catching it.
        // Rethrowing a null pointer is undefined, so null skips this and ends at the false below.
        if (error)
            std::rethrow_exception(error);
    } catch (const ASCError& thrown) {
        return thrown.isDuplicate();
    } catch (...) {
    }
    return false;
}

// description_ is not compared, as it follows from the fields that are.
bool operator==(const ASCError& a, const ASCError& b) {
    // Unused payloads keep their defaults, so comparing all of them compares the case's own.
    return a.kind_ == b.kind_ && a.text_ == b.text_ && a.code_ == b.code_ && a.body_ == b.body_ &&
           a.errors_ == b.errors_ && a.retryAfter_ == b.retryAfter_ && a.clockOffset_ == b.clockOffset_ &&
           a.appsOwnKey_ == b.appsOwnKey_;
}

void from_json(const JSONReader& reader, ASCError::APIError& out) {
    // Only the object itself is demanded; its four members are optional, so {} gives a record with
    // nothing set.
    if (!reader.isObject())
        reader.fail("expected an object");
    out.status = reader.getOptional<std::string>("status");
    out.code = reader.getOptional<std::string>("code");
    out.title = reader.getOptional<std::string>("title");
    out.detail = reader.getOptional<std::string>("detail");
}

void from_json(const JSONReader& reader, ASCErrorEnvelope& out) {
    if (!reader.isObject())
        reader.fail("expected an object");
    out.errors = reader.get<std::vector<ASCError::APIError>>("errors");
}

JSON toJSON(const ASCError::APIError& error) {
    JSON object = JSON::object();
    putIfPresent(object, "status", error.status);
    putIfPresent(object, "code", error.code);
    putIfPresent(object, "title", error.title);
    putIfPresent(object, "detail", error.detail);
    return object;
}

}  // namespace vantrel
