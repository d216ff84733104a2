/*
 * Fills the table of SQLite function pointers by looking each one up by name in the shared
 * library, once per process, and hands that one table to every caller.
 */
#include "Core/Stores/SQLiteLibrary.hpp"

#include "Core/Foundation/SharedLibrary.hpp"

namespace vantrel {

namespace {

SQLiteLibrary resolve(const SharedLibrary& library) {
    SQLiteLibrary sqlite{};
// Builds the symbol name from the member name: bind_null looks up "sqlite3_bind_null", with the
// pointer type taken from the member. A member added to the struct needs its own line below, or it
// stays null.
#define VANTREL_RESOLVE(member) sqlite.member = library.function<decltype(sqlite.member)>("sqlite3_" #member)
    VANTREL_RESOLVE(bind_blob64);
    VANTREL_RESOLVE(bind_double);
    VANTREL_RESOLVE(bind_int64);
    VANTREL_RESOLVE(bind_null);
    VANTREL_RESOLVE(bind_text64);
    VANTREL_RESOLVE(busy_timeout);
    VANTREL_RESOLVE(changes);
    VANTREL_RESOLVE(close_v2);
    VANTREL_RESOLVE(column_blob);
    VANTREL_RESOLVE(column_bytes);
    VANTREL_RESOLVE(column_double);
    VANTREL_RESOLVE(column_int64);
    VANTREL_RESOLVE(column_text);
    VANTREL_RESOLVE(column_type);
    VANTREL_RESOLVE(errcode);
    VANTREL_RESOLVE(errmsg);
    VANTREL_RESOLVE(exec);
    VANTREL_RESOLVE(extended_result_codes);
    VANTREL_RESOLVE(finalize);
    VANTREL_RESOLVE(free);
    VANTREL_RESOLVE(get_autocommit);
    VANTREL_RESOLVE(last_insert_rowid);
    VANTREL_RESOLVE(open_v2);
    VANTREL_RESOLVE(prepare_v2);
    VANTREL_RESOLVE(reset);
    VANTREL_RESOLVE(step);
    VANTREL_RESOLVE(stmt_readonly);
#undef VANTREL_RESOLVE
    return sqlite;
}

}  // namespace

const SQLiteLibrary& SQLiteLibrary::get() {
    // A throw leaves the static unmade, so a later call tries again.
    static const SQLiteLibrary sqlite = resolve(SharedLibrary::open(VANTREL_SQLITE_SONAME));
    return sqlite;
}

}  // namespace vantrel
