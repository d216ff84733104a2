// tests/support/StandInMetadataWorld.hpp
//
// The metadata side of App Store Connect as a small stateful service behind StandInASC: apps, their
// App Store versions with version localizations, and app infos with app-info localizations. Reads
// answer from the current state (the version listing honours the state, platform and limit filters),
// writes change it: PATCH merges the given attributes, POST creates a localization (409 with a
// duplicate-attribute error when its locale already exists), PATCH of an app info records its
// category relationships. The release side: an app's "builds" (listed newest first, filtered by their
// "platform" and "marketingVersion"; PATCH merges) with their beta "localizations", its "betaGroups"
// (attaching a build twice is a 409 duplicate), the world's "reviewSubmissions" (created as
// READY_FOR_REVIEW, WAITING_FOR_REVIEW once submitted, CANCELING once cancelled; an item added twice is
// a duplicate, a version that is an item of a submission with unresolved issues is refused with a 409,
// and so is
// a submission with no items or with a REJECTED item not marked resolved; their "items", given as
// version ids or as {"id", "appStoreVersion", "state"}, are listed and patched), release
// requests (the version turns PROCESSING_FOR_APP_STORE and is noted in "releaseRequests"), a version's
// "phasedRelease" (created, patched, deleted), created versions and Beta App Review submissions (a
// second one for a build is a duplicate). Customer reviews with their responses (StandInCustomerReviews),
// screenshot sets with their screenshots (StandInScreenshotSets), sales reports (StandInSalesReports)
// and analytics reports (StandInAnalytics: the apps of the world answer an empty list of report
// requests and take one, those with figures have theirs) come from the world too. Every list is paged
// as App Store Connect pages it (StandInPaging). Everything else is left to the stand-in (404).
//
// The world is given as one JSON document, resources flat, every member besides "id" and the nested
// lists being an attribute:
//   {"apps": [{"id": "100", "name": "Notes", "bundleId": "com.example.notes",
//              "versions": [{"id": "v1", "platform": "IOS", "versionString": "2.1",
//                            "appStoreState": "PREPARE_FOR_SUBMISSION",
//                            "localizations": [{"id": "vl-en", "locale": "en-US", "description": "…"}]}],
//              "appInfos": [{"id": "ai1", "appStoreState": "PREPARE_FOR_SUBMISSION",
//                            "localizations": [{"id": "il-en", "locale": "en-US", "name": "Notes"}]}]}],
//    "salesReports": [...], "analytics": [...]}
// with "salesReports" in StandInSalesReports' form and "analytics" a list of StandInAnalytics' figures.
//
// Thread-safety: locked; the stand-in's threads and the test may use it at once.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Core/Foundation/JSON.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInAnalytics.hpp"
#include "tests/support/StandInCustomerReviews.hpp"
#include "tests/support/StandInSalesReports.hpp"
#include "tests/support/StandInScreenshotSets.hpp"

namespace vantrel::testing {

class StandInMetadataWorld {
public:
    // Throws std::invalid_argument for sales reports it cannot serve.
    explicit StandInMetadataWorld(JSON world);

    // Makes this world the stand-in's fallback, its links under the stand-in's address; the world must
    // outlive the stand-in's use of it.
    void install(StandInASC& standIn);
    std::optional<ScriptedAnswer> answer(const RecordedRequest& request);

    // The world as it stands, in the form it was given.
    JSON document() const;
    // Merges `attributes` into the resource with this id (a localization, version, app info or app),
    // as an edit made elsewhere would; throws std::invalid_argument for an unknown id.
    void edit(const std::string& id, const JSON& attributes);
    // Deletes the version or app-info localization with this id, as a deletion on the web would; throws
    // std::invalid_argument for an unknown id.
    void removeLocalization(const std::string& id);

    // An app "100" ("Notes", "com.example.notes") with an editable iOS version "v1" and an app info
    // "ai1", each with `localeCount` localizations (en-US first, then made-up codes).
    static JSON appWithLocales(int localeCount);

private:
    std::optional<ScriptedAnswer> get(const std::string& path, const std::string& query);
    std::optional<ScriptedAnswer> patch(const std::string& path, const JSON& body);
    std::optional<ScriptedAnswer> post(const std::string& path, const JSON& body);
    // Builds, review submissions, beta groups, release requests and phased releases.
    std::optional<ScriptedAnswer> releaseGet(const std::string& path, const std::string& query);
    std::optional<ScriptedAnswer> releaseWrite(const std::string& method, const std::string& path,
                                               const JSON& body);
    // The page of the list that `path` and its query ask for.
    ScriptedAnswer listOf(const std::string& type, const JSON& list, const std::string& path,
                          const std::string& rawQuery) const;
    JSON* find(const std::string& id);
    JSON* findItem(const std::string& id);  // an item of a review submission
    static JSON itemResource(const JSON& item);
    std::string newId(const std::string& prefix);

    mutable std::mutex lock_;
    JSON world_;
    int created_ = 0;
    std::string baseURL_;
    StandInSalesReports sales_;
    std::unique_ptr<StandInAnalytics> analytics_;  // made on install, when the address is known
    StandInCustomerReviews reviews_;
    StandInScreenshotSets screenshots_;
};

}  // namespace vantrel::testing
