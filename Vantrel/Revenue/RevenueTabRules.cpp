/*
 * Turns the controller's state and the derived sales figures into enum values, short texts and
 * small structs that a view can draw without deciding anything itself. The functions keep no
 * changing state, so each answer follows from its arguments, and the order of the tests inside a
 * function is what sets the priority between cases. Some results feed others: change gives the
 * ratio that deltaText writes out, shareFraction gives the fraction for shareBarWidth, and
 * funnelTotals gives the totals that analyticsShown judges. A figure that cannot be computed ends
 * as an empty optional, a zero or a dash, depending on what its place in the tab can show.
 */
#include "Vantrel/Revenue/RevenueTabRules.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "Core/Foundation/DateText.hpp"
#include "Core/Foundation/Numbers.hpp"
#include "Core/Foundation/Text.hpp"
#include "Vantrel/Revenue/RevenueChartRules.hpp"

namespace vantrel::app {

std::string RevenueTabRules::plural(std::int64_t count) {
    return count == 1 ? "" : "s";
}

// The first match wins, so the order matters. A missing vendor number outranks results already
// loaded, and the tests on counts are reached only once there are day results.
RevenueTabRules::Panel RevenueTabRules::panel(const PanelInput& in) {
    if (in.status == Status::Kind::noVendorConfigured)
        return Panel::vendorSetup;
    // A failed pull with no earlier results also ends in noData; failureMessage supplies the text
    // for it.
    if (!in.hasDayResults)
        return in.status == Status::Kind::pulling ? Panel::firstPull : Panel::noData;
    // The filter test has to come before the counts, since a filter that matches nothing would
    // otherwise be taken for a window without sales.
    if (in.hasData || in.countryOrSKUFilter)
        return Panel::dashboard;
    // With 30 days pulled and none ok the diagnosis is shown. A single ok day is enough to go on
    // to the vendor's row count, where 0 rows means no sales and 12 rows means sales that belong
    // to other apps.
    if (in.okDays == 0 && in.totalDays > 0)
        return Panel::pullDiagnostics;
    return in.vendorRowCount == 0 ? Panel::noSales : Panel::unmatchedRows;
}

std::optional<std::string> RevenueTabRules::failureMessage(const Status& status) {
    if (status.kind == Status::Kind::failed)
        return status.message;
    return std::nullopt;
}

RevenueTabRules::StatusLine RevenueTabRules::statusLine(const RevenueController& controller, TimePoint now) {
    const auto& days = controller.dayResults().days;
    // Results on hand outrank the status, so the missing vendor number is reported only while
    // there are no days to sum up.
    if (!days.empty()) {
        // The total counts every day in the list, whatever its outcome, and the first number only
        // the published ones, as in "28 of 30 days pulled".
        StatusLine line{pulledSummary(controller.publishedDayCount(), std::int64_t(days.size())),
                        std::nullopt};
        if (const auto pulled = controller.lastPulledAt())
            line.lastPulled = "\u00B7 last pulled " + dates::relativeNamed(*pulled, now);
        return line;
    }
    if (controller.status().kind == Status::Kind::noVendorConfigured)
        return {"Vendor # not set", std::nullopt};
    return {"Not pulled yet", std::nullopt};
}

std::string RevenueTabRules::pulledSummary(std::int64_t okDays, std::int64_t dayCount) {
    return std::to_string(okDays) + " of " + std::to_string(dayCount) + " day" + plural(dayCount) + " pulled";
}

std::string RevenueTabRules::eventsToggleHelp(std::size_t eventCount) {
    if (eventCount == 0)
        return "No metadata pushes, keyword shifts, or version bumps recorded in this window yet.";
    return "Show or hide " + std::to_string(eventCount) + " event marker" + plural(std::int64_t(eventCount)) +
           " on the chart.";
}

std::string RevenueTabRules::pullingBanner(RevenueDateRange range) {
    return "Pulling the last " + std::to_string(dayCount(range)) + " days from App Store Connect\u2026";
}

// With rates loaded even a single reported currency leaves a choice, as it can be converted into
// others.
bool RevenueTabRules::showsCurrencyMenu(std::size_t availableCurrencies, bool ratesLoaded) {
    return availableCurrencies > 1 || ratesLoaded;
}

// A selection is returned as it is, without a check that it is among the available codes. "USD" is
// the last resort when nothing was reported.
std::string RevenueTabRules::displayedCurrency(const std::optional<std::string>& selected,
                                               const std::vector<std::string>& available) {
    if (selected)
        return *selected;
    return available.empty() ? "USD" : available.front();
}

// The order of the candidates becomes the order of the menu: the user's own currency, three fixed
// ones, then those reported. With the locale at USD, EUR and CHF reported and rates for all of
// them, the result is USD, EUR, GBP, CHF.
std::vector<std::string> RevenueTabRules::convertedCurrencyOptions(
    const std::optional<std::string>& localeCurrency, const std::vector<std::string>& available,
    const FXRates* rates) {
    std::vector<std::string> candidates;
    if (localeCurrency)
        candidates.push_back(*localeCurrency);
    candidates.insert(candidates.end(), {"EUR", "USD", "GBP"});
    candidates.insert(candidates.end(), available.begin(), available.end());
    std::vector<std::string> options;
    // rates may be null, which means there is nothing to convert with and so no options.
    if (!rates)
        return options;
    std::set<std::string> seen;
    // insert reports whether the code was new, so a repeated code keeps its first and highest
    // place.
    for (const auto& code : candidates)
        if (rates->supports(code) && seen.insert(code).second)
            options.push_back(code);
    return options;
}

std::string RevenueTabRules::currencyMenuLabel(const std::string& displayed, bool showingConverted) {
    return showingConverted ? "\u2248 " + displayed : displayed;
}

std::string RevenueTabRules::conversionNote(bool showingConverted, const std::string& displayed,
                                            const std::optional<FXRates>& ratesInUse,
                                            const std::vector<std::string>& unconverted) {
    std::string note;
    // Both conditions are needed: the text quotes the date of the rates, and reading it from an
    // empty optional would be undefined.
    if (showingConverted && ratesInUse)
        note = "Every storefront's proceeds converted to " + displayed +
               " at the European Central Bank rate of " + ratesInUse->date +
               ". Apple pays out at its own rate, so this is an estimate.";
    else
        note =
            "Apple pays per storefront in local currency. Convert everything to one currency, or look at one "
            "currency exactly as reported.";
    // The codes without a rate are added to either text, so XAF and XOF would give "No rate for
    // XAF, XOF; left out."
    if (unconverted.empty())
        return note;
    std::string codes;
    for (const auto& code : unconverted)
        codes += (codes.empty() ? "" : ", ") + code;
    return note + " No rate for " + codes + "; left out.";
}

// A checkmark appears here only while converting and in reportedItems only while not, so the two
// groups are not checked at the same time even when both list the displayed code.
std::vector<RevenueTabRules::MenuItem> RevenueTabRules::convertedItems(
    const std::vector<std::string>& options, bool converts, const std::string& displayed) {
    std::vector<MenuItem> items;
    for (const auto& code : options)
        items.push_back({code, "\u2248 " + code, converts && code == displayed});
    return items;
}

std::vector<RevenueTabRules::MenuItem> RevenueTabRules::reportedItems(
    const std::vector<std::string>& available, bool converts, const std::string& displayed) {
    std::vector<MenuItem> items;
    bool checked = false;  // a code reported twice carries one checkmark
    for (const auto& code : available) {
        // With USD, USD, EUR available and USD displayed, only the first entry is checked.
        const bool check = !converts && !checked && code == displayed;
        checked = checked || check;
        items.push_back({code, code, check});
    }
    return items;
}

namespace {

// Caps the names in a note so that its length does not grow with the number of items left out.
constexpr std::size_t namedItems = 3;

// The names of the first three items, then how many more there are; only those three are formatted.
template <class Item, class Name>
std::string namedList(const std::vector<Item>& items, Name name) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < std::min(namedItems, items.size()); ++i)
        names.push_back(name(items[i]));
    // The items are parted by semicolons because a name already has dots between its own parts.
    std::string list = text::joined(names, "; ");
    // Five items give three names and "; and 2 more"; exactly three give no tail. The test also
    // keeps the unsigned subtraction from wrapping around.
    if (items.size() > namedItems)
        list += "; and " + std::to_string(items.size() - namedItems) + " more";
    return list;
}

