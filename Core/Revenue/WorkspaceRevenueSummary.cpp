/*
 * Condenses two lists of daily sales results into one summary of proceeds, downloads and per-app
 * shares, converts it to a single currency, and writes and reads it as JSON. `make` first reads
 * every row into small numeric facts and borrowed identifiers, which also fixes the set of
 * currencies; only then can the sum arrays be sized. It picks a main currency from the current
 * totals, and the headline, daily and per-app figures are given in that one, with maps beside them
 * for all currencies. Conversion works from those maps alone, so it also works on a summary read
 * back from JSON.
 */
#include "Core/Revenue/WorkspaceRevenueSummary.hpp"

#include <algorithm>
#include <cmath>

#include "Core/Foundation/Numbers.hpp"
#include "Core/Revenue/SalesRowAttribution.hpp"
#include "Core/Revenue/SalesRowOwners.hpp"

namespace vantrel {

namespace {

using Day = SalesReportService::DayResult;

// Currency codes by number, so a row's facts carry no string and sums index arrays.
class CurrencyCodes {
public:
    // Stands for no currency and is no valid index, so it must be tested before a number is used
    // on an array.
    static constexpr int none = -1;

    // A row's "Currency of Proceeds" cell; absent or empty is no currency.
    int intern(std::optional<std::string_view> cell) {
        if (!cell || cell->empty())
            return none;
        // Checks the previous row's currency first, which spares the linear search in a run of
        // equal codes.
        if (last_ != none && codes_[static_cast<std::size_t>(last_)] == *cell)
            return last_;
        last_ = indexOf(*cell);
        if (last_ == none) {
            // Numbers follow first appearance and are never reassigned, so facts made earlier stay
            // valid as new codes arrive.
            codes_.emplace_back(*cell);
            last_ = static_cast<int>(codes_.size() - 1);
        }
        return last_;
    }
    int find(const std::optional<std::string>& code) const { return code ? indexOf(*code) : none; }
    int indexOf(std::string_view code) const {
        const auto found = std::find(codes_.begin(), codes_.end(), code);
        return found == codes_.end() ? none : static_cast<int>(found - codes_.begin());
    }
    std::size_t size() const { return codes_.size(); }
    const std::string& code(std::size_t index) const { return codes_[index]; }

private:
    std::vector<std::string> codes_;
    int last_ = none;  // rows in a run often share their currency
};

// What the sums need of a row, read once: every app and every day reuses it.
struct Fact {
    double proceeds = 0;
    std::int64_t units = 0;
    int currency = CurrencyCodes::none;
    bool download = false;
};

// May add a currency to `codes`, so sums sized by `codes.size()` have to be created after the last
// row went through here.
Fact factOf(const SalesReportRow& row, CurrencyCodes& codes) {
    Fact fact;
    fact.units = row.units();
    fact.proceeds = SalesReportRow::proceeds(row.perUnitProceeds(), fact.units);
    fact.currency = codes.intern(row.cell(SalesReportRow::Field::proceedsCurrency));
    fact.download = row.isFirstTimeDownload();
    return fact;
}

// Adds an amount unless the sum would leave the range of a double: that row counts 0, like an
// unreadable cell, so no total turns infinite (or NaN further on) and the summary stays storable.
void addAmount(double& sum, double amount) {
    if (std::isfinite(sum + amount))
        sum += amount;
}

// The same for downloads: a row whose units would carry the sum past the 64-bit range counts 0.
void addDownloads(std::int64_t& sum, const Fact& fact) {
    if (fact.download)
        sum = numbers::checkedSum(sum, fact.units).value_or(sum);
}

// Sums of some rows per currency, each in row order. A currency is "touched" by a row with non-zero
// proceeds: only those are listed per currency, while totals count every row.
struct CurrencySums {
    // Indexed by the numbers of `CurrencyCodes`, as is `touched`.
    std::vector<double> amounts;
    // Remembers activity apart from the amount: a sale of 5 and a refund of -5 leave 0 in
    // `amounts`, yet the currency stays touched.
    std::vector<bool> touched;
    std::int64_t downloads = 0;

