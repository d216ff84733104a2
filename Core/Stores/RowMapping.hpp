// Core/Stores/RowMapping.hpp
//
// How one model's stored properties map onto its table: one list of columns, each with its name, how
// its value is bound into a statement and how it is read back from a row. Column lists, placeholders,
// assignments, binds and reads all come from that one list, so a column can't shift between them.
//
// Errors: reads and binds throw StoreError as SQLiteStatement does; a column's own decoding may throw
// StoreError (fetchFailed) for a damaged value, a UUID column's bind StoreError (invalidValue) for a
// text that is not a UUID.
//
// Thread-safety: an immutable table once built; use it from any thread with that thread's statements.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/SQLite.hpp"

namespace vantrel {

template <class Model>
struct Column {
    std::string name;
    std::function<void(SQLiteStatement& statement, int position, const Model& model)> bind;
    std::function<void(const SQLiteStatement& row, int column, Model& model)> read;
};

template <class Model>
class RowMapping {
public:
    explicit RowMapping(std::vector<Column<Model>> columns) : columns_(std::move(columns)) {}

    const std::vector<Column<Model>>& columns() const noexcept { return columns_; }

    // "a", "b", "c"
    std::string columnList() const {
        std::string out;
        for (const auto& column : columns_)
            out += (out.empty() ? "" : ", ") + quoted(column.name);
        return out;
    }
    // ?1, ?2, ?3: positions as bind() uses them.
    std::string placeholders() const {
        std::string out;
        for (std::size_t i = 0; i < columns_.size(); ++i)
            out += (i ? ", ?" : "?") + std::to_string(i + 1);
        return out;
    }
    // "b" = ?2, "c" = ?3 for every column but `except` (the key, matched in the WHERE clause).
    std::string assignments(std::string_view except) const {
        std::string out;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (columns_[i].name == except)
                continue;
            out += (out.empty() ? "" : ", ") + quoted(columns_[i].name) + " = ?" + std::to_string(i + 1);
        }
        return out;
    }
    // The position bind() gives the column `name`.
    int position(std::string_view name) const {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (columns_[i].name == name)
                return static_cast<int>(i + 1);
        }
        throw StoreError(StoreError::Kind::invalidValue, "No column \"" + std::string(name) + "\".");
    }

    // INSERT INTO "table" (every column) VALUES (?1, ...).
    std::string insertInto(std::string_view table) const {
        return "INSERT INTO " + quoted(table) + " (" + columnList() + ") VALUES (" + placeholders() + ")";
    }
    // SELECT every column FROM "table" followed by `rest` (WHERE, ORDER BY).
    std::string selectFrom(std::string_view table, std::string_view rest) const {
        return "SELECT " + columnList() + " FROM " + quoted(table) + " " + std::string(rest);
    }

    // Binds every column at its position (1 for the first).
    void bind(SQLiteStatement& statement, const Model& model) const {
        for (std::size_t i = 0; i < columns_.size(); ++i)
            columns_[i].bind(statement, static_cast<int>(i + 1), model);
    }
    // Reads a row selected with columnList() into `model`.
    void read(const SQLiteStatement& row, Model& model) const {
        for (std::size_t i = 0; i < columns_.size(); ++i)
            columns_[i].read(row, static_cast<int>(i), model);
    }

    // Every row of a query made with selectFrom; `make` gives the empty model each row is read into.
    template <class Make>
    std::vector<Model> readAll(SQLiteStatement& query, Make make) const {
        std::vector<Model> out;
        while (query.step()) {
            Model model = make();
            read(query, model);
            out.push_back(std::move(model));
        }
        return out;
    }
    std::vector<Model> readAll(SQLiteStatement& query) const {
        return readAll(query, [] { return Model(); });
    }
    std::optional<Model> readOne(SQLiteStatement& query) const {
        if (!query.step())
            return std::nullopt;
        Model model;
        read(query, model);
        return model;
    }

    static std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

private:
    std::vector<Column<Model>> columns_;
};

