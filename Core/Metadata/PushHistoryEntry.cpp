/*
 * Stores the per-field results of metadata pushes, reads them back by app and groups them into
 * runs. recordPushRun turns outcomes into rows that share one run id and time, then hands them to
 * insert, which writes them in one transaction and announces the apps concerned. The table
 * definition and the row mapping describe the same columns, and insert, forApp and remove call
 * ensureTables before they touch the table. App ids are made canonical when written and again in
 * each lookup, so the caller's spelling of a UUID does not matter.
 */
#include "Core/Metadata/PushHistoryEntry.hpp"

#include <chrono>
#include <set>

#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/RowMapping.hpp"

namespace vantrel {

namespace {

// An absent id stays absent and is stored as NULL; a present one takes the store's canonical
// spelling, so that comparisons in SQL can match.
std::optional<std::string> canonicalOptional(const std::optional<std::string>& id) {
    return id ? std::optional<std::string>(CoreStore::canonicalUUID(*id)) : std::nullopt;
}

}  // namespace

// The field is kept as its raw text, not as the enum. persistentID keeps its default of 0, which
// marks the entry as not yet stored.
PushHistoryEntry::PushHistoryEntry(TimePoint timestamp, std::string locale, FieldType fieldType,
                                   std::string previousValue, std::string newValue, bool success,
                                   std::optional<std::string> errorMessage,
                                   std::optional<std::string> sessionId,
                                   std::optional<std::string> versionString,
                                   std::optional<std::string> platform, std::optional<std::string> stateClass,
                                   std::optional<std::string> app)
    : timestamp(timestamp),
      locale(std::move(locale)),
      fieldType(rawValue(fieldType)),
      previousValue(std::move(previousValue)),
      newValue(std::move(newValue)),
      success(success),
      errorMessage(std::move(errorMessage)),
      sessionId(std::move(sessionId)),
      versionString(std::move(versionString)),
      platform(std::move(platform)),
      stateClass(std::move(stateClass)),
      app(std::move(app)) {}

std::string PushHistoryEntry::runKey() const {
    if (sessionId)
        return "session:" + *sessionId;
    // Floor rounds towards the earlier second, also before the epoch. A row without a run id,
    // stamped 1700000000.9 seconds after the epoch with version "2.1", gets "time:1700000000|2.1";
    // the "session:" and "time:" prefixes keep the two kinds of key apart.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(timestamp).time_since_epoch().count();
    return "time:" + std::to_string(seconds) + "|" + versionString.value_or("");
}

const ModelTable& PushHistoryEntry::table() {
    // Built on first use and shared afterwards. AUTOINCREMENT makes SQLite hand out keys that were
    // not used before, so a deleted entry's identity does not pass to a later one; the index
    // serves the lookup by app in forApp.
    static const ModelTable table{
        "PushHistoryEntry",
        {R"(CREATE TABLE IF NOT EXISTS "PushHistoryEntry" (
    "persistentID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "timestamp" INTEGER NOT NULL,
    "locale" TEXT NOT NULL,
    "fieldType" TEXT NOT NULL,
    "previousValue" TEXT NOT NULL,
    "newValue" TEXT NOT NULL,
    "success" INTEGER NOT NULL,
    "errorMessage" TEXT,
    "sessionId" TEXT,
    "versionString" TEXT,
    "platform" TEXT,
    "stateClass" TEXT,
    "app" TEXT REFERENCES "ManagedApp"("id") ON DELETE CASCADE))",
         R"(CREATE INDEX IF NOT EXISTS "PushHistoryEntry_app" ON "PushHistoryEntry"("app"))"},
        "persistentID"};
    return table;
}

namespace {

const RowMapping<PushHistoryEntry>& entryRows() {
    // The names here must match the columns of the CREATE TABLE text above; a new column needs an
    // entry in both places.
    static const RowMapping<PushHistoryEntry> rows({
        columns::rowKey("persistentID", &PushHistoryEntry::persistentID),
        columns::instant("timestamp", &PushHistoryEntry::timestamp),
        columns::text("locale", &PushHistoryEntry::locale),
        columns::text("fieldType", &PushHistoryEntry::fieldType),
        columns::text("previousValue", &PushHistoryEntry::previousValue),
        columns::text("newValue", &PushHistoryEntry::newValue),
        columns::boolean("success", &PushHistoryEntry::success),
        columns::optionalText("errorMessage", &PushHistoryEntry::errorMessage),
        columns::optionalText("sessionId", &PushHistoryEntry::sessionId),
        columns::optionalText("versionString", &PushHistoryEntry::versionString),
        columns::optionalText("platform", &PushHistoryEntry::platform),
        columns::optionalText("stateClass", &PushHistoryEntry::stateClass),
        columns::optionalText("app", &PushHistoryEntry::app),
    });
    return rows;
}

// Once for each app the rows belong to.
void announceApps(CoreStore& store, const std::vector<PushHistoryEntry>& rows) {
    // A set, so a hundred rows of one app cause one announcement; rows without an app share a
    // single absent entry.
    std::set<std::optional<std::string>> apps;
    for (const auto& row : rows)
        apps.insert(row.app);
    for (const auto& app : apps)
        store.announce("PushHistoryEntry", app);
}

}  // namespace

