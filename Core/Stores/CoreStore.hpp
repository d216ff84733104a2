// Core/Stores/CoreStore.hpp
//
// The application's data store: one SQLite file holding every persistent model (CoreSchema). Opening
// creates the file and the tables of workspaces, apps and locales and checks the schema version in
// PRAGMA user_version (an older file is migrated on open); other areas add their tables with ensureTables and
// reach them through connection(). Foreign keys carry the delete rules: deleting an app deletes its locales
// and every other child row; deleting a workspace clears its apps' `workspace`.
//
// Errors: StoreError. A failed save is thrown to the caller and leaves the store as it was (each
// write is one transaction). An app's slug must be one plain path component without a leading dot
// (it names a folder); ids must be UUIDs (stored in lower case).
//
// Changes: each write announces the models whose rows it changed, cascades included (deleting an app
// announces every table that cascades from it), once the write's transaction has committed; a write
// inside a caller's transaction is announced when that commits, and never when it rolls back. One
// write batch (a transaction, the caller's included, or one write outside any) reaches the change
// callbacks once, naming each model it changed once with the apps whose rows it changed: a deleted
// row's cascades belong to the app it belonged to; a workspace's rows, and rows of no app, to every
// app.
//
// Thread-safety: any thread; each thread gets its own connection (WAL lets readers and one writer
// work at once; writers wait up to the busy timeout), closed when the thread ends or the store goes.
// Change callbacks run on the writing thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Core/Stores/ChangeSignal.hpp"
#include "Core/Stores/CoreSchema.hpp"
#include "Core/Stores/ManagedModels.hpp"
#include "Core/Stores/SQLite.hpp"

namespace vantrel {

class CoreStore {
public:
    // Opens or creates the store. Throws StoreError (openFailed) when the file cannot be opened or
    // holds a newer schema than this program knows.
    explicit CoreStore(std::filesystem::path file);
    ~CoreStore();
    CoreStore(const CoreStore&) = delete;
    CoreStore& operator=(const CoreStore&) = delete;

    const std::filesystem::path& file() const noexcept { return file_; }
    // The calling thread's connection.
    SQLiteDatabase& connection();
    // Creates an area's tables once per store (IF NOT EXISTS).
    void ensureTables(const ModelTable& table);
    ChangeSignal& changes() noexcept { return changes_; }
    // Announces a change of rows of `model` belonging to the app `appID` (none: of any app, or of no
    // app) with the rest of the calling thread's open transaction once it commits (at once outside
    // one). Areas call it after their own writes, once for each app whose rows they wrote.
    void announce(const std::string& model, const std::optional<std::string>& appID = std::nullopt);
    // Deletes the row of `model` (one of the store's own tables) whose id is `id`, with the rows its
    // foreign keys cascade to, announced together as one batch of the app the row belonged to: the
    // ManagedApp row's own id, else its "app" column (a table without one: every app).
    void deleteWithCascades(const std::string& model, const std::string& id);

    // Workspaces. insert fails on an id that is already stored; save updates a stored one.
    void insert(const ManagedWorkspace& workspace);
    void save(const ManagedWorkspace& workspace);
    std::optional<ManagedWorkspace> workspace(const std::string& id);
    std::vector<ManagedWorkspace> workspaces();  // by createdAt, then id
    void deleteWorkspace(const std::string& id);

    // Apps.
    void insert(const ManagedApp& app);
    void save(const ManagedApp& app);
    std::optional<ManagedApp> app(const std::string& id);
    std::vector<ManagedApp> apps();  // by createdAt, then id
    std::vector<ManagedApp> apps(const std::string& workspaceID);
    void deleteApp(const std::string& id);

    // Locales. insert returns the locale with its persistentID. save and deleteLocale act only on the
    // row of that persistentID belonging to the locale's app (a locale stays with the app it was
    // inserted with) and throw saveFailed when there is none, so a stale copy never writes elsewhere.
    ManagedLocale insert(ManagedLocale locale);
    void save(const ManagedLocale& locale);
    std::optional<ManagedLocale> locale(std::int64_t persistentID);
    std::vector<ManagedLocale> locales(const std::string& appID);  // in insertion order
    void deleteLocale(const ManagedLocale& locale);

    // The add-app flow: the app with its first locale ("en-US", enabled, no AI safe mode, no script),
    // both saved in one transaction.
    ManagedLocale insertWithFirstLocale(const ManagedApp& app);

    // Canonical lower-case form of a UUID text; throws StoreError (invalidValue) for anything else.
    static std::string canonicalUUID(const std::string& text);

    struct Connections;  // the open connections by thread (CoreStore.cpp)

private:
    void writeApp(const ManagedApp& app, bool inserting);
    ManagedLocale insertLocaleRow(ManagedLocale locale);
    void committed(const std::string& model, const std::optional<std::string>& appID = std::nullopt) {
        announce(model, appID);
    }
    std::vector<std::string> cascadesFrom(const std::string& model);
    std::optional<std::string> owningApp(const std::string& model, const std::string& id);

    std::filesystem::path file_;
    std::mutex mutex_;
    std::shared_ptr<Connections> connections_;
    std::set<std::string> ensured_;
    ChangeSignal changes_;
};

}  // namespace vantrel
