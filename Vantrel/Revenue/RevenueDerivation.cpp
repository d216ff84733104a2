/*
 * Computes the revenue figures from two compact windows and the funnel data in one run of a
 * short-lived Pass. The run settles the rates in use, works out one conversion per entry of each
 * window's currency table, and then walks the rows: once per window for the totals, and again over
 * the current window for the country and SKU breakdowns when a currency is selected. What the
 * checked sums refuse is gathered in a LeftOut per window or in the list of left-out figures. The
 * public static helpers also work on their own, without a Pass.
 */
#include "Vantrel/Revenue/RevenueDerivation.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <set>
#include <unordered_map>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "Core/Foundation/Text.hpp"
#include "Core/Revenue/PacificDays.hpp"
#include "Vantrel/Revenue/CheckedSums.hpp"

namespace vantrel::app {
namespace {

using Derived = RevenueDerivation::Derived;

// How one currency of a list comes into the selected one: not at all, as it stands, or by the rates.
struct Conversion {
    // A fresh value converts nothing, so a currency that conversionsOf passes over stays
    // impossible.
    bool possible = false;
    bool same = false;
    double from = 1;
    double to = 1;

    std::optional<double> apply(double amount) const {
        if (!possible || !std::isfinite(amount))
            return std::nullopt;
        // Divides by the source rate and multiplies by the target's: with `from` 0.5 and `to` 2,
        // an amount of 10 becomes 20 and then 40. A finite amount can still overflow here, hence
        // the second check on the result.
        const double converted = same ? amount : amount / from * to;
        return std::isfinite(converted) ? std::optional(converted) : std::nullopt;
    }
};

// The result runs parallel to `list.currencies`, so a row's currency index picks its conversion
// directly and codes are looked up once per currency, not once per row. Without a target every
// entry stays impossible.
std::vector<Conversion> conversionsOf(const RevenueDayList& list, const std::optional<std::string>& target,
                                      const FXRates* rates) {
    std::vector<Conversion> conversions(list.currencies.size());
    if (!target)
        return conversions;
    for (std::size_t i = 0; i < list.currencies.size(); ++i) {
        const std::string& code = list.currencies[i];
        Conversion& conversion = conversions[i];
        // The selected currency needs no rate, so its amounts count even when `rates` is null.
        if (code == *target) {
            conversion.possible = conversion.same = true;
            continue;
        }
        if (!rates)
            continue;
        const auto source = rates->rates.find(code);
        const auto goal = rates->rates.find(*target);
        // Written as !(x > 0) so that a NaN source rate is refused along with zero and negative
        // ones; apply divides by this rate.
        if (source == rates->rates.end() || goal == rates->rates.end() || !(source->second > 0))
            continue;
        conversion = {true, false, source->second, goal->second};
    }
    return conversions;
}

// `conversions` must have been made from the list the row belongs to, since the row's index is
// used unchecked. noCurrency is -1 and has to be caught before it becomes an index.
std::optional<double> converted(const RevenueRow& row, const std::vector<Conversion>& conversions) {
    if (row.currency == RevenueRow::noCurrency)
        return std::nullopt;
    return conversions[std::size_t(row.currency)].apply(row.nativeProceeds);
}

using LeftOutFigure = RevenueDerivation::LeftOutFigure;

// The figures of a row, or the sums of a day, a window or a slice. A row joins a sum whole or not at
// all: when one of its figures would leave its range, none is added.
struct Figures {
    std::int64_t units = 0;
    std::int64_t paidUnits = 0;
    double proceeds = 0;

