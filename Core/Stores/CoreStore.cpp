/*
 * Keeps workspaces, apps and locales as rows of one SQLite file and reports which models each
 * write touched. A row mapping per model pairs column names with struct members, and inserts,
 * updates and selects are all built from it, so SQL and binding agree on parameter numbers.
 * Opening checks the schema version, then creates or rebuilds the core tables in one transaction.
 * A write puts ids in canonical form, runs on the calling thread's own connection and then calls
 * committed(), which hands the change to that connection; its listener passes finished batches to
 * the store's signal. The connection map and the set of ensured tables have separate mutexes.
 */
#include "Core/Stores/CoreStore.hpp"

#include <algorithm>
#include <cctype>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Stores/RowMapping.hpp"

namespace vantrel {
namespace {

// Written into the "protectedTerms" column and read back by decodeTerms: the terms "Foo" and "Bar"
// become ["Foo","Bar"].
std::string termsJSON(const std::vector<std::string>& terms) {
    return compactJSON(JSON(terms));
}

// Nests one object per locale, the shape decodeGlossary insists on: a "de" entry mapping "Save" to
// "Sichern" becomes {"de":{"Save":"Sichern"}}. A locale without pairs is still written, as an
// empty object.
std::string glossaryJSON(const Glossary& glossary) {
    JSON out = JSON::object();
    for (const auto& [locale, pairs] : glossary) {
        JSON inner = JSON::object();
        for (const auto& [source, target] : pairs)
            inner[source] = target;
        out[locale] = std::move(inner);
    }
    return compactJSON(out);
}

// The parse and the typed read share one try block, so text that is not JSON and JSON of the wrong
// shape both reach the caller as fetchFailed.
std::vector<std::string> decodeTerms(const std::string& text) {
    try {
        return JSONReader(parseJSON(text)).as<std::vector<std::string>>();
    } catch (const JSONDecodeError& error) {
        throw StoreError(StoreError::Kind::fetchFailed,
                         "The stored protected terms are damaged: " + std::string(error.what()));
    }
}

// Checks each level by hand so that the error can name the place: a number stored under "de" and
// "Save" is reported at "$.de.Save". An error discards the whole glossary; a half-read one is
// never returned.
Glossary decodeGlossary(const std::string& text) {
    Glossary out;
    try {
        const JSON json = parseJSON(text);
        if (!json.is_object())
            throw JSONDecodeError("$", "not an object");
        for (const auto& [locale, pairs] : json.items()) {
            if (!pairs.is_object())
                throw JSONDecodeError("$." + locale, "not an object");
            // Taken before the pairs are read, so a locale with an empty object keeps its entry
            // and survives a save and load.
            auto& inner = out[locale];
            for (const auto& [source, target] : pairs.items()) {
                if (!target.is_string())
                    throw JSONDecodeError("$." + locale + "." + source, "not text");
                inner[source] = target.get<std::string>();
            }
        }
    } catch (const JSONDecodeError& error) {
        throw StoreError(StoreError::Kind::fetchFailed,
                         "The stored glossary is damaged: " + std::string(error.what()));
    }
    return out;
}

// Built on the first call and shared by all threads afterwards; the initialisation of a function's
// static is thread-safe and the mapping is const. The names given here are the column names in the
// file.
const RowMapping<ManagedWorkspace>& workspaceRows() {
    static const RowMapping<ManagedWorkspace> rows({
        columns::text("id", &ManagedWorkspace::id),
        columns::text("name", &ManagedWorkspace::name),
        columns::instant("createdAt", &ManagedWorkspace::createdAt),
    });
    return rows;
}

// Two columns have no ready-made helper: the term list and the glossary are each kept as JSON text
// in a single column, with one lambda to bind and one to read. The read lambdas throw StoreError
// on damaged text, so loading an app can fail even when the query itself succeeds.
const RowMapping<ManagedApp>& appRows() {
    static const RowMapping<ManagedApp> rows({
        columns::text("id", &ManagedApp::id),
        columns::text("slug", &ManagedApp::slug),
        columns::text("displayName", &ManagedApp::displayName),
        columns::text("bundleId", &ManagedApp::bundleId),
        columns::text("appStoreId", &ManagedApp::appStoreId),
        columns::blob("metadataFolderBookmark", &ManagedApp::metadataFolderBookmark),
        columns::text("brandVoice", &ManagedApp::brandVoice),
        {"protectedTerms",
         [](SQLiteStatement& s, int p, const ManagedApp& a) {
             // The JSON text is a temporary that ends with this statement, so bind must be
             // finished with its bytes, or hold its own copy, when it returns. The glossary below
             // relies on the same.
             s.bind(p, std::string_view(termsJSON(a.protectedTerms)));
         },
         [](const SQLiteStatement& r, int c, ManagedApp& a) { a.protectedTerms = decodeTerms(r.text(c)); }},
        {"glossary",
         [](SQLiteStatement& s, int p, const ManagedApp& a) {
             s.bind(p, std::string_view(glossaryJSON(a.glossary)));
         },
         [](const SQLiteStatement& r, int c, ManagedApp& a) { a.glossary = decodeGlossary(r.text(c)); }},
        columns::text("sourceLocale", &ManagedApp::sourceLocale),
        columns::text("iconURL", &ManagedApp::iconURL),
        columns::optionalText("workspace", &ManagedApp::workspace),
        columns::instant("createdAt", &ManagedApp::createdAt),
        columns::instant("updatedAt", &ManagedApp::updatedAt),
    });
    return rows;
}

// "persistentID" is the table's row key. insertLocaleRow sets it to 0 before binding and fills in
// the real key afterwards.
const RowMapping<ManagedLocale>& localeRows() {
    static const RowMapping<ManagedLocale> rows({
        columns::rowKey("persistentID", &ManagedLocale::persistentID),
        columns::text("code", &ManagedLocale::code),
        columns::boolean("enabled", &ManagedLocale::enabled),
        columns::boolean("aiSafeMode", &ManagedLocale::aiSafeMode),
        columns::optionalText("preferredScript", &ManagedLocale::preferredScript),
        columns::optionalText("app", &ManagedLocale::app),
    });
    return rows;
}

// Makes an SQL identifier, for places where a bound parameter is not allowed, such as table names
// in DDL. A quote inside the name is doubled so that it can't end the identifier early: a"b
// becomes "a""b".
std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

std::vector<std::string> columnsOf(SQLiteDatabase& db, const std::string& table) {
    auto query = db.prepare("SELECT \"name\" FROM pragma_table_info(?) ORDER BY \"cid\"");
    query.bind(1, std::string_view(table));
    std::vector<std::string> columns;
    while (query.step())
        columns.push_back(query.text(0));
    return columns;
}

// Creates the table, or rebuilds a schema-1 table that lacks its declared row key: the rows move over
// with their rowids as keys, so references held by callers stay valid.
void createOrMigrate(SQLiteDatabase& db, const ModelTable& table) {
    // Both callers run this inside a transaction, so a failure part way through the rebuild brings
    // the old table back under its own name.
    const auto existing = columnsOf(db, table.model);
    // A rebuild needs all three: the model declares a row key, the table exists, and the key is
    // not among its columns. With the key "persistentID", a table of "code" and "app" is rebuilt,
    // while a missing table or one that already has the key takes the plain path below.
    const bool unkeyed = !table.rowKey.empty() && !existing.empty() &&
                         std::find(existing.begin(), existing.end(), table.rowKey) == existing.end();
    if (!unkeyed) {
        for (const auto& statement : table.statements)
            db.exec(statement);
        return;
    }
    // The old table steps aside under this name, for example "ManagedLocale_schema1", until its
    // rows are copied.
    const std::string legacy = table.model + "_schema1";
    std::vector<std::string> names;
    {
        // The names are collected first and the block ends the query before any index is dropped,
        // because SQLite refuses to drop schema objects while a statement is still reading.
        // Indexes without "sql" text are the ones SQLite made itself for UNIQUE or PRIMARY KEY
        // constraints; they can't be dropped by hand and go with their table.
        auto indexes = db.prepare(
            "SELECT \"name\" FROM sqlite_master WHERE \"type\" = 'index' AND \"tbl_name\" = ? AND "
            "\"sql\" IS NOT NULL");
        indexes.bind(1, std::string_view(table.model));
        while (indexes.step())
            names.push_back(indexes.text(0));
    }
    // The new table's indexes take the same names.
    for (const auto& name : names)
        db.exec("DROP INDEX " + quoted(name));
    db.exec("ALTER TABLE " + quoted(table.model) + " RENAME TO " + quoted(legacy));
    // Has to follow the rename, which frees the declared name for the new table.
    for (const auto& statement : table.statements)
        db.exec(statement);
    // Each name brings its own leading comma, so the list can follow the key directly. For the old
    // columns "code" and "app" the copy reads INSERT INTO … ("persistentID", "code", "app") SELECT
    // "rowid", "code", "app". Every old column must therefore still exist in the new table;
    // columns only the new table has get their defaults.
    std::string columns;
    for (const auto& column : existing)
        columns += ", " + quoted(column);
    db.exec("INSERT INTO " + quoted(table.model) + " (" + quoted(table.rowKey) + columns +
            ") SELECT \"rowid\"" + columns + " FROM " + quoted(legacy) + " ORDER BY \"rowid\"");
    db.exec("DROP TABLE " + quoted(legacy));
}

// Absent stays absent, but a present value must be a UUID: an empty string throws and is not taken
// to mean "none".
std::optional<std::string> canonicalOptional(const std::optional<std::string>& id) {
    if (!id)
        return std::nullopt;
    return CoreStore::canonicalUUID(*id);
}

}  // namespace

// Lower-cases the id itself because a workspace object built by a caller may not have been through
// canonicalUUID. An id written "3F2A…" or "3f2a…" thus leads to the same "ws-3f2a…" namespace. The
// cast to unsigned char is needed because tolower is undefined for negative values.
std::string ManagedWorkspace::keychainNamespace() const {
    std::string lower = id;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "ws-" + lower;
}

// Ids are compared as text in SQL, so one spelling per UUID is what makes lookups and foreign keys
// match. The form is 36 characters: dashes at 8, 13, 18 and 23 and hex digits elsewhere. Version
// and variant digits are not examined, and braces or missing dashes are refused. The loop ends at
// the first bad character, and the error quotes the text as it was given.
std::string CoreStore::canonicalUUID(const std::string& text) {
    bool valid = text.size() == 36;
    std::string out = text;
    for (std::size_t i = 0; valid && i < out.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash) {
            valid = out[i] == '-';
        } else {
            valid = std::isxdigit(static_cast<unsigned char>(out[i])) != 0;
            out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
        }
    }
    if (!valid)
        throw StoreError(StoreError::Kind::invalidValue, "\"" + text + "\" is not a UUID.");
    return out;
}

