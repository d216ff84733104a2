// Core/Records/BuildRecords.hpp
//
// Builds, pre-release versions and TestFlight as App Store Connect reports them: the attributes of
// builds, pre-release versions, build beta details, beta groups, beta build localizations and beta
// app review submissions (decode-only, every member optional, memberwise equality); the one write
// body of a build, its export-compliance flag (encode-only, always written); the processing and beta
// review states with their labels; and the one-line label of a build.
//
// A wrong JSON type in any member throws JSONDecodeError and fails the whole document. States stay
// the strings received; `BuildAttributes::state()` reads the processing state when it is one of the
// four known raw values.
//
// Thread-safety: plain values and constant tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "Core/Foundation/JSON.hpp"
#include "Core/Records/JSONAPIDocuments.hpp"

namespace vantrel {

enum class BuildProcessingState { processing, failed, invalid, valid };

std::string_view rawValue(BuildProcessingState state);  // "PROCESSING", "FAILED", "INVALID", "VALID"
// Exact, case-sensitive; absent for any other text.
std::optional<BuildProcessingState> buildProcessingStateFromRawValue(std::string_view raw);
std::string_view humanLabel(BuildProcessingState state);  // "Processing", "Failed", "Invalid", "Ready"
bool isTerminal(BuildProcessingState state);              // false only for processing

struct BuildAttributes {
    std::optional<std::string> processingState{};
    std::optional<std::string> version{};  // the build number
    std::optional<std::string> uploadedDate{};
    std::optional<bool> expired{};
    std::optional<bool> usesNonExemptEncryption{};  // absent until export compliance is declared

    std::optional<BuildProcessingState> state() const;

    auto fields() const {
        return std::tie(processingState, version, uploadedDate, expired, usesNonExemptEncryption);
    }
    friend bool operator==(const BuildAttributes& a, const BuildAttributes& b);
};

struct PreReleaseVersionAttributes {
    std::optional<std::string> version{};  // the marketing version
    std::optional<std::string> platform{};

    auto fields() const { return std::tie(version, platform); }
    friend bool operator==(const PreReleaseVersionAttributes& a, const PreReleaseVersionAttributes& b);
};

struct BuildBetaDetailAttributes {
    std::optional<std::string> internalBuildState{};
    std::optional<std::string> externalBuildState{};
    std::optional<bool> autoNotifyEnabled{};

    auto fields() const { return std::tie(internalBuildState, externalBuildState, autoNotifyEnabled); }
    friend bool operator==(const BuildBetaDetailAttributes& a, const BuildBetaDetailAttributes& b);
};

struct BetaGroupAttributes {
    std::optional<std::string> name{};
    std::optional<bool> isInternalGroup{};
    std::optional<bool> publicLinkEnabled{};
    std::optional<std::int64_t> publicLinkLimit{};
    std::optional<bool> publicLinkLimitEnabled{};
    std::optional<std::string> createdDate{};
    std::optional<bool> hasAccessToAllBuilds{};

    auto fields() const {
        return std::tie(name, isInternalGroup, publicLinkEnabled, publicLinkLimit, publicLinkLimitEnabled,
                        createdDate, hasAccessToAllBuilds);
    }
    friend bool operator==(const BetaGroupAttributes& a, const BetaGroupAttributes& b);
};

struct BetaBuildLocalizationAttributes {
    std::optional<std::string> locale{};
    std::optional<std::string> whatsNew{};

    auto fields() const { return std::tie(locale, whatsNew); }
    friend bool operator==(const BetaBuildLocalizationAttributes& a,
                           const BetaBuildLocalizationAttributes& b);
};

struct BetaAppReviewSubmissionAttributes {
    std::optional<std::string> betaReviewState{};

    auto fields() const { return std::tie(betaReviewState); }
    friend bool operator==(const BetaAppReviewSubmissionAttributes& a,
                           const BetaAppReviewSubmissionAttributes& b);
};

// The export-compliance answer of a build, sent in ASCPatchEnvelope; the flag is always written.
struct BuildPatchAttributes {
    bool usesNonExemptEncryption = false;
};

namespace BetaReviewState {
inline constexpr std::string_view waitingForReview = "WAITING_FOR_REVIEW";
inline constexpr std::string_view inReview = "IN_REVIEW";
inline constexpr std::string_view approved = "APPROVED";
inline constexpr std::string_view rejected = "REJECTED";

// The label of a known state ("Waiting for Beta review", ...); any other text with "_" as spaces and
// every word capitalised.
std::string displayName(std::string_view state);
}  // namespace BetaReviewState

// A build with the marketing version of its pre-release version.
struct ASCBuildSummary {
    ASCResource<BuildAttributes> build{};
    std::optional<std::string> marketingVersion{};

    // "v2.4.4 (9) · Ready", or "v9 · Ready" without a marketing version; "?" for a missing build
    // number and "Unknown" for a missing or unknown processing state.
    std::string displayLabel() const;
};

void from_json(const JSONReader& reader, BuildAttributes& out);
void from_json(const JSONReader& reader, PreReleaseVersionAttributes& out);
void from_json(const JSONReader& reader, BuildBetaDetailAttributes& out);
void from_json(const JSONReader& reader, BetaGroupAttributes& out);
void from_json(const JSONReader& reader, BetaBuildLocalizationAttributes& out);
void from_json(const JSONReader& reader, BetaAppReviewSubmissionAttributes& out);
JSON toJSON(const BuildPatchAttributes& attributes);

}  // namespace vantrel
