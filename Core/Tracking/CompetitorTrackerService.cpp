/*
 * Turns store lookups into competitor rows and dated snapshots. All network work is done before
 * the first write, so no transaction stays open while a request runs. The lookup is required and
 * the product page is optional: without the first nothing is written, without the second the
 * snapshot is stored with its page fields absent.
 */
#include "Core/Tracking/CompetitorTrackerService.hpp"

#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Stores/CoreStore.hpp"

namespace vantrel {

CompetitorTrackerService::CompetitorTrackerService(ITunesSearchClient search, AppStoreHTMLScraper scraper,
                                                   std::shared_ptr<const Clock> clock)
    : search_(std::move(search)), scraper_(std::move(scraper)), clock_(std::move(clock)) {}

TrackedCompetitor CompetitorTrackerService::add(const std::string& appStoreId, const std::string& country,
                                                const std::string& notes, const ManagedApp& to,
                                                CoreStore& store, std::stop_token stop) const {
    // The trimmed id is both looked up and stored, so later refreshes ask for exactly the id that
    // was found here.
    const auto trimmed = text::trimmedWhiteSpace(appStoreId);
    const auto found = search_.lookup(trimmed, country, stop);
    TrackedCompetitor competitor(crypto::uuidV4(), trimmed, country, found.trackName, notes, clock_->now(),
                                 to.id);
    TrackedCompetitor::insert(store, competitor);
    return competitor;
}

std::optional<CompetitorSnapshot> CompetitorTrackerService::refresh(TrackedCompetitor& competitor,
                                                                    CoreStore& store, TimePoint now,
                                                                    std::stop_token stop) const {
    std::optional<ITunesAppResult> found;
    try {
        found = search_.lookup(competitor.appStoreId, competitor.country, stop);
    } catch (const std::exception&) {
        // Any standard exception from the lookup ends here, whatever its cause, so the caller
        // cannot tell a failed lookup from a stopped one that throws.
        return std::nullopt;
    }
    std::optional<AppStorePageData> page;
    try {
        page = scraper_.fetchPage(competitor.appStoreId, competitor.country, stop);
    } catch (const std::exception&) {
        // The listing still counts; the snapshot records that the page failed.
    }

    CompetitorSnapshot snapshot;
    snapshot.id = crypto::uuidV4();
    // The time comes from the caller and not from clock_, so several competitors refreshed
    // together can carry the same time.
    snapshot.capturedAt = now;
    snapshot.name = found->trackName;
    // The artist name stands in only when the seller name is absent; an empty seller name that is
    // present is kept.
    snapshot.sellerName = found->sellerName ? found->sellerName : found->artistName;
    snapshot.primaryGenre = found->primaryGenreName;
    snapshot.averageRating = found->averageUserRating;
    snapshot.ratingCount = found->userRatingCount;
    snapshot.appDescription = found->description;
    snapshot.releaseNotes = found->releaseNotes;
    snapshot.version = found->version;
    snapshot.lastUpdateDate = found->currentVersionReleaseDate;
    snapshot.price = found->price;
    snapshot.currency = found->currency;
    if (page) {
        snapshot.subtitle = page->subtitle;
        snapshot.aggregateRatingCount = page->aggregateRatingCount;
    }
    // Tells an unread page from one that was read but had no subtitle: both leave the subtitle
    // absent, but only the first sets this flag.
    snapshot.htmlFetchFailed = !page;
    snapshot.competitor = competitor.id;

    // The new name goes into a copy first. If the transaction throws, the caller's competitor
    // still has its old name; it is changed only after both writes went through.
    auto renamed = competitor;
    renamed.displayName = found->trackName;
    store.connection().transaction([&] {
        CompetitorSnapshot::insert(store, snapshot);
        TrackedCompetitor::save(store, renamed);
    });
    competitor.displayName = found->trackName;
    return snapshot;
}

}  // namespace vantrel