// Each thread's connections, one per store; a thread that ends closes its own.
struct CoreStore::Connections {
    // Guards the map alone. A connection is used by its own thread without this lock.
    std::mutex mutex;
    // A thread id can be reused once its thread has ended, so an entry must go with its thread, or
    // a later thread could inherit the connection.
    std::map<std::thread::id, std::unique_ptr<SQLiteDatabase>> byThread;
};

namespace {

// Gives a thread's end a hook for closing its connections. The references are weak, so a
// long-lived thread does not keep the connections of a destroyed store open.
class ThreadConnections {
public:
    ~ThreadConnections() {
        for (const auto& store : stores_) {
            // The lock keeps the map alive for this pass even if its store is destroyed on another
            // thread meanwhile; a store already gone gives null and is skipped.
            if (const auto connections = store.lock()) {
                // Declared outside the inner block so that the connection closes after the mutex
                // is released, and other threads need not wait for the close.
                std::unique_ptr<SQLiteDatabase> closing;
                {
                    std::lock_guard guard(connections->mutex);
                    auto found = connections->byThread.find(std::this_thread::get_id());
                    if (found != connections->byThread.end()) {
                        closing = std::move(found->second);
                        connections->byThread.erase(found);
                    }
                }
            }
        }
    }
    void remember(const std::shared_ptr<CoreStore::Connections>& connections) {
        // Drops stores that are gone, so a thread that opens many stores in turn does not gather
        // dead entries.
        std::erase_if(stores_, [](const auto& store) { return store.expired(); });
        stores_.push_back(connections);
    }

private:
    std::vector<std::weak_ptr<CoreStore::Connections>> stores_;
};

thread_local ThreadConnections threadConnections;

}  // namespace

