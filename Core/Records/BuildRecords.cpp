/*
 * Decodes build and TestFlight records and turns their states into text for display. A build's
 * processing state is stored as the received string and is mapped to the enum only when state() is
 * called, so an unfamiliar state does not break decoding. displayLabel sits at the end of that
 * path: it takes the string through state(), then humanLabel, and joins the result with the
 * version numbers. The only data going out is the patch body built by toJSON.
 */
#include "Core/Records/BuildRecords.hpp"

#include <array>

#include "Core/Records/RecordSupport.hpp"

namespace vantrel {

using records::sameFields;

namespace {

struct StateRow {
    BuildProcessingState state;
    std::string_view raw;
    std::string_view label;
};

// One row for each state, used in both directions. The label may differ from the raw value:
// "VALID" is shown as "Ready".
constexpr std::array<StateRow, 4> kStates{{
    {BuildProcessingState::processing, "PROCESSING", "Processing"},
    {BuildProcessingState::failed, "FAILED", "Failed"},
    {BuildProcessingState::invalid, "INVALID", "Invalid"},
    {BuildProcessingState::valid, "VALID", "Ready"},
}};

const StateRow& row(BuildProcessingState state) {
    for (const auto& candidate : kStates) {
        if (candidate.state == state)
            return candidate;
    }
    return kStates[0];  // unreachable for the four cases
}

}  // namespace

std::string_view rawValue(BuildProcessingState state) {
    return row(state).raw;
}

// The match is exact, case included: "VALID" is found, "valid" is not.
std::optional<BuildProcessingState> buildProcessingStateFromRawValue(std::string_view raw) {
    for (const auto& candidate : kStates) {
        if (candidate.raw == raw)
            return candidate.state;
    }
    return std::nullopt;
}

std::string_view humanLabel(BuildProcessingState state) {
    return row(state).label;
}

// Defined by exclusion, so failed and invalid count as terminal along with valid, and a state
// added to the enum would too unless it is named here.
bool isTerminal(BuildProcessingState state) {
    return state != BuildProcessingState::processing;
}

// Absent has two meanings here, no state received or one that is not in the table. Callers that
// must tell them apart have to look at processingState itself.
std::optional<BuildProcessingState> BuildAttributes::state() const {
    if (!processingState)
        return std::nullopt;
    return buildProcessingStateFromRawValue(*processingState);
}

std::string BetaReviewState::displayName(std::string_view state) {
    if (state == waitingForReview)
        return "Waiting for Beta review";
    if (state == inReview)
        return "In Beta review";
    if (state == approved)
        return "Approved";
    if (state == rejected)
        return "Rejected";
    // A state without a fixed label is still shown, derived from its own text, so a new server
    // value does not end in an error or a blank.
    return records::capitalizedWords(state, " \t\n\r\v\f");
}

// With marketing version "1.3", build number "42" and state "VALID" the result is "v1.3 (42) ·
// Ready".
std::string ASCBuildSummary::displayLabel() const {
    const auto& attributes = build.attributes;
    // The question mark stands in only for an absent number; an empty one is used as it is.
    const std::string number = attributes.version.value_or("?");
    const auto state = attributes.state();
    const std::string label = state ? std::string(humanLabel(*state)) : "Unknown";
    // An empty marketing version is treated like an absent one, which avoids a bare "v" before the
    // brackets. The build number then takes its place: "v42 · Ready", or "v? · Unknown" when
    // neither number nor state is known.
    if (marketingVersion && !marketingVersion->empty()) {
        return "v" + *marketingVersion + " (" + number + ") \u00B7 " + label;
    }
    return "v" + number + " \u00B7 " + label;
}

// As with the comparisons below, only members listed in fields() take part. The raw
// processingState text is what a record stores, so two different unknown states need not be equal
// although state() is absent for both.
bool operator==(const BuildAttributes& a, const BuildAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const PreReleaseVersionAttributes& a, const PreReleaseVersionAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const BuildBetaDetailAttributes& a, const BuildBetaDetailAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const BetaGroupAttributes& a, const BetaGroupAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const BetaBuildLocalizationAttributes& a, const BetaBuildLocalizationAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const BetaAppReviewSubmissionAttributes& a, const BetaAppReviewSubmissionAttributes& b) {
    return sameFields(a.fields(), b.fields());
}

void from_json(const JSONReader& reader, BuildAttributes& out) {
    out.processingState = reader.getOptional<std::string>("processingState");
    out.version = reader.getOptional<std::string>("version");
    out.uploadedDate = reader.getOptional<std::string>("uploadedDate");
    out.expired = reader.getOptional<bool>("expired");
    out.usesNonExemptEncryption = reader.getOptional<bool>("usesNonExemptEncryption");
}

void from_json(const JSONReader& reader, PreReleaseVersionAttributes& out) {
    out.version = reader.getOptional<std::string>("version");
    out.platform = reader.getOptional<std::string>("platform");
}

void from_json(const JSONReader& reader, BuildBetaDetailAttributes& out) {
    out.internalBuildState = reader.getOptional<std::string>("internalBuildState");
    out.externalBuildState = reader.getOptional<std::string>("externalBuildState");
    out.autoNotifyEnabled = reader.getOptional<bool>("autoNotifyEnabled");
}

void from_json(const JSONReader& reader, BetaGroupAttributes& out) {
    out.name = reader.getOptional<std::string>("name");
    out.isInternalGroup = reader.getOptional<bool>("isInternalGroup");
    out.publicLinkEnabled = reader.getOptional<bool>("publicLinkEnabled");
    // The limit and the flag that enables it are read independently, so a limit can be present
    // while the flag is false or absent. Check the flag before applying the number.
    out.publicLinkLimit = reader.getOptional<std::int64_t>("publicLinkLimit");
    out.publicLinkLimitEnabled = reader.getOptional<bool>("publicLinkLimitEnabled");
    out.createdDate = reader.getOptional<std::string>("createdDate");
    out.hasAccessToAllBuilds = reader.getOptional<bool>("hasAccessToAllBuilds");
}

void from_json(const JSONReader& reader, BetaBuildLocalizationAttributes& out) {
    out.locale = reader.getOptional<std::string>("locale");
    out.whatsNew = reader.getOptional<std::string>("whatsNew");
}

void from_json(const JSONReader& reader, BetaAppReviewSubmissionAttributes& out) {
    out.betaReviewState = reader.getOptional<std::string>("betaReviewState");
}

// The body holds this single key, so no other attribute of the build is sent with the patch.
JSON toJSON(const BuildPatchAttributes& attributes) {
    return JSON{{"usesNonExemptEncryption", attributes.usesNonExemptEncryption}};
}

}  // namespace vantrel
