/*
 * Downloads and parses the daily sales reports of a list of dates, several at a time. fetchDaily
 * starts worker threads that claim dates from a shared counter, fetch and parse each through
 * fetchOne, and append to a shared list; one mutex guards both. An error in fetching or parsing a
 * day becomes that day's failed status, worded by failureReason, so the other days go on. The list
 * is sorted once the workers have ended.
 */
#include "Core/Revenue/SalesReportService.hpp"

#include <algorithm>
#include <mutex>
#include <thread>

#include "Core/Client/ASCError.hpp"
#include "Core/Client/SalesReportVersion.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Revenue/PacificDays.hpp"
#include "Core/Revenue/SalesReportParser.hpp"

namespace vantrel {

namespace {

constexpr const char* cancelledReason = "Cancelled.";

bool hasErrorStatus(const ASCError& error, const char* status) {
    return error.kind() == ASCError::Kind::apiErrors &&
           std::any_of(error.errors().begin(), error.errors().end(),
                       [status](const ASCError::APIError& item) { return item.status == status; });
}

}  // namespace

SalesReportService::SalesReportService(std::shared_ptr<const ASCClientProtocol> client)
    : client_(std::move(client)), logger_(std::string(kLogSubsystem), "SalesReportService") {}

std::vector<TimePoint> SalesReportService::enumerateDays(TimePoint from, TimePoint to) {
    return PacificDays::enumerateDays(from, to);
}

std::string SalesReportService::failureReason(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ASCError& ascError) {
        // The 500 can arrive as the bare HTTP status or as an entry in the API's error list; both
        // forms give the same reason.
        if ((ascError.kind() == ASCError::Kind::httpStatus && ascError.statusCode() == 500) ||
            hasErrorStatus(ascError, "500"))
            return vendorMismatchReason;
        return ascError.description();
    } catch (const OperationCancelled&) {
        return cancelledReason;
    } catch (const ReportParserError& reportError) {
        // The decompressor's own text means nothing to a user; name the error instead.
        if (reportError.kind() == ReportParserError::Kind::gunzipFailed)
            return "The operation couldn't be completed (SalesReportParserError 0).";
        return reportError.description();
    } catch (const std::exception& other) {
        return std::string("The operation couldn't be completed (") + other.what() + ").";
    } catch (...) {
        return "The operation couldn't be completed.";
    }
}

std::vector<SalesReportService::DayResult> SalesReportService::fetchDailyRange(
    const std::string& vendorNumber, TimePoint from, TimePoint to, std::stop_token stop,
    const Progress& progress) const {
    const auto days = enumerateDays(from, to);
    if (days.empty())
        return {};
    return fetchDaily(vendorNumber, days, std::move(stop), progress);
}

std::vector<SalesReportService::DayResult> SalesReportService::fetchDaily(const std::string& vendorNumber,
                                                                          const std::vector<TimePoint>& dates,
                                                                          std::stop_token stop,
                                                                          const Progress& progress) const {
    const std::string vendor = text::trimmedHorizontal(vendorNumber);
    // A blank vendor number gives an empty list without any request, not a failed result per date.
    if (vendor.empty() || dates.empty())
        return {};

    std::mutex lock;
    std::size_t next = 0;
    std::vector<DayResult> finished;  // in the order the days finished
    finished.reserve(dates.size());
    const auto work = [&] {
        while (true) {
            std::size_t index = 0;
            {
                std::lock_guard guard(lock);
                if (next == dates.size())
                    return;
                index = next++;
            }
            // Runs without the lock, so the days download side by side; holding it here would
            // fetch them one by one.
            DayResult result = fetchOne(vendor, dates[index], stop);
            std::lock_guard guard(lock);
            finished.push_back(std::move(result));
            // Called on a worker thread with the lock held, so calls don't overlap and the count
            // rises by one each time; a slow callback delays the other workers.
            if (progress)
                progress(finished.size(), dates.size());
        }
    };
    {
        // A std::jthread joins in its destructor, so the end of this block waits for the workers,
        // and the sort below has `finished` to itself.
        std::vector<std::jthread> workers;
        const std::size_t count = std::min(maxConcurrentDays, dates.size());
        for (std::size_t i = 0; i < count; ++i)
            workers.emplace_back(work);
    }
    // Gives ascending dates whatever order the caller's had; a date given twice keeps its two
    // results in the order they finished.
    std::stable_sort(finished.begin(), finished.end(),
                     [](const DayResult& a, const DayResult& b) { return a.date < b.date; });
    return finished;
}

SalesReportService::DayResult SalesReportService::fetchOne(const std::string& vendorNumber, TimePoint date,
                                                           const std::stop_token& stop) const {
    // After a stop the workers still claim the remaining dates, and each ends here at once, so the
    // list keeps one result per date.
    if (stop.stop_requested())
        return DayResult{date, {}, DayResult::Status::failed(cancelledReason)};
    const std::string day = PacificDays::dayText(date);
    try {
        const std::string version = SalesReportVersion::current("SALES", "SUMMARY");
        const std::string body =
            client_->getSalesReport(vendorNumber, "SALES", "SUMMARY", "DAILY", day, version, stop);
        return DayResult{date, SalesReportParser::parse(body), DayResult::Status::ok()};
    } catch (...) {
        // Kept as a pointer because the error is examined twice, here for the log text and again
        // in failureReason.
        const std::exception_ptr error = std::current_exception();
        std::string description;
        try {
            std::rethrow_exception(error);
        } catch (const ASCError& ascError) {
            // Returns before the log line, so an unpublished day leaves no failure notice. Only a
            // 404 in the API's error list matches; a bare HTTP status 404 counts as a failure.
            if (hasErrorStatus(ascError, "404"))
                return DayResult{date, {}, DayResult::Status::notYetPublished()};
            description = ascError.description();
        } catch (const std::exception& other) {
            description = other.what();
        } catch (...) {
            description = "unknown error";
        }
        logger_.notice("Sales report fetch failed for " + day + ": " + description);
        // Once a stop is requested the day reads as cancelled, whatever error the interrupted work
        // ended with; the log line above keeps that error's own text.
        const std::string reason =
            stop.stop_requested() ? std::string(cancelledReason) : failureReason(error);
        return DayResult{date, {}, DayResult::Status::failed(reason)};
    }
}

}  // namespace vantrel