    explicit CurrencySums(std::size_t currencies) : amounts(currencies, 0.0), touched(currencies, false) {}

    void add(const Fact& fact) {
        // A row without a currency adds to no amount, but its downloads still count below.
        if (fact.currency != CurrencyCodes::none) {
            const auto index = static_cast<std::size_t>(fact.currency);
            addAmount(amounts[index], fact.proceeds);
            if (fact.proceeds != 0)
                touched[index] = true;
        }
        addDownloads(downloads, fact);
    }
    // No currency gives 0, so callers can pass the main currency without checking whether there is
    // one.
    double in(int currency) const {
        return currency == CurrencyCodes::none ? 0 : amounts[static_cast<std::size_t>(currency)];
    }
    // Lists a touched currency even when its sum is 0; a caller that wants only non-zero sums has
    // to filter them.
    std::map<std::string, double> touchedByCode(const CurrencyCodes& codes) const {
        std::map<std::string, double> sums;
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            if (touched[i])
                sums[codes.code(i)] = amounts[i];
        }
        return sums;
    }
};

// The rows an app learns SKUs from (its Apple ID, no parent, an SKU); a row repeating the SKU before
// it teaches nothing new, so it is left out.
struct LearningRows {
    std::vector<SalesRowAttribution::IdentifierViews> rows;

    // Only the row before is compared, so SKUs A, A, B, A are kept as A, B, A; the attribution's
    // set absorbs the remaining repeat.
    void add(const SalesRowAttribution::IdentifierViews& row) {
        if (rows.empty() || rows.back().sku != row.sku)
            rows.push_back(row);
    }
};

// Each app's attribution, learning only from the rows of its own Apple ID (the only ones it learns
// from), so the rows are scanned once for all apps. Rows of one app tend to follow each other, so the
// last Apple ID's rows are kept at hand.
std::vector<SalesRowAttribution> attributionsOf(
    const std::vector<WorkspaceRevenueSummary::AppRef>& apps,
    const std::vector<SalesRowAttribution::IdentifierViews>& rows) {
    // Holds an entry for every app's Apple ID before the rows are read. No entry is added later,
    // and `std::less<>` lets a view be looked up without making a string.
    std::map<std::string, LearningRows, std::less<>> rowsByAppleId;
    for (const auto& app : apps) {
        if (const auto id = SalesRowAttribution::trimmed(app.appStoreId))
            rowsByAppleId.try_emplace(*id);
    }
    std::optional<std::string_view> lastId;
    LearningRows* last = nullptr;
    for (const auto& row : rows) {
        // The same conditions under which an attribution learns an SKU, so the rows dropped here
        // would have taught it nothing.
        if (!row.appleIdentifier || row.parentIdentifier || !row.sku)
            continue;
        // `lastId` starts absent, so the first row that gets here always does a lookup. An Apple
        // ID of no listed app is remembered with a null `last`, and its further rows are skipped
        // without another search.
        if (row.appleIdentifier != lastId) {
            const auto found = rowsByAppleId.find(*row.appleIdentifier);
            last = found == rowsByAppleId.end() ? nullptr : &found->second;
            lastId = row.appleIdentifier;
        }
        if (last)
            last->add(row);
    }
    // Gives the reference below something lasting to bind to when an app has no Apple ID.
    static const std::vector<SalesRowAttribution::IdentifierViews> none;
    std::vector<SalesRowAttribution> attributions;
    attributions.reserve(apps.size());
    for (const auto& app : apps) {
        const auto id = SalesRowAttribution::trimmed(app.appStoreId);
        // The lookup needs no check for a miss, since the first loop inserted this same trimmed
        // id.
        const auto& own = id ? rowsByAppleId.find(*id)->second.rows : none;
        attributions.emplace_back(app.appStoreId, app.bundleId, app.knownAppSKUs, own);
    }
    return attributions;
}

// A fraction, not a percentage: from 100 to 120 gives 0.2. The negated test turns away zero,
// negative and NaN bases alike, for which a ratio would mean nothing.
std::optional<double> change(double current, double previous) {
    if (!(previous > 0))
        return std::nullopt;
    return (current - previous) / previous;
}

// Requires the key to be present and to hold an object. Each value is read through a reader whose
// path includes the entry's name, so an error can point at the exact entry.
template <class Value, class Read>
std::map<std::string, Value> readMap(const JSONReader& reader, const char* key, Read read) {
    const JSONReader member = reader.required(key);
    if (!member.isObject())
        member.fail("expected an object");
    std::map<std::string, Value> out;
    for (const auto& [name, value] : member.value().items())
        out[name] = read(JSONReader(value, member.path() + "." + name));
    return out;
}

}  // namespace

