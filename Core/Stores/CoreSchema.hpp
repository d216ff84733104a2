// Core/Stores/CoreSchema.hpp
//
// The persistent models of the data store and how their tables come to be. Every model is one SQLite
// table named after the model, one column per stored property under the property's name. Each area
// describes its own tables as a ModelTable (DDL run with IF NOT EXISTS) and hands it to
// CoreStore::ensureTables before first use, so areas add models without touching this file. A child of
// an app references "ManagedApp"("id") from its own "app" column with ON DELETE CASCADE.
//
// Thread-safety: values only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct ModelTable {
    std::string model;                    // the table's name, the model's name
    std::vector<std::string> statements;  // CREATE TABLE / CREATE INDEX ... IF NOT EXISTS
};

struct CoreSchema {
    static constexpr std::string_view version = "1.0.0";
    static constexpr int userVersion = 1;  // PRAGMA user_version of a store at `version`

    // The eleven persistent models, in schema order.
    static std::vector<std::string> allModels();

    // The tables of this area: workspaces, apps and locales, in dependency order.
    static const ModelTable& managedWorkspaceTable();
    static const ModelTable& managedAppTable();
    static const ModelTable& managedLocaleTable();
};

}  // namespace vantrel
