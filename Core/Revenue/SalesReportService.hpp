// Core/Revenue/SalesReportService.hpp
//
// Downloads App Store Connect's daily sales summary (SALES, SUMMARY, DAILY, version "1_0") for every
// day of a range, at most four days at once on worker threads, and answers one DayResult per day in
// date order: the parsed rows, `notYetPublished` when App Store Connect has no report for the day yet
// (an error object of status "404"), or `failed` with a reason worded for the user. Never throws, so
// callers can show partial data and name the missing days. Days are Los Angeles calendar days.
//
// A stop requested through the token fails every day not yet done with "Cancelled."; the progress
// callback hears (days done, total) after each day, from the worker threads, one call at a time.
// Each failed day is logged once ("Sales report fetch failed for <day>: <description>").
//
// Thread-safety: immutable; calls may run at once. The client must allow concurrent calls.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Revenue/SalesReportRow.hpp"

namespace vantrel {

class SalesReportService {
public:
    struct DayResult {
        class Status {
        public:
            enum class Kind { ok, notYetPublished, failed };
            static Status ok() { return Status(Kind::ok, {}); }
            static Status notYetPublished() { return Status(Kind::notYetPublished, {}); }
            static Status failed(std::string reason) { return Status(Kind::failed, std::move(reason)); }

            Kind kind() const noexcept { return kind_; }
            const std::string& reason() const noexcept { return reason_; }  // empty unless failed
            friend bool operator==(const Status&, const Status&) = default;

        private:
            Status(Kind kind, std::string reason) : kind_(kind), reason_(std::move(reason)) {}
            Kind kind_;
            std::string reason_;
        };

        TimePoint date;
        std::vector<SalesReportRow> rows;  // empty unless ok
        Status status = Status::ok();
        friend bool operator==(const DayResult&, const DayResult&) = default;
    };

    using Progress = std::function<void(std::size_t done, std::size_t total)>;

    // Vendor numbers that App Store Connect answers with a 500 almost always belong to another team.
    static constexpr const char* vendorMismatchReason =
        "Apple returned an unexpected error (500). For sales reports that almost always means the Vendor # "
        "doesn't belong to this API key's team \u2014 check it in Settings \u2192 App Store Connect.";
    static constexpr std::size_t maxConcurrentDays = 4;

    explicit SalesReportService(std::shared_ptr<const ASCClientProtocol> client);

    std::vector<DayResult> fetchDailyRange(const std::string& vendorNumber, TimePoint from, TimePoint to,
                                           std::stop_token stop = {}, const Progress& progress = {}) const;
    // One result per date (a date listed twice gets two); empty for a blank vendor number, without a
    // request.
    std::vector<DayResult> fetchDaily(const std::string& vendorNumber, const std::vector<TimePoint>& dates,
                                      std::stop_token stop = {}, const Progress& progress = {}) const;

    static std::vector<TimePoint> enumerateDays(TimePoint from, TimePoint to);
    // The user's text for a failed day.
    static std::string failureReason(const std::exception_ptr& error);

private:
    DayResult fetchOne(const std::string& vendorNumber, TimePoint date, const std::stop_token& stop) const;

    std::shared_ptr<const ASCClientProtocol> client_;
    Logger logger_;
};

}  // namespace vantrel