// The steps depend on each other: facts before sums, sums before the main currency, and that
// before any figure given in it. The result holds copies only, while the working views borrow from
// `current` and `previous` during the call.
WorkspaceRevenueSummary WorkspaceRevenueSummary::make(const std::vector<Day>& current,
                                                      const std::vector<Day>& previous,
                                                      const std::vector<AppRef>& apps) {
    WorkspaceRevenueSummary summary;
    CurrencyCodes codes;
    // The current rows first, then the previous ones; ownership is decided for current rows only.
    std::size_t rowCount = 0;
    for (const auto* days : {&current, &previous}) {
        for (const auto& day : *days)
            rowCount += day.rows.size();
    }
    // `facts`, `learning` and `dayOfRow` run in parallel: index i means the same row in all three.
    std::vector<Fact> facts;
    std::vector<SalesRowAttribution::IdentifierViews> learning;
    // The position within the row's own list, so it may index `daySums` only for current rows; a
    // previous row's day 0 would otherwise fall on the first current day.
    std::vector<std::size_t> dayOfRow;
    facts.reserve(rowCount);
    learning.reserve(rowCount);
    dayOfRow.reserve(rowCount);
    for (const auto* days : {&current, &previous}) {
        for (std::size_t day = 0; day < days->size(); ++day) {
            for (const auto& row : (*days)[day].rows) {
                facts.push_back(factOf(row, codes));
                learning.push_back(SalesRowAttribution::identifierViews(row));
                dayOfRow.push_back(day);
            }
        }
    }
    // The boundary in the parallel arrays: rows below this index are current, the rest previous.
    std::size_t currentRows = 0;
    for (const auto& day : current)
        currentRows += day.rows.size();

    // Every row has been read by now, so the number of currencies is final and no fact's index can
    // fall outside the arrays.
    CurrencySums currentSums(codes.size());
    CurrencySums previousSums(codes.size());
    std::vector<CurrencySums> daySums(current.size(), CurrencySums(codes.size()));
    for (std::size_t i = 0; i < facts.size(); ++i) {
        if (i < currentRows) {
            currentSums.add(facts[i]);
            daySums[dayOfRow[i]].add(facts[i]);
        } else {
            previousSums.add(facts[i]);
        }
    }
    // Every currency that nets non-zero counts, refunds included: left out, a week netting -2 EUR
    // would leave the converted total above what the report holds.
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (currentSums.amounts[i] != 0)
            summary.proceedsByCurrency[codes.code(i)] = currentSums.amounts[i];
    }
    // With EUR 10 and USD 10 the result is EUR. With only EUR -2 there is no main currency,
    // although EUR stays in the map.
    for (const auto& [code, total] : summary.proceedsByCurrency) {
        // Ascending codes, strictly larger wins: the lower code takes a tie; only a gain leads.
        if (total > 0 && (!summary.currency || total > summary.proceedsByCurrency.at(*summary.currency)))
            summary.currency = code;
    }
    // Without a main currency this is `none`, and every figure read through `in` becomes 0.
    const int mainCurrency = codes.find(summary.currency);

    // Learns from the previous rows as well, so an app's SKU seen only in the earlier range still
    // links current in-app items to it.
    const auto attributions = attributionsOf(apps, learning);
    SalesRowOwners owners(attributions);
    std::vector<CurrencySums> appSums(apps.size(), CurrencySums(codes.size()));
    // Stops at the current rows, as no per-app figures are kept for the previous range.
    for (std::size_t i = 0; i < currentRows; ++i) {
        for (const auto app : owners.owners(learning[i]))
            appSums[app].add(facts[i]);
    }
    // Adds up the apps' main-currency proceeds; a row with several owners is included once for
    // each of them.
    double attributed = 0;
    for (std::size_t app = 0; app < apps.size(); ++app) {
        const auto& key = apps[app].key;
        const double appProceeds = appSums[app].in(mainCurrency);
        if (appProceeds != 0)
            summary.proceedsByApp[key] = appProceeds;
        // Keeps currencies that cancelled out to 0, unlike `proceedsByApp`, which leaves out an
        // app whose main-currency sum is 0.
        if (auto byCurrency = appSums[app].touchedByCode(codes); !byCurrency.empty())
            summary.proceedsByAppByCurrency[key] = std::move(byCurrency);
        if (appSums[app].downloads != 0)
            summary.downloadsByApp[key] = appSums[app].downloads;
        const auto& skus = attributions[app].appSKUs();
        if (!skus.empty())
            summary.appSKUs[key] = std::vector<std::string>(skus.begin(), skus.end());
        addAmount(attributed, appProceeds);
    }

    // The days in date order (equal dates keep their given order).
    std::vector<std::size_t> sortedDays(current.size());
    // Sorts positions instead of days, so `current` and `daySums` keep their shared order and one
    // list of positions serves both.
    for (std::size_t i = 0; i < sortedDays.size(); ++i)
        sortedDays[i] = i;
    std::stable_sort(sortedDays.begin(), sortedDays.end(),
                     [&](std::size_t a, std::size_t b) { return current[a].date < current[b].date; });

    for (const auto& day : current) {
        if (day.status.kind() == Day::Status::Kind::ok)
            ++summary.publishedDays;
    }
    // A failure is reported only when no day at all is ok: one good day among six failed ones
    // leaves it absent. The reason is that of the first failed day in the given order, not in date
    // order.
    if (summary.publishedDays == 0) {
        for (const auto& day : current) {
            if (day.status.kind() == Day::Status::Kind::failed) {
                summary.failure = day.status.reason();
                break;
            }
        }
    }

    summary.proceeds = currentSums.in(mainCurrency);
    summary.previousProceeds = previousSums.in(mainCurrency);
    // One entry per day, oldest first; a day without rows keeps its place with 0, so positions
    // line up with the sorted days.
    for (const auto index : sortedDays)
        summary.daily.push_back(daySums[index].in(mainCurrency));
    summary.downloads = currentSums.downloads;
    summary.previousDownloads = previousSums.downloads;
    // Touched currencies that cancelled out to 0 are dropped here, matching the non-zero rule of
    // `proceedsByCurrency`.
    for (const auto& [code, total] : previousSums.touchedByCode(codes)) {
        if (total != 0)
            summary.previousByCurrency[code] = total;
    }
    // Each series has the same length and day order as `daily`, which the conversion relies on
    // when it adds them position by position.
    for (const auto& [code, total] : summary.proceedsByCurrency) {
        const int currency = codes.indexOf(code);
        std::vector<double> series;
        for (const auto index : sortedDays)
            series.push_back(daySums[index].in(currency));
        summary.dailyByCurrency[code] = std::move(series);
    }
    summary.otherCurrencies = summary.proceedsByCurrency;
    if (summary.currency)
        summary.otherCurrencies.erase(*summary.currency);
    // Judges the latest date, wherever it stood in the input; the empty test comes first because
    // `back` needs an element.
    summary.latestDayPublished =
        !sortedDays.empty() && current[sortedDays.back()].status.kind() == Day::Status::Kind::ok;
    // Both sides are finite, but their difference may not be (negative proceeds on one side).
    const double unattributed = summary.proceeds - attributed;
    // Proceeds of 100 with 70 attributed leave 30. Rows counted for several apps, or refunds among
    // the unowned rows, can push the difference below zero, which is shown as 0.
    summary.unattributedProceeds = std::isfinite(unattributed) ? std::max(0.0, unattributed) : 0;
    // Counts every requested day, whether published or not, so it can be set against
    // `publishedDays`.
    summary.windowDays = static_cast<std::int64_t>(current.size());
    return summary;
}