// A row is named by its day, then by country and SKU where they are filled in, since an empty part
// would leave a dangling separator. Rows of the comparison period are marked, as their dates lie
// outside the window on screen.
std::string leftOutRowsSentence(const std::vector<RevenueDerivation::LeftOutRow>& rows,
                                const LocaleFormat& locale) {
    const auto nameOf = [&](const RevenueDerivation::LeftOutRow& row) {
        std::vector<std::string> parts{RevenueChartRules::dayLabel(row.date, locale)};
        if (!row.country.empty())
            parts.push_back(row.country);
        if (!row.sku.empty())
            parts.push_back(row.sku);
        std::string name = text::joined(parts, " \u00B7 ");
        if (row.previous)
            name += " (previous period)";
        return name;
    };
    const bool one = rows.size() == 1;
    return std::to_string(rows.size()) + " report row" + RevenueTabRules::plural(std::int64_t(rows.size())) +
           " left out of the totals: " + (one ? "its" : "their") + " figures are too large to add up (" +
           namedList(rows, nameOf) + ").";
}

// Here the sum's own name is the one part that is present in every case; the day and the slice are
// added in front of it when the figure has them.
std::string leftOutFiguresSentence(const std::vector<RevenueDerivation::LeftOutFigure>& figures,
                                   const LocaleFormat& locale) {
    const auto nameOf = [&](const RevenueDerivation::LeftOutFigure& figure) {
        std::vector<std::string> parts;
        if (figure.date)
            parts.push_back(RevenueChartRules::dayLabel(*figure.date, locale));
        if (!figure.slice.empty())
            parts.push_back(figure.slice);
        parts.push_back(figure.sum);
        return text::joined(parts, " \u00B7 ");
    };
    const bool one = figures.size() == 1;
    return std::to_string(figures.size()) + " figure" +
           RevenueTabRules::plural(std::int64_t(figures.size())) +
           " left out of the sums: " + (one ? "it is" : "they are") + " too large to add up (" +
           namedList(figures, nameOf) + ").";
}

}  // namespace

