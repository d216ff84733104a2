// Core/Records/AppRecords.hpp
//
// What the system reads about an app and its store listing: the attributes of "apps", "appInfos",
// "appInfoLocalizations", "appStoreVersions", "appStoreVersionLocalizations" and
// "appStoreVersionPhasedReleases", and the App Store states in which a version or an app info counts
// as editable. Decode-only; writes go through the create and patch bodies.
//
// Every field is optional except `locale` of the two localization records: missing or null reads as
// absent, which differs from "". A wrong JSON type, or a missing `locale`, throws JSONDecodeError and
// fails the whole document. Texts (dates, states, platform codes) stay exactly as received. Equality
// is memberwise, texts by canonical equivalence.
//
// Thread-safety: plain values and constant tables.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {

struct ASCAppAttributes {
    std::optional<std::string> bundleId{};
    std::optional<std::string> name{};
    std::optional<std::string> primaryLocale{};
    std::optional<std::string> sku{};
    std::optional<bool> isOrEverWasMadeForKids{};

    auto fields() const { return std::tie(bundleId, name, primaryLocale, sku, isOrEverWasMadeForKids); }
    friend bool operator==(const ASCAppAttributes& a, const ASCAppAttributes& b);
};

struct AppInfoAttributes {
    std::optional<std::string> appStoreState{};
    std::optional<std::string> appStoreAgeRating{};

    auto fields() const { return std::tie(appStoreState, appStoreAgeRating); }
    friend bool operator==(const AppInfoAttributes& a, const AppInfoAttributes& b);
};

struct AppInfoLocalizationAttributes {
    std::string locale{};  // required
    std::optional<std::string> name{};
    std::optional<std::string> subtitle{};
    std::optional<std::string> privacyPolicyUrl{};
    std::optional<std::string> privacyChoicesUrl{};
    std::optional<std::string> privacyPolicyText{};

    auto fields() const {
        return std::tie(locale, name, subtitle, privacyPolicyUrl, privacyChoicesUrl, privacyPolicyText);
    }
    friend bool operator==(const AppInfoLocalizationAttributes& a, const AppInfoLocalizationAttributes& b);
};

struct AppStoreVersionAttributes {
    std::optional<std::string> platform{};  // "IOS", "MAC_OS", ... as received
    std::optional<std::string> versionString{};
    std::optional<std::string> appStoreState{};
    std::optional<std::string> releaseType{};
    std::optional<std::string> createdDate{};

    auto fields() const { return std::tie(platform, versionString, appStoreState, releaseType, createdDate); }
    friend bool operator==(const AppStoreVersionAttributes& a, const AppStoreVersionAttributes& b);
};

struct AppStoreVersionLocalizationAttributes {
    std::string locale{};  // required
    std::optional<std::string> description{};
    std::optional<std::string> keywords{};
    std::optional<std::string> promotionalText{};
    std::optional<std::string> whatsNew{};
    std::optional<std::string> supportUrl{};
    std::optional<std::string> marketingUrl{};

    auto fields() const {
        return std::tie(locale, description, keywords, promotionalText, whatsNew, supportUrl, marketingUrl);
    }
    friend bool operator==(const AppStoreVersionLocalizationAttributes& a,
                           const AppStoreVersionLocalizationAttributes& b);
};

struct AppStoreVersionPhasedReleaseAttributes {
    std::optional<std::string> phasedReleaseState{};
    std::optional<std::string> startDate{};
    std::optional<std::int64_t> totalPauseDuration{};
    std::optional<std::int64_t> currentDayNumber{};

    auto fields() const {
        return std::tie(phasedReleaseState, startDate, totalPauseDuration, currentDayNumber);
    }
    friend bool operator==(const AppStoreVersionPhasedReleaseAttributes& a,
                           const AppStoreVersionPhasedReleaseAttributes& b);
};

// The version states App Store Connect is asked for when looking for an editable version, in the
// order they are sent (joined by commas as "filter[appStoreState]"). A version App Review rejected
// is edited and submitted again, so it counts.
namespace AppStoreVersionState {
inline constexpr std::array<std::string_view, 6> editable{"PREPARE_FOR_SUBMISSION", "DEVELOPER_REJECTED",
                                                          "METADATA_REJECTED",      "INVALID_BINARY",
                                                          "WAITING_FOR_REVIEW",     "REJECTED"};
}

// The app-info states in which an app info counts as editable, compared exactly.
namespace AppInfoState {
inline constexpr std::array<std::string_view, 4> editable{"PREPARE_FOR_SUBMISSION", "DEVELOPER_REJECTED",
                                                          "REJECTED", "WAITING_FOR_REVIEW"};
}

void from_json(const JSONReader& reader, ASCAppAttributes& out);
void from_json(const JSONReader& reader, AppInfoAttributes& out);
void from_json(const JSONReader& reader, AppInfoLocalizationAttributes& out);
void from_json(const JSONReader& reader, AppStoreVersionAttributes& out);
void from_json(const JSONReader& reader, AppStoreVersionLocalizationAttributes& out);
void from_json(const JSONReader& reader, AppStoreVersionPhasedReleaseAttributes& out);

}  // namespace vantrel
