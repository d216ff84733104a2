/*
 * Loads our side of a competitor comparison in two chained background requests and reads the
 * competitor's side from the store on demand. load() starts the lookup, and either of its endings
 * calls fetchPage(), whose own endings alone clear isLoading_ once a request has gone out. Each
 * step announces itself through changed(), after which a view can read the state again.
 */
#include "Vantrel/Competitors/ComparisonModel.hpp"

#include "Core/PublicStore/AppStoreHTMLScraper.hpp"
#include "Core/PublicStore/ITunesSearchClient.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

ComparisonModel::ComparisonModel(CompetitorsController& controller, TrackedCompetitor competitor,
                                 QObject* parent)
    : QObject(parent),
      controller_(&controller),
      services_(controller.services()),
      ourApp_(controller.currentApp()),
      competitor_(std::move(competitor)) {
    // entry() caches nothing, so relaying the controller's signal is enough to show a refreshed or
    // removed competitor.
    connect(&controller, &CompetitorsController::competitorsChanged, this, &ComparisonModel::changed);
}

CompetitorEntry ComparisonModel::entry() const {
    CompetitorEntry current{competitor_, std::nullopt};
    try {
        if (auto stored = TrackedCompetitor::find(*services_.store, competitor_.id))
            current.competitor = *stored;
        // Uses whichever record stands by now, so a competitor gone from the store is still asked
        // for its newest snapshot.
        current.latest = current.competitor.latestSnapshot(*services_.store);
    } catch (const std::exception&) {
        // An unreadable store shows the competitor as it was given.
    }
    return current;
}

void ComparisonModel::load() {
    if (ourApp_.appStoreId.empty()) {
        fetchError_ = noAppStoreIdMessage;
        Q_EMIT changed();
        return;
    }
    isLoading_ = true;
    Q_EMIT changed();
    // Client, id and country are copied into the work, so the pool thread never reads this model.
    const ITunesSearchClient client(services_.http);
    const std::string appId = ourApp_.appStoreId;
    const std::string country = competitor_.country;
    BackgroundOperation::detached<ITunesAppResult>(
        this, [client, appId, country] { return client.lookup(appId, country); },
        [this](ITunesAppResult result) {
            ourLookup_ = std::move(result);
            Q_EMIT changed();
            fetchPage();
        },
        [this](std::exception_ptr error) {
            fetchError_ = "Couldn't fetch our app: " + BackgroundOperation::describe(error).toStdString();
            Q_EMIT changed();
            fetchPage();
        },
        services_.pool);
}

void ComparisonModel::fetchPage() {
    const AppStoreHTMLScraper scraper(services_.http, competitors::userAgent);
    const std::string appId = ourApp_.appStoreId;
    const std::string country = competitor_.country;
    BackgroundOperation::detached<AppStorePageData>(
        this, [scraper, appId, country] { return scraper.fetchPage(appId, country); },
        [this](AppStorePageData page) {
            ourSnapshot_ = std::move(page);
            isLoading_ = false;
            Q_EMIT changed();
        },
        [this](std::exception_ptr) {
            // Dropping the page keeps one from an earlier load from standing as the result of this
            // one; ourLookup_ is left alone.
            ourSnapshot_.reset();
            isLoading_ = false;
            Q_EMIT changed();
        },
        services_.pool);
}

}  // namespace vantrel::app
