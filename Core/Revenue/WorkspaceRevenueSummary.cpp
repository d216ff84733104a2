#include "Core/Revenue/WorkspaceRevenueSummary.hpp"

#include <algorithm>
#include <cmath>

#include "Core/Foundation/Numbers.hpp"
#include "Core/Revenue/SalesRowAttribution.hpp"

namespace vantrel {

namespace {

using Day = SalesReportService::DayResult;

// What the sums need of a row, read once: every app and every day reuses it.
struct Fact {
    double proceeds = 0;
    std::optional<std::string> currency;
    std::int64_t units = 0;
    bool download = false;
};
using Facts = std::vector<Fact>;

Fact factOf(const SalesReportRow& row) {
    Fact fact;
    fact.units = row.units();
    fact.proceeds = row.rowProceeds();
    fact.currency = row.proceedsCurrency();
    fact.download = row.isFirstTimeDownload();
    return fact;
}

Facts factsOf(const std::vector<Day>& days) {
    Facts facts;
    for (const auto& day : days) {
        for (const auto& row : day.rows)
            facts.push_back(factOf(row));
    }
    return facts;
}

// Adds an amount unless the sum would leave the range of a double: that row counts 0, like an
// unreadable cell, so no total turns infinite (or NaN further on) and the summary stays storable.
void addAmount(double& sum, double amount) {
    if (std::isfinite(sum + amount))
        sum += amount;
}

double proceedsIn(const Facts& facts, const std::optional<std::string>& code) {
    if (!code)
        return 0;
    double sum = 0;
    for (const auto& fact : facts) {
        if (fact.currency == code)
            addAmount(sum, fact.proceeds);
    }
    return sum;
}

std::map<std::string, double> perCurrency(const Facts& facts) {
    std::map<std::string, double> sums;
    for (const auto& fact : facts) {
        if (fact.proceeds != 0 && fact.currency)
            addAmount(sums[*fact.currency], fact.proceeds);
    }
    return sums;
}

// The same for downloads: a row whose units would carry the sum past the 64-bit range counts 0.
std::int64_t downloadsOf(const Facts& facts) {
    std::int64_t sum = 0;
    for (const auto& fact : facts) {
        if (fact.download)
            sum = numbers::checkedSum(sum, fact.units).value_or(sum);
    }
    return sum;
}

std::optional<double> change(double current, double previous) {
    if (!(previous > 0))
        return std::nullopt;
    return (current - previous) / previous;
}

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

WorkspaceRevenueSummary WorkspaceRevenueSummary::make(const std::vector<Day>& current,
                                                      const std::vector<Day>& previous,
                                                      const std::vector<AppRef>& apps) {
    WorkspaceRevenueSummary summary;
    const Facts currentFacts = factsOf(current);

    std::map<std::string, double> totals;
    for (const auto& fact : currentFacts) {
        if (fact.currency)
            addAmount(totals[*fact.currency], fact.proceeds);
    }
    for (const auto& [code, total] : totals) {
        if (total > 0)
            summary.proceedsByCurrency[code] = total;
    }
    for (const auto& [code, total] : summary.proceedsByCurrency) {
        // Ascending codes, strictly larger wins: the lower code takes a tie.
        if (!summary.currency || total > summary.proceedsByCurrency.at(*summary.currency))
            summary.currency = code;
    }

    const Facts previousFacts = factsOf(previous);
    // The current rows first, then the previous ones; ownership is decided for current rows only.
    std::vector<SalesRowAttribution::Identifiers> learning;
    for (const auto* days : {&current, &previous}) {
        for (const auto& day : *days) {
            for (const auto& row : day.rows)
                learning.push_back(SalesRowAttribution::identifiers(row));
        }
    }

    double attributed = 0;
    for (const auto& app : apps) {
        const SalesRowAttribution attribution(app.appStoreId, app.bundleId, app.knownAppSKUs, learning);
        Facts appFacts;
        for (std::size_t i = 0; i < currentFacts.size(); ++i) {
            if (attribution.owns(learning[i]))
                appFacts.push_back(currentFacts[i]);
        }
        const double appProceeds = proceedsIn(appFacts, summary.currency);
        if (appProceeds != 0)
            summary.proceedsByApp[app.key] = appProceeds;
        if (auto byCurrency = perCurrency(appFacts); !byCurrency.empty())
            summary.proceedsByAppByCurrency[app.key] = std::move(byCurrency);
        if (const auto appDownloads = downloadsOf(appFacts); appDownloads != 0)
            summary.downloadsByApp[app.key] = appDownloads;
        if (!attribution.appSKUs().empty())
            summary.appSKUs[app.key] =
                std::vector<std::string>(attribution.appSKUs().begin(), attribution.appSKUs().end());
        addAmount(attributed, appProceeds);
    }

    // Each current day's facts, then the days in date order (equal dates keep their given order).
    std::vector<Facts> dayFacts;
    std::size_t offset = 0;
    for (const auto& day : current) {
        dayFacts.emplace_back(currentFacts.begin() + static_cast<std::ptrdiff_t>(offset),
                              currentFacts.begin() + static_cast<std::ptrdiff_t>(offset + day.rows.size()));
        offset += day.rows.size();
    }
    std::vector<std::size_t> sortedDays(current.size());
    for (std::size_t i = 0; i < sortedDays.size(); ++i)
        sortedDays[i] = i;
    std::stable_sort(sortedDays.begin(), sortedDays.end(),
                     [&](std::size_t a, std::size_t b) { return current[a].date < current[b].date; });

    for (const auto& day : current) {
        if (day.status.kind() == Day::Status::Kind::ok)
            ++summary.publishedDays;
    }
    if (summary.publishedDays == 0) {
        for (const auto& day : current) {
            if (day.status.kind() == Day::Status::Kind::failed) {
                summary.failure = day.status.reason();
                break;
            }
        }
    }

    summary.proceeds = proceedsIn(currentFacts, summary.currency);
    summary.previousProceeds = proceedsIn(previousFacts, summary.currency);
    for (const auto index : sortedDays)
        summary.daily.push_back(proceedsIn(dayFacts[index], summary.currency));
    summary.downloads = downloadsOf(currentFacts);
    summary.previousDownloads = downloadsOf(previousFacts);
    for (const auto& [code, total] : perCurrency(previousFacts)) {
        if (total != 0)
            summary.previousByCurrency[code] = total;
    }
    for (const auto& [code, total] : summary.proceedsByCurrency) {
        std::vector<double> series;
        for (const auto index : sortedDays)
            series.push_back(proceedsIn(dayFacts[index], code));
        summary.dailyByCurrency[code] = std::move(series);
    }
    summary.otherCurrencies = summary.proceedsByCurrency;
    if (summary.currency)
        summary.otherCurrencies.erase(*summary.currency);
    summary.latestDayPublished =
        !sortedDays.empty() && current[sortedDays.back()].status.kind() == Day::Status::Kind::ok;
    summary.unattributedProceeds = std::max(0.0, summary.proceeds - attributed);
    summary.windowDays = static_cast<std::int64_t>(current.size());
    return summary;
}

std::optional<double> WorkspaceRevenueSummary::changeFraction() const {
    return change(proceeds, previousProceeds);
}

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
    result.previousProceeds = rates.total(previousByCurrency, to).total;
    result.daily.assign(daily.size(), 0.0);
    for (const auto& [code, series] : dailyByCurrency) {
        double factor = 1;
        if (code != to) {
            const auto source = table.find(code);
            if (source == table.end() || !(source->second > 0))
                continue;
            factor = (1 / source->second) * table.at(to);
        }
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
    std::stable_sort(
        result.reported.begin(), result.reported.end(),
        [](const Converted::Reported& a, const Converted::Reported& b) { return a.amount > b.amount; });
    result.rateDate = rates.date;
    return result;
}

bool WorkspaceRevenueSummary::Converted::isEstimate() const {
    return std::any_of(reported.begin(), reported.end(),
                       [this](const Reported& entry) { return entry.code != currency; });
}

std::optional<double> WorkspaceRevenueSummary::Converted::changeFraction() const {
    return change(proceeds, previousProceeds);
}

bool operator==(const WorkspaceRevenueSummary::Converted& a, const WorkspaceRevenueSummary::Converted& b) {
    const auto sameCodes =
        std::equal(a.reported.begin(), a.reported.end(), b.reported.begin(), b.reported.end(),
                   [](const auto& left, const auto& right) { return left.code == right.code; });
    return a.currency == b.currency && a.proceeds == b.proceeds && a.previousProceeds == b.previousProceeds &&
           a.daily == b.daily && a.proceedsByApp == b.proceedsByApp && a.unconverted == b.unconverted &&
           a.rateDate == b.rateDate && sameCodes;
}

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
    summary.proceedsByAppByCurrency =
        readMap<std::map<std::string, double>>(reader, "proceedsByAppByCurrency", [&](const JSONReader& app) {
            std::map<std::string, double> amounts;
            if (!app.isObject())
                app.fail("expected an object");
            for (const auto& [code, value] : app.value().items())
                amounts[code] = JSONReader(value, app.path() + "." + code).number();
            return amounts;
        });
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
