/*
 * Sorts App Store state names into two classes and turns a context into ids, folder paths, labels,
 * lock explanations, JSON and a hash. Ids and paths follow stateClass, while isEditable,
 * isLockedByReview and lockReason judge by appStoreState; nothing here checks that the two fields
 * agree. editableStates is the exact union of editableRawStates and reviewLockedStates, so a
 * version can belong to the editable class and still be locked. A state added to one set usually
 * needs a matching change in the others, in the label table and in lockReason.
 */
#include "Core/Stores/PlatformContext.hpp"

namespace vantrel {
namespace {

using StateSet = std::set<std::string, std::less<>>;

const char* const kMiddleDot = "\u00B7";

}  // namespace

// These texts go into JSON, ids and hashes, and stateClassFromRawValue must accept exactly the
// same ones, or stored contexts no longer decode.
std::string_view rawValue(AppStoreVersionStateClass stateClass) {
    return stateClass == AppStoreVersionStateClass::editable ? "editable" : "live";
}

std::optional<AppStoreVersionStateClass> stateClassFromRawValue(std::string_view raw) {
    if (raw == "editable")
        return AppStoreVersionStateClass::editable;
    if (raw == "live")
        return AppStoreVersionStateClass::live;
    return std::nullopt;
}

// The folder name differs from the raw value for the editable class ("next", not "editable"), so
// the two can't stand in for each other.
std::string_view folderSegment(AppStoreVersionStateClass stateClass) {
    return stateClass == AppStoreVersionStateClass::editable ? "next" : "live";
}

std::string_view displayLabel(AppStoreVersionStateClass stateClass) {
    return stateClass == AppStoreVersionStateClass::editable ? "Next version" : "Live";
}

// Built on first use, which C++ makes thread-safe. The transparent comparator of StateSet lets a
// string_view be looked up without building a string.
const StateSet& AppStoreVersionStateSets::editableStates() {
    static const StateSet states{"PREPARE_FOR_SUBMISSION",
                                 "DEVELOPER_REJECTED",
                                 "METADATA_REJECTED",
                                 "INVALID_BINARY",
                                 "WAITING_FOR_REVIEW",
                                 "REJECTED",
                                 "IN_REVIEW",
                                 "READY_FOR_REVIEW",
                                 "PROCESSING_FOR_APP_STORE",
                                 "WAITING_FOR_EXPORT_COMPLIANCE",
                                 "ACCEPTED",
                                 "PENDING_CONTRACT"};
    return states;
}

// The part of editableStates whose metadata can really be changed; lockReason gives no reason for
// exactly these.
const StateSet& AppStoreVersionStateSets::editableRawStates() {
    static const StateSet states{"PREPARE_FOR_SUBMISSION", "DEVELOPER_REJECTED", "METADATA_REJECTED",
                                 "INVALID_BINARY", "REJECTED"};
    return states;
}

// The rest of editableStates: still the next version, but closed to edits.
const StateSet& AppStoreVersionStateSets::reviewLockedStates() {
    static const StateSet states{"WAITING_FOR_REVIEW",
                                 "READY_FOR_REVIEW",
                                 "IN_REVIEW",
                                 "PROCESSING_FOR_APP_STORE",
                                 "WAITING_FOR_EXPORT_COMPLIANCE",
                                 "ACCEPTED",
                                 "PENDING_CONTRACT"};
    return states;
}

// Also holds the two pending-release states, which are approved but not yet on sale; live here
// means past editing.
const StateSet& AppStoreVersionStateSets::liveStates() {
    static const StateSet states{"READY_FOR_DISTRIBUTION",      "READY_FOR_SALE",
                                 "PROCESSING_FOR_DISTRIBUTION", "PENDING_DEVELOPER_RELEASE",
                                 "PENDING_APPLE_RELEASE",       "REPLACED_WITH_NEW_VERSION",
                                 "REMOVED_FROM_SALE",           "DEVELOPER_REMOVED_FROM_SALE"};
    return states;
}

// The two sets share no state, so the order of the tests doesn't affect the result. An unknown
// state or an empty text gives no class instead of a default.
std::optional<AppStoreVersionStateClass> AppStoreVersionStateSets::classify(std::string_view state) {
    if (editableStates().count(state))
        return AppStoreVersionStateClass::editable;
    if (liveStates().count(state))
        return AppStoreVersionStateClass::live;
    return std::nullopt;
}

// Leaves out the version, so two versions of one platform and class share an id although == tells
// them apart.
std::string PlatformContext::id() const {
    return std::string(rawValue(platform)) + "-" + std::string(rawValue(stateClass));
}

// Narrower than the class: a context in IN_REVIEW may be classed editable, yet this returns false.
bool PlatformContext::isEditable() const {
    return AppStoreVersionStateSets::editableRawStates().count(appStoreState) > 0;
}

// False doesn't mean editable: for READY_FOR_SALE both this and isEditable return false.
bool PlatformContext::isLockedByReview() const {
    return AppStoreVersionStateSets::reviewLockedStates().count(appStoreState) > 0;
}

// PREPARE_FOR_SUBMISSION, READY_FOR_SALE, READY_FOR_DISTRIBUTION and PROCESSING_FOR_DISTRIBUTION
// have no entry, nor has an unknown state. Callers then fall back on the class label or the raw
// state.
std::optional<std::string> PlatformContext::friendlyStateLabel() const {
    static const std::pair<const char*, const char*> labels[] = {
        {"IN_REVIEW", "In Review"},
        {"READY_FOR_REVIEW", "Ready for Review"},
        {"WAITING_FOR_REVIEW", "Waiting for Review"},
        {"PROCESSING_FOR_APP_STORE", "Processing"},
        {"WAITING_FOR_EXPORT_COMPLIANCE", "Export Compliance"},
        {"ACCEPTED", "Approved"},
        {"PENDING_CONTRACT", "Pending Contract"},
        {"PENDING_DEVELOPER_RELEASE", "Pending Release"},
        {"PENDING_APPLE_RELEASE", "Pending Apple Release"},
        {"REJECTED", "Rejected"},
        {"DEVELOPER_REJECTED", "Removed from review"},  // the developer's own withdrawal
        {"METADATA_REJECTED", "Metadata Rejected"},
        {"INVALID_BINARY", "Invalid Binary"},
        {"REMOVED_FROM_SALE", "Removed from Sale"},
        {"DEVELOPER_REMOVED_FROM_SALE", "Removed from Sale"},
        {"REPLACED_WITH_NEW_VERSION", "Replaced"},
    };
    for (const auto& [state, label] : labels) {
        if (appStoreState == state)
            return std::string(label);
    }
    return std::nullopt;
}

// Absent only for the states in editableRawStates. A state without a sentence of its own, even an
// unknown one, counts as locked: REMOVED_FROM_SALE at version 2.1 gives "v2.1 is Removed from Sale
// on App Store Connect and can't be edited."
std::optional<std::string> PlatformContext::lockReason() const {
    const std::string subject = versionString.empty() ? "This version" : "v" + versionString;
    const std::string& s = appStoreState;
    // Each text starts with a space because it is joined straight onto the subject.
    const char* rest = nullptr;
    if (s == "WAITING_FOR_REVIEW") {
        rest =
            " is waiting for review \u2014 Apple has locked it. Wait for the result, or remove it from "
            "review on "
            "App Store Connect to edit it again.";
    } else if (s == "READY_FOR_REVIEW") {
        rest =
            " is ready for review \u2014 the submission exists on App Store Connect. Finish it there, or "
            "remove "
            "it to edit.";
    } else if (s == "IN_REVIEW") {
        rest = " is in review right now. Nothing can change until Apple finishes.";
    } else if (s == "PROCESSING_FOR_APP_STORE" || s == "ACCEPTED") {
        rest = " was approved and is being processed for the App Store. Bump to start the next version.";
    } else if (s == "WAITING_FOR_EXPORT_COMPLIANCE") {
        rest =
            " is waiting for the export compliance answer on its build \u2014 answer it on App Store "
            "Connect.";
    } else if (s == "PENDING_CONTRACT") {
        rest = " is blocked by an unsigned agreement. Sign it under Agreements on App Store Connect.";
    } else if (s == "PENDING_DEVELOPER_RELEASE" || s == "PENDING_APPLE_RELEASE") {
        rest = " is approved and waiting to be released. Bump to start the next version.";
    } else if (s == "READY_FOR_SALE" || s == "READY_FOR_DISTRIBUTION" || s == "PROCESSING_FOR_DISTRIBUTION") {
        rest = " is live. Bump to start the next version.";
    } else if (AppStoreVersionStateSets::editableRawStates().count(s)) {
        // Must return before the general sentence at the end, which would call an editable version
        // locked.
        return std::nullopt;
    }
    if (rest)
        return subject + rest;
    return subject + " is " + friendlyStateLabel().value_or(s) + " on App Store Connect and can't be edited.";
}

std::string PlatformContext::folderRelativePath() const {
    // A platform without a folder segment falls back to "ios".
    const std::string platformFolder = vantrel::folderSegment(platform).value_or("ios");
    return platformFolder + "/" + std::string(folderSegment(stateClass));
}

std::string PlatformContext::displayName() const {
    // With PREPARE_FOR_SUBMISSION and the editable class the label becomes "Next version", so iOS
    // 2.1 reads "iOS Next version · v2.1".
    const auto label = friendlyStateLabel().value_or(std::string(displayLabel(stateClass)));
    // The qualifier is needed: inside the struct, the member displayName hides the free function
    // of that name.
    return std::string(vantrel::displayName(platform)) + " " + label + " " + kMiddleDot + " v" +
           versionString;
}

std::string PlatformContext::shortBadge() const {
    const auto label = friendlyStateLabel().value_or(std::string(displayLabel(stateClass)));
    return std::string(vantrel::displayName(platform)) + " " + kMiddleDot + " " + label;
}

// Platform and class are checked before out is touched, but a later key can still throw after some
// fields are set, so out is not to be used after an exception.
void from_json(const JSONReader& reader, PlatformContext& out) {
    const auto platformReader = reader.required("platform");
    const auto platform = platformFromRawValue(platformReader.string());
    if (!platform)
        platformReader.fail("unknown platform \"" + platformReader.string() + "\"");
    const auto classReader = reader.required("stateClass");
    const auto stateClass = stateClassFromRawValue(classReader.string());
    if (!stateClass)
        classReader.fail("unknown state class \"" + classReader.string() + "\"");
    out.platform = *platform;
    out.stateClass = *stateClass;
    out.versionString = reader.get<std::string>("versionString");
    out.appStoreState = reader.get<std::string>("appStoreState");
    out.versionId = reader.get<std::string>("versionId");
}

// The keys must stay the same as those from_json reads, since it requires all five.
JSON toJSON(const PlatformContext& context) {
    return JSON{{"platform", std::string(rawValue(context.platform))},
                {"stateClass", std::string(rawValue(context.stateClass))},
                {"versionString", context.versionString},
                {"appStoreState", context.appStoreState},
                {"versionId", context.versionId}};
}

}  // namespace vantrel

// Covers the same five fields as ==, so equal contexts hash alike; a field added to the struct may
// be left out here, but one ignored by == must never be mixed in.
std::size_t std::hash<vantrel::PlatformContext>::operator()(
    const vantrel::PlatformContext& context) const noexcept {
    std::size_t seed = 0;
    const auto mix = [&seed](std::string_view part) {
        // Shifting the running seed into each step makes the order count, so equal texts in two
        // fields don't simply cancel out as under plain XOR.
        seed ^= std::hash<std::string_view>{}(part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    mix(vantrel::rawValue(context.platform));
    mix(vantrel::rawValue(context.stateClass));
    mix(context.versionString);
    mix(context.appStoreState);
    mix(context.versionId);
    return seed;
}
