/*
 * Stores pulled customer reviews in SQLite and reads them back, with one column list behind the
 * insert, update and select statements. Pulling and classifying both look the row up by the
 * review's id inside a transaction, change their own fields on the fetched copy and write that
 * whole copy back. Because the two paths change different fields, a new pull keeps the
 * classification and a classification keeps the pulled text. The change is announced only after
 * the transaction has returned, so a write that throws announces nothing.
 */
#include "Core/Tracking/CachedReview.hpp"

#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/RowMapping.hpp"

namespace vantrel {

namespace {

// Built on the first call and shared from then on. A column added here must also be in the CREATE
// TABLE text of table(), since the SQL built from this list names it.
const RowMapping<CachedReview>& reviewRows() {
    using R = CachedReview;
    static const RowMapping<R> rows({
        columns::rowKey("persistentID", &R::persistentID),
        columns::text("id", &R::id),
        columns::integer("rating", &R::rating),
        columns::text("title", &R::title),
        columns::text("body", &R::body),
        columns::text("reviewerNickname", &R::reviewerNickname),
        columns::text("territory", &R::territory),
        columns::text("createdAtRaw", &R::createdAtRaw),
        columns::instant("createdAt", &R::createdAt),
        columns::text("sentiment", &R::sentiment),
        columns::text("themes", &R::themes),
        columns::optionalInstant("sentimentClassifiedAt", &R::sentimentClassifiedAt),
        columns::optionalUUID("app", &R::app),
    });
    return rows;
}

// Rewrites the stored row of that persistentID.
void update(SQLiteDatabase& db, const CachedReview& review) {
    const auto& rows = reviewRows();
    // SQLite reads ?N as parameter number N, so the WHERE clause uses the key that bind() sets
    // along with the rest of the row. A bare ? would take the next free number instead.
    auto statement =
        db.prepare(R"(UPDATE "CachedReview" SET )" + rows.assignments("persistentID") +
                   R"( WHERE "persistentID" = ?)" + std::to_string(rows.position("persistentID")));
    rows.bind(statement, review);
    statement.run();
}

// The condition is pasted into the SQL right after the app test, so it must be constant text that
// starts with a space and AND, or be empty.
std::vector<CachedReview> select(CoreStore& store, const std::string& appID, std::string_view condition) {
    store.ensureTables(CachedReview::table());
    auto query = store.connection().prepare(reviewRows().selectFrom(
        "CachedReview", R"(WHERE "app" = ?)" + std::string(condition) + R"( ORDER BY "persistentID")"));
    // The ids are compared as text, where two spellings of one UUID differ, hence the canonical
    // form.
    query.bind(1, std::string_view(CoreStore::canonicalUUID(appID)));
    return reviewRows().readAll(query);
}

}  // namespace

const ModelTable& CachedReview::table() {
    // AUTOINCREMENT keeps SQLite from giving a deleted row's key to a later one, which equality by
    // persistentID relies on. IF NOT EXISTS leaves an existing table as it is, so a changed column
    // here does not reach a database that already has the table.
    static const ModelTable table{
        "CachedReview",
        {R"(CREATE TABLE IF NOT EXISTS "CachedReview" (
    "persistentID" INTEGER PRIMARY KEY AUTOINCREMENT,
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
         R"(CREATE INDEX IF NOT EXISTS "CachedReview_app" ON "CachedReview"("app"))"},
        "persistentID"};
    return table;
}

std::pair<CachedReview, bool> CachedReview::upsertPulled(CoreStore& store, const CachedReview& review) {
    store.ensureTables(table());
    auto& db = store.connection();
    std::pair<CachedReview, bool> result{review, false};
    db.transaction([&] {
        // The lookup and the write share the transaction, so the choice between update and insert
        // rests on the state that is then written. The return below leaves only the lambda; the
        // announcement still follows.
        if (auto stored = find(store, review.id)) {
            stored->title = review.title;
            stored->body = review.body;
            stored->rating = review.rating;
            update(db, *stored);
            result.first = std::move(*stored);
            return;
        }
        result.first.persistentID = 0;  // the store gives the key
        const auto& rows = reviewRows();
        auto statement = db.prepare(rows.insertInto("CachedReview"));
        rows.bind(statement, result.first);
        statement.run();
        // An INTEGER PRIMARY KEY is SQLite's rowid, so this is the new persistentID. Read it
        // before anything else is inserted on this connection.
        result.first.persistentID = db.lastInsertRowID();
        result.second = true;
    });
    // For a cached review this is the stored app: if the row belongs to app A and the pulled copy
    // names B, A is announced and the row stays with A.
    store.announce("CachedReview", result.first.app);
    return result;
}

// Matches by the review's id, so the passed persistentID plays no part. An empty sentiment makes
// the review unclassified again.
void CachedReview::saveClassification(CoreStore& store, const CachedReview& review) {
    store.ensureTables(table());
    auto& db = store.connection();
    // Declared outside the lambda because the check and the announcement after the transaction
    // need it.
    std::optional<CachedReview> stored;
    db.transaction([&] {
        stored = find(store, review.id);
        if (!stored)
            return;
        stored->sentiment = review.sentiment;
        stored->themes = review.themes;
        stored->sentimentClassifiedAt = review.sentimentClassifiedAt;
        update(db, *stored);
    });
    if (!stored)
        throw StoreError(StoreError::Kind::saveFailed,
                         "The review " + review.id + " is not in the data store.");
    store.announce("CachedReview", stored->app);
}

std::optional<CachedReview> CachedReview::find(CoreStore& store, const std::string& id) {
    store.ensureTables(table());
    auto query = store.connection().prepare(reviewRows().selectFrom("CachedReview", R"(WHERE "id" = ?)"));
    query.bind(1, std::string_view(id));
    return reviewRows().readOne(query);
}

std::vector<CachedReview> CachedReview::forApp(CoreStore& store, const std::string& appID) {
    return select(store, appID, "");
}

// The column is NOT NULL, so the empty string is the one mark of an unclassified review, as in
// hasSentiment().
std::vector<CachedReview> CachedReview::unclassified(CoreStore& store, const std::string& appID) {
    return select(store, appID, R"( AND "sentiment" = '')");
}

}  // namespace vantrel
