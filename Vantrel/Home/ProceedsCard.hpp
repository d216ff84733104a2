// Vantrel/Home/ProceedsCard.hpp
//
// The home page's proceeds card as one pure function from what it reads (the workspace revenue's
// summary, fetch time and status, the exchange rates, the display currency, the locale and the
// moment of display) to every text and flag it shows. Without a summary the status picks a row
// (loading, vendor prompt, failure) or nothing; a summary is never hidden by the status. With rates
// that hold the display currency the card is in its converted view (currency menu, converted chart),
// else in the reported view. Amounts show 0 fraction digits from 1000 up and 2 below (negatives too,
// after the minus sign "−"); a missing currency shows "0", and a week of refunds only its largest net
// refund in that refund's currency. A partial week is never shown as the week: the footnote names the
// days that could not be read ("5 of 7 days couldn't be read") and no change figure is shown while
// either week lacks a day.
//
// Thread-safety: free functions without shared state.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/LocaleFormat.hpp"
#include "Core/Revenue/FXRates.hpp"
#include "Vantrel/Home/HomeRules.hpp"
#include "Vantrel/Home/WorkspaceRevenue.hpp"

namespace vantrel::app::home {

struct ProceedsInputs {
    std::optional<WorkspaceRevenueSummary> summary;
    std::optional<TimePoint> fetchedAt;
    RevenueStatus status;
    std::string incompleteNote;  // one more part of the footnote
    UnreadDays unreadDays;
    std::optional<FXRates> rates;
    std::string displayCurrency;
    std::optional<std::string> localeCurrency;
    LocaleFormat format;
    TimePoint now;
};

struct ProceedsCard {
    enum class Shown { nothing, emptyRow, card, loadingRow, vendorPrompt, failureRow };
    struct Change {
        std::string text;  // "▲ 12%"
        bool rising = true;
        std::string help;
        friend bool operator==(const Change&, const Change&) = default;
    };

    Shown shown = Shown::nothing;
    std::string heading;  // "PROCEEDS · LAST 7 DAYS"
    std::string total;
    std::string totalHelp;  // the estimate note; empty in the reported view
    std::optional<Change> change;
    bool converted = false;     // the currency menu is shown
    std::string currencyLabel;  // the display currency
    std::vector<std::string> favourites;
    std::vector<std::string> otherCurrencies;
    std::vector<double> chart;
    bool showsChart = false;
    std::string downloads;
    std::string downloadsHelp;
    std::string footnote;
    bool reloading = false;  // the reload button shows progress and is disabled
    std::string rowText;     // empty row, vendor prompt, failure row
    std::string failureMessage;
};

ProceedsCard proceedsCard(const ProceedsInputs& in);

}  // namespace vantrel::app::home
