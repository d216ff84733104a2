#include "Tracking/CachedReview.hpp"

#include "Stores/CoreStore.hpp"
#include "Tracking/TrackingRows.hpp"

namespace vantrel {

namespace {

const rows::RowTable<CachedReview>& reviewRows() {
    using R = CachedReview;
    static const rows::RowTable<R> table{
        "CachedReview",
        {rows::column("id", &R::id), rows::column("rating", &R::rating), rows::column("title", &R::title),
         rows::column("body", &R::body), rows::column("reviewerNickname", &R::reviewerNickname),
         rows::column("territory", &R::territory), rows::column("createdAtRaw", &R::createdAtRaw),
         rows::column("createdAt", &R::createdAt), rows::column("sentiment", &R::sentiment),
         rows::column("themes", &R::themes), rows::column("sentimentClassifiedAt", &R::sentimentClassifiedAt),
         rows::uuid("app", &R::app)},
        "app",
        "ManagedApp",
        &R::persistentID};
    return table;
}

}  // namespace

const ModelTable& CachedReview::table() {
    static const ModelTable table = reviewRows().schema();
    return table;
}

std::pair<CachedReview, bool> CachedReview::upsertPulled(CoreStore& store, const CachedReview& review) {
    store.ensureTables(table());
    auto& db = store.connection();
    std::pair<CachedReview, bool> result{review, false};
    db.transaction([&] {
        if (auto stored = find(store, review.id)) {
            stored->title = review.title;
            stored->body = review.body;
            stored->rating = review.rating;
            reviewRows().update(db, *stored);
            result.first = std::move(*stored);
            return;
        }
        result.first.persistentID = reviewRows().insert(db, review);
        result.second = true;
    });
    store.changes().emit("CachedReview");
    return result;
}

void CachedReview::saveClassification(CoreStore& store, const CachedReview& review) {
    store.ensureTables(table());
    auto& db = store.connection();
    bool found = false;
    db.transaction([&] {
        auto stored = find(store, review.id);
        if (!stored)
            return;
        stored->sentiment = review.sentiment;
        stored->themes = review.themes;
        stored->sentimentClassifiedAt = review.sentimentClassifiedAt;
        reviewRows().update(db, *stored);
        found = true;
    });
    if (!found)
        throw StoreError(StoreError::Kind::saveFailed,
                         "The review " + review.id + " is not in the data store.");
    store.changes().emit("CachedReview");
}

std::optional<CachedReview> CachedReview::find(CoreStore& store, const std::string& id) {
    store.ensureTables(table());
    auto found = reviewRows().select(store.connection(), "id", id);
    return found.empty() ? std::nullopt : std::optional(std::move(found.front()));
}

std::vector<CachedReview> CachedReview::forApp(CoreStore& store, const std::string& appID) {
    store.ensureTables(table());
    return reviewRows().select(store.connection(), "app", CoreStore::canonicalUUID(appID));
}

std::vector<CachedReview> CachedReview::unclassified(CoreStore& store, const std::string& appID) {
    store.ensureTables(table());
    return reviewRows().select(store.connection(), "app", CoreStore::canonicalUUID(appID),
                               R"( AND "sentiment" = '')");
}

}  // namespace vantrel
