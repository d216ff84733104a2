#include "Tracking/CachedReview.hpp"

#include "Stores/CoreStore.hpp"

namespace vantrel {

namespace {

constexpr const char* kSelect =
    R"(SELECT "rowid", "id", "rating", "title", "body", "reviewerNickname", "territory", "createdAtRaw",
              "createdAt", "sentiment", "themes", "sentimentClassifiedAt", "app" FROM "CachedReview" )";

std::vector<CachedReview> select(CoreStore& store, const std::string& where, const std::string& value) {
    store.ensureTables(CachedReview::table());
    auto row = store.connection().prepare(kSelect + where + R"( ORDER BY "rowid")");
    row.bind(1, std::string_view(value));
    std::vector<CachedReview> out;
    while (row.step()) {
        CachedReview review;
        review.persistentID = row.integer(0);
        review.id = row.text(1);
        review.rating = row.integer(2);
        review.title = row.text(3);
        review.body = row.text(4);
        review.reviewerNickname = row.text(5);
        review.territory = row.text(6);
        review.createdAtRaw = row.text(7);
        review.createdAt = timePointFromNanoseconds(row.integer(8));
        review.sentiment = row.text(9);
        review.themes = row.text(10);
        if (const auto classified = row.optionalInteger(11))
            review.sentimentClassifiedAt = timePointFromNanoseconds(*classified);
        review.app = row.optionalText(12);
        out.push_back(std::move(review));
    }
    return out;
}

}  // namespace

const ModelTable& CachedReview::table() {
    static const ModelTable table{
        "CachedReview",
        {R"(CREATE TABLE IF NOT EXISTS "CachedReview" (
    "id" TEXT NOT NULL UNIQUE,
    "rating" INTEGER NOT NULL,
    "title" TEXT NOT NULL,
    "body" TEXT NOT NULL,
    "reviewerNickname" TEXT NOT NULL,
    "territory" TEXT NOT NULL,
    "createdAtRaw" TEXT NOT NULL,
    "createdAt" INTEGER NOT NULL,
    "sentiment" TEXT NOT NULL,
    "themes" TEXT NOT NULL,
    "sentimentClassifiedAt" INTEGER,
    "app" TEXT REFERENCES "ManagedApp"("id") ON DELETE CASCADE))",
         R"(CREATE INDEX IF NOT EXISTS "CachedReview_app" ON "CachedReview"("app"))"}};
    return table;
}

std::pair<CachedReview, bool> CachedReview::upsertPulled(CoreStore& store, const CachedReview& review) {
    store.ensureTables(table());
    auto& db = store.connection();
    std::pair<CachedReview, bool> result{review, false};
    db.transaction([&] {
        const auto changed = db.prepare(R"(UPDATE "CachedReview" SET "title" = ?, "body" = ?, "rating" = ?
                                           WHERE "id" = ?)")
                                 .bind(1, std::string_view(review.title))
                                 .bind(2, std::string_view(review.body))
                                 .bind(3, review.rating)
                                 .bind(4, std::string_view(review.id))
                                 .run();
        if (changed > 0) {
            result.first = *find(store, review.id);
            return;
        }
        db.prepare(
              R"(INSERT INTO "CachedReview" ("id", "rating", "title", "body", "reviewerNickname", "territory",
                      "createdAtRaw", "createdAt", "sentiment", "themes", "sentimentClassifiedAt", "app")
                      VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))")
            .bind(1, std::string_view(review.id))
            .bind(2, review.rating)
            .bind(3, std::string_view(review.title))
            .bind(4, std::string_view(review.body))
            .bind(5, std::string_view(review.reviewerNickname))
            .bind(6, std::string_view(review.territory))
            .bind(7, std::string_view(review.createdAtRaw))
            .bind(8, nanosecondsSinceEpoch(review.createdAt))
            .bind(9, std::string_view(review.sentiment))
            .bind(10, std::string_view(review.themes))
            .bindInteger(11, review.sentimentClassifiedAt
                                 ? std::optional(nanosecondsSinceEpoch(*review.sentimentClassifiedAt))
                                 : std::nullopt)
            .bind(12, review.app ? std::optional(CoreStore::canonicalUUID(*review.app)) : std::nullopt)
            .run();
        result.first.persistentID = db.lastInsertRowID();
        result.second = true;
    });
    store.changes().emit("CachedReview");
    return result;
}

void CachedReview::saveClassification(CoreStore& store, const CachedReview& review) {
    store.ensureTables(table());
    const auto changed =
        store.connection()
            .prepare(R"(UPDATE "CachedReview" SET "sentiment" = ?, "themes" = ?, "sentimentClassifiedAt" = ?
                        WHERE "id" = ?)")
            .bind(1, std::string_view(review.sentiment))
            .bind(2, std::string_view(review.themes))
            .bindInteger(3, review.sentimentClassifiedAt
                                ? std::optional(nanosecondsSinceEpoch(*review.sentimentClassifiedAt))
                                : std::nullopt)
            .bind(4, std::string_view(review.id))
            .run();
    if (changed == 0)
        throw StoreError(StoreError::Kind::saveFailed,
                         "The review " + review.id + " is not in the data store.");
    store.changes().emit("CachedReview");
}

std::optional<CachedReview> CachedReview::find(CoreStore& store, const std::string& id) {
    auto rows = select(store, R"(WHERE "id" = ?)", id);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

std::vector<CachedReview> CachedReview::forApp(CoreStore& store, const std::string& appID) {
    return select(store, R"(WHERE "app" = ?)", CoreStore::canonicalUUID(appID));
}

std::vector<CachedReview> CachedReview::unclassified(CoreStore& store, const std::string& appID) {
    return select(store, R"(WHERE "app" = ? AND "sentiment" = '')", CoreStore::canonicalUUID(appID));
}

}  // namespace vantrel
