// tests/support/StandInAnalytics.hpp
//
// App Store Connect's analytics report chain behind StandInASC, for the apps given daily figures: an
// app's one ONGOING report request; the request's report of a category ("App Store Discovery and
// Engagement Standard" for APP_STORE_ENGAGEMENT, "App Downloads Standard" for APP_USAGE); a report's
// DAILY instances, one for each day named in "filter[processingDate]" (every day when absent) that has
// figures; an instance's one segment; and the segment's file, gzip-compressed comma-separated text at
// "/download/analytics/<instance id>.csv.gz", fetched without a token like Apple's signed addresses.
// A segment holds its day's rows, one per source:
//   engagement: Date, App Apple Identifier, Source Type, Impressions, Impressions Unique Device,
//               Product Page Views, Product Page Views Unique Device
//   downloads:  Date, App Apple Identifier, Source Type, Total Downloads, First-Time Downloads,
//               Redownloads
// An app added without figures has no report request until it asks for one (POST
// /v1/analyticsReportRequests, answered 201; a second is a 409), and then reports without instances,
// as a request Apple has only just taken. Any other app, like an app without analytics access, is left
// to the stand-in (404). Every listing is paged (StandInPaging).
//
// Figures come as one JSON document per app, replacing the app's earlier ones:
//   {"appId": "100", "days": {"2026-03-01": {"App Store Search": [impressions, unique impressions,
//     page views, unique page views, first-time downloads, redownloads], ...}, ...}}
// Two optional members bend the chain as Apple's sometimes is: "detailedVariants": true lists the
// "... Detailed" report of each category first, holding the same figures; "corruptDays":
// ["2026-03-01"] serves those days' segment files with a broken gzip check (and so a checksum that
// does not match the listing's).
//
// Thread-safety: locked; the stand-in's threads and the test may use it at once.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "Core/Foundation/JSON.hpp"
#include "tests/support/LoopbackServer.hpp"

namespace vantrel::testing {

class StandInAnalytics {
public:
    explicit StandInAnalytics(std::string baseURL) : baseURL_(std::move(baseURL)) {}

    void setFigures(const JSON& figures);
    // An app of the team that has asked for no analytics yet; an app with figures stays as it is.
    void addApp(const std::string& appId);
    // The answer to an analytics request or a segment download; none for any other request.
    std::optional<ScriptedAnswer> answer(const RecordedRequest& request);

private:
    using Figures = std::array<std::int64_t, 6>;
    using Day = std::map<std::string, Figures>;  // by source
    using Days = std::map<std::string, Day>;     // by "yyyy-MM-dd"
    struct App {
        Days days;
        bool detailedVariants = false;
        std::set<std::string> corruptDays;
        bool requested = true;  // its ONGOING report request exists
    };

    std::optional<ScriptedAnswer> reportRequests(const std::string& appId,
                                                 const RecordedRequest& request) const;
    std::optional<ScriptedAnswer> createRequest(const std::string& body);
    std::optional<ScriptedAnswer> reports(const std::string& requestId, const RecordedRequest& request) const;
    std::optional<ScriptedAnswer> instances(const std::string& reportId,
                                            const RecordedRequest& request) const;
    std::optional<ScriptedAnswer> segments(const std::string& instanceId,
                                           const RecordedRequest& request) const;
    // The page of `data` the request asks for.
    ScriptedAnswer listing(const RecordedRequest& request, const JSON& data) const;
    static JSON requestResource(const std::string& appId);
    std::optional<ScriptedAnswer> segmentFile(const std::string& instanceId) const;
    // The app and category of a report id ("analytics-<app id>-engagement" or "-downloads").
    struct Report {
        std::string appId;
        bool engagement = true;
    };
    // The file of a segment: its day's figures compressed (with a broken check on a corrupt day).
    std::optional<std::string> segmentBytes(const std::string& instanceId) const;
    static std::optional<Report> reportNamed(const std::string& reportId);
    // An instance id is its report's id, "-" and the day.
    static std::optional<std::pair<Report, std::string>> instanceNamed(const std::string& instanceId);
    std::optional<std::string> csv(const std::string& instanceId) const;

    std::string baseURL_;
    mutable std::mutex lock_;
    std::map<std::string, App> apps_;
};

}  // namespace vantrel::testing
