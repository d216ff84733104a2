/*
 * Carries every SQLite call of the store layer through the function table behind sqlite(), and
 * turns failing result codes into StoreError. A statement is prepared, bound, stepped and then
 * read column by column; its column values are copied out, so they outlive the next step. The
 * database keeps reused statements, plus two queues: actions to run after a commit, and notes of
 * changed tables. begin records the queue lengths in a Level, rollback cuts the queues back to
 * them, and only the outermost commit empties the queues and delivers what they hold.
 */
#include "Core/Stores/SQLite.hpp"

#include <algorithm>

#include "Core/Foundation/SharedLibrary.hpp"
#include "Core/Stores/SQLiteLibrary.hpp"

namespace vantrel {
namespace {

const SQLiteLibrary& sqlite() {
    return SQLiteLibrary::get();
}

// Reads the message and code from the connection, so call it before another SQLite call there
// replaces them. A null handle is reported as SQLITE_NOMEM.
[[noreturn]] void fail(sqlite3* db, StoreError::Kind kind, std::string_view what) {
    throw StoreError(kind, std::string(what) + ": " + (db ? sqlite().errmsg(db) : "out of memory"),
                     db ? sqlite().errcode(db) : SQLITE_NOMEM);
}

// Reads are fetch failures, everything else a failed save.
StoreError::Kind kindOf(sqlite3_stmt* statement) {
    return sqlite().stmt_readonly(statement) ? StoreError::Kind::fetchFailed : StoreError::Kind::saveFailed;
}

}  // namespace

// The mask keeps the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 & 0xff is
// 11, SQLITE_CORRUPT. meansDamagedFile relies on this, because the connection reports extended
// codes.
StoreError::StoreError(Kind kind, std::string message, int resultCode)
    : kind_(kind), message_(std::move(message)), resultCode_(resultCode & 0xff) {}

bool StoreError::meansDamagedFile() const noexcept {
    return resultCode_ == SQLITE_NOTADB || resultCode_ == SQLITE_CORRUPT;
}

SQLiteStatement::SQLiteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    const char* tail = nullptr;
    // On success tail points just past the first statement: "SELECT 1; SELECT 2" leaves " SELECT
    // 2", which is refused below.
    if (sqlite().prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement_, &tail) != SQLITE_OK) {
        fail(db_, StoreError::Kind::fetchFailed, "The data store could not prepare a statement");
    }
    // Only white space and semicolons may follow the one statement.
    const std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
    const bool onlyEnd = rest.find_first_not_of(" \t\r\n;") == std::string_view::npos;
    // SQL holding only white space or a comment prepares without error but yields a null
    // statement, so it is refused here too.
    if (!statement_ || !onlyEnd) {
        // The destructor does not run when a constructor throws, so the statement is finalized
        // here; finalizing null does nothing.
        sqlite().finalize(statement_);
        statement_ = nullptr;
        throw StoreError(StoreError::Kind::invalidValue,
                         "The data store takes exactly one statement at a time: " + std::string(sql));
    }
}

SQLiteStatement::~SQLiteStatement() {
    sqlite().finalize(statement_);
}

SQLiteStatement& SQLiteStatement::bind(int position, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the view may die afterwards.
    // Binding fails on a statement that was stepped and not reset.
    if (sqlite().bind_text64(statement_, position, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK) {
        fail(db_, kindOf(statement_), "The data store could not bind a value");
    }
    return *this;
}

SQLiteStatement& SQLiteStatement::bindBlob(int position, std::string_view bytes) {
    // A zero-length blob, not NULL, for empty bytes.
    if (sqlite().bind_blob64(statement_, position, bytes.empty() ? "" : bytes.data(), bytes.size(),
                             SQLITE_TRANSIENT) != SQLITE_OK) {
        fail(db_, kindOf(statement_), "The data store could not bind a value");
    }
    return *this;
}

SQLiteStatement& SQLiteStatement::bind(int position, std::int64_t value) {
    if (sqlite().bind_int64(statement_, position, value) != SQLITE_OK) {
        fail(db_, kindOf(statement_), "The data store could not bind a value");
    }
    return *this;
}

SQLiteStatement& SQLiteStatement::bind(int position, const std::optional<std::string>& text) {
    // The explicit string_view picks the text overload; a plain std::string would convert equally
    // well to the optional one and be ambiguous.
    return text ? bind(position, std::string_view(*text)) : bindNull(position);
}

SQLiteStatement& SQLiteStatement::bindInteger(int position, const std::optional<std::int64_t>& value) {
    return value ? bind(position, *value) : bindNull(position);
}

SQLiteStatement& SQLiteStatement::bindReal(int position, const std::optional<double>& value) {
    if (!value)
        return bindNull(position);
    if (sqlite().bind_double(statement_, position, *value) != SQLITE_OK) {
        fail(db_, kindOf(statement_), "The data store could not bind a value");
    }
    return *this;
}

SQLiteStatement& SQLiteStatement::bindNull(int position) {
    if (sqlite().bind_null(statement_, position) != SQLITE_OK) {
        fail(db_, kindOf(statement_), "The data store could not bind a value");
    }
    return *this;
}

bool SQLiteStatement::step() {
    const int result = sqlite().step(statement_);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    const auto kind = kindOf(statement_);
    // Resetting ends the failed run so the statement can be used again. The connection still holds
    // the step's error afterwards, so fail can report it.
    sqlite().reset(statement_);
    fail(db_, kind,
         kind == StoreError::Kind::fetchFailed ? "The data store could not read"
                                               : "The data store could not save");
}

void SQLiteStatement::reset() {
    sqlite().reset(statement_);  // its code repeats the last step's, which was reported then
}

// Any rows the statement returns are discarded. The count is that of the connection's last
// completed INSERT, UPDATE or DELETE, so after another kind of statement it is an older number.
int SQLiteStatement::run() {
    while (step()) {
    }
    return sqlite().changes(db_);
}

bool SQLiteStatement::isNull(int column) const {
    return sqlite().column_type(statement_, column) == SQLITE_NULL;
}

std::string SQLiteStatement::text(int column) const {
    // The text is fetched before its size, because fetching may convert the value to UTF-8 and
    // change its length. NULL reads as an empty string; optionalText keeps the two apart.
    const auto* bytes = sqlite().column_text(statement_, column);
    const int size = sqlite().column_bytes(statement_, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size))
                 : std::string();
}

