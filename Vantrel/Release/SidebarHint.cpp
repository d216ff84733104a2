/*
 * Picks the next step to suggest for one app by walking a fixed series of checks over its release
 * facts and returning at the first that holds. make() looks at a running pull and a missing
 * context first, then at the version's App Store state, then at unpushed edits. Only a version in
 * preparation or taken out of review, with no edits pending, reaches submissionHint(), which
 * checks the listing and then the build. The order of the checks is the logic: moving one changes
 * which hint wins when several conditions hold. The helpers above make() only word the counts,
 * field names and state names.
 */
#include "Vantrel/Release/SidebarHint.hpp"

#include <initializer_list>
#include <string_view>
#include <vector>

#include "Core/Foundation/Text.hpp"

namespace vantrel::app {

namespace {

using Tint = SidebarHint::Tint;
using Action = SidebarHint::Action;

bool isOneOf(const std::string& state, std::initializer_list<std::string_view> states) {
    for (const auto candidate : states)
        if (state == candidate)
            return true;
    return false;
}

// Only 1 takes the singular, so 0 reads "0 fields" and 3 reads "3 fields".
std::string counted(int count, const std::string& one, const std::string& many) {
    return count == 1 ? "1 " + one : std::to_string(count) + " " + many;
}

// "WAITING_FOR_SOMETHING" → "Waiting For Something".
std::string spelledOut(const std::string& state) {
    std::string result;
    // Set at the start and after each underscore or space, so that the next letter is upper-cased
    // and the later ones lower-cased: "IN_REVIEW" becomes "In Review".
    bool wordStart = true;
    for (const char c : state) {
        if (c == '_') {
            result += ' ';
            wordStart = true;
            continue;
        }
        // Compares plain ASCII ranges instead of using the locale-dependent character functions.
        // Digits and other bytes are copied unchanged, and they end the word start as a letter
        // does.
        const bool isLetter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (isLetter && wordStart)
            result += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        else if (isLetter)
            result += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        else
            result += c;
        wordStart = c == ' ';
    }
    return result;
}

// "de-DE · Description, fr-FR · Keywords and 2 more"; empty without names.
std::string namedFields(const std::vector<std::string>& names) {
    // The most names that are spelled out; from the fourth on they are only counted. Five names a
    // to e give "a, b, c and 2 more".
    constexpr std::size_t shown = 3;
    if (names.size() <= 1)
        return names.empty() ? std::string() : names.front();
    // Two names give "a and b", three give "a, b and c". The return above has taken lists of zero
    // and one, so names.end() - 1 is valid and leaves at least one name to join.
    if (names.size() <= shown)
        return text::joined({names.begin(), names.end() - 1}, ", ") + " and " + names.back();
    return text::joined({names.begin(), names.begin() + shown}, ", ") + " and " +
           std::to_string(names.size() - shown) + " more";
}

// Push leaves out a text over its limit, and Apple takes none: the fields to shorten first.
SidebarHint trimHint(int fields, const std::vector<std::string>& names) {
    // The grammar follows the field count, not the number of names, because the names may be
    // absent. With fields at 1 and no names the body starts "Its text is longer than…".
    const std::string them = fields == 1 ? "it" : "them";
    const std::string subject =
        names.empty() ? (fields == 1 ? "Its text" : "Their texts") : namedFields(names);
    return {"exclamationmark.triangle", "Trim " + counted(fields, "field", "fields") + " over the limit",
            subject + (fields == 1 ? " is" : " are") + " longer than App Store Connect allows: Push leaves " +
                them + " out and Apple won't accept " + them + ". Shorten " + them + " on the Metadata tab.",
            Tint::warning, std::nullopt};
}

// Expects a version that can still be edited and has no pending edits; make() has ruled out the
// rest. Gaps in the source locale come first, then texts over their limit, then gaps in the other
// locales, and the build is looked at only when the listing passes all three.
SidebarHint submissionHint(const ReleaseFacts& facts, const std::string& label) {
    const std::string& locale = facts.sourceLocale;
    std::vector<std::string> missing;
    if (facts.sourceNameEmpty)
        missing.push_back("name");
    if (facts.sourceDescriptionEmpty)
        missing.push_back("description");
    // Empty source fields count only when there is at least one locale. With both fields empty and
    // en-US as the source, the body begins "The name and description for en-US are empty."
    if (facts.localeCount > 0 && !missing.empty())
        return {
            "text.badge.plus", "Write the " + locale + " listing",
            "The " + text::joined(missing, " and ") + " for " + locale + " " +
                (missing.size() == 1 ? "is" : "are") +
                " empty. Apple won't accept a submission without them — fill them in on the Metadata tab.",
            Tint::accent, std::nullopt};
    // What the stepper's metadata step counts over every locale holds the submission back as well.
    if (facts.overLimitCount > 0)
        return trimHint(facts.overLimitCount, facts.overLimitFields);
    // The source locale's own gaps have returned above when there are locales, which is why this
    // text can speak of a locale besides it.
    if (facts.missingCount > 0)
        return {"text.badge.plus",
                "Fill in " + counted(facts.missingCount, "missing field", "missing fields"),
                "A name or description is empty in a locale besides " + locale +
                    ". Apple won't accept a submission without them — fill them in on the Metadata tab.",
                Tint::accent, std::nullopt};
    // A build state that is not known yet counts as ready, so the upload hint below appears only
    // once the build is known to be missing.
    if (facts.buildReady.value_or(true))
        return {"paperplane.fill", "Submit " + label + " for review",
                "Build is attached and metadata is clean. Open Metadata → Submit to send to Apple.",
                Tint::accent, Action::submit};
    return {"shippingbox", "Upload a build for " + label,
            "Metadata looks ready. Click Release… to archive + upload a build, then Submit.", Tint::accent,
            Action::release};
}

}  // namespace

std::string SidebarHint::versionLabel(const PlatformContext& context) {
    return context.versionString.empty() ? std::string("this version") : "v" + context.versionString;
}

SidebarHint SidebarHint::make(const ReleaseFacts& facts) {
    // Comes before everything else, because the context may be absent or about to be replaced
    // while a pull runs. A message that is set but empty still means pulling and gets the general
    // text.
    if (facts.pullingMessage)
        return {"arrow.down.circle", "Pulling " + facts.appDisplayName,
                facts.pullingMessage->empty() ? "Fetching the current App Store Connect state…"
                                              : *facts.pullingMessage,
                Tint::info, std::nullopt};
    // Has to stay ahead of the dereference of the context below.
    if (!facts.context)
        return {"arrow.down.circle", "Pull " + facts.appDisplayName,
                "Click Pull to fetch the current App Store state for this app.", Tint::info, Action::pull};

    const PlatformContext& context = *facts.context;
    const std::string label = versionLabel(context);
    const std::string& state = context.appStoreState;
    const int pending = facts.pendingCount;
    // The pending edits that Push can send: with 5 pending and 2 of them over the limit, the hint
    // offers "Push 3 changes". The locked-version texts use the full 5 instead, since a bump
    // concerns them all.
    const int pushable = pending - facts.overLimitPendingCount;
    const std::string edits = counted(pending, "local edit", "local edits");
    const std::string changes = counted(pushable, "change", "changes");

    // The states from here to ACCEPTED are answered without looking at pending edits, so a
    // rejected version with local edits still shows the rejection and leads to History.
    if (isOneOf(state, {"REJECTED", "METADATA_REJECTED", "INVALID_BINARY"}))
        return {"exclamationmark.triangle.fill", label + " was rejected",
                "Apple flagged this version. Open History to review feedback, push fixes, then re-submit.",
                Tint::warning, Action::openHistory};
    if (state == "WAITING_FOR_REVIEW")
        return {"hourglass", label + " is waiting for review",
                "Submitted and queued. Apple hasn't started reviewing it yet — most submissions leave the "
                "queue within 24–48 hours.",
                Tint::info, std::nullopt};
    if (state == "READY_FOR_REVIEW")
        return {"tray.full", label + " is ready for review",
                "Everything is attached but the submission hasn't been sent. Open Metadata → Submit to hand "
                "it to Apple.",
                Tint::accent, Action::submit};
    if (state == "IN_REVIEW")
        return {"eye", label + " is in review",
                "An App Review specialist is looking at this build now. Apple emails you when it's approved "
                "or rejected.",
                Tint::info, std::nullopt};
    if (state == "WAITING_FOR_EXPORT_COMPLIANCE")
        return {"lock.doc", label + " needs export compliance",
                "Apple is waiting for the encryption questionnaire. Answer it on App Store Connect → the "
                "build's Export Compliance section.",
                Tint::warning, std::nullopt};
    if (isOneOf(state, {"PROCESSING_FOR_APP_STORE", "ACCEPTED"}))
        return {"checkmark.circle", label + " was approved",
                "Review passed. Apple is processing the build for the App Store — it goes live automatically "
                "or waits for your release, depending on the release strategy.",
                Tint::success, std::nullopt};
    if (isOneOf(state, {"READY_FOR_SALE", "READY_FOR_DISTRIBUTION"})) {
        // A version on sale takes no more edits, so edits here lead to a bump. Checked before the
        // general push rows below, which would otherwise offer a push to a locked version.
        if (pending > 0)
            return {"arrow.up.circle", label + " is live",
                    "You have " + edits + " but " + label +
                        " is locked. Use Bump… to start a new editable version, then push.",
                    Tint::info, Action::bump};
        return {"checkmark.seal.fill", label + " is live",
                "Shipping on the App Store. Bump the version when you want to start the next release.",
                Tint::success, Action::bump};
    }
    // These three states are locked too, but only pending edits make that worth saying. Without
    // edits they fall through to their own rows further down, such as the manual release hint.
    if (pending > 0 &&
        isOneOf(state, {"PENDING_DEVELOPER_RELEASE", "PENDING_APPLE_RELEASE", "PENDING_CONTRACT"}))
        return {"lock", label + " is locked",
                "You have " + edits + " but " + label +
                    " is past the editable stage. Bump to a new version to push these.",
                Tint::info, Action::bump};
    // All pending edits are over their limit, so Push would have nothing to send and shortening
    // them comes first. With 2 pending and 1 over the limit this is skipped and the next row
    // offers "Push 1 change".
    if (pending > 0 && pushable == 0)
        return trimHint(facts.overLimitPendingCount, facts.overLimitPendingFields);
    // Stands before the submission row, so a submission is not suggested while edits are still
    // only local.
    if (pending > 0)
        return {"arrow.up.circle.fill", "Push " + changes + " to ASC",
                "Local edits aren't on App Store Connect yet. Open Metadata → Push to update " + label + ".",
                Tint::accent, Action::push};
    // A version the developer took out of review is back where it was before its submission.
    if (state == "PREPARE_FOR_SUBMISSION" || state == "DEVELOPER_REJECTED")
        return submissionHint(facts, label);
    if (state == "PENDING_DEVELOPER_RELEASE")
        return {"hand.tap", "Release " + label + " manually",
                "Apple approved this version. Click 'Release to App Store' on App Store Connect to ship it.",
                Tint::accent, std::nullopt};
    if (state == "PENDING_APPLE_RELEASE")
        return {"clock", label + " is scheduled",
                "Apple is preparing this version for the App Store. No action needed.", Tint::info,
                std::nullopt};
    if (state == "PENDING_CONTRACT")
        return {"doc.text", "Pending contract",
                "Sign the latest paid-apps agreement on App Store Connect to ship updates.", Tint::warning,
                std::nullopt};
    // From here on no edits are pending, as both push rows above have returned for them.
    if (isOneOf(state, {"REMOVED_FROM_SALE", "DEVELOPER_REMOVED_FROM_SALE"}))
        return {"pause.circle", "Removed from sale",
                "App is hidden from the App Store. Restore from App Store Connect → Pricing.", Tint::warning,
                std::nullopt};
    // Catches every state without a row of its own, including ones App Store Connect may add
    // later: the context's own label if it has one, else the state name in words.
    return {"info.circle", label, context.friendlyStateLabel().value_or(spelledOut(state)), Tint::info,
            std::nullopt};
}

}  // namespace vantrel::app