std::optional<double> WorkspaceRevenueSummary::changeFraction() const {
    return change(proceeds, previousProceeds);
}

// Converts each currency's sums anew rather than the main-currency figures, so currencies other
// than the main one are included. Absent when the table is empty or lacks the target currency.
std::optional<WorkspaceRevenueSummary::Converted> WorkspaceRevenueSummary::converted(
    const std::string& to, const FXRates& rates) const {
    const auto& table = rates.rates;
    if (table.empty() || !table.contains(to))
        return std::nullopt;
    Converted result;
    result.currency = to;
    const auto current = rates.total(proceedsByCurrency, to);
    result.proceeds = current.total;
    result.unconverted = current.unconverted;
    // Only the total is taken from the previous range; `unconverted` speaks of the current one.
    result.previousProceeds = rates.total(previousByCurrency, to).total;
    result.daily.assign(daily.size(), 0.0);
    for (const auto& [code, series] : dailyByCurrency) {
        double factor = 1;
        if (code != to) {
            const auto source = table.find(code);
            // A currency without a positive rate adds nothing to the daily series, and the test
            // also prevents a division by zero.
            if (source == table.end() || !(source->second > 0))
                continue;
            // Goes through the table's common base: with a source rate of 0.8 and a target rate of
            // 1.6 the factor is 2, so 5 becomes 10.
            factor = (1 / source->second) * table.at(to);
        }
        // Bounded by both lengths, because a summary read from JSON is not checked for series as
        // long as `daily`.
        for (std::size_t i = 0; i < series.size() && i < result.daily.size(); ++i)
            result.daily[i] += factor * series[i];
    }
    for (const auto& [key, amounts] : proceedsByAppByCurrency) {
        const double total = rates.total(amounts, to).total;
        if (total != 0)
            result.proceedsByApp[key] = total;
    }
    for (const auto& [code, amount] : proceedsByCurrency)
        result.reported.push_back({code, amount});
    // Compares the amounts as plain numbers, each in its own currency. The entries arrive by
    // ascending code and the sort is stable, so equal amounts stay in code order.
    std::stable_sort(
        result.reported.begin(), result.reported.end(),
        [](const Converted::Reported& a, const Converted::Reported& b) { return a.amount > b.amount; });
    result.rateDate = rates.date;
    return result;
}

