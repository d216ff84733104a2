// Core/Tracking/TrackingRows.hpp
//
// How the tracking models map onto their tables: one list of columns per model, each with its SQL
// type and how its value is bound and read, from which the table's DDL, the insert, the update and
// the select are made. A table has a unique key column and may name its owner, which its rows
// reference ON DELETE CASCADE. Points in time are INTEGER nanoseconds since 1970; UUID columns are
// stored in canonical lower case.
//
// Errors: StoreError from the SQLite layer (and for a UUID that is not one).
//
// Thread-safety: the tables are immutable; statements belong to the calling thread's connection.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Time.hpp"
#include "Stores/CoreSchema.hpp"
#include "Stores/SQLite.hpp"

namespace vantrel::rows {

template <class T>
struct Column {
    std::string name;
    std::string type;  // "TEXT NOT NULL", "INTEGER", ...
    std::function<void(SQLiteStatement&, int, const T&)> bind;
    std::function<void(const SQLiteStatement&, int, T&)> read;
};

std::string canonicalUUID(const std::string& text);  // CoreStore's form

template <class T>
Column<T> column(std::string name, std::string T::*member) {
    return {std::move(name), "TEXT NOT NULL",
            [member](SQLiteStatement& s, int i, const T& v) { s.bind(i, std::string_view(v.*member)); },
            [member](const SQLiteStatement& s, int i, T& v) { v.*member = s.text(i); }};
}
template <class T>
Column<T> column(std::string name, std::optional<std::string> T::*member) {
    return {std::move(name), "TEXT",
            [member](SQLiteStatement& s, int i, const T& v) { s.bind(i, v.*member); },
            [member](const SQLiteStatement& s, int i, T& v) { v.*member = s.optionalText(i); }};
}
template <class T>
Column<T> column(std::string name, std::int64_t T::*member) {
    return {std::move(name), "INTEGER NOT NULL",
            [member](SQLiteStatement& s, int i, const T& v) { s.bind(i, v.*member); },
            [member](const SQLiteStatement& s, int i, T& v) { v.*member = s.integer(i); }};
}
template <class T>
Column<T> column(std::string name, std::optional<std::int64_t> T::*member) {
    return {std::move(name), "INTEGER",
            [member](SQLiteStatement& s, int i, const T& v) { s.bindInteger(i, v.*member); },
            [member](const SQLiteStatement& s, int i, T& v) { v.*member = s.optionalInteger(i); }};
}
template <class T>
Column<T> column(std::string name, std::optional<double> T::*member) {
    return {std::move(name), "REAL",
            [member](SQLiteStatement& s, int i, const T& v) { s.bindReal(i, v.*member); },
            [member](const SQLiteStatement& s, int i, T& v) { v.*member = s.optionalReal(i); }};
}
template <class T>
Column<T> column(std::string name, bool T::*member) {
    return {std::move(name), "INTEGER NOT NULL",
            [member](SQLiteStatement& s, int i, const T& v) { s.bind(i, v.*member); },
            [member](const SQLiteStatement& s, int i, T& v) { v.*member = s.integer(i) != 0; }};
}
template <class T>
Column<T> column(std::string name, TimePoint T::*member) {
    return {std::move(name), "INTEGER NOT NULL",
            [member](SQLiteStatement& s, int i, const T& v) { s.bind(i, nanosecondsSinceEpoch(v.*member)); },
            [member](const SQLiteStatement& s, int i, T& v) {
                v.*member = timePointFromNanoseconds(s.integer(i));
            }};
}
template <class T>
Column<T> column(std::string name, std::optional<TimePoint> T::*member) {
    return {std::move(name), "INTEGER",
            [member](SQLiteStatement& s, int i, const T& v) {
                s.bindInteger(i,
                              v.*member ? std::optional(nanosecondsSinceEpoch(*(v.*member))) : std::nullopt);
            },
            [member](const SQLiteStatement& s, int i, T& v) {
                const auto stored = s.optionalInteger(i);
                v.*member = stored ? std::optional(timePointFromNanoseconds(*stored)) : std::nullopt;
            }};
}
template <class T>
Column<T> uuid(std::string name, std::string T::*member) {
    auto c = column(std::move(name), member);
    c.bind = [member](SQLiteStatement& s, int i, const T& v) {
        s.bind(i, std::string_view(canonicalUUID(v.*member)));
    };
    return c;
}
template <class T>
Column<T> uuid(std::string name, std::optional<std::string> T::*member) {
    auto c = column(std::move(name), member);
    c.bind = [member](SQLiteStatement& s, int i, const T& v) {
        s.bind(i, v.*member ? std::optional(canonicalUUID(*(v.*member))) : std::nullopt);
    };
    return c;
}

template <class T>
struct RowTable {
    std::string model;
    std::vector<Column<T>> columns;    // the first is the unique key
    std::string owner;                 // the column that references the owner; empty for none
    std::string ownerModel;            // the owner's table, referenced by its "id"
    std::int64_t T::*rowID = nullptr;  // where the row id is read to, when the model keeps it

