/*
 * Sends one Note through a temporary SQLite file by insert, select, update and a second select,
 * comparing the whole struct after each read, so a column bound or read at the wrong position
 * shows up as an unequal note.
 */
#include "Core/Stores/RowMapping.hpp"

#include <gtest/gtest.h>

#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

struct Note {
    std::int64_t persistentID = 0;
    std::string title;
    std::optional<std::string> body;
    bool pinned = false;
    std::int64_t order = 0;
    bool operator==(const Note&) const = default;
};

const RowMapping<Note>& noteRows() {
    static const RowMapping<Note> rows({
        columns::rowKey("persistentID", &Note::persistentID),
        columns::text("title", &Note::title),
        columns::optionalText("body", &Note::body),
        columns::boolean("pinned", &Note::pinned),
        columns::integer("order", &Note::order),
    });
    return rows;
}

// Insert, update and select all take their columns and positions from the one list; the table's
// columns are declared in another order on purpose.
TEST(RowMappingTest, InsertUpdateAndSelectAgreeOnEveryColumn) {
    testing::TemporaryFolder folder;
    SQLiteDatabase db(folder.path() / "notes.sqlite");
    db.exec(R"(CREATE TABLE "Note" ("order" INTEGER, "pinned" INTEGER, "body" TEXT, "title" TEXT,
               "persistentID" INTEGER PRIMARY KEY AUTOINCREMENT))");
    const auto& rows = noteRows();
    Note note{0, "Groceries", std::nullopt, true, 7};
    auto insert = db.prepare(rows.insertInto("Note"));
    rows.bind(insert, note);
    insert.run();
    // The note takes the key of the inserted row, because the select and the update both look the
    // row up by it and the comparisons include it.
    note.persistentID = db.lastInsertRowID();

    auto select = db.prepare(rows.selectFrom("Note", R"(WHERE "persistentID" = ?)"));
    select.bind(1, note.persistentID);
    EXPECT_EQ(rows.readOne(select), note);

    note.title = "Errands";
    note.body = "milk";
    note.pinned = false;
    // The position is glued to the question mark, so SQLite sees a numbered parameter: were the
    // key at position 1, the clause would end in ?1. That is the slot where bind puts the key, so
    // one bind fills both the SET values and the WHERE clause.
    auto update = db.prepare(R"(UPDATE "Note" SET )" + rows.assignments("persistentID") +
                             R"( WHERE "persistentID" = ?)" + std::to_string(rows.position("persistentID")));
    rows.bind(update, note);
    EXPECT_EQ(update.run(), 1);
    auto all = db.prepare(rows.selectFrom("Note", ""));
    EXPECT_EQ(rows.readAll(all), std::vector<Note>{note});
}

}  // namespace
}  // namespace vantrel
