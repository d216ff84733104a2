/*
 * Small text rules for the review submission sheet, each computed from its arguments alone.
 */
#include "Vantrel/Release/SubmitReviewTexts.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel::app::SubmitReviewTexts {

std::string unpushedNotice(std::size_t pending) {
    return std::to_string(pending) + " local change" + (pending == 1 ? " hasn't" : "s haven't") +
           " been pushed. Apple reviews what's on App Store Connect, not what's on your disk — push first if "
           "they matter.";
}

std::string buildValue(std::optional<bool> ready, bool checkFailed) {
    // A known answer wins over a failed check: checkFailed matters only while ready is empty.
    if (!ready)
        return checkFailed ? "check failed" : "checking…";
    return *ready ? "attached" : "missing";
}

std::string progressText(const OperationStatus& status) {
    if (status.kind != OperationStatus::Kind::pushing)
        return {};
    // With 2 of 4 steps completed this reads "2/4 · " followed by the step's message.
    return std::to_string(status.completed) + "/" + std::to_string(status.total) + " · " + status.message;
}

bool messageSuggestsMissingBuild(const std::string& message) {
    // The hints are lower case, so the message is lowered first; "ENTITY_STATE_INVALID" would not
    // match otherwise. One hint anywhere in the message is enough.
    const std::string lowered = text::lowercased(message);
    for (const char* hint :
         {"entity_state_invalid", "not in valid state", "no build", "build missing", "missing build"})
        if (lowered.find(hint) != std::string::npos)
            return true;
    return false;
}

}  // namespace vantrel::app::SubmitReviewTexts
