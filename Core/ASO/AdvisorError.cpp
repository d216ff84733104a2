/*
 * Builds both advisor errors through named factories over a private constructor, which composes
 * the description once, so what() can point into a string the error owns.
 */
#include "Core/ASO/AdvisorError.hpp"

#include <utility>

namespace vantrel {

AdvisorError::AdvisorError(Kind kind, std::string raw, std::string error)
    : kind_(kind), raw_(std::move(raw)), error_(std::move(error)) {
    // Reads the member error_, because the parameter was moved from above.
    description_ = kind_ == Kind::malformedJSON ? "Claude's response wasn't valid JSON: " + error_
                                                : "Claude returned an empty response.";
}

AdvisorError AdvisorError::malformedJSON(std::string raw, std::string error) {
    return AdvisorError(Kind::malformedJSON, std::move(raw), std::move(error));
}

AdvisorError AdvisorError::emptyResponse() {
    return AdvisorError(Kind::emptyResponse, {}, {});
}

}  // namespace vantrel
