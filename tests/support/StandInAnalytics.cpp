/*
 * Answers the analytics chain a client walks: an app's report request, its reports, a report's
 * daily instances, an instance's segment and the segment's gzip file. Ids carry the trail, each
 * made by appending to the one before, so a later step parses app, category and day back out
 * instead of looking up stored resources. The figures live in one map under a mutex; setFigures()
 * and addApp() fill it, and a POST marks an app as requested. An empty result leaves the answer to
 * the caller.
 */
#include "tests/support/StandInAnalytics.hpp"

#include <sstream>
#include <vector>

#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Gzip.hpp"
#include "Core/Foundation/URL.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInPaging.hpp"

namespace vantrel::testing {

namespace {

// Ids are built and parsed with the same strings: app 100 gives "analytics-100", then
// "analytics-100-engagement", then "analytics-100-engagement-2026-03-01".
constexpr const char* requestPrefix = "analytics-";
constexpr const char* engagementSuffix = "-engagement";
constexpr const char* downloadsSuffix = "-downloads";
constexpr const char* detailedEngagementSuffix = "-engagement-detailed";
constexpr const char* detailedDownloadsSuffix = "-downloads-detailed";
constexpr std::size_t dayLength = 10;  // "yyyy-MM-dd"

// A leading separator gives an empty first piece, a trailing one adds nothing:
// "/v1/apps/100/analyticsReportRequests" makes five pieces. Empty text gives none.
std::vector<std::string> pieces(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

// The decoded value of a query item, as the client percent-encodes names and values.
std::optional<std::string> queryValue(const std::string& query, const std::string& name) {
    // Splitting comes before decoding, so an encoded "&" or "=" inside a value does not cut it.
    // The first match wins, and an item without "=" is passed over.
    for (const auto& pair : pieces(query, '&')) {
        const auto equals = pair.find('=');
        if (equals != std::string::npos && url::percentDecoded(pair.substr(0, equals)) == name)
            return url::percentDecoded(pair.substr(equals + 1));
    }
    return std::nullopt;
}

}  // namespace

// The app is built before the mutex is taken and then replaces the old entry whole, corrupt days
// included. A document lacking "days" or "appId" throws with the map unchanged. `requested` keeps
// its default of true, even for an app that addApp() entered earlier.
void StandInAnalytics::setFigures(const JSON& figures) {
    App app;
    for (const auto& [day, sources] : figures.at("days").items())
        for (const auto& [source, values] : sources.items())
            app.days[day][source] = values.get<Figures>();
    app.detailedVariants = figures.value("detailedVariants", false);
    if (figures.contains("corruptDays"))
        for (const auto& day : figures.at("corruptDays"))
            app.corruptDays.insert(day.get<std::string>());
    std::lock_guard guard(lock_);
    apps_[figures.at("appId").get<std::string>()] = std::move(app);
}

void StandInAnalytics::addApp(const std::string& appId) {
    App unasked;
    unasked.requested = false;
    std::lock_guard guard(lock_);
    // try_emplace does nothing for a known app, so neither its figures nor a request it has made
    // are lost.
    apps_.try_emplace(appId, std::move(unasked));
}

std::optional<ScriptedAnswer> StandInAnalytics::answer(const RecordedRequest& request) {
    if (request.method == "POST" && request.path == "/v1/analyticsReportRequests")
        return createRequest(request.body);
    if (request.method != "GET")
        return std::nullopt;
    const auto parts = pieces(request.path, '/');  // "", "v1", kind, id, relation (or a download)
    // A download path has four pieces, so it must be tried before the test for five. The 7
    // characters cut off are ".csv.gz", which leaves the instance id.
    if (parts.size() == 4 && parts[1] == "download" && parts[2] == "analytics" &&
        parts[3].ends_with(".csv.gz"))
        return segmentFile(parts[3].substr(0, parts[3].size() - 7));
    if (parts.size() != 5 || parts[1] != "v1")
        return std::nullopt;
    const std::string& id = parts[3];
    if (parts[2] == "apps" && parts[4] == "analyticsReportRequests")
        return reportRequests(id, request);
    if (parts[2] == "analyticsReportRequests" && parts[4] == "reports")
        return reports(id, request);
    if (parts[2] == "analyticsReports" && parts[4] == "instances")
        return instances(id, request);
    if (parts[2] == "analyticsReportInstances" && parts[4] == "segments")
        return segments(id, request);
    return std::nullopt;
}

ScriptedAnswer StandInAnalytics::listing(const RecordedRequest& request, const JSON& data) const {
    return pagedList(baseURL_, request.path, request.query, data);
}

JSON StandInAnalytics::requestResource(const std::string& appId) {
    return {{"type", "analyticsReportRequests"},
            {"id", requestPrefix + appId},
            {"attributes", {{"accessType", "ONGOING"}, {"stoppedDueToInactivity", false}}}};
}

// An unknown app gives no answer, while a known app that has asked for nothing gives an empty
// list, from which a client can go on to POST a request.
std::optional<ScriptedAnswer> StandInAnalytics::reportRequests(const std::string& appId,
                                                               const RecordedRequest& request) const {
    bool requested = false;
    {
        std::lock_guard guard(lock_);
        const auto app = apps_.find(appId);
        if (app == apps_.end())
            return std::nullopt;
        requested = app->second.requested;
    }
    return listing(request, requested ? JSON::array({requestResource(appId)}) : JSON::array());
}

std::optional<ScriptedAnswer> StandInAnalytics::createRequest(const std::string& body) {
    std::string appId;
    // Covers malformed JSON as well as a missing or mistyped member on the way to the id.
    try {
        appId =
            JSON::parse(body).at("data").at("relationships").at("app").at("data").at("id").get<std::string>();
    } catch (const JSON::exception&) {
        return StandInASC::errorDocument(400, "PARAMETER_ERROR.INVALID", "The request has no app.");
    }
    // Held from the check to the change, so of two POSTs arriving together one gets 201 and the
    // other 409.
    std::lock_guard guard(lock_);
    const auto app = apps_.find(appId);
    if (app == apps_.end())
        return std::nullopt;
    if (app->second.requested)
        return StandInASC::errorDocument(409, "ENTITY_ERROR.ATTRIBUTE.INVALID.DUPLICATE",
                                         "An ongoing report request for this app already exists.");
    app->second.requested = true;
    return ScriptedAnswer{201, {}, JSON{{"data", requestResource(appId)}}.dump()};
}

std::optional<ScriptedAnswer> StandInAnalytics::reports(const std::string& requestId,
                                                        const RecordedRequest& request) const {
    // What follows the prefix is the app id: "analytics-100" gives "100". An app without a request
    // is refused below like an unknown one.
    if (!requestId.starts_with(requestPrefix))
        return std::nullopt;
    const std::string appId = requestId.substr(std::string(requestPrefix).size());
    bool detailed = false;
    {
        std::lock_guard guard(lock_);
        const auto app = apps_.find(appId);
        if (app == apps_.end() || !app->second.requested)
            return std::nullopt;
        detailed = app->second.detailedVariants;
    }
    const auto category = queryValue(request.query, "filter[category]");
    JSON data = JSON::array();
    const auto add = [&](const char* reportCategory, const char* name, const char* suffix) {
        if (!category || *category == reportCategory)
            data.push_back({{"type", "analyticsReports"},
                            {"id", requestId + suffix},
                            {"attributes", {{"name", name}, {"category", reportCategory}}}});
    };
    // Detailed precedes standard within a category, so a client that takes the first report
    // instead of matching names gets the detailed one.
    if (detailed)
        add("APP_STORE_ENGAGEMENT", "App Store Discovery and Engagement Detailed", detailedEngagementSuffix);
    add("APP_STORE_ENGAGEMENT", "App Store Discovery and Engagement Standard", engagementSuffix);
    if (detailed)
        add("APP_USAGE", "App Downloads Detailed", detailedDownloadsSuffix);
    add("APP_USAGE", "App Downloads Standard", downloadsSuffix);
    return listing(request, data);
}

std::optional<ScriptedAnswer> StandInAnalytics::instances(const std::string& reportId,
                                                          const RecordedRequest& request) const {
    const auto report = reportNamed(reportId);
    if (!report)
        return std::nullopt;
    const auto granularity = queryValue(request.query, "filter[granularity]");
    const auto processingDates = queryValue(request.query, "filter[processingDate]");
    std::vector<std::string> days;
    {
        std::lock_guard guard(lock_);
        const auto app = apps_.find(report->appId);
        if (app == apps_.end())
            return std::nullopt;
        // Without a filter the days ascend, in the order of the map's keys. With one they follow
        // the filter: days without figures are dropped and a repeated day is listed twice.
        if (!processingDates) {
            for (const auto& [day, figures] : app->second.days)
                days.push_back(day);
        } else {
            for (const auto& day : pieces(*processingDates, ','))
                if (app->second.days.contains(day))
                    days.push_back(day);
        }
    }
    JSON data = JSON::array();
    // Another granularity gives an empty listing, not an error.
    if (!granularity || *granularity == "DAILY")
        for (const auto& day : days)
            data.push_back({{"type", "analyticsReportInstances"},
                            {"id", reportId + "-" + day},
                            {"attributes", {{"granularity", "DAILY"}, {"processingDate", day}}}});
    return listing(request, data);
}

std::optional<ScriptedAnswer> StandInAnalytics::segments(const std::string& instanceId,
                                                         const RecordedRequest& request) const {
    const auto text = csv(instanceId);
    if (!text)
        return std::nullopt;
    // The file is not stored: segmentFile() compresses the text again, so checksum and size fit
    // the download as long as gzipCompress repeats its bytes and the figures have not changed in
    // between.
    const std::string file = gzipCompress(*text);  // the listing names the good file
    const JSON segment = {{"type", "analyticsReportSegments"},
                          {"id", instanceId + "-1"},
                          {"attributes",
                           {{"checksum", crypto::hexLower(crypto::md5(file))},
                            {"sizeInBytes", file.size()},
                            {"url", baseURL_ + "/download/analytics/" + instanceId + ".csv.gz"}}}};
    return listing(request, JSON::array({segment}));
}

std::optional<ScriptedAnswer> StandInAnalytics::segmentFile(const std::string& instanceId) const {
    auto bytes = segmentBytes(instanceId);
    if (!bytes)
        return std::nullopt;
    return ScriptedAnswer{200, {}, std::move(*bytes), "application/a-gzip"};
}

std::optional<std::string> StandInAnalytics::segmentBytes(const std::string& instanceId) const {
    // csv() takes and releases the mutex itself, so it has to run before the guard below is taken.
    const auto text = csv(instanceId);
    const auto instance = instanceNamed(instanceId);
    if (!text || !instance)
        return std::nullopt;
    std::string file = gzipCompress(*text);
    std::lock_guard guard(lock_);
    // csv() has just found this app and no method removes apps, so at() finds it. A gzip file ends
    // in 8 bytes, CRC-32 then length; changing the first of them keeps the file size as listed but
    // breaks the CRC and the MD5.
    if (apps_.at(instance->first.appId).corruptDays.contains(instance->second))
        file[file.size() - 8] ^= 0x5A;  // the trailer's CRC-32 no longer matches the data
    return file;
}

// Both the segment listing and the file depend on this lookup, so a day without figures has
// neither.
std::optional<std::string> StandInAnalytics::csv(const std::string& instanceId) const {
    const auto instance = instanceNamed(instanceId);
    if (!instance)
        return std::nullopt;
    const auto& [report, day] = *instance;
    std::lock_guard guard(lock_);
    const auto app = apps_.find(report.appId);
    if (app == apps_.end())
        return std::nullopt;
    const auto figures = app->second.days.find(day);
    if (figures == app->second.days.end())
        return std::nullopt;
    std::ostringstream text;
    text << (report.engagement
                 ? "Date,App Apple Identifier,Source Type,Impressions,Impressions Unique Device,"
                   "Product Page Views,Product Page Views Unique Device\n"
                 : "Date,App Apple Identifier,Source Type,Total Downloads,First-Time Downloads,"
                   "Redownloads\n");
    // Rows are sorted by source name, quoted so that a comma in it does not split the field.
    // Figures of 10, 8, 5, 4, 3, 2 give 10,8,5,4 for engagement and 5,3,2 for downloads, where the
    // total is the sum of the last two.
    for (const auto& [source, values] : figures->second) {
        text << day << ',' << report.appId << ",\"" << source << "\",";
        if (report.engagement)
            text << values[0] << ',' << values[1] << ',' << values[2] << ',' << values[3] << '\n';
        else
            text << values[4] + values[5] << ',' << values[4] << ',' << values[5] << '\n';
    }
    return text.str();
}

// The suffixes exclude one another, so one id matches at most one. Detailed and standard reports
// map to the same Report, which is why they hold the same figures. Whether the app exists is left
// to the callers.
std::optional<StandInAnalytics::Report> StandInAnalytics::reportNamed(const std::string& reportId) {
    if (!reportId.starts_with(requestPrefix))
        return std::nullopt;
    const std::string rest = reportId.substr(std::string(requestPrefix).size());
    for (const auto& [suffix, engagement] :
         {std::pair(detailedEngagementSuffix, true), std::pair(detailedDownloadsSuffix, false),
          std::pair(engagementSuffix, true), std::pair(downloadsSuffix, false)})
        if (rest.ends_with(suffix))
            return Report{rest.substr(0, rest.size() - std::string(suffix).size()), engagement};
    return std::nullopt;
}

std::optional<std::pair<StandInAnalytics::Report, std::string>> StandInAnalytics::instanceNamed(
    const std::string& instanceId) {
    // Read from the end because the day has hyphens of its own.
    // "analytics-100-engagement-2026-03-01" is 35 characters, so the separator is at 35 - 10 - 1 =
    // 24. The length test comes first, since for a shorter id the unsigned subtraction would wrap.
    if (instanceId.size() <= dayLength + 1 || instanceId[instanceId.size() - dayLength - 1] != '-')
        return std::nullopt;
    const auto report = reportNamed(instanceId.substr(0, instanceId.size() - dayLength - 1));
    if (!report)
        return std::nullopt;
    // The day is not checked as a date; csv() finds no figures for one it does not know.
    return std::pair(*report, instanceId.substr(instanceId.size() - dayLength));
}

}  // namespace vantrel::testing