    // This sum with `row` added, or absent when a figure would leave its range.
    std::optional<Figures> plus(const Figures& row) const {
        // Works on a copy, so units already added are dropped with it when the paid units or the
        // proceeds then fail to fit.
        Figures sum = *this;
        if (addChecked(sum.units, row.units) && addChecked(sum.paidUnits, row.paidUnits) &&
            addChecked(sum.proceeds, row.proceeds))
            return sum;
        return std::nullopt;
    }
};

using app::addChecked;

// Leaves `sum` as it was when the row does not fit. This overload would hide the scalar ones of
// the enclosing namespace from code below it, which is why the using declaration above brings them
// in.
bool addChecked(Figures& sum, const Figures& row) {
    const auto next = sum.plus(row);
    if (next)
        sum = *next;
    return next.has_value();
}

// Adds a row's units and its money to every sum, each part only where it fits in all of them, so a
// bad units cell never drops the row's money nor the money its units; false when a part was left out.
bool addApart(std::initializer_list<Figures*> sums, const Figures& row) {
    const auto addUnits = [&](Figures& sum) {
        return addChecked(sum.units, row.units) && addChecked(sum.paidUnits, row.paidUnits);
    };
    const auto addMoney = [&](Figures& sum) { return addChecked(sum.proceeds, row.proceeds); };
    // Tries the addition on a copy of each sum, because addUnits may already have changed `units`
    // by the time `paidUnits` refuses.
    const auto fitsAll = [&](const auto& add) {
        return std::all_of(sums.begin(), sums.end(), [&](const Figures* sum) {
            Figures probe = *sum;
            return add(probe);
        });
    };
    // Both answers are settled before any sum changes, which keeps the sums in agreement. With the
    // day at 0 units and the window 3 short of the 64-bit maximum, a row of 5 units fits the day
    // but not the window, so neither takes the units, while money that fits is still added to
    // both.
    const bool units = fitsAll(addUnits);
    const bool money = fitsAll(addMoney);
    for (Figures* sum : sums) {
        if (units)
            addUnits(*sum);
        if (money)
            addMoney(*sum);
    }
    return units && money;
}

// Absent when the row has no date or its text does not parse as a day; topSources still counts
// such a row, while dailyTotals drops it.
std::optional<TimePoint> dayOf(const AnalyticsReportRow& row) {
    const auto text = row.dateString();
    return text ? PacificDays::parseDay(*text) : std::nullopt;
}

void name(std::vector<LeftOutFigure>* leftOut, LeftOutFigure figure) {
    if (leftOut)
        leftOut->push_back(std::move(figure));
}

// Rows left out of the sums, each named once whichever sum refused it.
class LeftOut {
public:
    LeftOut(const RevenueDayList& list, bool previous) : list_(list), previous_(previous) {}

    void add(std::size_t day, std::size_t row) {
        // The same row can be refused by the window totals, the country slices and the SKU slices;
        // its day and row positions identify it, so later refusals add nothing.
        if (!seen_.insert({day, row}).second)
            return;
        const RevenueRow& left = list_.days[day].rows[row];
        rows_.push_back({list_.days[day].date, left.sku.value_or(""), left.country.value_or(""), previous_});
    }
    void appendTo(std::vector<RevenueDerivation::LeftOutRow>& rows) {
        rows.insert(rows.end(), rows_.begin(), rows_.end());
    }

private:
    const RevenueDayList& list_;
    bool previous_;
    std::set<std::pair<std::size_t, std::size_t>> seen_;
    std::vector<RevenueDerivation::LeftOutRow> rows_;
};

// Good for a single run, since run moves `output_` away. It keeps a reference to the input, which
// itself holds references, so all of that data must outlive the pass.
class Pass {
public:
    explicit Pass(const RevenueDerivation::Input& in)
        : in_(in), leftOutCurrent_(in.current, false), leftOutPrevious_(in.previous, true) {}

    RevenueDerivation::Output run() {
        const auto& selection = in_.selection;
        // The store's table is used only when conversion is on and it supports the selected
        // currency. Otherwise `ratesInUse` stays absent, and amounts already in the selected
        // currency are the ones that still count.
        const FXRates* candidate = selection.convertsCurrencies ? in_.storeRates : nullptr;
        if (selection.currency && candidate && candidate->supports(*selection.currency))
            output_.ratesInUse = *candidate;
        const FXRates* rates = output_.ratesInUse ? &*output_.ratesInUse : nullptr;
        // Each window has its own currency table, so the same index can mean different currencies
        // in the two and the conversions cannot be shared. They must be ready before the row walks
        // below.
        currentConversions_ = conversionsOf(in_.current, selection.currency, rates);
        previousConversions_ = conversionsOf(in_.previous, selection.currency, rates);

        Derived& derived = output_.derived;
        currentWindow(derived);
        previousWindow(derived);
        if (selection.currency) {
            countries(derived);
            skus(derived);
        }
        sources(derived);
        funnelSeries(derived);
        // Appended after the breakdowns, because those may refuse current rows that the window
        // totals took.
        leftOutCurrent_.appendTo(derived.leftOutRows);
        leftOutPrevious_.appendTo(derived.leftOutRows);
        return std::move(output_);
    }

private:
    // The filters compare optionals, so a row without an SKU or country fails once that filter is
    // set.
    bool passesFilters(const RevenueRow& row) const {
        if (!row.owned)
            return false;
        if (in_.selection.sku && row.sku != in_.selection.sku)
            return false;
        if (in_.selection.country && row.country != in_.selection.country)
            return false;
        return true;
    }