std::string SQLiteStatement::blob(int column) const {
    // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both read as
    // empty; isNull tells them apart.
    const auto* bytes = sqlite().column_blob(statement_, column);
    const int size = sqlite().column_bytes(statement_, column);
    return bytes ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size))
                 : std::string();
}

// NULL reads as 0 here; optionalInteger tells it from a stored 0.
std::int64_t SQLiteStatement::integer(int column) const {
    return sqlite().column_int64(statement_, column);
}

std::optional<std::string> SQLiteStatement::optionalText(int column) const {
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

double SQLiteStatement::real(int column) const {
    return sqlite().column_double(statement_, column);
}

std::optional<std::int64_t> SQLiteStatement::optionalInteger(int column) const {
    if (isNull(column))
        return std::nullopt;
    return integer(column);
}

std::optional<double> SQLiteStatement::optionalReal(int column) const {
    if (isNull(column))
        return std::nullopt;
    return real(column);
}

SQLiteDatabase::SQLiteDatabase(const std::filesystem::path& file) {
    std::error_code unknown;
    // Measured before opening, which may create the file. A missing file sets `unknown` and counts
    // as empty.
    const bool empty = std::filesystem::file_size(file, unknown) == 0 || unknown;
    // NOMUTEX drops the connection's own locking, so keeping it to one thread is up to the caller.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    try {
        // Loads the library now, so that a missing one surfaces as an openFailed StoreError.
        sqlite();
    } catch (const SharedLibraryError& missing) {
        throw StoreError(StoreError::Kind::openFailed,
                         "The data store at " + file.string() + " could not be opened: " + missing.what(),
                         SQLITE_CANTOPEN);
    }
    if (const int code = sqlite().open_v2(file.c_str(), &db_, flags, nullptr); code != SQLITE_OK) {
        std::string message = "The data store at " + file.string() +
                              " could not be opened: " + (db_ ? sqlite().errmsg(db_) : "out of memory");
        // A failed open can still leave a handle that must be closed, after its message has been
        // copied.
        sqlite().close_v2(db_);
        db_ = nullptr;
        throw StoreError(StoreError::Kind::openFailed, message, code);
    }
    sqlite().extended_result_codes(db_, 1);
    try {
        sqlite().busy_timeout(db_, 5000);
        exec("PRAGMA foreign_keys = ON");
        // An empty file holds no rows a crash could lose, so its switch to WAL does not wait for the
        // disk: four flushes fewer on the first start.
        if (empty)
            exec("PRAGMA synchronous = OFF");
        exec("PRAGMA journal_mode = WAL");
        // Also ends the OFF used for an empty file. In WAL mode NORMAL flushes at checkpoints
        // instead of at every commit.
        exec("PRAGMA synchronous = NORMAL");
    } catch (const StoreError&) {
        // SQLite's own reason ("file is not a database"), not the text of the statement that met it.
        std::string reason = sqlite().errmsg(db_);
        const int code = sqlite().errcode(db_);
        sqlite().close_v2(db_);
        db_ = nullptr;
        throw StoreError(StoreError::Kind::openFailed,
                         "The data store at " + file.string() + " could not be opened: " + reason, code);
    }
}

