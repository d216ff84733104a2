/*
 * Builds the conversion funnel of an app from its analytics reports. fetchFunnel first finds or
 * creates the report request, then reads two categories side by side, each going from report to
 * daily instances to segments, and finally adds the rows up by day. Below the request step,
 * failures travel as values: a segment's failure becomes that of its instance, then of its
 * category, then the returned status. A category with any failed part gives no rows, so partial
 * figures are not shown as whole ones.
 */
#include "Core/Revenue/AnalyticsReportService.hpp"

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Revenue/AnalyticsReportParser.hpp"
#include "Core/Revenue/PacificDays.hpp"
#include "Core/Revenue/ReportParserError.hpp"

namespace vantrel {

namespace {

// Rethrows to recover the type of the error. The ASCError handler stands before the general one so
// that its own description is used. The pointer must hold an exception; the callers pass
// std::current_exception() from inside a catch block.
std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ASCError& ascError) {
        return ascError.description();
    } catch (const std::exception& other) {
        return other.what();
    } catch (...) {
        return "unknown error";
    }
}

// Runs read(i) for i in [0, count), at most `limit` at once and started in index order, and joins
// their rows in the order the reads finished; the failure is the first one a read reported.
AnalyticsReportService::Rows readAll(std::size_t count, std::size_t limit,
                                     const std::function<AnalyticsReportService::Rows(std::size_t)>& read) {
    // Guards both the next index and the joined rows.
    std::mutex lock;
    std::size_t next = 0;
    AnalyticsReportService::Rows rows;
    const auto work = [&] {
        while (true) {
            std::size_t index = 0;
            {
                std::lock_guard guard(lock);
                // Claiming an index happens under the lock, so no two workers read the same one.
                if (next == count)
                    return;
                index = next++;
            }
            // Runs without the lock, which is what lets reads overlap. A read has to report
            // trouble in its failure member, because an exception leaving a thread's function ends
            // the program.
            auto part = read(index);
            std::lock_guard guard(lock);
            std::move(part.rows.begin(), part.rows.end(), std::back_inserter(rows.rows));
            // Later failures are dropped and the remaining indices are still read; the caller
            // decides what the rows are worth once a failure is set.
            if (part.failure && !rows.failure)
                rows.failure = std::move(part.failure);
        }
    };
    std::vector<std::jthread> workers;
    // With 3 items and a limit of 8 this starts 3 threads, and with no items none, so the result
    // is then empty and without a failure.
    for (std::size_t i = 0; i < std::min(count, limit); ++i)
        workers.emplace_back(work);
    // The workers write to locals of this function through references, so they must have ended
    // before the rows are returned.
    workers.clear();  // joins
    return rows;
}

// The one report a measure is read from: the Standard variant when listed (the Detailed one holds the
// same events broken down further, so both together count every event twice), else the first match.
std::optional<std::string> reportFor(const std::vector<ASCResource<AnalyticsReportAttributes>>& reports,
                                     const std::string& hint) {
    // Holds the fallback while the search goes on. For the hint "engagement", a listing of
    // "Engagement Detailed" followed by "Engagement Standard" returns the second one's id.
    std::optional<std::string> first;
    for (const auto& report : reports) {
        // Only the name is lowercased here, so the hint must arrive in lower case, as
        // fetchCategory provides it.
        const std::string name = text::lowercased(report.attributes.name.value_or(""));
        if (name.find(hint) == std::string::npos)
            continue;
        if (name.find("standard") != std::string::npos)
            return report.id;
        if (!first)
            first = report.id;
    }
    return first;
}