    // Fills the daily series, the totals, the activity figures and the currencies on offer in one
    // walk. Units are totalled even without a selected currency; the series and the proceeds need
    // one.
    void currentWindow(Derived& derived) {
        const auto& selection = in_.selection;
        std::vector<double> currencySums(in_.current.currencies.size(), 0);
        std::vector<bool> offered(in_.current.currencies.size(), false);
        std::set<std::string> unconverted;
        std::set<std::string_view> activeCountries;
        Figures window;
        for (std::size_t dayIndex = 0; dayIndex < in_.current.days.size(); ++dayIndex) {
            const auto& day = in_.current.days[dayIndex];
            Figures dayFigures;
            for (std::size_t rowIndex = 0; rowIndex < day.rows.size(); ++rowIndex) {
                const auto& row = day.rows[rowIndex];
                if (!passesFilters(row))
                    continue;
                const bool finiteNonZero = std::isfinite(row.nativeProceeds) && row.nativeProceeds != 0;
                if (row.currency != RevenueRow::noCurrency && finiteNonZero) {
                    // These sums only order the currencies on offer; the totals may still take the row.
                    if (!addChecked(currencySums[std::size_t(row.currency)], row.nativeProceeds))
                        derived.leftOutFigures.push_back(
                            {day.date, *in_.current.currencyOf(row), "Proceeds by currency"});
                    // Set even when the sum above refused the amount, so the currency is still
                    // offered, ranked by what its sum could take.
                    offered[std::size_t(row.currency)] = true;
                }
                // Units count as paid when the row's native proceeds are positive: 3 units at 0.70
                // give 3 paid units, 3 free ones give 0, and a row of -1 unit at 0.70 lowers
                // `units` but leaves `paidUnits` alone. The test uses the native amount, so it
                // does not depend on a conversion being possible.
                Figures figures{row.units, row.nativeProceeds > 0 ? row.units : 0, 0};
                if (selection.currency) {
                    // A failed conversion leaves the proceeds at 0 and the units in place. The
                    // currency is reported only while converting, and only for an amount that
                    // would have mattered, so zero and non-finite amounts do not put it on the
                    // list.
                    if (const auto amount = converted(row, currentConversions_))
                        figures.proceeds = *amount;
                    else if (selection.convertsCurrencies && finiteNonZero &&
                             row.currency != RevenueRow::noCurrency)
                        unconverted.insert(*in_.current.currencyOf(row));
                }
                if (!addApart({&dayFigures, &window}, figures))
                    leftOutCurrent_.add(dayIndex, rowIndex);
                // Looks at the row itself and not at the sums, so a row that was left out above
                // still counts as activity. A row with neither positive units nor positive
                // proceeds, such as a pure refund, does not.
                if (row.units > 0 || row.nativeProceeds > 0) {
                    derived.hasData = true;
                    if (row.country && !row.country->empty())
                        activeCountries.insert(*row.country);
                }
            }
            // A day without matching rows still gets a point with zeros, so the series has one
            // point per day of the list; `published` tells a day whose report status is ok from
            // the others.
            if (selection.currency)
                derived.dailySeries.push_back(
                    {day.date, dayFigures.proceeds, dayFigures.units, dayFigures.paidUnits,
                     day.status.kind() == SalesReportService::DayResult::Status::Kind::ok});
        }
        derived.totalUnits = window.units;
        derived.totalPaidUnits = window.paidUnits;
        if (selection.currency)
            derived.totalProceeds = window.proceeds;
        derived.activeCountryCount = std::int64_t(activeCountries.size());
        derived.unconvertedCurrencies.assign(unconverted.begin(), unconverted.end());

        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < offered.size(); ++i)
            if (offered[i])
                order.push_back(i);
        // Largest native sum first, with no conversion between currencies: 5000 JPY comes before
        // 40 USD. Equal sums keep the order of the currency table.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return currencySums[a] > currencySums[b]; });
        for (const auto i : order)
            derived.availableCurrencies.push_back(in_.current.currencies[i]);
    }