SQLiteDatabase::~SQLiteDatabase() {
    // Finalizes the kept statements first, so close_v2 can close the connection at once rather
    // than when the last of them goes.
    reused_.clear();
    // close_v2 never leaves the connection open because a statement is still alive.
    sqlite().close_v2(db_);
}

void SQLiteDatabase::exec(std::string_view sql) {
    char* message = nullptr;
    // sqlite3_exec needs a terminating zero, which a string_view does not promise.
    const std::string statement(sql);
    if (const int code = sqlite().exec(db_, statement.c_str(), nullptr, nullptr, &message);
        code != SQLITE_OK) {
        std::string text = message ? message : sqlite().errmsg(db_);
        // SQLite allocated the message, so its own free releases it, once the text is copied.
        sqlite().free(message);
        throw StoreError(StoreError::Kind::saveFailed, "The data store could not save: " + text, code);
    }
}

SQLiteStatement& SQLiteDatabase::reused(const std::string& sql) {
    // Looked up by exact text, and operator[] adds an empty slot that the catch removes if
    // preparing fails. The reference stays valid until the database is destroyed, but asking for
    // the same SQL again resets the statement.
    auto& slot = reused_[sql];
    if (!slot) {
        try {
            slot = std::make_unique<SQLiteStatement>(db_, sql);
        } catch (...) {
            reused_.erase(sql);
            throw;
        }
    } else {
        slot->reset();
    }
    return *slot;
}

std::int64_t SQLiteDatabase::lastInsertRowID() const {
    return sqlite().last_insert_rowid(db_);
}

bool SQLiteDatabase::inTransaction() const {
    // Asks SQLite rather than depth_, since SQLite ends a transaction by itself after some errors.
    return sqlite().get_autocommit(db_) == 0;
}

SQLiteDatabase::Level SQLiteDatabase::begin() {
    // Taken before anything is queued at this level. Inside one open transaction with two actions
    // and one note queued, this is {false, 1, 2, 1} and the savepoint is vantrel_1.
    Level level{!inTransaction(), depth_, afterCommit_.size(), changed_.size()};
    // IMMEDIATE takes the write lock now, so a busy database fails here and not midway through the
    // body. depth_ grows only if this succeeds.
    exec(level.outer ? std::string("BEGIN IMMEDIATE") : "SAVEPOINT vantrel_" + std::to_string(level.depth));
    ++depth_;
    return level;
}

void SQLiteDatabase::commit(const Level& level) {
    --depth_;
    if (!level.outer) {
        // The queues stay as they are: the inner work becomes final only with the outermost
        // COMMIT.
        exec("RELEASE vantrel_" + std::to_string(level.depth));
        return;
    }
    try {
        exec("COMMIT");
    } catch (...) {
        // A failed COMMIT can leave the transaction open, and transaction() calls commit outside
        // its try, so the rollback happens here.
        sqlite().exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        afterCommit_.clear();
        changed_.clear();
        throw;
    }
    // Moved out before running, so an action that opens its own transaction starts with empty
    // queues and cannot alter the list being walked.
    auto actions = std::move(afterCommit_);
    afterCommit_.clear();
    ChangeBatch changed;
    for (const auto& note : changed_)
        changed.note(note.table, note.appID);
    changed_.clear();
    for (auto& action : actions)
        action();
    if (!changed.empty() && changeListener_)
        changeListener_(changed);
}

void SQLiteDatabase::rollback(const Level& level) noexcept {
    depth_ = level.depth;
    // Drops what this level queued: with level.queued 2 and five actions waiting, the last three
    // go. The size check keeps resize from growing the list with empty functions.
    if (afterCommit_.size() > level.queued)
        afterCommit_.resize(level.queued);
    if (changed_.size() > level.noted)
        changed_.resize(level.noted);
    if (level.outer) {
        sqlite().exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        afterCommit_.clear();
        changed_.clear();
        return;
    }
    const auto name = "vantrel_" + std::to_string(level.depth);
    // ROLLBACK TO undoes the work but leaves the savepoint open; RELEASE then removes it. Results
    // are ignored, as the body's exception is about to be rethrown.
    sqlite().exec(db_, ("ROLLBACK TO " + name).c_str(), nullptr, nullptr, nullptr);
    sqlite().exec(db_, ("RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
}

void SQLiteDatabase::afterCommit(std::function<void()> action) {
    if (inTransaction())
        afterCommit_.push_back(std::move(action));
    else
        action();
}

void SQLiteDatabase::noteChanged(const std::string& table, std::optional<std::string> appID) {
    if (inTransaction()) {
        // Kept as separate notes, not merged yet, so that rollback can cut the list back to a
        // recorded length.
        changed_.push_back({table, std::move(appID)});
    } else if (changeListener_) {
        ChangeBatch batch;
        batch.note(table, appID);
        changeListener_(batch);
    }
}

}  // namespace vantrel