CoreStore::CoreStore(std::filesystem::path file)
    : file_(std::move(file)), connections_(std::make_shared<Connections>()) {
    // A bare file name such as "store.db" has no parent path, so there is no folder to create.
    // Mode 0700 keeps the folder to its owner.
    if (file_.has_parent_path()) {
        try {
            files::createFolders(file_.parent_path(), 0700);
        } catch (const files::FileError& error) {
            throw StoreError(StoreError::Kind::openFailed,
                             "The data store could not be opened: " + std::string(error.what()));
        }
    }
    auto& db = connection();
    const auto stored = [&] {
        auto version = db.prepare("PRAGMA user_version");
        version.step();
        return version.integer(0);
    }();
    // Checked before any table is touched. If userVersion were 2, a file at 3 would be refused,
    // while files at 0, 1 or 2 would go on.
    if (stored > CoreSchema::userVersion) {
        throw StoreError(StoreError::Kind::openFailed, "The data store at " + file_.string() +
                                                           " was written by a newer version (schema " +
                                                           std::to_string(stored) + ").");
    }
    // Tables and version number change together. If a rebuild fails, the old number stays as well
    // and the next open tries again.
    db.transaction([&] {
        for (const auto* table : {&CoreSchema::managedWorkspaceTable(), &CoreSchema::managedAppTable(),
                                  &CoreSchema::managedLocaleTable()}) {
            createOrMigrate(db, *table);
            // Lets ensureTables return early for these models. No lock is taken because other
            // threads can't reach the store while it is being constructed.
            ensured_.insert(table->model);
        }
        // Tables of other areas are rebuilt by ensureTables when first used.
        if (stored < CoreSchema::userVersion)
            db.exec("PRAGMA user_version = " + std::to_string(CoreSchema::userVersion));
    });
}