// Each sentence is built only for a list with entries, so no "0 rows" sentence can appear.
std::string RevenueTabRules::leftOutNote(const std::vector<RevenueDerivation::LeftOutRow>& rows,
                                         const std::vector<RevenueDerivation::LeftOutFigure>& figures,
                                         const LocaleFormat& locale) {
    std::vector<std::string> sentences;
    if (!rows.empty())
        sentences.push_back(leftOutRowsSentence(rows, locale));
    if (!figures.empty())
        sentences.push_back(leftOutFiguresSentence(figures, locale));
    return text::joined(sentences, " ");
}

// Sources that are still in the derived data stay hidden unless the fetch status is ok.
bool RevenueTabRules::showsDiscoverySources(const FetchStatus& status,
                                            const RevenueDerivation::Derived& derived) {
    return status.kind() == FetchStatus::Kind::ok && !derived.topImpressionSources.empty();
}

bool RevenueTabRules::showsEventsGroup(bool showEvents, std::size_t eventCount) {
    return showEvents && eventCount > 0;
}

// There is no change to state against a previous figure of zero, so the result is empty, as it is
// for infinite or NaN input.
std::optional<double> RevenueTabRules::change(double current, double previous) {
    if (previous == 0 || !std::isfinite(previous) || !std::isfinite(current))
        return std::nullopt;
    // From -50 to 50 this gives 100 / 50 = 2, a rise of 200%; dividing by -50 itself would turn it
    // into a fall. A very small previous figure can still push the quotient to infinity, which
    // deltaText shows as a dash.
    return (current - previous) / std::fabs(previous);
}

// The sign is dropped here, so the direction has to be shown by other means, for which isUp gives
// the answer. A change of -0.123 reads "12.3%" and one of 12.5 reads "1250%", as the decimals go
// from 1000 percent on.
std::string RevenueTabRules::deltaText(double change) {
    const double percent = std::fabs(change) * 100;
    // Tested after the multiplication, because a finite change can overflow when it is scaled by
    // 100.
    if (!std::isfinite(percent))
        return "\u2014";
    if (percent < 1000)
        return numbers::formatFixed(percent, 1) + "%";
    // The limit lies just under the largest 64-bit integer; converting a double beyond that range
    // would be undefined.
    if (percent >= 9.2e18)  // past a whole number of 64 bits
        return "\u2014";
    return std::to_string(static_cast<std::int64_t>(percent)) + "%";
}

