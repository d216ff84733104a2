/*
 * Picks the keywords due for a refresh and supplies the service that measures them. The selection
 * only reads the store; a caller passes each keyword it gets back to the service. The constructor
 * given an HTTP client builds the tracker adapter below, while the other takes a ready refresher.
 */
#include "Vantrel/ASO/KeywordRefreshScheduler.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "Core/PublicStore/AppleSearchHintsClient.hpp"
#include "Core/PublicStore/ITunesSearchClient.hpp"
#include "Core/Tracking/KeywordTrackerService.hpp"

namespace vantrel::app {

namespace {

// Adapts the tracker service to the KeywordRefresher interface, so callers depend on the interface
// alone.
class TrackerKeywordRefresher final : public KeywordRefresher {
public:
    explicit TrackerKeywordRefresher(const std::shared_ptr<const HTTPClient>& http)
        : service_(AppleSearchHintsClient(http, AppleSearchHintsClient::defaultUserAgent),
                   ITunesSearchClient(http), KeywordRefreshScheduler::maxPrefixLength) {}

    std::optional<KeywordSnapshot> refresh(TrackedKeyword& keyword,
                                           const std::optional<std::string>& ourAppStoreId, CoreStore& store,
                                           TimePoint now, std::stop_token stop,
                                           KeywordTrackerService::Run& run) const override {
        // The run goes on by address, so what one refresh records in it is there for the next one
        // given the same run.
        return service_.refresh(keyword, ourAppStoreId, store, now, std::move(stop), &run);
    }

private:
    KeywordTrackerService service_;
};

}  // namespace

KeywordRefreshScheduler::KeywordRefreshScheduler(std::shared_ptr<const HTTPClient> http)
    : service_(std::make_shared<TrackerKeywordRefresher>(http)) {}

KeywordRefreshScheduler::KeywordRefreshScheduler(std::shared_ptr<const KeywordRefresher> service)
    : service_(std::move(service)) {}

std::vector<TrackedKeyword> KeywordRefreshScheduler::staleKeywords(CoreStore& store, const std::string& appID,
                                                                   TimePoint now) const {
    const TimePoint cutoff = now - staleThreshold;
    std::vector<std::pair<TimePoint, TrackedKeyword>> stale;
    for (auto& keyword : TrackedKeyword::forApp(store, appID)) {
        const auto latest = keyword.latestSnapshot(store);
        // With a threshold of 86,400 s, a snapshot 86,400 s old is skipped and one 86,401 s old is
        // kept.
        if (latest && latest->capturedAt >= cutoff)
            continue;
        // The earliest possible time sorts keywords without a snapshot ahead of the rest.
        stale.emplace_back(latest ? latest->capturedAt : TimePoint::min(), std::move(keyword));
    }
    // Stability keeps the store's order among equal times, which all keywords without a snapshot
    // share.
    std::stable_sort(stale.begin(), stale.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TrackedKeyword> result;
    result.reserve(stale.size());
    for (auto& entry : stale)
        result.push_back(std::move(entry.second));
    return result;
}

}  // namespace vantrel::app