CoreStore::~CoreStore() = default;

// Opens the connection on the thread's first call and returns the same one afterwards. The
// reference stays good while other threads add entries, since the object lives on the heap behind
// a unique_ptr, but it belongs to the calling thread and must not be passed to another.
SQLiteDatabase& CoreStore::connection() {
    std::lock_guard guard(connections_->mutex);
    auto& slot = connections_->byThread[std::this_thread::get_id()];
    if (!slot) {
        try {
            slot = std::make_unique<SQLiteDatabase>(file_);
            // Every thread's connection reports to the one signal of the store, so a subscriber
            // hears of writes from all of them. The listener holds `this`, which is one reason the
            // store can't be copied.
            slot->setChangeListener([this](const ChangeBatch& batch) { changes_.emit(batch); });
        } catch (...) {
            // Removes the slot that the lookup created. It might already hold a connection without
            // its listener, which the next call would otherwise return as ready, with its changes
            // going unheard.
            connections_->byThread.erase(std::this_thread::get_id());
            throw;
        }
        threadConnections.remember(connections_);
    }
    return *slot;
}

// Must run on the thread that did the write: the change is noted on the calling thread's
// connection, and it is that connection's transaction it waits for.
void CoreStore::announce(const std::string& model, const std::optional<std::string>& appID) {
    connection().noteChanged(model, appID);
}