std::string RevenueTabRules::signedPercent(double change) {
    if (!std::isfinite(change))
        return "\u2014";
    const std::string number = numbers::formatFixed(change * 100, 1);
    // The sign is read from the formatted text, which brings its own minus: 0.05 gives "+5.0%",
    // -0.05 gives "-5.0%" and zero counts as positive.
    return (number.starts_with('-') ? number : "+" + number) + "%";
}

std::string RevenueTabRules::proceedsSubtitle(std::int64_t okDays, const std::optional<std::string>& currency,
                                              bool showingConverted) {
    const std::string days = std::to_string(okDays) + " day" + plural(okDays);
    // A missing currency is tested first, since both texts below read it.
    if (!currency)
        return "no proceeds \u00B7 " + days;
    if (showingConverted)
        return "\u2248 in " + *currency + ", ECB rate \u00B7 " + days;
    return "in " + *currency + " \u00B7 " + days;
}

// A line needs two points, and a series with no value above zero is hidden too, including one made
// up of net refunds.
bool RevenueTabRules::showsSparkline(const std::vector<double>& values) {
    return values.size() >= 2 && std::any_of(values.begin(), values.end(), [](double v) { return v > 0; });
}

// The scale is the first row, not the total: 30 against a first value of 120 gives 0.25, and the
// first row itself gives 1. A first value of zero or less gives 0 and so avoids the division.
double RevenueTabRules::shareFraction(double value, double first) {
    return first > 0 ? value / first : 0;
}

double RevenueTabRules::shareBarWidth(double trackWidth, double fraction) {
    // An infinite or NaN fraction is taken as 0 and ends as the stub.
    const double width = std::isfinite(fraction) ? trackWidth * fraction : 0;
    // On a track of 100, a fraction of 0.25 gives 25, 0.005 is raised to 2 and 1.4 is cut to 100.
    // The upper bound is itself at least 2, so a track not yet laid out, with width 0, still gives
    // 2.
    return std::min(std::max(width, 2.0), std::max(trackWidth, 2.0));
}

// Each rank loses 0.06: rank 0 is at 1, rank 5 at 0.7, and from rank 12 on the floor of 0.3 keeps
// the tint visible.
double RevenueTabRules::countryTintOpacity(std::size_t rank) {
    return std::max(1 - 0.06 * double(rank), 0.3);
}

std::string RevenueTabRules::scopeHelp(const std::string& name) {
    return "Click to scope the chart + KPIs to " + name + " only.";
}

// The name has to match an entry exactly, including its case; any other source gets the dotted
// circle.
std::string RevenueTabRules::sourceSymbol(const std::string& source) {
    static const std::pair<const char*, const char*> table[] = {
        {"App Store Search", "magnifyingglass"},
        {"App Store Browse", "rectangle.grid.2x2"},
        {"Today", "newspaper"},
        {"App Store Promotion", "megaphone"},
        {"Web Referrer", "globe"},
        {"App Referrer", "app.connected.to.app.below.fill"},
        {"App Clips", "appclip"},
        {"Institutional Purchase", "building.columns"},
        {"Other", "questionmark.diamond"}};
    for (const auto& [name, symbol] : table)
        if (source == name)
            return symbol;
    return "circle.dotted";
}

std::map<std::string, std::int64_t> RevenueTabRules::downloadsBySource(
    const std::vector<RevenueDerivation::SourceSlice>& downloads) {
    std::map<std::string, std::int64_t> bySource;
    for (const auto& slice : downloads)
        bySource.emplace(slice.source, slice.value);  // a repeated name keeps its first value
    return bySource;
}

// 12 downloads on 400 impressions give "3.0% → DLs". Without impressions the result is empty, so
// the caller can leave the ratio out, where conversion would return a dash.
std::optional<std::string> RevenueTabRules::downloadRatio(std::int64_t impressions, std::int64_t downloads) {
    if (impressions <= 0)
        return std::nullopt;
    return percentOf(double(downloads) / double(impressions)) + " \u2192 DLs";
}

