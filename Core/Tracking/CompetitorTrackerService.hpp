// Core/Tracking/CompetitorTrackerService.hpp
//
// Creates competitor rows and their snapshots. `add` looks the app id (trimmed) up in a storefront
// and stores a TrackedCompetitor under one of the user's apps with the store's name; it does not
// look for an existing one. `refresh` combines a fresh lookup with the product page into a
// CompetitorSnapshot and renames the competitor to the store's current name.
//
// Errors: add throws the lookup's error (ASOError or the HTTP seam's) and then stores nothing.
// refresh returns absent when the lookup fails and changes nothing; a page failure still gives a
// snapshot with htmlFetchFailed. Store failures are thrown by both (StoreError); a refresh writes its
// snapshot and the new name in one transaction.
//
// Thread-safety: immutable; the store follows CoreStore's rules.
#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "Core/Foundation/Time.hpp"
#include "Core/PublicStore/AppStoreHTMLScraper.hpp"
#include "Core/PublicStore/ITunesSearchClient.hpp"
#include "Core/Stores/ManagedModels.hpp"
#include "Core/Tracking/CompetitorSnapshot.hpp"
#include "Core/Tracking/TrackedCompetitor.hpp"

namespace vantrel {

class CoreStore;

class CompetitorTrackerService {
public:
    CompetitorTrackerService(ITunesSearchClient search, AppStoreHTMLScraper scraper,
                             std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    TrackedCompetitor add(const std::string& appStoreId, const std::string& country, const std::string& notes,
                          const ManagedApp& to, CoreStore& store, std::stop_token stop = {}) const;
    // Updates competitor.displayName when a snapshot is taken.
    std::optional<CompetitorSnapshot> refresh(TrackedCompetitor& competitor, CoreStore& store, TimePoint now,
                                              std::stop_token stop = {}) const;

private:
    ITunesSearchClient search_;
    AppStoreHTMLScraper scraper_;
    std::shared_ptr<const Clock> clock_;
};

}  // namespace vantrel
