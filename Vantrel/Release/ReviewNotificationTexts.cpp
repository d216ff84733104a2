/*
 * Turns a review-state change into the strings the notifier stores and shows. The keys build on
 * each other: transitionKey() appends the new state to versionKey(), and isOfVersion() undoes that
 * step, so the three must keep the same layout. The wording goes through statePhrase(), which
 * title() uses for each state and body() as its last resort.
 */
#include "Vantrel/Release/ReviewNotificationTexts.hpp"

#include <QString>

namespace vantrel::app::ReviewNotificationTexts {

// The app id is put in upper case so that the same id in another case gives the same key; platform
// and version are taken as they are.
std::string versionKey(const ReviewTransitions::Change& change) {
    return QString::fromStdString(change.appID).toUpper().toStdString() + "|" +
           std::string(rawValue(change.platform)) + "|" + change.version;
}

std::string transitionKey(const ReviewTransitions::Change& change) {
    return versionKey(change) + "|" + change.newState;
}

// Cuts at the last bar and compares the whole rest: "AB12|IOS|1.1|IN_REVIEW" belongs to
// "AB12|IOS|1.1", while a key of version 1.10 does not, as a prefix test would claim. A key
// without a bar belongs to no version.
bool isOfVersion(std::string_view key, std::string_view version) {
    const auto bar = key.rfind('|');
    return bar != std::string_view::npos && key.substr(0, bar) == version;
}

std::string statePhrase(std::string_view state) {
    if (state == "WAITING_FOR_REVIEW")
        return "waiting for review";
    if (state == "IN_REVIEW")
        return "in review";
    if (state == "PROCESSING_FOR_APP_STORE" || state == "ACCEPTED")
        return "approved";
    if (state == "PENDING_DEVELOPER_RELEASE")
        return "approved — release it";
    if (state == "PENDING_APPLE_RELEASE")
        return "approved — scheduled";
    if (state == "READY_FOR_SALE" || state == "READY_FOR_DISTRIBUTION")
        return "live on the App Store";
    if (state == "REJECTED")
        return "rejected";
    if (state == "DEVELOPER_REJECTED")
        return "removed from review";
    if (state == "METADATA_REJECTED")
        return "metadata rejected";
    if (state == "INVALID_BINARY")
        return "binary rejected";
    if (state == "WAITING_FOR_EXPORT_COMPLIANCE")
        return "needs export compliance";
    if (state == "REMOVED_FROM_SALE" || state == "DEVELOPER_REMOVED_FROM_SALE")
        return "removed from sale";
    // PREPARE_FOR_SUBMISSION, for example, becomes "prepare for submission". The size is passed
    // along because a string_view need not end in a null character.
    return QString::fromUtf8(state.data(), static_cast<qsizetype>(state.size()))
        .replace(QLatin1Char('_'), QLatin1Char(' '))
        .toLower()
        .toStdString();
}

std::string title(const ReviewTransitions::Change& change) {
    return change.appName + " " + change.version + " · " + statePhrase(change.newState);
}

std::string body(const ReviewTransitions::Change& change) {
    const std::string platform(displayName(change.platform));
    const auto& state = change.newState;
    if (state == "IN_REVIEW")
        return "An App Review specialist has the " + platform + " build open now.";
    if (state == "PROCESSING_FOR_APP_STORE" || state == "ACCEPTED")
        return "Apple approved the " + platform + " version and is processing it for the store.";
    if (state == "PENDING_DEVELOPER_RELEASE")
        return "Approved. It goes live when you press Release on App Store Connect.";
    if (state == "READY_FOR_SALE" || state == "READY_FOR_DISTRIBUTION")
        return "The " + platform + " version is live.";
    if (state == "REJECTED" || state == "INVALID_BINARY")
        return "Apple rejected the " + platform + " version. Open Resolution Center for the reviewer's note.";
    if (state == "DEVELOPER_REJECTED")
        return "The " + platform + " version was removed from review. Submit it again when it's ready.";
    if (state == "METADATA_REJECTED")
        return "Apple rejected the metadata — fix the flagged field and push, the binary isn't re-reviewed.";
    if (state == "WAITING_FOR_EXPORT_COMPLIANCE")
        return "Answer the encryption questionnaire on App Store Connect to continue.";
    // Also reached by states that have a phrase but no body of their own, such as
    // WAITING_FOR_REVIEW, which ends in "version moved to waiting for review."
    return platform + " version moved to " + statePhrase(state) + ".";
}

// Matches whole names, so DEVELOPER_REJECTED does not count although it contains REJECTED.
bool isRejection(std::string_view state) {
    return state == "REJECTED" || state == "METADATA_REJECTED" || state == "INVALID_BINARY";
}

}  // namespace vantrel::app::ReviewNotificationTexts
