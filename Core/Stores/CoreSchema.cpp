/*
 * Lists the model names and supplies the SQL for three of their tables. Each table description is
 * built on its first request and then shared by reference. Foreign keys lead from locale to app
 * and from app to workspace.
 */
#include "Core/Stores/CoreSchema.hpp"

namespace vantrel {

std::vector<std::string> CoreSchema::allModels() {
    std::vector<std::string> models;
    // The workspace model comes sixth although the app table refers to it, so this is not an order
    // for creating tables.
    for (const auto model :
         {managedApp, managedLocale, fieldRule, cachedTranslation, pushHistoryEntry, managedWorkspace,
          trackedKeyword, keywordSnapshot, trackedCompetitor, competitorSnapshot, cachedReview})
        models.emplace_back(model);
    return models;
}

// Instants are INTEGER nanoseconds since 1970 UTC; UUIDs lower-case TEXT; collections JSON TEXT.
const ModelTable& CoreSchema::managedWorkspaceTable() {
    static const ModelTable table{"ManagedWorkspace", {R"(CREATE TABLE IF NOT EXISTS "ManagedWorkspace" (
    "id" TEXT NOT NULL UNIQUE,
    "name" TEXT NOT NULL,
    "createdAt" INTEGER NOT NULL))"}};
    return table;
}

const ModelTable& CoreSchema::managedAppTable() {
    // Deleting a workspace keeps its apps and empties their "workspace" column, which is why that
    // column may be null. SQLite does this only while foreign keys are enabled on the connection.
    // IF NOT EXISTS leaves an existing table alone, so editing a column here doesn't alter files
    // already created.
    static const ModelTable table{
        "ManagedApp",
        {R"(CREATE TABLE IF NOT EXISTS "ManagedApp" (
    "id" TEXT NOT NULL UNIQUE,
    "slug" TEXT NOT NULL,
    "displayName" TEXT NOT NULL,
    "bundleId" TEXT NOT NULL,
    "appStoreId" TEXT NOT NULL,
    "metadataFolderBookmark" BLOB NOT NULL,
    "brandVoice" TEXT NOT NULL,
    "protectedTerms" TEXT NOT NULL,
    "glossary" TEXT NOT NULL,
    "sourceLocale" TEXT NOT NULL,
    "iconURL" TEXT NOT NULL,
    "workspace" TEXT REFERENCES "ManagedWorkspace"("id") ON DELETE SET NULL,
    "createdAt" INTEGER NOT NULL,
    "updatedAt" INTEGER NOT NULL))",
         R"(CREATE INDEX IF NOT EXISTS "ManagedApp_workspace" ON "ManagedApp"("workspace"))"}};
    return table;
}

const ModelTable& CoreSchema::managedLocaleTable() {
    // Nothing here makes "code" unique within an app, so the database accepts duplicates.
    static const ModelTable table{
        "ManagedLocale",
        {R"(CREATE TABLE IF NOT EXISTS "ManagedLocale" (
    "persistentID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "code" TEXT NOT NULL,
    "enabled" INTEGER NOT NULL,
    "aiSafeMode" INTEGER NOT NULL,
    "preferredScript" TEXT,
    "app" TEXT REFERENCES "ManagedApp"("id") ON DELETE CASCADE))",
         R"(CREATE INDEX IF NOT EXISTS "ManagedLocale_app" ON "ManagedLocale"("app"))"},
        "persistentID"};
    return table;
}

}  // namespace vantrel
