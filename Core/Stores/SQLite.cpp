#include "Stores/SQLite.hpp"

#include <sqlite3.h>

namespace vantrel {
namespace {

[[noreturn]] void fail(sqlite3* db, StoreError::Kind kind, std::string_view what) {
    throw StoreError(kind, std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Reads are fetch failures, everything else a failed save.
StoreError::Kind kindOf(sqlite3_stmt* statement) {
    return sqlite3_stmt_readonly(statement) ? StoreError::Kind::fetchFailed : StoreError::Kind::saveFailed;
}

}  // namespace

StoreError::StoreError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

SQLiteStatement::SQLiteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
        SQLITE_OK) {
        fail(db_, StoreError::Kind::fetchFailed, "The data store could not prepare a statement");
    }
}

SQLiteStatement::~SQLiteStatement() {
    sqlite3_finalize(statement_);
}

SQLiteStatement& SQLiteStatement::bind(int position, std::string_view text) {
    if (sqlite3_bind_text64(statement_, position, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK) {
        fail(db_, kindOf(statement_), "The data store could not bind a value");
    }
    return *this;
}

SQLiteStatement& SQLiteStatement::bindBlob(int position, std::string_view bytes) {
    // A zero-length blob, not NULL, for empty bytes.
    if (sqlite3_bind_blob64(statement_, position, bytes.empty() ? "" : bytes.data(), bytes.size(),
                            SQLITE_TRANSIENT) != SQLITE_OK) {
        fail(db_, kindOf(statement_), "The data store could not bind a value");
    }
    return *this;
}

SQLiteStatement& SQLiteStatement::bind(int position, std::int64_t value) {
    if (sqlite3_bind_int64(statement_, position, value) != SQLITE_OK) {
        fail(db_, kindOf(statement_), "The data store could not bind a value");
    }
    return *this;
}

SQLiteStatement& SQLiteStatement::bind(int position, const std::optional<std::string>& text) {
    return text ? bind(position, std::string_view(*text)) : bindNull(position);
}

SQLiteStatement& SQLiteStatement::bindNull(int position) {
    if (sqlite3_bind_null(statement_, position) != SQLITE_OK) {
        fail(db_, kindOf(statement_), "The data store could not bind a value");
    }
    return *this;
}

bool SQLiteStatement::step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    const auto kind = kindOf(statement_);
    sqlite3_reset(statement_);
    fail(db_, kind,
         kind == StoreError::Kind::fetchFailed ? "The data store could not read"
                                               : "The data store could not save");
}

int SQLiteStatement::run() {
    while (step()) {
    }
    return sqlite3_changes(db_);
}

bool SQLiteStatement::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::string SQLiteStatement::text(int column) const {
    const auto* bytes = sqlite3_column_text(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size))
                 : std::string();
}

std::string SQLiteStatement::blob(int column) const {
    const auto* bytes = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size))
                 : std::string();
}

std::int64_t SQLiteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::optional<std::string> SQLiteStatement::optionalText(int column) const {
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

SQLiteDatabase::SQLiteDatabase(const std::filesystem::path& file) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string message = "The data store at " + file.string() +
                              " could not be opened: " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError(StoreError::Kind::openFailed, message);
    }
    sqlite3_extended_result_codes(db_, 1);
    try {
        sqlite3_busy_timeout(db_, 5000);
        exec("PRAGMA foreign_keys = ON");
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = NORMAL");
    } catch (const StoreError& error) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError(StoreError::Kind::openFailed,
                         "The data store at " + file.string() + " could not be opened: " + error.message());
    }
}

SQLiteDatabase::~SQLiteDatabase() {
    sqlite3_close(db_);
}

void SQLiteDatabase::exec(std::string_view sql) {
    char* message = nullptr;
    const std::string statement(sql);
    if (sqlite3_exec(db_, statement.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw StoreError(StoreError::Kind::saveFailed, "The data store could not save: " + text);
    }
}

std::int64_t SQLiteDatabase::lastInsertRowID() const {
    return sqlite3_last_insert_rowid(db_);
}

bool SQLiteDatabase::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

void SQLiteDatabase::rollbackQuietly() noexcept {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace vantrel
