// Core/Revenue/SalesReportRow.hpp
//
// One row of a daily sales report: every cell kept by its column name exactly as it stood in the
// file, with accessors that know the column names of the report variants ("Units" or "Quantity",
// "Developer Proceeds" or "Partner Share", ...). Where several columns may carry a value, the first
// present column decides, also when its cell is empty or unreadable. Never fails: an unreadable
// number reads as 0 (absent for the optional accessors).
//
// Thread-safety: immutable value.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vantrel {

class SalesReportRow {
public:
    using Cells = std::map<std::string, std::string>;

    SalesReportRow() = default;
    explicit SalesReportRow(Cells raw) : raw_(std::move(raw)) {}

    const Cells& raw() const noexcept { return raw_; }

    std::optional<std::string> beginDate() const;
    std::optional<std::string> endDate() const;
    std::optional<std::string> country() const;  // "Country Code", then "Country"
    std::optional<std::string> sku() const;
    std::optional<std::string> appleIdentifier() const;
    std::optional<std::string> parentIdentifier() const;  // absent when missing or empty
    std::optional<std::string> title() const;
    std::optional<double> customerPrice() const;
    std::int64_t units() const;      // "Units", then "Quantity"; 0 when unreadable
    double perUnitProceeds() const;  // "Developer Proceeds", then "Partner Share"; 0 when unreadable
    double rowProceeds() const;      // perUnitProceeds × units
    std::optional<std::string> proceedsCurrency() const;  // absent when the first present cell is empty
    // A first-time download: the "Product Type Identifier", trimmed and upper-cased, is one of the
    // app download codes ("1", "1F", "1T", "F1", "1E", "1EP", "1EU", "1-B", "F1-B").
    bool isFirstTimeDownload() const;

    friend bool operator==(const SalesReportRow&, const SalesReportRow&) = default;

private:
    Cells raw_;
};

}  // namespace vantrel
