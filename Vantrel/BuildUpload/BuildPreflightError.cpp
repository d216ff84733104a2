/*
 * Composes the texts a user reads when a build stops before archiving. Each factory finishes its
 * whole message up front, the problem first and the fix after a blank line, and hands it to the
 * private constructor. The version values are quoted as passed in: nothing here compares or checks
 * them.
 */
#include "Vantrel/BuildUpload/BuildPreflightError.hpp"

#include <algorithm>

#include "Core/Foundation/Text.hpp"

namespace vantrel::app {

namespace {

// READY_FOR_SALE reads "ready for sale".
std::string spokenState(std::string state) {
    // The state is taken by value, so it can be edited in place without touching the caller's
    // string.
    std::replace(state.begin(), state.end(), '_', ' ');
    return text::lowercased(state);
}

}  // namespace

// Step 1 quotes the suggested number beside the wider rule that anything above `version` will do,
// so the suggestion need not be followed exactly.
BuildPreflightError BuildPreflightError::versionAlreadyClosed(const std::string& version,
                                                              const std::string& state,
                                                              const std::string& suggestedNext) {
    return BuildPreflightError("Marketing version " + version +
                               " is locked on App Store Connect (state: " + spokenState(state) +
                               ") \u2014 Apple will reject a new upload at this number.\n\nFix:\n1. App "
                               "Store Connect \u2192 this app "
                               "\u2192 \"+ Version or Platform\" \u2014 create version " +
                               suggestedNext + " (or any number greater than " + version +
                               ").\n2. In Vantrel's Metadata tab, run \"Pull metadata\" so it picks up the "
                               "new editable version.\n3. "
                               "Run Build & Upload again \u2014 the project's MARKETING_VERSION will be "
                               "auto-synced to the new number.");
}

// `reason` lands just before the blank line with no punctuation added, so it should read as the
// end of that sentence.
BuildPreflightError BuildPreflightError::localVersionMismatch(const std::string& local,
                                                              const std::string& editable,
                                                              const std::string& reason) {
    return BuildPreflightError("ASC's editable version is " + editable +
                               " but the Xcode project still says " + local + ", and the auto-sync failed: " +
                               reason + "\n\nFix: in Xcode \u2192 Targets \u2192 General, set Version to " +
                               editable + ". Then run Build & Upload again.");
}

}  // namespace vantrel::app
