// Core/Stores/CoreSchema.hpp
//
// The persistent models of the data store and how their tables come to be. Every model is one SQLite
// table named after the model, one column per stored property under the property's name. Each area
// describes its own tables as a ModelTable (DDL run with IF NOT EXISTS) and hands it to
// CoreStore::ensureTables before first use, so areas add models without touching this file. A child of
// an app references "ManagedApp"("id") from its own "app" column with ON DELETE CASCADE.
//
// Every table declares its key: a UUID "id", or "persistentID" INTEGER PRIMARY KEY AUTOINCREMENT for
// models without an id of their own, so a deleted row's number is never given to another row (SQLite's
// implicit rowid is reused after the last row is deleted). A table that names `rowKey` and is found
// without that column was written by schema 1; ensureTables rebuilds it, each row keeping its rowid.
//
// Thread-safety: values only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct ModelTable {
    std::string model;                    // the table's name, the model's name
    std::vector<std::string> statements;  // CREATE TABLE first, then CREATE INDEX ... IF NOT EXISTS
    std::string rowKey{};                 // "persistentID" for tables keyed by an integer row number
};

struct CoreSchema {
    static constexpr std::string_view version = "1.0.0";
    // PRAGMA user_version of this program's files. 2: declared row keys (schema 1 relied on rowids).
    static constexpr int userVersion = 2;

    // Each model's name, its table's name, as the store's changes announce it.
    static constexpr std::string_view managedApp = "ManagedApp";
    static constexpr std::string_view managedLocale = "ManagedLocale";
    static constexpr std::string_view fieldRule = "FieldRule";
    static constexpr std::string_view cachedTranslation = "CachedTranslation";
    static constexpr std::string_view pushHistoryEntry = "PushHistoryEntry";
    static constexpr std::string_view managedWorkspace = "ManagedWorkspace";
    static constexpr std::string_view trackedKeyword = "TrackedKeyword";
    static constexpr std::string_view keywordSnapshot = "KeywordSnapshot";
    static constexpr std::string_view trackedCompetitor = "TrackedCompetitor";
    static constexpr std::string_view competitorSnapshot = "CompetitorSnapshot";
    static constexpr std::string_view cachedReview = "CachedReview";

    // The eleven persistent models, in schema order.
    static std::vector<std::string> allModels();

    // The tables of this area: workspaces, apps and locales, in dependency order.
    static const ModelTable& managedWorkspaceTable();
    static const ModelTable& managedAppTable();
    static const ModelTable& managedLocaleTable();
};

}  // namespace vantrel