// True as soon as one reported currency differs from the target, even one that could not be
// converted; false when nothing was reported.
bool WorkspaceRevenueSummary::Converted::isEstimate() const {
    return std::any_of(reported.begin(), reported.end(),
                       [this](const Reported& entry) { return entry.code != currency; });
}

std::optional<double> WorkspaceRevenueSummary::Converted::changeFraction() const {
    return change(proceeds, previousProceeds);
}

// Of `reported` only the codes and their order are compared; the amounts play no part in equality.
bool operator==(const WorkspaceRevenueSummary::Converted& a, const WorkspaceRevenueSummary::Converted& b) {
    const auto sameCodes =
        std::equal(a.reported.begin(), a.reported.end(), b.reported.begin(), b.reported.end(),
                   [](const auto& left, const auto& right) { return left.code == right.code; });
    return a.currency == b.currency && a.proceeds == b.proceeds && a.previousProceeds == b.previousProceeds &&
           a.daily == b.daily && a.proceedsByApp == b.proceedsByApp && a.unconverted == b.unconverted &&
           a.rateDate == b.rateDate && sameCodes;
}

// The keys must match those in `from_json`. Apart from `currency` and `failure`, which are left
// out when absent, every key is written even if its map is empty, because the reader requires it.
JSON toJSON(const WorkspaceRevenueSummary& summary) {
    JSON object = JSON::object();
    putIfPresent(object, "currency", summary.currency);
    object["proceeds"] = summary.proceeds;
    object["previousProceeds"] = summary.previousProceeds;
    object["daily"] = summary.daily;
    object["downloads"] = summary.downloads;
    object["previousDownloads"] = summary.previousDownloads;
    object["proceedsByApp"] = JSON(summary.proceedsByApp);
    object["proceedsByCurrency"] = JSON(summary.proceedsByCurrency);
    object["previousByCurrency"] = JSON(summary.previousByCurrency);
    object["dailyByCurrency"] = JSON(summary.dailyByCurrency);
    object["proceedsByAppByCurrency"] = JSON(summary.proceedsByAppByCurrency);
    object["downloadsByApp"] = JSON(summary.downloadsByApp);
    object["unattributedProceeds"] = summary.unattributedProceeds;
    object["appSKUs"] = JSON(summary.appSKUs);
    object["otherCurrencies"] = JSON(summary.otherCurrencies);
    object["publishedDays"] = summary.publishedDays;
    object["latestDayPublished"] = summary.latestDayPublished;
    object["windowDays"] = summary.windowDays;
    putIfPresent(object, "failure", summary.failure);
    return object;
}

