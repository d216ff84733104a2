/*
 * Builds the message of a release-notes failure once, at construction, from its kind and detail.
 * Outside code creates errors through the factories, since the constructor is private, and what()
 * can then return the stored text without allocating.
 */
#include "Core/Build/ReleaseNotesError.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel {

ReleaseNotesError::ReleaseNotesError(Kind kind, std::string detail)
    : kind_(kind), detail_(std::move(detail)) {
    // Works on detail_, as the parameter has already been moved from. A kind without a case here
    // would leave the description empty.
    switch (kind_) {
        case Kind::modelReturnedInvalidJSON:
            // Only the message is shortened; detail() still returns the whole reply.
            description_ =
                "Claude returned malformed JSON. Raw output:\n" + text::graphemePrefix(detail_, 500);
            break;
        case Kind::lengthBudgetExhausted:
            description_ =
                "Generated " + detail_ + " is over the App Store limit even after retries. Edit by hand.";
            break;
        case Kind::noUserRelevantCommits:
            description_ = "No user-relevant commits in the selected range. Add or include commits manually.";
            break;
    }
}

ReleaseNotesError ReleaseNotesError::modelReturnedInvalidJSON(std::string raw) {
    return ReleaseNotesError(Kind::modelReturnedInvalidJSON, std::move(raw));
}

ReleaseNotesError ReleaseNotesError::lengthBudgetExhausted(std::string field) {
    return ReleaseNotesError(Kind::lengthBudgetExhausted, std::move(field));
}

ReleaseNotesError ReleaseNotesError::noUserRelevantCommits() {
    return ReleaseNotesError(Kind::noUserRelevantCommits, {});
}

}  // namespace vantrel
