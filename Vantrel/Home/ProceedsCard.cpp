/*
 * Turns one snapshot of revenue, rates, status and locale into the texts and flags of the proceeds
 * card, keeping no state between calls. proceedsCard() first settles whether there is a summary;
 * without one the status alone picks a row and most of the card stays at its defaults. With one,
 * it tries the converted view, falls back to the reported amounts, and gathers remarks in a list
 * as it goes. The helpers before it format a change, a sum of amounts and the currency menu. The
 * list is joined last, so a remark's place in it is its place in the footnote.
 */
#include "Vantrel/Home/ProceedsCard.hpp"

#include <algorithm>
#include <utility>

#include "Core/Foundation/Text.hpp"

namespace vantrel::app::home {

namespace {

const char* const separator = " \u00B7 ";

// Gives no change unless the earlier amount is above zero: a ratio to zero has no value, and a
// ratio to a week of net refunds would turn its sign round. From 80 to 100 the ratio is 20 / 80 =
// 0.25, rising; from 100 to 80 it is -0.2, falling. No difference at all counts as rising.
std::optional<ProceedsCard::Change> changeOf(double proceeds, double previous, std::int64_t windowDays,
                                             const std::string& previousText, const LocaleFormat& format) {
    if (!(previous > 0))
        return std::nullopt;
    const double change = (proceeds - previous) / previous;
    const bool rising = change >= 0;
    // The arrow carries the direction, so the percentage is made from the absolute value and has
    // no minus sign of its own.
    return ProceedsCard::Change{
        std::string(rising ? "\u25B2" : "\u25BC") + " " + format.percent(std::abs(change), 0), rising,
        "Against the " + std::to_string(windowDays) + " days before: " + previousText};
}

// One more amount of a sum: " + €3.00", or " − €2.00" for a refund.
std::string addend(double amount, const std::string& code, const LocaleFormat& format) {
    // The sign is written here with a space on both sides, so a negative amount is negated first;
    // otherwise moneyText() would add a second minus sign.
    return amount < 0 ? " \u2212 " + moneyText(-amount, code, format)
                      : " + " + moneyText(amount, code, format);
}

std::string reportedAmounts(const std::vector<WorkspaceRevenueSummary::Converted::Reported>& reported,
                            const LocaleFormat& format) {
    // An empty sum marks the first item, which is written without a joining sign; a negative first
    // amount keeps its own minus.
    std::string sum;
    for (const auto& item : reported)
        sum +=
            sum.empty() ? moneyText(item.amount, item.code, format) : addend(item.amount, item.code, format);
    return sum;
}

void menuOf(ProceedsCard& card, const FXRates& rates, const std::optional<std::string>& localeCurrency) {
    const auto available = rates.currencies();
    const auto has = [&](const std::string& code) {
        return std::find(available.begin(), available.end(), code) != available.end();
    };
    std::vector<std::string> wanted;
    if (localeCurrency)
        wanted.push_back(*localeCurrency);
    wanted.insert(wanted.end(), {"EUR", "USD", "GBP"});
    // The locale's currency comes first, and the duplicate test drops its second mention: with
    // locale EUR and rates for all three, the favourites are EUR, USD, GBP. A currency without a
    // rate is left out.
    for (const auto& code : wanted) {
        if (has(code) &&
            std::find(card.favourites.begin(), card.favourites.end(), code) == card.favourites.end())
            card.favourites.push_back(code);
    }
    // What is not a favourite goes here, in the order the rates list it, so no currency stands in
    // both parts of the menu.
    for (const auto& code : available) {
        if (std::find(card.favourites.begin(), card.favourites.end(), code) == card.favourites.end())
            card.otherCurrencies.push_back(code);
    }
}

}  // namespace

ProceedsCard proceedsCard(const ProceedsInputs& in) {
    ProceedsCard card;
    // Set before the first return, so a running reload shows on a row as well as on the full card.
    card.reloading = in.status.kind == RevenueStatus::Kind::loading;
    if (!in.summary) {
        switch (in.status.kind) {
            case RevenueStatus::Kind::idle:
                card.shown = ProceedsCard::Shown::nothing;
                break;
            case RevenueStatus::Kind::loading:
                card.shown = ProceedsCard::Shown::loadingRow;
                card.rowText = "Loading last week's proceeds\u2026";
                break;
            case RevenueStatus::Kind::noVendor:
                card.shown = ProceedsCard::Shown::vendorPrompt;
                card.rowText = "Add your vendor number to see last week's proceeds for every app here.";
                break;
            case RevenueStatus::Kind::failed:
                card.shown = ProceedsCard::Shown::failureRow;
                card.rowText = "Proceeds aren't available right now.";
                card.failureMessage = in.status.message;
                break;
        }
        return card;
    }
    const WorkspaceRevenueSummary& summary = *in.summary;
    const std::string window = std::to_string(summary.windowDays);
    // Both counts have to be zero. Published days without a download still get the full card,
    // since they may hold proceeds.
    if (summary.downloads == 0 && summary.publishedDays == 0) {
        card.shown = ProceedsCard::Shown::emptyRow;
        card.rowText = "No sales or downloads reported in the last " + window + " days.";
        return card;
    }
    card.shown = ProceedsCard::Shown::card;
    card.heading = "PROCEEDS \u00B7 LAST " + window + " DAYS";
    const LocaleFormat& format = in.format;
    std::vector<std::string> notes;

    // Empty when there are no rates or the summary can't be converted with them; both cases lead
    // to the reported view below.
    const auto converted = in.rates ? summary.converted(in.displayCurrency, *in.rates) : std::nullopt;
    if (converted) {
        card.converted = true;
        card.currencyLabel = in.displayCurrency;
        const bool estimate = converted->isEstimate();
        card.total = std::string(estimate ? "\u2248 " : "") +
                     moneyText(converted->proceeds, converted->currency, format);
        card.totalHelp = estimate ? "Estimate: " + reportedAmounts(converted->reported, format) +
                                        ", converted at the European Central Bank rate of " +
                                        converted->rateDate + ". Apple pays out at its own rate."
                                  : "As Apple reported it, all in " + converted->currency + ".";
        card.change = changeOf(converted->proceeds, converted->previousProceeds, summary.windowDays,
                               moneyText(converted->previousProceeds, converted->currency, format), format);
        card.chart = converted->daily;
        menuOf(card, *in.rates, in.localeCurrency);
        if (estimate)
            notes.push_back(reportedAmounts(converted->reported, format));
        if (!converted->unconverted.empty())
            notes.push_back("no rate for " + text::joined(converted->unconverted, ", "));
    } else {
        // A copy, because the entry that becomes the total is taken out of it and must not appear
        // again in the footnote.
        auto otherCurrencies = summary.otherCurrencies;
        if (!summary.currency && !otherCurrencies.empty()) {
            // No currency gained: the largest net refund is the total, in its own currency.
            const auto largest =
                std::min_element(otherCurrencies.begin(), otherCurrencies.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
            // The smallest value is the largest refund: of EUR -2 and USD -5, USD -5 becomes the
            // total. The text has to be made before erase(), which invalidates the iterator.
            card.total = moneyText(largest->second, largest->first, format);
            otherCurrencies.erase(largest);
        } else {
            card.total = moneyText(summary.proceeds, summary.currency, format);
        }
        card.change = changeOf(summary.proceeds, summary.previousProceeds, summary.windowDays,
                               moneyText(summary.previousProceeds, summary.currency, format), format);
        card.chart = summary.daily;
        if (!otherCurrencies.empty()) {
            std::vector<std::pair<std::string, double>> others(otherCurrencies.begin(),
                                                               otherCurrencies.end());
            // Largest first, which puts refunds at the end; equal amounts keep their order. Three
            // are spelled out and the rest only counted, so five currencies give three amounts and
            // " + 2 more".
            std::stable_sort(others.begin(), others.end(),
                             [](const auto& a, const auto& b) { return a.second > b.second; });
            std::string part;
            for (std::size_t i = 0; i < others.size() && i < 3; ++i)
                part += addend(others[i].second, others[i].first, format);
            // addend() starts with one space, a single byte, so erasing one character leaves the
            // sign in front.
            part.erase(0, 1);  // "+ €5.00 − €2.00"
            if (others.size() > 3)
                part += " + " + std::to_string(others.size() - 3) + " more";
            notes.push_back(std::move(part));
        }
    }
    // Figures over a partial week are not the week's: name what is missing and compare nothing.
    if (in.unreadDays.current > 0)
        notes.insert(notes.begin(),
                     std::to_string(in.unreadDays.current) + " of " + window + " days couldn't be read");
    else if (in.unreadDays.previous > 0)
        notes.insert(notes.begin(), std::to_string(in.unreadDays.previous) + " of the " + window +
                                        " days before couldn't be read, so no change is shown");
    // The branches above name one gap, the current week's if both weeks have one, but either gap
    // removes the comparison. This has to follow both views, because each of them sets a change.
    if (in.unreadDays.current > 0 || in.unreadDays.previous > 0)
        card.change.reset();
    // A single day, or a week without one positive value, shows no chart, though the values stay
    // in card.chart.
    card.showsChart = card.chart.size() >= 2 && std::any_of(card.chart.begin(), card.chart.end(),
                                                            [](double value) { return value > 0; });

    card.downloads =
        std::to_string(summary.downloads) + " first-time download" + (summary.downloads == 1 ? "" : "s");
    card.downloadsHelp =
        "New downloads only \u2014 updates, re-downloads and in-app purchases aren't counted. The week "
        "before: " +
        std::to_string(summary.previousDownloads) + ".";

    // Amounts under a cent are left out, since at two digits 0.004 would read as zero; a net
    // refund is left out as well.
    if (summary.unattributedProceeds >= 0.01)
        notes.push_back(moneyText(summary.unattributedProceeds, summary.currency, format) +
                        " from apps not in this workspace");
    if (!summary.latestDayPublished)
        notes.push_back("yesterday's report isn't out yet");
    if (!in.incompleteNote.empty())
        notes.push_back(in.incompleteNote);
    // A failure takes the place of the age, so the two never stand together; the summary's figures
    // stay on the card.
    if (in.status.kind == RevenueStatus::Kind::failed)
        notes.push_back("refresh failed: " + in.status.message);
    else if (in.fetchedAt)
        notes.push_back("updated " + format.relative(*in.fetchedAt, in.now));
    card.footnote = text::joined(notes, separator);
    return card;
}

}  // namespace vantrel::app::home