// Every table whose rows go when a row of `model` is deleted, the cascades of those included.
std::vector<std::string> CoreStore::cascadesFrom(const std::string& model) {
    // Serves as the result and as the record of tables already seen, so foreign keys that form a
    // loop do not keep the search going.
    std::vector<std::string> found;
    std::vector<std::string> pending{model};
    while (!pending.empty()) {
        const auto parent = pending.back();
        pending.pop_back();
        // Asks the schema in the file, so tables added through ensureTables count too. From
        // "ManagedApp" it finds "ManagedLocale" and then whatever cascades from that. Keys with
        // another delete rule are left out, which is why deleteWorkspace names the apps itself.
        auto query = connection().prepare(
            R"(SELECT DISTINCT m."name" FROM sqlite_master AS m, pragma_foreign_key_list(m."name") AS f
               WHERE m."type" = 'table' AND f."table" = ? AND f."on_delete" = 'CASCADE' ORDER BY m."name")");
        query.bind(1, std::string_view(parent));
        while (query.step()) {
            auto child = query.text(0);
            if (std::find(found.begin(), found.end(), child) == found.end()) {
                found.push_back(child);
                pending.push_back(std::move(child));
            }
        }
    }
    return found;
}

void CoreStore::ensureTables(const ModelTable& table) {
    {
        // The lock is released before the database work, because the commit callback below takes
        // the same non-recursive mutex. Two threads may both get past this check; createOrMigrate
        // looks at the table's real columns, so the second finds nothing to rebuild.
        std::lock_guard guard(mutex_);
        if (ensured_.count(table.model))
            return;
    }
    auto& db = connection();
    // Remembered only once committed: a caller's transaction that rolls back takes the table with it.
    db.transaction([&] {
        createOrMigrate(db, table);
        // The model name is captured by value: inside a caller's transaction this callback runs
        // after ensureTables has returned, when `table` may no longer exist.
        db.afterCommit([this, model = table.model] {
            std::lock_guard guard(mutex_);
            ensured_.insert(model);
        });
    });
}

// Works on a copy, so the stored id is canonical while the caller's object keeps its own spelling.
void CoreStore::insert(const ManagedWorkspace& workspace) {
    auto row = workspace;
    row.id = canonicalUUID(workspace.id);
    const auto& rows = workspaceRows();
    auto statement = connection().prepare(rows.insertInto("ManagedWorkspace"));
    rows.bind(statement, row);
    statement.run();
    committed("ManagedWorkspace");
}

void CoreStore::save(const ManagedWorkspace& workspace) {
    auto row = workspace;
    row.id = canonicalUUID(workspace.id);
    const auto& rows = workspaceRows();
    // The WHERE clause uses the numbered parameter that belongs to "id" in the mapping, so the
    // single bind call below fills both the new values and the condition.
    auto statement = connection().prepare(R"(UPDATE "ManagedWorkspace" SET )" + rows.assignments("id") +
                                          R"( WHERE "id" = ?)" + std::to_string(rows.position("id")));
    rows.bind(statement, row);
    // An update that matches no row is not an SQL error, so the count is the only sign that the id
    // is unknown. Saving never inserts.
    if (statement.run() == 0)
        throw StoreError(StoreError::Kind::saveFailed, "The workspace " + row.id + " is not stored.");
    committed("ManagedWorkspace");
}

// A well-formed id that is not stored gives an absent result; text that is not a UUID throws.
std::optional<ManagedWorkspace> CoreStore::workspace(const std::string& id) {
    auto query = connection().prepare(workspaceRows().selectFrom("ManagedWorkspace", R"(WHERE "id" = ?)"));
    query.bind(1, std::string_view(canonicalUUID(id)));
    return workspaceRows().readOne(query);
}

// The id settles the order of workspaces created at the same instant, so the list comes out the
// same each time.
std::vector<ManagedWorkspace> CoreStore::workspaces() {
    auto query =
        connection().prepare(workspaceRows().selectFrom("ManagedWorkspace", R"(ORDER BY "createdAt", "id")"));
    return workspaceRows().readAll(query);
}

// No app row goes away here; the foreign key only clears its workspace column. That is a change to
// apps all the same, so "ManagedApp" is announced by hand, without an app id because several apps
// may be affected. The row count is not looked at, so an id that is not stored raises no error.
void CoreStore::deleteWorkspace(const std::string& id) {
    auto& db = connection();
    db.transaction([&] {  // one batch with the apps it clears
        db.prepare(R"(DELETE FROM "ManagedWorkspace" WHERE "id" = ?)")
            .bind(1, std::string_view(canonicalUUID(id)))
            .run();
        committed("ManagedWorkspace");
        committed("ManagedApp");
    });
}

