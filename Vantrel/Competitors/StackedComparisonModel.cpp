/*
 * Gathers screenshots, lookups and the product page by copying plain values, running the slow part
 * on the pool and handing the answer to a callback that stores it and emits `changed`. load()
 * starts the jobs for our app and one per rival without waiting for them, so answers can land in
 * any order and the getters have to work before they do. Errors thrown by the public requests are
 * caught inside the jobs and arrive as absent values.
 */
#include "Vantrel/Competitors/StackedComparisonModel.hpp"

#include "Core/PublicStore/AppStoreHTMLScraper.hpp"
#include "Core/PublicStore/ITunesSearchClient.hpp"
#include "Core/Screenshots/LocalScreenshotScanner.hpp"
#include "Core/Stores/BookmarkResolver.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

namespace {

std::vector<std::string> localScreenshots(const std::string& bookmark, const std::string& sourceLocale) {
    if (bookmark.empty())
        return {};
    std::filesystem::path root;
    // A bookmark that cannot be resolved counts as no local screenshots, just like an empty one,
    // so the card can still fall back on other sources.
    try {
        root = BookmarkResolver::resolveURL(bookmark).url;
    } catch (const std::exception&) {
        return {};
    }
    std::vector<std::string> files;
    for (const auto& path : LocalScreenshotScanner::scan(root, sourceLocale.empty() ? "en-US" : sourceLocale))
        files.push_back(path.string());
    return files;
}

}  // namespace

StackedComparisonModel::StackedComparisonModel(CompetitorsController& controller, QObject* parent)
    : QObject(parent),
      controller_(&controller),
      services_(controller.services()),
      app_(controller.currentApp()) {
    connect(&controller, &CompetitorsController::competitorsChanged, this, &StackedComparisonModel::changed);
}

std::vector<CompetitorEntry> StackedComparisonModel::entries() const {
    // The QPointer turns null once the controller is destroyed, so a model that outlives it lists
    // nothing.
    if (!controller_)
        return {};
    return competitors::newestCaptureFirst(controller_->entries());
}

std::vector<std::string> StackedComparisonModel::ourScreenshots() const {
    return competitors::ourScreenshots(ourLocalScreenshots_,
                                       ourLookup_ ? ourLookup_->screenshotUrls : std::nullopt);
}

std::optional<ITunesAppResult> StackedComparisonModel::rivalLookup(const std::string& competitorID) const {
    const auto found = rivalLookups_.find(competitorID);
    // An id without an answer yet and a stored failure both come out as nullopt; callers cannot
    // tell pending from failed here.
    return found == rivalLookups_.end() ? std::nullopt : found->second;
}

std::vector<std::string> StackedComparisonModel::rivalScreenshots(const std::string& competitorID) const {
    const auto lookup = rivalLookup(competitorID);
    return competitors::loadableScreenshots(lookup ? lookup->screenshotUrls : std::nullopt);
}

void StackedComparisonModel::load() {
    loadOurApp();
    for (const auto& entry : entries())
        loadRival(entry.competitor);
}

void StackedComparisonModel::loadOurApp() {
    TaskPool& pool = services_.pool;
    // Copied because the job runs on a pool thread and must not read `app_` through `this`.
    const std::string bookmark = app_.metadataFolderBookmark;
    const std::string locale = app_.sourceLocale;
    BackgroundOperation::detached<std::vector<std::string>>(
        this, [bookmark, locale] { return localScreenshots(bookmark, locale); },
        [this](std::vector<std::string> files) {
            ourLocalScreenshots_ = std::move(files);
            Q_EMIT changed();
        },
        {}, pool);
    // Without an App Store id there is nothing to ask for, but the local scan started above still
    // runs.
    if (app_.appStoreId.empty())
        return;
    struct Ours {
        std::optional<ITunesAppResult> lookup;
        std::optional<AppStorePageData> page;
    };
    const ITunesSearchClient client(services_.http);
    const AppStoreHTMLScraper scraper(services_.http, competitors::userAgent);
    const std::string appId = app_.appStoreId;
    const std::string country = ourCountry();
    BackgroundOperation::detached<Ours>(
        this,
        [client, scraper, appId, country] {
            Ours ours;
            // Each request has its own try, so a failed lookup does not cost us the page; both
            // results then arrive together with one signal.
            try {
                ours.lookup = client.lookup(appId, country);
            } catch (const std::exception&) {
            }
            try {
                ours.page = scraper.fetchPage(appId, country);
            } catch (const std::exception&) {
            }
            return ours;
        },
        [this](Ours ours) {
            ourLookup_ = std::move(ours.lookup);
            ourPage_ = std::move(ours.page);
            Q_EMIT changed();
        },
        {}, pool);
}

void StackedComparisonModel::loadRival(const TrackedCompetitor& competitor) {
    const ITunesSearchClient client(services_.http);
    // Copied because `competitor` refers into the temporary list that load() walks, which is gone
    // before the answer comes.
    const std::string id = competitor.id;
    const std::string appId = competitor.appStoreId;
    const std::string country = competitor.country;
    BackgroundOperation::detached<std::optional<ITunesAppResult>>(
        this,
        [client, appId, country]() -> std::optional<ITunesAppResult> {
            try {
                return client.lookup(appId, country);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        },
        [this, id](std::optional<ITunesAppResult> lookup) {
            // A failure is stored too, as nullopt, and a later load() overwrites whatever the id
            // held.
            rivalLookups_[id] = std::move(lookup);
            Q_EMIT changed();
        },
        {}, services_.pool);
}

}  // namespace vantrel::app
