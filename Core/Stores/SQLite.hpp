// Core/Stores/SQLite.hpp
//
// A thin layer over the sqlite3 C API for the data store and the areas that keep tables in it: one
// connection (foreign keys on, WAL, busy timeout), prepared statements with positional binding, and
// the one error of the store layer. A statement is exactly one SQL statement: text after it is refused,
// never silently dropped. Transactions nest: an inner one is a SAVEPOINT, so its failure undoes its own
// work only, even when the outer body catches the error and goes on.
//
// Errors: every failing call throws StoreError with SQLite's message; nothing is swallowed.
//
// Thread-safety: a connection and its statements belong to one thread (CoreStore hands out one
// connection per thread).
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Core/Stores/ChangeBatch.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace vantrel {

class StoreError : public std::exception {
public:
    enum class Kind { openFailed, saveFailed, fetchFailed, invalidValue };
    // `resultCode`: SQLite's primary result code, 0 when the error is not SQLite's.
    StoreError(Kind kind, std::string message, int resultCode = 0);

    Kind kind() const noexcept { return kind_; }
    int resultCode() const noexcept { return resultCode_; }
    // SQLite found the file is no database or a damaged one (not busy, locked, full or unreadable).
    bool meansDamagedFile() const noexcept;
    const std::string& message() const noexcept { return message_; }
    std::string description() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    Kind kind_;
    std::string message_;
    int resultCode_ = 0;
};

class SQLiteStatement {
public:
    SQLiteStatement(sqlite3* db, std::string_view sql);
    ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    // Positions start at 1.
    SQLiteStatement& bind(int position, std::string_view text);
    SQLiteStatement& bindBlob(int position, std::string_view bytes);
    SQLiteStatement& bind(int position, std::int64_t value);
    SQLiteStatement& bind(int position, bool value) { return bind(position, std::int64_t{value ? 1 : 0}); }
    SQLiteStatement& bind(int position, const std::optional<std::string>& text);
    SQLiteStatement& bindNull(int position);
    // Absent binds NULL. Named apart from bind so an int argument stays unambiguous.
    SQLiteStatement& bindInteger(int position, const std::optional<std::int64_t>& value);
    SQLiteStatement& bindReal(int position, const std::optional<double>& value);

    // True while a row is available; false when done. Throws StoreError.
    bool step();
    // Runs to completion; returns the number of rows changed.
    int run();
    // Back to before its first step; the bindings stay.
    void reset();

    // Columns start at 0.
    bool isNull(int column) const;
    std::string text(int column) const;
    std::string blob(int column) const;
    std::int64_t integer(int column) const;
    std::optional<std::string> optionalText(int column) const;
    double real(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;
    std::optional<double> optionalReal(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

class SQLiteDatabase {
public:
    // Opens (creating) the file, then turns on foreign keys, WAL and a busy timeout. Throws StoreError.
    explicit SQLiteDatabase(const std::filesystem::path& file);
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    void exec(std::string_view sql);
    SQLiteStatement prepare(std::string_view sql) { return SQLiteStatement(db_, sql); }
    // The statement for `sql`, prepared at its first use and kept with the connection, for the writes
    // made again and again. Handed out reset, for one use at a time; bind every parameter again.
    SQLiteStatement& reused(const std::string& sql);
    std::int64_t lastInsertRowID() const;
    bool inTransaction() const;
    sqlite3* handle() const noexcept { return db_; }

    // Runs `body` in one IMMEDIATE transaction, or in a SAVEPOINT inside the one already open:
    // commits (releases) when it returns, rolls its own work back and rethrows when it throws.
    template <class Body>
    void transaction(Body&& body) {
        const auto level = begin();
        try {
            body();
        } catch (...) {
            rollback(level);
            throw;
        }
        commit(level);
    }

    // Runs `action` once the open transaction has committed (at once when none is open); dropped
    // when the transaction, or the savepoint it was queued in, rolls back.
    void afterCommit(std::function<void()> action);

    // Hears the tables each committed write changed: one call per committed transaction, after its
    // afterCommit actions, naming each table noted in it once, in the order first noted, with the apps
    // noted for it; a write outside a transaction is heard at once. What a savepoint or transaction
    // that rolls back noted goes with it.
    using ChangeListener = std::function<void(const ChangeBatch& batch)>;
    void setChangeListener(ChangeListener listener) { changeListener_ = std::move(listener); }
    // Notes rows of `table` of the app `appID`; none: of any app.
    void noteChanged(const std::string& table, std::optional<std::string> appID = std::nullopt);

private:
    struct Level {
        bool outer;
        int depth;
        std::size_t queued;
        std::size_t noted;
    };
    Level begin();
    void commit(const Level& level);
    void rollback(const Level& level) noexcept;

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<SQLiteStatement>> reused_;
    int depth_ = 0;
    std::vector<std::function<void()>> afterCommit_;
    struct Note {
        std::string table;
        std::optional<std::string> appID;
    };
    std::vector<Note> changed_;  // noted in the open transaction, repeats included
    ChangeListener changeListener_;
};

}  // namespace vantrel
