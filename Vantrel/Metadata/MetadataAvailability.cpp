/*
 * Decides from one MetadataFacts value which metadata actions are available, and words the reason
 * when one is not. Reason functions test their conditions in order and return the first that
 * fails, so the order decides what the user is told to fix first; no value means no reason to
 * show. Bump and screenshot push derive their yes or no from the reason, while pull, push and
 * submit state their conditions separately, so a changed rule there has to be changed in both
 * functions. A suggestion for the next version number is worked out here as well.
 */
#include "Vantrel/Metadata/MetadataAvailability.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

#include "Core/Foundation/Text.hpp"
#include "Vantrel/Foundation/OperationStatus.hpp"

namespace vantrel::app::MetadataAvailability {

using text::lowercased;
using text::trimmedHorizontal;
using text::trimmedWhiteSpace;

namespace {

constexpr const char* emptyAppStoreIdReason = "App Store ID is empty — set it in the app's identity.";

// An id of nothing but white space counts as not set.
bool emptyId(const std::string& id) {
    return trimmedWhiteSpace(id).empty();
}

// The text as a sentence of its own, with its closing full stop.
std::string sentence(const std::string& text) {
    const std::string trimmed = trimmedWhiteSpace(text);
    // Text that already ends a sentence is left alone, so a failure message doesn't get a second
    // full stop when more text follows it.
    if (trimmed.empty() || trimmed.ends_with('.') || trimmed.ends_with('!') || trimmed.ends_with('?'))
        return trimmed;
    return trimmed + ".";
}

std::string plural(std::size_t count, const std::string& word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// Finds an editable version on the selected platform. The selected context itself counts when it
// is in the list and editable; versions on other platforms don't block.
std::optional<PlatformContext> blockingContext(const MetadataFacts& facts) {
    for (const auto& context : facts.contexts)
        if (facts.selected && context.platform == facts.selected->platform &&
            context.stateClass == AppStoreVersionStateClass::editable)
            return context;
    return std::nullopt;
}

// A running screenshot pull doesn't hold back a metadata pull. The other actions test busy itself
// and wait for it too.
bool pullHeldBack(const MetadataFacts& facts) {
    return facts.busy && !facts.busyOnlyPullingScreenshots;
}

}  // namespace

bool canPull(const MetadataFacts& facts) {
    if (pullHeldBack(facts) || !facts.hasFolder)
        return false;
    // Either id is enough.
    return !emptyId(facts.appStoreId) || !emptyId(facts.bundleId);
}

std::optional<std::string> pullDisabledReason(const MetadataFacts& facts) {
    if (pullHeldBack(facts))
        return anotherOperationIsRunning;
    if (emptyId(facts.appStoreId))
        return emptyAppStoreIdReason;
    if (!facts.hasFolder)
        return facts.folderProblem.empty() ? "Metadata folder bookmark could not be resolved."
                                           : facts.folderProblem;
    return std::nullopt;
}

bool canPush(const MetadataFacts& facts) {
    return !facts.busy && facts.pendingCount > 0 && facts.selected && facts.selected->isEditable();
}

std::optional<std::string> pushDisabledReason(const MetadataFacts& facts) {
    if (facts.busy)
        return anotherOperationIsRunning;
    if (facts.selected && !facts.selected->isEditable()) {
        // The context's own lock reason comes first, and the badge sentence is used when it has
        // none.
        if (auto reason = facts.selected->lockReason())
            return reason;
        return facts.selected->shortBadge() + " is read-only.";
    }
    if (facts.pendingCount == 0)
        return "No pending changes — local matches the last-pulled ASC snapshot.";
    return std::nullopt;
}

// A submission waits for the build check's answer: without one, the failure that follows would
// point at the wrong remedy.
bool canSubmitForReview(const MetadataFacts& facts) {
    // buildReady has three states: true, false and not yet known. Comparing with true keeps both
    // of the others from allowing a submission.
    return !facts.busy && facts.selected && !emptyId(facts.appStoreId) && facts.selected->isEditable() &&
           facts.pendingCount == 0 && facts.buildReady == true;
}

// Gives no reason exactly when canSubmitForReview is true: each condition there has its branch
// here, and buildReady has three. Keep the two in step.
std::optional<std::string> submitDisabledReason(const MetadataFacts& facts) {
    if (facts.busy)
        return anotherOperationIsRunning;
    if (emptyId(facts.appStoreId))
        return emptyAppStoreIdReason;
    if (!facts.selected)
        return "Pick a version context first (run Pull).";
    if (!facts.selected->isEditable()) {
        if (auto reason = facts.selected->lockReason())
            return reason;
        return facts.selected->shortBadge() + " can't be submitted in its current state.";
    }
    // Comes before the build checks, so unpushed edits are reported first even when the build is
    // missing too.
    if (facts.pendingCount > 0)
        return "You have " + plural(facts.pendingCount, "unpushed local edit") +
               ". Push to App Store Connect first, then submit — Apple validates the submitted metadata, not "
               "what's on your disk.";
    // Matches only a known answer of false; an absent value is not equal to false.
    if (facts.buildReady == false)
        return "No VALID build is attached to v" + facts.selected->versionString +
               " yet. Use Ship… to upload one, or wait for the current upload to finish App Store processing "
               "(typically 5–30 min).";
    // Here ! tests whether an answer is present, not whether it is false. With no answer, a
    // recorded failure is told apart from a check that has yet to report.
    if (!facts.buildReady && facts.buildCheckFailure)
        return "Couldn't check the builds of v" + facts.selected->versionString +
               " on App Store Connect: " + sentence(*facts.buildCheckFailure) +
               " Once that is fixed, Pull to check again.";
    if (!facts.buildReady)
        return "Checking the builds of v" + facts.selected->versionString + " on App Store Connect…";
    return std::nullopt;
}

// Asks whether another English locale could still be given keywords. With en-US as source and
// en-GB filled, a missing en-AU is enough for true; once all the others have keywords the answer
// is false.
bool canExpandEnglish(const MetadataFacts& facts) {
    if (facts.busy || !facts.hasFolder || !facts.snapshot)
        return false;
    const auto& snapshot = *facts.snapshot;
    const auto lacksKeywords = [&](const std::string& locale) {
        const auto status = snapshot.cell(locale, FieldType::keywords).status;
        return status == MetadataSnapshot::CellStatus::notPulled ||
               status == MetadataSnapshot::CellStatus::empty;
    };
    // Without keywords in the source locale there is nothing to expand from.
    if (lacksKeywords(facts.sourceLocale))
        return false;
    const auto& locales = snapshot.locales();
    for (const std::string english : {"en-US", "en-GB", "en-AU", "en-CA"}) {
        if (english == facts.sourceLocale)
            continue;
        // The list is searched first, so a locale the snapshot doesn't have counts as a gap
        // without its cell being looked up.
        if (std::find(locales.begin(), locales.end(), english) == locales.end() || lacksKeywords(english))
            return true;
    }
    return false;
}

bool canTranslate(const MetadataFacts& facts) {
    return !facts.busy && facts.hasFolder && facts.selected && facts.selected->isEditable();
}

bool canBumpVersion(const MetadataFacts& facts) {
    // Derived from the reason, so the action is available exactly when there is no reason against
    // it.
    return !bumpDisabledReason(facts);
}

std::optional<std::string> bumpDisabledReason(const MetadataFacts& facts) {
    if (facts.busy)
        return anotherOperationIsRunning;
    if (emptyId(facts.appStoreId))
        return emptyAppStoreIdReason;
    if (!facts.selected)
        return "Pick a platform first (run Pull).";
    if (const auto blocking = blockingContext(facts)) {
        // Falls back to the raw App Store state when there is no friendly label for it.
        const std::string state = blocking->friendlyStateLabel().value_or(blocking->appStoreState);
        return std::string(displayName(facts.selected->platform)) + " already has v" +
               blocking->versionString + " (" + state +
               "). Apple allows one unreleased version per platform — ship or remove that one first.";
    }
    return std::nullopt;
}

bool canPushScreenshots(const MetadataFacts& facts) {
    return !screenshotsPushDisabledReason(facts);
}

// Doesn't look at pendingCount: unpushed text edits don't hold back screenshots.
std::optional<std::string> screenshotsPushDisabledReason(const MetadataFacts& facts) {
    if (facts.busy)
        return anotherOperationIsRunning;
    if (emptyId(facts.appStoreId))
        return "Set the app's App Store ID first.";
    if (!facts.selected)
        return "Pick a context first.";
    if (!facts.selected->isEditable())
        return facts.selected->shortBadge() + " is read-only — switch to a Next context.";
    return std::nullopt;
}

std::optional<PlatformContext> liveContext(const MetadataFacts& facts) {
    if (!facts.selected)
        return std::nullopt;
    // The first live version on the selected platform wins.
    for (const auto& context : facts.contexts)
        if (context.platform == facts.selected->platform &&
            context.stateClass == AppStoreVersionStateClass::live)
            return context;
    return std::nullopt;
}

// Raises the last of up to three parts and fills up to three: "2" gives "3.0.0", "2.4" gives
// "2.5.0" and "2.4.1" gives "2.4.2". Without a live version the suggestion is "1.0.0".
std::string suggestedNextVersion(const std::optional<PlatformContext>& live) {
    if (!live)
        return "1.0.0";
    std::vector<long long> numbers;
    const std::string& text = live->versionString;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('.', start), text.size());
        std::string piece = text.substr(start, end - start);
        start = end + 1;
        // Empty pieces don't count as parts, so "1..2" is read as 1 and 2 and gives "1.3.0".
        if (piece.empty())
            continue;
        const char* first = piece.data();
        // from_chars takes a minus sign but no plus sign, so a leading plus is stepped over.
        if (*first == '+')
            ++first;
        long long value = 0;
        const auto [last, error] = std::from_chars(first, piece.data() + piece.size(), value);
        // The whole piece has to be a number that fits 64 bits. Others are left out: "1.2b.3" is
        // read as 1 and 3 and gives "1.4.0".
        if (error == std::errc() && last == piece.data() + piece.size() && first != last)
            numbers.push_back(value);
    }
    const auto n = [&](std::size_t i) { return std::to_string(numbers[i]); };
    // A part at the 64-bit limit stays there rather than wrapping to a negative number.
    const auto raised = [&](std::size_t i) {
        const long long part = numbers[i];
        return std::to_string(part == std::numeric_limits<long long>::max() ? part : part + 1);
    };
    switch (numbers.size()) {
        case 1:
            return raised(0) + ".0.0";
        case 2:
            return n(0) + "." + raised(1) + ".0";
        case 3:
            return n(0) + "." + n(1) + "." + raised(2);
        // No numeric part, or more than three: the live version is returned unchanged.
        default:
            return live->versionString;
    }
}

}  // namespace vantrel::app::MetadataAvailability
