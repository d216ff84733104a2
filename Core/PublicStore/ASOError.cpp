/*
 * Builds the public store errors and the sentence shown for each. The private constructor is
 * reached through the named factories, each of which fills in the payload its kind uses and leaves
 * the rest empty or 0. The sentence is composed once, at construction, so what() can hand out a
 * pointer into the object.
 */
#include "Core/PublicStore/ASOError.hpp"

#include <utility>

namespace vantrel {

namespace {

std::string describe(ASOError::Kind kind, const std::string& text, int status) {
    switch (kind) {
        case ASOError::Kind::unsupportedCountry:
            return "Country \"" + text + "\" is not in our App Store storefront map.";
        case ASOError::Kind::httpError:
            return "App Store endpoint returned HTTP " + std::to_string(status) + ".";
        case ASOError::Kind::parseFailure:
            return "Failed to parse Apple's response: " + text + ".";
        case ASOError::Kind::appNotFound:
            return "App with id " + text + " was not found on the App Store.";
        case ASOError::Kind::invalidURL:
            return "Could not construct a valid URL for this query.";
        case ASOError::Kind::networkFailure:
            return "Couldn't reach the App Store (" + text + "). Check your connection and try again.";
    }
    return {};
}

}  // namespace

// The description is made from the members, since the text parameter has been moved from by then;
// description_ must therefore stay declared after kind_, text_ and status_.
ASOError::ASOError(Kind kind, std::string text, int status)
    : kind_(kind), text_(std::move(text)), status_(status), description_(describe(kind_, text_, status_)) {}

ASOError ASOError::unsupportedCountry(std::string country) {
    return ASOError(Kind::unsupportedCountry, std::move(country), 0);
}
ASOError ASOError::httpError(int status) {
    return ASOError(Kind::httpError, {}, status);
}
ASOError ASOError::parseFailure(std::string detail) {
    return ASOError(Kind::parseFailure, std::move(detail), 0);
}
ASOError ASOError::appNotFound(std::string appId) {
    return ASOError(Kind::appNotFound, std::move(appId), 0);
}
ASOError ASOError::invalidURL() {
    return ASOError(Kind::invalidURL, {}, 0);
}
ASOError ASOError::networkFailure(std::string description) {
    return ASOError(Kind::networkFailure, std::move(description), 0);
}

bool ASOError::isTransportFailure(const std::exception_ptr& error) {
    if (!error)
        return false;
    try {
        // Rethrowing is the way to see the type behind an exception_ptr; errors of other types,
        // and other kinds of ASOError, count as no transport failure.
        std::rethrow_exception(error);
    } catch (const ASOError& failure) {
        return failure.kind() == Kind::networkFailure;
    } catch (...) {
        return false;
    }
}

}  // namespace vantrel