    void previousWindow(Derived& derived) {
        Figures window;
        for (std::size_t dayIndex = 0; dayIndex < in_.previous.days.size(); ++dayIndex) {
            const auto& rows = in_.previous.days[dayIndex].rows;
            for (std::size_t rowIndex = 0; rowIndex < rows.size(); ++rowIndex) {
                const auto& row = rows[rowIndex];
                if (!passesFilters(row))
                    continue;
                // An amount that cannot be converted becomes 0 so that the row's units still reach
                // the total. Paid units are passed as 0 because no figure of the previous window
                // reports them.
                const Figures figures{
                    row.units, 0,
                    in_.selection.currency ? converted(row, previousConversions_).value_or(0) : 0};
                if (!addApart({&window}, figures))
                    leftOutPrevious_.add(dayIndex, rowIndex);
            }
        }
        derived.previousTotalUnits = window.units;
        derived.previousTotalProceeds = window.proceeds;
    }

    // Applies the SKU filter but not the country filter, so choosing a country does not reduce the
    // list to that one. The map's keys are views into the input's rows, which stay unchanged
    // during the pass.
    void countries(Derived& derived) {
        std::unordered_map<std::string_view, Figures> byCountry;
        for (std::size_t dayIndex = 0; dayIndex < in_.current.days.size(); ++dayIndex) {
            const auto& rows = in_.current.days[dayIndex].rows;
            for (std::size_t rowIndex = 0; rowIndex < rows.size(); ++rowIndex) {
                const auto& row = rows[rowIndex];
                if (!row.owned || (in_.selection.sku && row.sku != in_.selection.sku))
                    continue;
                // Unlike in the window totals, a row without a convertible amount is skipped
                // whole, units included, so the slices' units can add up to less than
                // `totalUnits`.
                const auto amount = converted(row, currentConversions_);
                if (!amount || !row.country || row.country->empty())
                    continue;
                if (!addChecked(byCountry[*row.country], {row.units, 0, *amount}))
                    leftOutCurrent_.add(dayIndex, rowIndex);
            }
        }
        std::vector<CountrySlice> slices;
        for (const auto& [code, sum] : byCountry)
            slices.push_back({std::string(code), sum.units, sum.proceeds});
        std::stable_sort(slices.begin(), slices.end(),
                         [](const auto& a, const auto& b) { return a.proceeds > b.proceeds; });
        // With 13 countries the ten with the highest proceeds stay and the last three are merged,
        // giving 11 entries; exactly ten are left as they are. The slices must be sorted by now,
        // since the cut goes by position.
        if (slices.size() > RevenueDerivation::countryCut) {
            Figures other;
            for (std::size_t i = RevenueDerivation::countryCut; i < slices.size(); ++i)
                if (!addChecked(other, {slices[i].units, 0, slices[i].proceeds}))
                    derived.leftOutFigures.push_back({std::nullopt, slices[i].country, "Other countries"});
            slices.resize(RevenueDerivation::countryCut);
            slices.push_back({"Other", other.units, other.proceeds});
        }
        derived.topCountries = std::move(slices);
    }

    // Applies the country filter but not the SKU filter, so choosing an SKU leaves the other
    // slices in the list. There is no cut and no "Other" entry here.
    void skus(Derived& derived) {
        std::unordered_map<std::string_view, std::pair<SKUSlice, Figures>> bySKU;
        for (std::size_t dayIndex = 0; dayIndex < in_.current.days.size(); ++dayIndex) {
            const auto& rows = in_.current.days[dayIndex].rows;
            for (std::size_t rowIndex = 0; rowIndex < rows.size(); ++rowIndex) {
                const auto& row = rows[rowIndex];
                const auto amount = converted(row, currentConversions_);
                if (!amount || !row.sku || row.sku->empty())
                    continue;
                if (in_.selection.country && row.country != in_.selection.country)
                    continue;
                auto [slot, added] = bySKU.try_emplace(*row.sku);
                auto& [slice, sum] = slot->second;
                // The first row of an SKU creates its slice, with the SKU standing in for a
                // missing title. Later rows that carry a title replace it, so the last title in
                // day and row order is the one shown.
                if (added) {
                    slice.sku = *row.sku;
                    slice.title = row.title.value_or(*row.sku);
                    slice.matchesCurrentApp = *row.sku == in_.bundleId;
                } else if (row.title) {
                    slice.title = *row.title;
                }
                if (!addChecked(sum, {row.units, 0, *amount}))
                    leftOutCurrent_.add(dayIndex, rowIndex);
            }
        }
        // The sums are kept apart from the slices during the walk so that addChecked can take or
        // refuse a row as a whole; they are copied over once they are final.
        for (auto& [sku, entry] : bySKU) {
            auto& [slice, sum] = entry;
            slice.units = sum.units;
            slice.proceeds = sum.proceeds;
            derived.skuBreakdown.push_back(std::move(slice));
        }
        std::stable_sort(derived.skuBreakdown.begin(), derived.skuBreakdown.end(),
                         [](const auto& a, const auto& b) { return a.proceeds > b.proceeds; });
    }