// Shared by insert, save and insertWithFirstLocale. It announces nothing, which leaves each caller
// to decide what belongs in its batch.
void CoreStore::writeApp(const ManagedApp& app, bool inserting) {
    auto row = app;
    row.id = canonicalUUID(app.id);
    if (!files::isPlainPathComponent(app.slug, false)) {
        throw StoreError(
            StoreError::Kind::invalidValue,
            "The app's short name \"" + app.slug +
                "\" can't be used as a folder name: it must be one name without \"/\" that does not "
                "start with \".\".");
    }
    // The foreign key compares text, so the reference must have the same lower-case form as the
    // workspace's stored id.
    row.workspace = canonicalOptional(app.workspace);
    const auto& rows = appRows();
    // Both statements number their parameters by the same mapping, so one bind call serves either.
    const std::string sql = inserting ? rows.insertInto("ManagedApp")
                                      : R"(UPDATE "ManagedApp" SET )" + rows.assignments("id") +
                                            R"( WHERE "id" = ?)" + std::to_string(rows.position("id"));
    auto statement = connection().prepare(sql);
    rows.bind(statement, row);
    // Concerns the update, where zero rows means that no app has this id.
    if (statement.run() == 0)
        throw StoreError(StoreError::Kind::saveFailed, "The app " + row.id + " is not stored.");
}

void CoreStore::insert(const ManagedApp& app) {
    writeApp(app, true);
    committed("ManagedApp", app.id);
}

void CoreStore::save(const ManagedApp& app) {
    writeApp(app, false);
    committed("ManagedApp", app.id);
}

std::optional<ManagedApp> CoreStore::app(const std::string& id) {
    auto query = connection().prepare(appRows().selectFrom("ManagedApp", R"(WHERE "id" = ?)"));
    query.bind(1, std::string_view(canonicalUUID(id)));
    return appRows().readOne(query);
}

std::vector<ManagedApp> CoreStore::apps() {
    auto query = connection().prepare(appRows().selectFrom("ManagedApp", R"(ORDER BY "createdAt", "id")"));
    return appRows().readAll(query);
}

// Apps without a workspace never appear here, because a null column does not equal any value.
std::vector<ManagedApp> CoreStore::apps(const std::string& workspaceID) {
    auto query = connection().prepare(
        appRows().selectFrom("ManagedApp", R"(WHERE "workspace" = ? ORDER BY "createdAt", "id")"));
    query.bind(1, std::string_view(canonicalUUID(workspaceID)));
    return appRows().readAll(query);
}

void CoreStore::deleteApp(const std::string& id) {
    deleteWithCascades("ManagedApp", id);
}

void CoreStore::deleteWithCascades(const std::string& model, const std::string& id) {
    const auto canonical = canonicalUUID(id);
    // Read from the schema and not from rows, so a dependent table is announced even when the
    // deleted row had no children in it.
    const auto cascades = cascadesFrom(model);
    auto& db = connection();
    // One batch with the rows that go with it, all of the app the row belonged to (read before it goes).
    db.transaction([&] {
        const auto app = owningApp(model, canonical);
        db.prepare("DELETE FROM \"" + model + "\" WHERE \"id\" = ?")
            .bind(1, std::string_view(canonical))
            .run();
        committed(model, app);
        for (const auto& cascade : cascades)
            committed(cascade, app);
    });
}

// The rows that cascade from a row of an app's child belong to that app too.
std::optional<std::string> CoreStore::owningApp(const std::string& model, const std::string& id) {
    // An app is its own owner, and its table needs no lookup.
    if (model == CoreSchema::managedApp)
        return id;
    // The column is looked for first because SQLite can read a quoted name that matches no column
    // as a text literal. The query below could then answer the word app for each row where an
    // error would be expected.
    const auto columns = columnsOf(connection(), model);
    if (std::find(columns.begin(), columns.end(), "app") == columns.end())
        return std::nullopt;
    auto query = connection().prepare("SELECT \"app\" FROM " + quoted(model) + " WHERE \"id\" = ?");
    query.bind(1, std::string_view(id));
    // A missing row and a null "app" give the same answer, which announces the change to every
    // app.
    if (!query.step())
        return std::nullopt;
    return query.optionalText(0);
}