// Columns of the common kinds, over a member of the model.
namespace columns {

template <class Model>
Column<Model> text(std::string name, std::string Model::*member) {
    return {std::move(name),
            [member](SQLiteStatement& s, int p, const Model& m) { s.bind(p, std::string_view(m.*member)); },
            [member](const SQLiteStatement& r, int c, Model& m) { m.*member = r.text(c); }};
}

template <class Model>
Column<Model> optionalText(std::string name, std::optional<std::string> Model::*member) {
    return {std::move(name), [member](SQLiteStatement& s, int p, const Model& m) { s.bind(p, m.*member); },
            [member](const SQLiteStatement& r, int c, Model& m) { m.*member = r.optionalText(c); }};
}

template <class Model>
Column<Model> blob(std::string name, std::string Model::*member) {
    return {std::move(name),
            [member](SQLiteStatement& s, int p, const Model& m) { s.bindBlob(p, m.*member); },
            [member](const SQLiteStatement& r, int c, Model& m) { m.*member = r.blob(c); }};
}

template <class Model>
Column<Model> integer(std::string name, std::int64_t Model::*member) {
    return {std::move(name), [member](SQLiteStatement& s, int p, const Model& m) { s.bind(p, m.*member); },
            [member](const SQLiteStatement& r, int c, Model& m) { m.*member = r.integer(c); }};
}

template <class Model>
Column<Model> optionalInteger(std::string name, std::optional<std::int64_t> Model::*member) {
    return {std::move(name),
            [member](SQLiteStatement& s, int p, const Model& m) { s.bindInteger(p, m.*member); },
            [member](const SQLiteStatement& r, int c, Model& m) { m.*member = r.optionalInteger(c); }};
}

template <class Model>
Column<Model> optionalReal(std::string name, std::optional<double> Model::*member) {
    return {std::move(name),
            [member](SQLiteStatement& s, int p, const Model& m) { s.bindReal(p, m.*member); },
            [member](const SQLiteStatement& r, int c, Model& m) { m.*member = r.optionalReal(c); }};
}

// UUIDs are stored in CoreStore's canonical lower-case form, so lookups by a differently cased id match.
template <class Model>
Column<Model> uuid(std::string name, std::string Model::*member) {
    return {std::move(name),
            [member](SQLiteStatement& s, int p, const Model& m) {
                s.bind(p, std::string_view(CoreStore::canonicalUUID(m.*member)));
            },
            [member](const SQLiteStatement& r, int c, Model& m) { m.*member = r.text(c); }};
}

template <class Model>
Column<Model> optionalUUID(std::string name, std::optional<std::string> Model::*member) {
    return {std::move(name),
            [member](SQLiteStatement& s, int p, const Model& m) {
                const auto& id = m.*member;
                s.bind(p, id ? std::optional(CoreStore::canonicalUUID(*id)) : std::nullopt);
            },
            [member](const SQLiteStatement& r, int c, Model& m) { m.*member = r.optionalText(c); }};
}

template <class Model>
Column<Model> boolean(std::string name, bool Model::*member) {
    return {std::move(name), [member](SQLiteStatement& s, int p, const Model& m) { s.bind(p, m.*member); },
            [member](const SQLiteStatement& r, int c, Model& m) { m.*member = r.integer(c) != 0; }};
}

// An INTEGER PRIMARY KEY AUTOINCREMENT: 0 (not yet inserted) binds as NULL, so SQLite picks the key.
template <class Model>
Column<Model> rowKey(std::string name, std::int64_t Model::*member) {
    return {std::move(name),
            [member](SQLiteStatement& s, int p, const Model& m) {
                if (m.*member == 0)
                    s.bindNull(p);
                else
                    s.bind(p, m.*member);
            },
            [member](const SQLiteStatement& r, int c, Model& m) { m.*member = r.integer(c); }};
}

// Instants are INTEGER nanoseconds since 1970 UTC.
template <class Model>
Column<Model> instant(std::string name, TimePoint Model::*member) {
    return {
        std::move(name),
        [member](SQLiteStatement& s, int p, const Model& m) { s.bind(p, nanosecondsSinceEpoch(m.*member)); },
        [member](const SQLiteStatement& r, int c, Model& m) {
            m.*member = timePointFromNanoseconds(r.integer(c));
        }};
}

template <class Model>
Column<Model> optionalInstant(std::string name, std::optional<TimePoint> Model::*member) {
    return {std::move(name),
            [member](SQLiteStatement& s, int p, const Model& m) {
                const auto& at = m.*member;
                s.bindInteger(p, at ? std::optional(nanosecondsSinceEpoch(*at)) : std::nullopt);
            },
            [member](const SQLiteStatement& r, int c, Model& m) {
                const auto stored = r.optionalInteger(c);
                m.*member = stored ? std::optional(timePointFromNanoseconds(*stored)) : std::nullopt;
            }};
}

}  // namespace columns

}  // namespace vantrel
