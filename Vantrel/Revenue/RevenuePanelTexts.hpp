// Vantrel/Revenue/RevenuePanelTexts.hpp
//
// What the revenue tab says when it has nothing to chart: the vendor set-up, no-data and no-sales
// panels, the rows of other apps, and the per-day diagnosis of a pull in which no day came back,
// with its headline, explanation, counters, Apple's words and the likely causes.
//
// Thread-safety: pure functions and constants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Core/Stores/ManagedModels.hpp"
#include "Vantrel/Revenue/RevenueDiagnostics.hpp"

namespace vantrel::app {

struct RevenuePanelTexts {
    static constexpr const char* vendorSetupTitle = "Set up your Vendor # first";
    static constexpr const char* vendorSetupBody =
        "The Revenue tab reads Apple's daily Sales reports. Apple gates those behind your team's numeric "
        "Vendor # \u2014 find it in App Store Connect \u2192 Payments and Financial Reports footer, then "
        "paste it "
        "in Settings \u2192 App Store Connect.";
    static constexpr const char* fetchFailedTitle = "Couldn't fetch sales reports";
    static constexpr const char* noDataTitle = "No data yet";
    static constexpr const char* mostCommonCause =
        "Most common cause: Vendor # mismatch. Open Settings \u2192 App Store Connect and confirm the number "
        "matches the one Apple shows in App Store Connect \u2192 Payments and Financial Reports footer.";
    static constexpr const char* noDataBody =
        "Click Refresh to pull the current window from App Store Connect. Apple publishes T+1 \u2014 the "
        "most "
        "recent day's report becomes available the next afternoon Pacific.";
    static constexpr const char* noSalesTitle = "No sales in this window";
    static constexpr const char* unmatchedTitle = "No rows match this app \u2014 but the vendor has sales";
    static constexpr const char* appleIdentifiersTitle = "Apple Identifiers Apple reported in this window";
    static constexpr const char* skusTitle = "SKUs Apple reported in this window";

    static std::string noSalesBody(std::int64_t okDays, std::int64_t dayCount);
    static std::string unmatchedBody(std::int64_t rowCount, std::int64_t okDays, const ManagedApp& app);
    static std::string appleIdentifiersFootnote(const ManagedApp& app);
    static std::string skusFootnote(const ManagedApp& app);

    static bool everyDayFailed(const PullDiagnostic& d) {
        return d.failedDays == d.totalDays && d.failedDays > 0;
    }
    static bool everyDayUnpublished(const PullDiagnostic& d) {
        return d.notYetPublishedDays == d.totalDays && d.notYetPublishedDays > 0;
    }
    static std::string diagnosticHeadline(const PullDiagnostic& d);
    static std::string diagnosticExplanation(const PullDiagnostic& d);
    // The reasons besides the dominant one, which the box above them already shows.
    static std::vector<std::string> otherFailureReasons(const PullDiagnostic& d);
    static std::string otherFailureLabel(const PullDiagnostic& d);
    // "7", "/ 7" and the label in capitals.
    static std::string counterTotal(std::int64_t total) { return "/ " + std::to_string(total); }

    struct Cause {
        const char* symbol;
        const char* title;
        const char* body;
    };
    static const std::vector<Cause>& commonCauses();
    static const std::vector<Cause>& lookingWrongCauses();
};

}  // namespace vantrel::app
