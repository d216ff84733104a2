// Core/Revenue/AnalyticsReportService.hpp
//
// Reads an app's conversion funnel from App Store Connect's analytics reports: per Los Angeles day,
// impressions and product page views (with their unique-device sums) from the engagement reports,
// first-time downloads and redownloads from the downloads reports. The app's analytics data hangs off
// a report request: the service uses the app's "ONGOING" request (else its first one), creating an
// "ONGOING" request when the app has none, then reads the DAILY instances of every day of the range
// and their segments.
//
// Each measure is read from one report of its category: the Standard variant when listed, else the
// first whose name matches (the Detailed variant counts the same events again).
//
// Never throws: every call returns what it could read with a FetchStatus naming why data may be
// missing (`requestJustCreated`, `requestPropagating`, or `failed` with the step that failed; a
// day's sum leaving the signed 64-bit range is `failed` with no series at all). A category whose
// instances or segments cannot all be listed and read (the network, a corrupt or oversized file, a
// segment without an address) is `failed` with the reason and adds no rows: its figures would not be
// whole; each such failure is logged. A stop requested through the token ends the call as `failed`
// "Cancelled.".
//
// Work runs on worker threads: the two categories at once, at most four instances of a report at
// once, an instance's segments one after the other. All of it ends before the call returns.
//
// Thread-safety: immutable; calls may run at once. The client must allow concurrent calls.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Revenue/AnalyticsReportRow.hpp"

namespace vantrel {

class AnalyticsReportService {
public:
    struct DailyValue {
        TimePoint date;  // the start of the Los Angeles day
        std::int64_t total = 0;
        std::optional<std::int64_t> unique;  // absent for series without a unique-device column
        friend bool operator==(const DailyValue&, const DailyValue&) = default;
    };

    struct FunnelData {
        std::vector<DailyValue> impressions;
        std::vector<DailyValue> productPageViews;
        std::vector<DailyValue> firstTimeDownloads;
        std::vector<DailyValue> redownloads;
        std::vector<AnalyticsReportRow> engagementRows;  // in the order the reads finished
        std::vector<AnalyticsReportRow> downloadRows;
        bool isEmpty() const {
            return impressions.empty() && productPageViews.empty() && firstTimeDownloads.empty() &&
                   redownloads.empty();
        }
        friend bool operator==(const FunnelData&, const FunnelData&) = default;
    };

    class FetchStatus {
    public:
        enum class Kind { ok, requestJustCreated, requestPropagating, failed };
        static FetchStatus ok() { return FetchStatus(Kind::ok, {}); }
        static FetchStatus requestJustCreated() { return FetchStatus(Kind::requestJustCreated, {}); }
        static FetchStatus requestPropagating() { return FetchStatus(Kind::requestPropagating, {}); }
        static FetchStatus failed(std::string message) {
            return FetchStatus(Kind::failed, std::move(message));
        }

        Kind kind() const noexcept { return kind_; }
        const std::string& message() const noexcept { return message_; }  // empty unless failed
        friend bool operator==(const FetchStatus&, const FetchStatus&) = default;

    private:
        FetchStatus(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
        Kind kind_;
        std::string message_;
    };

    static constexpr std::size_t maxConcurrentInstances = 4;

    // Rows read so far, and the first failure of the reads that gave them.
    struct Rows {
        std::vector<AnalyticsReportRow> rows;
        std::optional<std::string> failure;
    };

    explicit AnalyticsReportService(std::shared_ptr<const ASCClientProtocol> client);

    std::pair<FunnelData, FetchStatus> fetchFunnel(const std::string& appId, TimePoint from, TimePoint to,
                                                   std::stop_token stop = {}) const;

private:
    struct CategoryRows {
        std::vector<AnalyticsReportRow> rows;
        FetchStatus status = FetchStatus::ok();
    };

    std::pair<std::optional<std::string>, FetchStatus> ensureReportRequest(const std::string& appId,
                                                                           const std::stop_token& stop) const;
    CategoryRows fetchCategory(const std::string& requestId, const std::string& category,
                               const std::string& reportNameHint, TimePoint from, TimePoint to,
                               const std::stop_token& stop) const;
    Rows fetchReportRows(const std::string& reportId, TimePoint from, TimePoint to,
                         const std::stop_token& stop) const;
    Rows fetchInstanceRows(const std::string& instanceId, const std::stop_token& stop) const;

    std::shared_ptr<const ASCClientProtocol> client_;
    Logger logger_;
};

}  // namespace vantrel