ManagedLocale CoreStore::insert(ManagedLocale locale) {
    locale = insertLocaleRow(std::move(locale));
    committed("ManagedLocale", locale.app);
    return locale;
}

// Like writeApp it announces nothing, so it can take part in a larger transaction. A key the
// caller left in the copy is discarded, so passing a stored locale makes a second row and does not
// overwrite the first.
ManagedLocale CoreStore::insertLocaleRow(ManagedLocale locale) {
    locale.persistentID = 0;  // the store gives the key
    locale.app = canonicalOptional(locale.app);
    const auto& rows = localeRows();
    auto& db = connection();
    auto statement = db.prepare(rows.insertInto("ManagedLocale"));
    rows.bind(statement, locale);
    statement.run();
    // SQLite keeps this value per connection, so an insert on another thread can't change it. It
    // must be read before this connection inserts anything else.
    locale.persistentID = db.lastInsertRowID();
    return locale;
}

void CoreStore::save(const ManagedLocale& locale) {
    auto row = locale;
    row.app = canonicalOptional(locale.app);
    // The condition uses IS because = is never true for null, and a locale without an app must
    // still match its row. The "app" parameter appears in both SET and WHERE with one number:
    // counting the mapping's columns from 1, the clause ends in "persistentID" = ?1 AND "app" IS
    // ?6.
    const auto& rows = localeRows();
    // "app" is set to the value it must already have: a locale stays with its app.
    auto statement =
        connection().prepare(R"(UPDATE "ManagedLocale" SET )" + rows.assignments("persistentID") +
                             R"( WHERE "persistentID" = ?)" + std::to_string(rows.position("persistentID")) +
                             R"( AND "app" IS ?)" + std::to_string(rows.position("app")));
    rows.bind(statement, row);
    // Key 0 marks a locale that was never inserted; the test comes first, so the update does not
    // even run for it.
    if (row.persistentID == 0 || statement.run() == 0)
        throw StoreError(StoreError::Kind::saveFailed,
                         "The locale " + locale.code + " is not stored for its app.");
    committed("ManagedLocale", locale.app);
}

std::optional<ManagedLocale> CoreStore::locale(std::int64_t persistentID) {
    auto query =
        connection().prepare(localeRows().selectFrom("ManagedLocale", R"(WHERE "persistentID" = ?)"));
    query.bind(1, persistentID);
    return localeRows().readOne(query);
}

std::vector<ManagedLocale> CoreStore::locales(const std::string& appID) {
    auto query = connection().prepare(
        localeRows().selectFrom("ManagedLocale", R"(WHERE "app" = ? ORDER BY "persistentID")"));
    query.bind(1, std::string_view(canonicalUUID(appID)));
    return localeRows().readAll(query);
}

void CoreStore::deleteLocale(const ManagedLocale& locale) {
    // The same two conditions as in save, so a copy whose app differs from the stored one deletes
    // nothing and throws.
    const int changed = connection()
                            .prepare(R"(DELETE FROM "ManagedLocale" WHERE "persistentID" = ? AND "app" IS ?)")
                            .bind(1, locale.persistentID)
                            .bind(2, canonicalOptional(locale.app))
                            .run();
    if (changed == 0)
        throw StoreError(StoreError::Kind::saveFailed,
                         "The locale " + locale.code + " is not stored for its app.");
    committed("ManagedLocale", locale.app);
}

ManagedLocale CoreStore::insertWithFirstLocale(const ManagedApp& app) {
    // Fields not set here keep the defaults of ManagedLocale.
    ManagedLocale first;
    first.code = "en-US";
    first.enabled = true;
    first.app = app.id;
    auto& db = connection();
    // The app goes first because the locale's foreign key refers to its row. If the locale fails,
    // the app is rolled back with it, and both announcements share one batch.
    db.transaction([&] {
        writeApp(app, true);
        first = insertLocaleRow(first);
        committed("ManagedApp", app.id);
        committed("ManagedLocale", app.id);
    });
    return first;
}

}  // namespace vantrel