    // Reads the funnel's rows without the source filter, so the breakdowns keep listing the other
    // sources while one is selected.
    void sources(Derived& derived) const {
        auto* leftOut = &derived.leftOutFigures;
        derived.topImpressionSources =
            RevenueDerivation::topSources(in_.funnel.engagementRows, "Impressions", leftOut);
        derived.topPageViewSources =
            RevenueDerivation::topSources(in_.funnel.engagementRows, "Product Page Views", leftOut);
        derived.topDownloadSources =
            RevenueDerivation::topSources(in_.funnel.downloadRows, "Total Downloads", leftOut);
    }

    void funnelSeries(Derived& derived) const {
        const auto& funnel = in_.funnel;
        auto* leftOut = &derived.leftOutFigures;
        // Without a source filter the funnel's own daily series are taken as they are. With one,
        // the series are rebuilt from the matching rows, and the downloads then carry no
        // unique-device counts.
        if (!in_.selection.source) {
            derived.funnelImpressionsForChart = funnel.impressions;
            derived.funnelPageViewsForChart = funnel.productPageViews;
            derived.funnelFirstTimeDownloadsForChart = funnel.firstTimeDownloads;
        } else {
            const auto engagement =
                RevenueDerivation::rowsFromSource(funnel.engagementRows, *in_.selection.source);
            const auto downloads =
                RevenueDerivation::rowsFromSource(funnel.downloadRows, *in_.selection.source);
            derived.funnelImpressionsForChart = RevenueDerivation::dailyTotals(
                engagement, "Impressions", "Impressions Unique Device", leftOut);
            derived.funnelPageViewsForChart = RevenueDerivation::dailyTotals(
                engagement, "Product Page Views", "Product Page Views Unique Device", leftOut);
            derived.funnelFirstTimeDownloadsForChart =
                RevenueDerivation::dailyTotals(downloads, "First-Time Downloads", std::nullopt, leftOut);
        }
        // The funnel shows these series' totals; a day they cannot take is named here.
        RevenueDerivation::sumOfTotals(derived.funnelImpressionsForChart, "Impressions", leftOut);
        // The returned sums are dropped in these calls; they are made for the names they add to
        // `leftOut`.
        RevenueDerivation::sumOfTotals(derived.funnelPageViewsForChart, "Product Page Views", leftOut);
        RevenueDerivation::sumOfTotals(derived.funnelFirstTimeDownloadsForChart, "First-Time Downloads",
                                       leftOut);
    }

    using DailyPoint = RevenueDerivation::DailyPoint;
    using CountrySlice = RevenueDerivation::CountrySlice;
    using SKUSlice = RevenueDerivation::SKUSlice;

    const RevenueDerivation::Input& in_;
    LeftOut leftOutCurrent_;
    LeftOut leftOutPrevious_;
    std::vector<Conversion> currentConversions_;
    std::vector<Conversion> previousConversions_;
    RevenueDerivation::Output output_;
};

}  // namespace

RevenueDerivation::Output RevenueDerivation::derive(const Input& in) {
    return Pass(in).run();
}