    ModelTable schema() const {
        std::string ddl = "CREATE TABLE IF NOT EXISTS \"" + model + "\" (";
        for (std::size_t i = 0; i < columns.size(); ++i) {
            ddl += (i ? ",\n    \"" : "\n    \"") + columns[i].name + "\" " + columns[i].type +
                   (i ? "" : " UNIQUE");
            if (columns[i].name == owner)
                ddl += " REFERENCES \"" + ownerModel + "\"(\"id\") ON DELETE CASCADE";
        }
        ModelTable table{model, {ddl + ")"}};
        if (!owner.empty())
            table.statements.push_back("CREATE INDEX IF NOT EXISTS \"" + model + "_" + owner + "\" ON \"" +
                                       model + "\"(\"" + owner + "\")");
        return table;
    }

    std::string columnList() const {
        std::string list;
        for (const auto& c : columns)
            list += (list.empty() ? "\"" : ", \"") + c.name + "\"";
        return list;
    }

    // Returns the new row's id.
    std::int64_t insert(SQLiteDatabase& db, const T& value) const {
        std::string marks;
        for (std::size_t i = 0; i < columns.size(); ++i)
            marks += i ? ", ?" : "?";
        auto statement =
            db.prepare("INSERT INTO \"" + model + "\" (" + columnList() + ") VALUES (" + marks + ")");
        for (std::size_t i = 0; i < columns.size(); ++i)
            columns[i].bind(statement, static_cast<int>(i) + 1, value);
        statement.run();
        return db.lastInsertRowID();
    }

    // Rewrites every column but the key of the row with value's key; returns the rows changed.
    int update(SQLiteDatabase& db, const T& value) const {
        std::string sets;
        for (std::size_t i = 1; i < columns.size(); ++i)
            sets += (i > 1 ? ", \"" : "\"") + columns[i].name + "\" = ?";
        auto statement =
            db.prepare("UPDATE \"" + model + "\" SET " + sets + " WHERE \"" + columns[0].name + "\" = ?");
        for (std::size_t i = 1; i < columns.size(); ++i)
            columns[i].bind(statement, static_cast<int>(i), value);
        columns[0].bind(statement, static_cast<int>(columns.size()), value);
        return statement.run();
    }

    // The rows where `column` = `text`, in insertion order.
    std::vector<T> select(SQLiteDatabase& db, std::string_view column, std::string_view text,
                          std::string_view extraCondition = {}) const {
        auto statement =
            db.prepare("SELECT \"rowid\", " + columnList() + " FROM \"" + model + "\" WHERE \"" +
                       std::string(column) + "\" = ?" + std::string(extraCondition) + " ORDER BY \"rowid\"");
        statement.bind(1, text);
        std::vector<T> out;
        while (statement.step()) {
            T value{};
            if (rowID)
                value.*rowID = statement.integer(0);
            for (std::size_t i = 0; i < columns.size(); ++i)
                columns[i].read(statement, static_cast<int>(i) + 1, value);
            out.push_back(std::move(value));
        }
        return out;
    }

    int remove(SQLiteDatabase& db, std::string_view key) const {
        return db.prepare("DELETE FROM \"" + model + "\" WHERE \"" + columns[0].name + "\" = ?")
            .bind(1, key)
            .run();
    }
};

}  // namespace vantrel::rows