std::string RevenueTabRules::sourceHelp(const std::string& source) {
    return "Click to scope the funnel and proceeds chart to " + source + " only.";
}

// The values are given in the field order of FunnelTotals; since all four have the same type, a
// swap would compile unnoticed. Paid units become 0 while a source is selected, so they cannot
// bring up the funnel for that source on their own.
RevenueTabRules::FunnelTotals RevenueTabRules::funnelTotals(const RevenueDerivation::Derived& derived,
                                                            bool sourceSelected) {
    return {RevenueDerivation::sumOfTotals(derived.funnelImpressionsForChart),
            RevenueDerivation::sumOfTotals(derived.funnelPageViewsForChart),
            RevenueDerivation::sumOfTotals(derived.funnelFirstTimeDownloadsForChart),
            sourceSelected ? 0 : derived.totalPaidUnits};
}

// The fetch status decides first, so totals above zero do not show while a request is pending or
// has failed. Only ok goes on to the totals, where one positive figure is enough for the funnel.
RevenueTabRules::AnalyticsShown RevenueTabRules::analyticsShown(const FetchStatus& status,
                                                                const FunnelTotals& totals) {
    switch (status.kind()) {
        case FetchStatus::Kind::requestJustCreated:
            return AnalyticsShown::justCreated;
        case FetchStatus::Kind::requestPropagating:
            return AnalyticsShown::propagating;
        case FetchStatus::Kind::failed:
            return AnalyticsShown::failed;
        case FetchStatus::Kind::ok:
            break;
    }
    const bool any =
        totals.impressions > 0 || totals.pageViews > 0 || totals.downloads > 0 || totals.paidUnits > 0;
    return any ? AnalyticsShown::funnel : AnalyticsShown::noActivity;
}

// Converts to double before dividing, as whole numbers would drop the fraction: 45 of 1800 gives
// "2.5%". The rate is not capped, so a step larger than the one before it reads above 100%.
std::string RevenueTabRules::conversion(std::int64_t previous, std::int64_t next) {
    if (previous <= 0)
        return "\u2014";
    return percentOf(double(next) / double(previous));
}

std::string RevenueTabRules::percentOf(double rate) {
    if (!std::isfinite(rate))
        return "\u2014";
    return numbers::formatFixed(rate * 100, 1) + "%";
}

// hasAnalysis counts only once the run is done: a run in progress or a failed one is shown as such
// even if an earlier analysis exists, and a finished run without a result goes back to idle.
RevenueTabRules::AIState RevenueTabRules::aiState(const RevenueController::AnalysisStatus& status,
                                                  bool hasAnalysis) {
    using Kind = RevenueController::AnalysisStatus::Kind;
    switch (status.kind) {
        case Kind::running:
            return AIState::running;
        case Kind::done:
            return hasAnalysis ? AIState::result : AIState::idle;
        case Kind::failed:
            return AIState::failed;
        case Kind::idle:
            break;
    }
    return AIState::idle;
}

// The low case leaves the switch for the return at the end, so every path returns a badge and a
// value outside the cases reads as LOW.
RevenueTabRules::Badge RevenueTabRules::confidenceBadge(AnalysisResult::Confidence confidence) {
    switch (confidence) {
        case AnalysisResult::Confidence::high:
            return {"HIGH", RevenueTint::success};
        case AnalysisResult::Confidence::medium:
            return {"MEDIUM", RevenueTint::warning};
        case AnalysisResult::Confidence::low:
            break;
    }
    return {"LOW", RevenueTint::secondary};
}

// Built like confidenceBadge, with the neutral glyph as the one for whatever is neither positive
// nor negative.
RevenueTabRules::Glyph RevenueTabRules::findingGlyph(AnalysisResult::Finding::Kind kind) {
    switch (kind) {
        case AnalysisResult::Finding::Kind::positive:
            return {"arrow.up.circle.fill", RevenueTint::success};
        case AnalysisResult::Finding::Kind::negative:
            return {"arrow.down.circle.fill", RevenueTint::danger};
        case AnalysisResult::Finding::Kind::neutral:
            break;
    }
    return {"circle.fill", RevenueTint::info};
}

}  // namespace vantrel::app
