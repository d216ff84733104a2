/*
 * Stores and reads per-app field rules through the core store. insert and forApp first make sure
 * the table exists, then use one shared column mapping, so what one writes the other reads back.
 * Both put the app's id through canonicalUUID, which lets a lookup match however the caller
 * spelled the id.
 */
#include "Core/Metadata/FieldRule.hpp"

#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/RowMapping.hpp"

namespace vantrel {

// The parameters hide the members and the free function of the same name, hence the qualified
// vantrel::maxLength. Without a given limit a name rule stores 30; a given one is stored
// unchecked.
FieldRule::FieldRule(FieldType fieldType, TranslateMode translateMode, std::optional<std::int64_t> maxLength,
                     std::optional<std::string> app)
    : fieldType(rawValue(fieldType)),
      translateMode(rawValue(translateMode)),
      maxLength(maxLength.value_or(static_cast<std::int64_t>(vantrel::maxLength(fieldType)))),
      app(std::move(app)) {}

const ModelTable& FieldRule::table() {
    static const ModelTable table{"FieldRule",
                                  {R"(CREATE TABLE IF NOT EXISTS "FieldRule" (
    "persistentID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "fieldType" TEXT NOT NULL,
    "translateMode" TEXT NOT NULL,
    "maxLength" INTEGER NOT NULL,
    "app" TEXT REFERENCES "ManagedApp"("id") ON DELETE CASCADE))",
                                   R"(CREATE INDEX IF NOT EXISTS "FieldRule_app" ON "FieldRule"("app"))"},
                                  "persistentID"};
    return table;
}

namespace {

// Column names here must agree with those in table(), since the insert and select statements are
// built from this mapping.
const RowMapping<FieldRule>& ruleRows() {
    static const RowMapping<FieldRule> rows({
        columns::rowKey("persistentID", &FieldRule::persistentID),
        columns::text("fieldType", &FieldRule::fieldType),
        columns::text("translateMode", &FieldRule::translateMode),
        columns::integer("maxLength", &FieldRule::maxLength),
        columns::optionalText("app", &FieldRule::app),
    });
    return rows;
}

}  // namespace

FieldRule FieldRule::insert(CoreStore& store, FieldRule rule) {
    store.ensureTables(table());
    rule.persistentID = 0;  // the store gives the key
    if (rule.app)
        rule.app = CoreStore::canonicalUUID(*rule.app);
    const auto& rows = ruleRows();
    auto& db = store.connection();
    auto statement = db.prepare(rows.insertInto("FieldRule"));
    rows.bind(statement, rule);
    statement.run();
    // Read right after the insert on the same connection, as another insert there would replace
    // the value.
    rule.persistentID = db.lastInsertRowID();
    // Comes after the insert, so one that throws announces nothing.
    store.announce("FieldRule");
    return rule;
}

// A rule stored without an app is never returned, because NULL equals nothing in SQL.
std::vector<FieldRule> FieldRule::forApp(CoreStore& store, const std::string& appID) {
    store.ensureTables(table());
    const auto& rows = ruleRows();
    auto statement = store.connection().prepare(
        rows.selectFrom("FieldRule", R"(WHERE "app" = ? ORDER BY "persistentID")"));
    statement.bind(1, std::string_view(CoreStore::canonicalUUID(appID)));
    // The default constructor is private, so this member function supplies the blank rule that
    // readAll fills for a row.
    return rows.readAll(statement, [] { return FieldRule(); });
}

}  // namespace vantrel