std::vector<PushHistoryEntry> PushHistoryEntry::insert(CoreStore& store, std::vector<PushHistoryEntry> rows) {
    store.ensureTables(table());
    const auto& mapping = entryRows();
    auto& db = store.connection();
    const std::string sql = mapping.insertInto("PushHistoryEntry");
    db.transaction([&] {
        for (auto& row : rows) {
            row.persistentID = 0;  // the store gives the key
            row.sessionId = canonicalOptional(row.sessionId);
            row.app = canonicalOptional(row.app);
            auto statement = db.prepare(sql);
            mapping.bind(statement, row);
            statement.run();
            // Must be read before the next insert on this connection, which would replace it.
            row.persistentID = db.lastInsertRowID();
        }
        // Runs after the last row, so a row that fails to insert leaves nothing announced.
        announceApps(store, rows);
    });
    return rows;
}

std::vector<PushHistoryEntry> PushHistoryEntry::forApp(CoreStore& store, const std::string& appID) {
    store.ensureTables(table());
    const auto& mapping = entryRows();
    // Keys grow with each insert, so ordering by them gives insertion order. The "=" test matches
    // no NULL, so rows without an app are not found here.
    auto statement = store.connection().prepare(
        mapping.selectFrom("PushHistoryEntry", R"(WHERE "app" = ? ORDER BY "persistentID")"));
    statement.bind(1, std::string_view(CoreStore::canonicalUUID(appID)));
    return mapping.readAll(statement, [] { return PushHistoryEntry(); });
}

void PushHistoryEntry::remove(CoreStore& store, const PushHistoryEntry& entry) {
    store.ensureTables(table());
    // "IS" instead of "=" lets an absent app match a NULL column. An entry that was never inserted
    // has key 0, matches no row and so ends in the error below.
    const int changed =
        store.connection()
            .prepare(R"(DELETE FROM "PushHistoryEntry" WHERE "persistentID" = ? AND "app" IS ?)")
            .bind(1, entry.persistentID)
            .bind(2, canonicalOptional(entry.app))
            .run();
    if (changed == 0)
        throw StoreError(StoreError::Kind::saveFailed, "The push history entry is not stored for its app.");
    store.announce("PushHistoryEntry", canonicalOptional(entry.app));
}

std::vector<PushHistoryEntry> recordPushRun(CoreStore& store, const std::vector<PushOutcome>& outcomes,
                                            const std::optional<PlatformContext>& context,
                                            const std::optional<std::string>& appID, const Clock& clock) {
    const std::string sessionId = crypto::uuidV4();
    const TimePoint now = clock.now();
    std::optional<std::string> versionString, platform, stateClass;
    if (context) {
        versionString = context->versionString;
        platform = std::string(rawValue(context->platform));
        stateClass = std::string(rawValue(context->stateClass));
    }
    std::vector<PushHistoryEntry> rows;
    rows.reserve(outcomes.size());
    for (const auto& outcome : outcomes) {
        if (outcome.changedOnASC || outcome.deletedOnASC)
            continue;  // held back: nothing was sent
        const auto& change = outcome.change;
        // What App Store Connect held at push time, which may differ from the last pull.
        rows.emplace_back(now, change.locale(), change.field(), outcome.liveValue.value_or(change.remote()),
                          change.local(), outcome.success, outcome.errorMessage, sessionId, versionString,
                          platform, stateClass, appID);
    }
    try {
        return PushHistoryEntry::insert(store, std::move(rows));
    } catch (const std::exception& error) {
        Logger(std::string(kLogSubsystem), "MetadataController")
            .error(std::string("Failed to save push history: ") + error.what());
        // The transaction left nothing behind, so the empty list matches what is stored; the
        // caller gets no exception for a lost record.
        return {};
    }
}

}  // namespace vantrel