void from_json(const JSONReader& reader, WorkspaceRevenueSummary& out) {
    const auto number = [](const JSONReader& value) { return value.number(); };
    const auto numbers = [](const JSONReader& value) { return value.as<std::vector<double>>(); };
    // Fills a local summary and moves it out at the end, so a read that throws leaves `out` as it
    // was.
    WorkspaceRevenueSummary summary;
    summary.currency = reader.getOptional<std::string>("currency");
    summary.proceeds = reader.get<double>("proceeds");
    summary.previousProceeds = reader.get<double>("previousProceeds");
    summary.daily = reader.get<std::vector<double>>("daily");
    summary.downloads = reader.get<std::int64_t>("downloads");
    summary.previousDownloads = reader.get<std::int64_t>("previousDownloads");
    summary.proceedsByApp = readMap<double>(reader, "proceedsByApp", number);
    summary.proceedsByCurrency = readMap<double>(reader, "proceedsByCurrency", number);
    summary.previousByCurrency = readMap<double>(reader, "previousByCurrency", number);
    summary.dailyByCurrency = readMap<std::vector<double>>(reader, "dailyByCurrency", numbers);
    // Two levels deep, app and then currency; the inner object is checked and its path extended by
    // hand, as `readMap` covers only the outer level.
    summary.proceedsByAppByCurrency =
        readMap<std::map<std::string, double>>(reader, "proceedsByAppByCurrency", [&](const JSONReader& app) {
            std::map<std::string, double> amounts;
            if (!app.isObject())
                app.fail("expected an object");
            for (const auto& [code, value] : app.value().items())
                amounts[code] = JSONReader(value, app.path() + "." + code).number();
            return amounts;
        });
    // Read as integers, so download counts do not pass through a double, which is exact only up to
    // 2^53.
    summary.downloadsByApp = readMap<std::int64_t>(reader, "downloadsByApp",
                                                   [](const JSONReader& value) { return value.integer(); });
    summary.unattributedProceeds = reader.get<double>("unattributedProceeds");
    summary.appSKUs = readMap<std::vector<std::string>>(
        reader, "appSKUs", [](const JSONReader& value) { return value.as<std::vector<std::string>>(); });
    summary.otherCurrencies = readMap<double>(reader, "otherCurrencies", number);
    summary.publishedDays = reader.get<std::int64_t>("publishedDays");
    summary.latestDayPublished = reader.get<bool>("latestDayPublished");
    summary.windowDays = reader.get<std::int64_t>("windowDays");
    summary.failure = reader.getOptional<std::string>("failure");
    out = std::move(summary);
}

}  // namespace vantrel
