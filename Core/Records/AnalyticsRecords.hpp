// Core/Records/AnalyticsRecords.hpp
//
// Resources the system only reads: analytics report requests, reports, report instances and report
// segments, in-app purchases and in-app events, with the constants that name the analytics reports,
// categories, granularities and access types the system asks for. Decode-only; every field optional
// (missing or null reads as absent, a wrong JSON type fails the whole document); texts stay as
// received and are never checked against the constants. Memberwise equality.
//
// Thread-safety: plain values and constants.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {

struct AnalyticsReportRequestAttributes {
    std::optional<std::string> accessType{};
    std::optional<bool> stoppedDueToInactivity{};

    auto fields() const { return std::tie(accessType, stoppedDueToInactivity); }
    friend bool operator==(const AnalyticsReportRequestAttributes& a,
                           const AnalyticsReportRequestAttributes& b);
};

struct AnalyticsReportAttributes {
    std::optional<std::string> name{};
    std::optional<std::string> category{};

    auto fields() const { return std::tie(name, category); }
    friend bool operator==(const AnalyticsReportAttributes& a, const AnalyticsReportAttributes& b);
};

struct AnalyticsReportInstanceAttributes {
    std::optional<std::string> granularity{};
    std::optional<std::string> processingDate{};  // not parsed

    auto fields() const { return std::tie(granularity, processingDate); }
    friend bool operator==(const AnalyticsReportInstanceAttributes& a,
                           const AnalyticsReportInstanceAttributes& b);
};

// The reader of a segment checks its address, checksum and size; the record does not.
struct AnalyticsReportSegmentAttributes {
    std::optional<std::string> url{};
    std::optional<std::string> checksum{};
    std::optional<std::int64_t> sizeInBytes{};

    auto fields() const { return std::tie(url, checksum, sizeInBytes); }
    friend bool operator==(const AnalyticsReportSegmentAttributes& a,
                           const AnalyticsReportSegmentAttributes& b);
};

struct InAppPurchaseAttributes {
    std::optional<std::string> referenceName{};
    std::optional<std::string> productId{};
    std::optional<std::string> inAppPurchaseType{};
    std::optional<std::string> state{};

    auto fields() const { return std::tie(referenceName, productId, inAppPurchaseType, state); }
    friend bool operator==(const InAppPurchaseAttributes& a, const InAppPurchaseAttributes& b);
};

// Dates stay text.
struct AppEventAttributes {
    std::optional<std::string> referenceName{};
    std::optional<std::string> badge{};
    std::optional<std::string> deepLinkUrl{};
    std::optional<std::string> priority{};
    std::optional<std::string> eventState{};
    std::optional<std::string> primaryLocale{};
    std::optional<std::string> purchaseRequirement{};
    std::optional<std::string> eventStart{};
    std::optional<std::string> eventEnd{};
    std::optional<std::string> publishStart{};
    std::optional<std::string> publishEnd{};

    auto fields() const {
        return std::tie(referenceName, badge, deepLinkUrl, priority, eventState, primaryLocale,
                        purchaseRequirement, eventStart, eventEnd, publishStart, publishEnd);
    }
    friend bool operator==(const AppEventAttributes& a, const AppEventAttributes& b);
};

namespace AnalyticsReportName {
inline constexpr std::string_view appStoreEngagement = "App Store Engagement";
inline constexpr std::string_view appDownloadsStandard = "App Downloads Standard";
}  // namespace AnalyticsReportName

namespace AnalyticsReportCategory {
inline constexpr std::string_view appStoreEngagement = "APP_STORE_ENGAGEMENT";
inline constexpr std::string_view appUsage = "APP_USAGE";
inline constexpr std::string_view commerce = "COMMERCE";
inline constexpr std::string_view frameworkUsage = "FRAMEWORK_USAGE";
inline constexpr std::string_view performance = "PERFORMANCE";
}  // namespace AnalyticsReportCategory

namespace AnalyticsReportGranularity {
inline constexpr std::string_view daily = "DAILY";
inline constexpr std::string_view weekly = "WEEKLY";
inline constexpr std::string_view monthly = "MONTHLY";
}  // namespace AnalyticsReportGranularity

namespace AnalyticsReportAccessType {
inline constexpr std::string_view ongoing = "ONGOING";
inline constexpr std::string_view oneTimeSnapshot = "ONE_TIME_SNAPSHOT";
}  // namespace AnalyticsReportAccessType

void from_json(const JSONReader& reader, AnalyticsReportRequestAttributes& out);
void from_json(const JSONReader& reader, AnalyticsReportAttributes& out);
void from_json(const JSONReader& reader, AnalyticsReportInstanceAttributes& out);
void from_json(const JSONReader& reader, AnalyticsReportSegmentAttributes& out);
void from_json(const JSONReader& reader, InAppPurchaseAttributes& out);
void from_json(const JSONReader& reader, AppEventAttributes& out);

}  // namespace vantrel