bool looksLikeURL(const std::string& text) {
    const auto separator = text.find("://");
    if (separator == std::string::npos || separator == 0 || separator + 3 == text.size())
        return false;
    // The conversion to unsigned char is needed because the character functions are undefined for
    // negative values, which bytes above 127 can be.
    if (!std::isalpha(static_cast<unsigned char>(text.front())))
        return false;
    // After its first letter a scheme may hold letters, digits, "+", "-" and ".".
    for (std::size_t i = 0; i < separator; ++i) {
        const char c = text[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// Rows of the same day add up whatever their other columns say, so two rows with 3 and 4 give 7. A
// day without rows gets no entry, not a zero.
std::vector<AnalyticsReportService::DailyValue> dailyTotals(const std::vector<AnalyticsReportRow>& rows,
                                                            const std::string& column,
                                                            const std::optional<std::string>& unique) {
    // The ordered map makes the series come out in date order, however the rows were joined.
    std::map<TimePoint, std::pair<std::int64_t, std::int64_t>> days;
    for (const auto& row : rows) {
        const auto dateText = row.dateString();
        if (!dateText)
            continue;
        // A row whose date is missing or cannot be parsed belongs to no day and is left out of the
        // sums.
        const auto day = PacificDays::parseDay(*dateText);
        if (!day)
            continue;
        auto& sums = days[*day];
        sums.first = checkedReportSum(sums.first, row.intColumn(column));
        if (unique)
            sums.second = checkedReportSum(sums.second, row.intColumn(*unique));
    }
    std::vector<AnalyticsReportService::DailyValue> values;
    for (const auto& [day, sums] : days) {
        // Without a unique column the second figure is absent, which keeps "not counted" apart
        // from a count of 0.
        values.push_back({day, sums.first, unique ? std::optional<std::int64_t>(sums.second) : std::nullopt});
    }
    return values;
}

constexpr const char* cancelledMessage = "Cancelled.";

}  // namespace

AnalyticsReportService::AnalyticsReportService(std::shared_ptr<const ASCClientProtocol> client)
    : client_(std::move(client)), logger_(std::string(kLogSubsystem), "AnalyticsReportService") {}

std::pair<AnalyticsReportService::FunnelData, AnalyticsReportService::FetchStatus>
AnalyticsReportService::fetchFunnel(const std::string& appId, TimePoint from, TimePoint to,
                                    std::stop_token stop) const {
    const std::string id = text::trimmedHorizontal(appId);
    if (id.empty())
        return {FunnelData{}, FetchStatus::failed("App Store ID is empty.")};
    std::optional<std::string> requestId;
    FetchStatus requestStatus = FetchStatus::ok();
    try {
        // A request that was just created returns both an id and a status other than ok, so the
        // status is kept for the final choice below.
        std::tie(requestId, requestStatus) = ensureReportRequest(id, stop);
    } catch (...) {
        // A cancelled call may surface as any exception, so the stop token decides whether this is
        // reported as cancelled or as a failed listing.
        if (stop.stop_requested())
            return {FunnelData{}, FetchStatus::failed(cancelledMessage)};
        return {FunnelData{}, FetchStatus::failed("Couldn't list analytics report requests: " +
                                                  describe(std::current_exception()))};
    }
    if (!requestId)
        return {FunnelData{}, requestStatus};

    // Declared outside the block because the second thread writes to engagement by reference and
    // both are read after the block.
    CategoryRows engagement;
    CategoryRows downloads;
    {
        // The closing brace of this block joins the thread, and engagement must not be read before
        // that. The downloads are fetched on the calling thread meanwhile. Cancelling goes through
        // the caller's token, not the thread's own.
        std::jthread engagementTask([&] {
            engagement = fetchCategory(*requestId, "APP_STORE_ENGAGEMENT", "engagement", from, to, stop);
        });
        downloads = fetchCategory(*requestId, "APP_USAGE", "downloads", from, to, stop);
    }

    FunnelData data;
    std::optional<FetchStatus> sumFailure;
    // The four series stand or fall together: a ReportParserError in any of them clears those
    // already built.
    try {
        data.impressions = dailyTotals(engagement.rows, "Impressions", "Impressions Unique Device");
        data.productPageViews =
            dailyTotals(engagement.rows, "Product Page Views", "Product Page Views Unique Device");
        data.firstTimeDownloads = dailyTotals(downloads.rows, "First-Time Downloads", std::nullopt);
        data.redownloads = dailyTotals(downloads.rows, "Redownloads", std::nullopt);
    } catch (const ReportParserError& error) {
        // A day's sum that wraps would be a wrong figure shown as a right one: no series at all.
        data.impressions.clear();
        data.productPageViews.clear();
        data.firstTimeDownloads.clear();
        data.redownloads.clear();
        sumFailure = FetchStatus::failed(error.description());
    }
    // Moved only now, since the totals above read these rows. The rows are handed over even when
    // the sums failed.
    data.engagementRows = std::move(engagement.rows);
    data.downloadRows = std::move(downloads.rows);

    // The first condition that holds wins. A failed sum outranks cancelling, and a freshly created
    // request outranks a category failure, which is likely to follow from it. Empty data is judged
    // last, because it can only mean that reports are still on their way once the failures are
    // ruled out.
    FetchStatus status = FetchStatus::ok();
    if (sumFailure)
        status = *sumFailure;
    else if (stop.stop_requested())
        status = FetchStatus::failed(cancelledMessage);
    else if (requestStatus.kind() != FetchStatus::Kind::ok)
        status = requestStatus;
    else if (engagement.status.kind() == FetchStatus::Kind::failed)
        status = engagement.status;
    else if (downloads.status.kind() == FetchStatus::Kind::failed)
        status = downloads.status;
    else if (data.isEmpty())
        status = FetchStatus::requestPropagating();
    return {std::move(data), status};
}

// Failing to list requests throws, while failing to create one comes back as a status without an
// id; fetchFunnel handles the two separately.
std::pair<std::optional<std::string>, AnalyticsReportService::FetchStatus>
AnalyticsReportService::ensureReportRequest(const std::string& appId, const std::stop_token& stop) const {
    const auto requests = client_->getAnalyticsReportRequests(appId, stop);  // failures go to the caller
    if (requests.empty()) {
        try {
            const auto created = client_->createAnalyticsReportRequest(appId, "ONGOING", stop);
            logger_.notice("Created analytics report request " + created.id + " for app " + appId);
            return {created.id, FetchStatus::requestJustCreated()};
        } catch (...) {
            const std::string description = describe(std::current_exception());
            logger_.error("Couldn't create analytics report request: " + description);
            return {std::nullopt,
                    FetchStatus::failed("Couldn't request analytics access from Apple: " + description +
                                        ". Check that the API key role is Account Holder, Admin, Finance, or "
                                        "Sales.")};
        }
    }
    // A request without an access type does not match, as an absent optional differs from one
    // holding "ONGOING".
    const auto ongoing = std::find_if(requests.begin(), requests.end(), [](const auto& request) {
        return request.attributes.accessType == std::optional<std::string>("ONGOING");
    });
    // Taking the front is valid because the empty list has returned on both paths above. A request
    // of another access type still serves when none is ongoing.
    return {ongoing != requests.end() ? ongoing->id : requests.front().id, FetchStatus::ok()};
}

// Errors do not leave as exceptions from the listing step but as a failed status, so the other
// category can finish.
AnalyticsReportService::CategoryRows AnalyticsReportService::fetchCategory(
    const std::string& requestId, const std::string& category, const std::string& reportNameHint,
    TimePoint from, TimePoint to, const std::stop_token& stop) const {
    std::optional<std::string> reportId;
    try {
        reportId = reportFor(client_->getAnalyticsReports(requestId, category, stop),
                             text::lowercased(reportNameHint));
    } catch (...) {
        return {{},
                FetchStatus::failed("Couldn't list " + category +
                                    " reports: " + describe(std::current_exception()))};
    }
    // A category without a matching report is empty but not failed, which lets fetchFunnel end
    // with the status for a request still propagating.
    if (!reportId)
        return {{}, FetchStatus::ok()};
    Rows read = fetchReportRows(*reportId, from, to, stop);
    if (read.failure)
        // Part of the category is missing: no figure of it would be whole.
        return {{},
                FetchStatus::failed("Couldn't read the " + category + " analytics report: " + *read.failure +
                                    " The funnel would be incomplete; refresh to try again.")};
    return {std::move(read.rows), FetchStatus::ok()};
}

AnalyticsReportService::Rows AnalyticsReportService::fetchReportRows(const std::string& reportId,
                                                                     TimePoint from, TimePoint to,
                                                                     const std::stop_token& stop) const {
    std::vector<std::string> days;
    // The days are listed one by one because the instances are requested by a comma-separated list
    // of dates, not by a range.
    for (const auto day : PacificDays::enumerateDays(from, to))
        days.push_back(PacificDays::dayText(day));
    const std::string filter = text::joined(days, ",");
    std::vector<std::string> instanceIds;
    try {
        for (const auto& instance : client_->getAnalyticsReportInstances(reportId, "DAILY", filter, stop))
            instanceIds.push_back(instance.id);
    } catch (...) {
        const std::string description = describe(std::current_exception());
        logger_.notice("Analytics instances fetch failed for " + reportId + ": " + description);
        // The failure text is a clause that fetchCategory places after a colon and follows with
        // another sentence, so it starts in lower case and ends with a full stop.
        return {{}, "its daily instances could not be listed (" + description + ")."};
    }
    // The lambda may hold references to the ids and the token because readAll joins its threads
    // before it returns. The rows arrive in the order the reads finish, which dailyTotals does not
    // mind.
    return readAll(instanceIds.size(), maxConcurrentInstances,
                   [&](std::size_t index) { return fetchInstanceRows(instanceIds[index], stop); });
}

// Runs on readAll's worker threads, so errors from the client and the parser are caught and
// returned as a failure. One unreadable segment drops the rows already read from the earlier ones.
AnalyticsReportService::Rows AnalyticsReportService::fetchInstanceRows(const std::string& instanceId,
                                                                       const std::stop_token& stop) const {
    std::vector<ASCResource<AnalyticsReportSegmentAttributes>> segments;
    try {
        segments = client_->getAnalyticsReportSegments(instanceId, stop);
    } catch (...) {
        const std::string description = describe(std::current_exception());
        logger_.notice("Analytics segments fetch failed for " + instanceId + ": " + description);
        return {{}, "the segments of a day could not be listed (" + description + ")."};
    }
    Rows rows;
    for (const auto& segment : segments) {
        // The presence test must come first, as the address is dereferenced right after it.
        if (!segment.attributes.url || !looksLikeURL(*segment.attributes.url)) {
            logger_.notice("Analytics segment without a download address in " + instanceId);
            return {{}, "a segment of a day has no download address."};
        }
        try {
            const std::string body = client_->downloadAnalyticsSegment(*segment.attributes.url, stop);
            // A body that does not unpack throws here and is treated like a failed download. Lines
            // that do not fit the header are skipped by parseCSV and cause no failure.
            auto parsed = AnalyticsReportParser::parseCSV(AnalyticsReportParser::gunzip(body));
            std::move(parsed.begin(), parsed.end(), std::back_inserter(rows.rows));
        } catch (...) {
            const std::string description = describe(std::current_exception());
            logger_.notice("Analytics segment download failed: " + description);
            return {{}, "a segment of a day could not be read (" + description + ")."};
        }
    }
    return rows;
}

}  // namespace vantrel
