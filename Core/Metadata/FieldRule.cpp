#include "Metadata/FieldRule.hpp"

#include "Stores/CoreStore.hpp"

namespace vantrel {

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

FieldRule FieldRule::insert(CoreStore& store, FieldRule rule) {
    store.ensureTables(table());
    if (rule.app)
        rule.app = CoreStore::canonicalUUID(*rule.app);
    auto& db = store.connection();
    db.prepare(
          R"(INSERT INTO "FieldRule" ("fieldType", "translateMode", "maxLength", "app") VALUES (?, ?, ?, ?))")
        .bind(1, std::string_view(rule.fieldType))
        .bind(2, std::string_view(rule.translateMode))
        .bind(3, rule.maxLength)
        .bind(4, rule.app)
        .run();
    rule.persistentID = db.lastInsertRowID();
    store.announce("FieldRule");
    return rule;
}

std::vector<FieldRule> FieldRule::forApp(CoreStore& store, const std::string& appID) {
    store.ensureTables(table());
    auto statement = store.connection().prepare(
        R"(SELECT "persistentID", "fieldType", "translateMode", "maxLength", "app" FROM "FieldRule"
           WHERE "app" = ? ORDER BY "persistentID")");
    statement.bind(1, std::string_view(CoreStore::canonicalUUID(appID)));
    std::vector<FieldRule> rules;
    while (statement.step()) {
        FieldRule rule;
        rule.persistentID = statement.integer(0);
        rule.fieldType = statement.text(1);
        rule.translateMode = statement.text(2);
        rule.maxLength = statement.integer(3);
        rule.app = statement.optionalText(4);
        rules.push_back(std::move(rule));
    }
    return rules;
}

}  // namespace vantrel
