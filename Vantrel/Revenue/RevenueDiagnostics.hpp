// Vantrel/Revenue/RevenueDiagnostics.hpp
//
// What explains an empty or broken revenue window: how many days App Store Connect published, which
// failed and why (one line per reason, most frequent first: "3× reason"), and what the vendor's rows
// held whatever app they belong to (SKUs, Apple Identifiers, titles, the row count).
//
// Thread-safety: pure functions over values.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Vantrel/Revenue/RevenueDayList.hpp"

namespace vantrel::app {

struct PullDiagnostic {
    std::int64_t totalDays = 0;
    std::int64_t okDays = 0;
    std::int64_t notYetPublishedDays = 0;
    std::int64_t failedDays = 0;
    std::optional<std::string> dominantFailureReason;
    std::vector<std::string> failureReasons;
    friend bool operator==(const PullDiagnostic&, const PullDiagnostic&) = default;
};

struct VendorRowSummary {
    std::vector<std::string> skus;              // distinct, non-empty, ascending
    std::vector<std::string> appleIdentifiers;  // distinct, non-empty, ascending
    std::map<std::string, std::string> titlesBySKU;
    std::int64_t rowCount = 0;
    friend bool operator==(const VendorRowSummary&, const VendorRowSummary&) = default;
};

struct RevenueDiagnostics {
    // The days whose report was published and read.
    static std::int64_t publishedDayCount(const RevenueDayList& days);
    static std::int64_t ownedRowCount(const RevenueDayList& days);
    static PullDiagnostic pullDiagnostic(const RevenueDayList& days);
    static VendorRowSummary vendorRowSummary(const RevenueDayList& days);
};

}  // namespace vantrel::app