std::vector<RevenueDerivation::SourceSlice> RevenueDerivation::topSources(
    const std::vector<AnalyticsReportRow>& rows, const std::string& measure,
    std::vector<LeftOutFigure>* leftOut) {
    std::unordered_map<std::string, std::int64_t> sums;
    // Rows without a source type are skipped. A refused value leaves the earlier sum of its source
    // in place, so the source keeps its slice.
    for (const auto& row : rows)
        if (auto source = row.sourceType(); source && !addChecked(sums[*source], row.intColumn(measure)))
            name(leftOut, {dayOf(row), *source, measure});
    std::vector<SourceSlice> slices;
    for (auto& [source, value] : sums)
        slices.push_back({source, value});
    // The map yields its entries in no fixed order, so equal values are ordered by name to give
    // the same list, and the same cut, each time.
    std::sort(slices.begin(), slices.end(), [](const auto& a, const auto& b) {
        return a.value != b.value ? a.value > b.value : a.source < b.source;
    });
    // With 9 sources the top six stay and the other three become "Other", which goes last whatever
    // its value. A slice that no longer fits there is named without a date, as it covers the whole
    // window.
    if (slices.size() > sourceCut) {
        SourceSlice other{"Other", 0};
        for (std::size_t i = sourceCut; i < slices.size(); ++i)
            if (!addChecked(other.value, slices[i].value))
                name(leftOut, {std::nullopt, slices[i].source, measure + " of other sources"});
        slices.resize(sourceCut);
        slices.push_back(std::move(other));
    }
    return slices;
}

// Copies the matching rows in their order; a row without a source type matches no source, not even
// an empty one.
std::vector<AnalyticsReportRow> RevenueDerivation::rowsFromSource(const std::vector<AnalyticsReportRow>& rows,
                                                                  const std::string& source) {
    std::vector<AnalyticsReportRow> matching;
    for (const auto& row : rows)
        if (row.sourceType() == source)
            matching.push_back(row);
    return matching;
}

std::vector<AnalyticsReportService::DailyValue> RevenueDerivation::dailyTotals(
    const std::vector<AnalyticsReportRow>& rows, const std::string& column,
    const std::optional<std::string>& unique, std::vector<LeftOutFigure>* leftOut) {
    // Keyed by day, so the values come out in ascending date order whatever the order of the rows.
    // Days without rows are absent, not zero. Each pair holds the total and the unique count,
    // which are checked separately, so one can refuse a value the other takes.
    std::map<TimePoint, std::pair<std::int64_t, std::int64_t>> byDay;
    for (const auto& row : rows) {
        const auto day = dayOf(row);
        if (!day)
            continue;
        auto& sums = byDay[*day];
        if (!addChecked(sums.first, row.intColumn(column)))
            name(leftOut, {day, row.sourceType().value_or(""), column});
        if (unique && !addChecked(sums.second, row.intColumn(*unique)))
            name(leftOut, {day, row.sourceType().value_or(""), *unique});
    }
    std::vector<AnalyticsReportService::DailyValue> values;
    for (const auto& [day, sums] : byDay)
        values.push_back({day, sums.first, unique ? std::optional(sums.second) : std::nullopt});
    return values;
}

std::string RevenueDerivation::countryName(const std::string& code) {
    // "Other" is the label of the merged slice and not a region code, so it must not reach the
    // locale lookup.
    if (code == "Other")
        return code;
    const std::string region = text::uppercased(code);
    // The empty language makes a locale of the region alone, whose country name ICU then gives in
    // the default locale's language.
    const icu::Locale place("", region.c_str());
    icu::UnicodeString name;
    place.getDisplayCountry(icu::Locale::getDefault(), name);
    std::string text;
    name.toUTF8String(text);
    return text.empty() ? region : text;
}

std::string RevenueDerivation::flagEmoji(const std::string& code) {
    const std::string letters = text::uppercased(code);
    const bool twoLetters = letters.size() == 2 && std::all_of(letters.begin(), letters.end(),
                                                               [](char c) { return c >= 'A' && c <= 'Z'; });
    std::string flag;
    if (!twoLetters) {
        text::appendUTF8(flag, U'\U0001F310');
        return flag;
    }
    // Shifts each letter to its regional indicator symbol, and a pair of those is displayed as a
    // flag. 'A' is 65, and 65 + 127397 = 127462, which is U+1F1E6, the indicator for A. The check
    // above matters because other characters would land outside that block.
    for (const char letter : letters)
        text::appendUTF8(flag, char32_t(letter) + 127397);
    return flag;
}

// A total that does not fit is skipped and the sum goes on with the following days, so the result
// covers the days that could be added. An empty list gives 0.
std::int64_t RevenueDerivation::sumOfTotals(const std::vector<AnalyticsReportService::DailyValue>& values,
                                            const std::string& measure, std::vector<LeftOutFigure>* leftOut) {
    std::int64_t sum = 0;
    for (const auto& value : values)
        if (!addChecked(sum, value.total))
            name(leftOut, {value.date, "", measure});
    return sum;
}

}  // namespace vantrel::app
