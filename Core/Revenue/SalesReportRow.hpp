// Core/Revenue/SalesReportRow.hpp
//
// One row of a daily sales report: every cell kept by its column name exactly as it stood in the
// file, with accessors that know the column names of the report variants ("Units" or "Quantity",
// "Developer Proceeds" or "Partner Share", ...). Where several columns may carry a value, the first
// present column decides, also when its cell is empty or unreadable. Never fails: an unreadable
// number reads as 0 (absent for the optional accessors), and so do proceeds whose product overflows.
//
// The rows of one report share its header: a row keeps its line's text once with the offsets of its
// cells and the header by pointer, so a large report costs about its text and one header, not a
// string per cell and a copy of every column name. The header finds the accessors' columns once.
//
// Thread-safety: immutable value; the shared index is never changed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class SalesReportRow {
public:
    using Cells = std::map<std::string, std::string>;
    // Column name to the position of its cell; a name given twice points at its later column.
    using ColumnIndex = std::map<std::string, std::size_t, std::less<>>;

    // The columns the accessors read, each the first of its candidate names the header has.
    enum class Field {
        beginDate,
        endDate,
        country,
        sku,
        appleIdentifier,
        parentIdentifier,
        title,
        customerPrice,
        units,
        proceeds,
        proceedsCurrency,
        productType,
    };
    static constexpr std::size_t fieldCount = 12;

    class Header {
    public:
        explicit Header(ColumnIndex columns);
        const ColumnIndex& columns() const noexcept { return columns_; }
        std::optional<std::size_t> position(Field field) const;

    private:
        static constexpr std::size_t absent = static_cast<std::size_t>(-1);
        ColumnIndex columns_;
        std::size_t fields_[fieldCount];
    };

    SalesReportRow() = default;
    explicit SalesReportRow(const Cells& raw);
    // The row of a parsed report: `cells` in the header's order, as many as it has columns.
    SalesReportRow(std::shared_ptr<const Header> header, const std::vector<std::string_view>& cells);

    Cells raw() const;  // column name to cell, exactly as in the file
    // The cell of a column, absent when the report has no such column; it views the row's own text.
    std::optional<std::string_view> cell(std::string_view column) const;
    std::optional<std::string_view> cell(Field field) const;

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
    double rowProceeds() const;      // perUnitProceeds × units; 0 when that overflows
    static double proceeds(double perUnit, std::int64_t units);  // the same rule for values read
    bool proceedsOverflow() const;  // perUnitProceeds × units leaves the range of a double
    // perUnitProceeds × units in whole minor units of a currency with `minorDigits`, read from the
    // cell's decimal text (see CurrencyAmount): 0 when the cell is missing or no number, absent when
    // the product leaves the signed 64-bit range.
    std::optional<std::int64_t> proceedsInMinorUnits(int minorDigits) const;
    std::optional<std::string> proceedsCurrency() const;  // absent when the first present cell is empty
    // A first-time download: the "Product Type Identifier", trimmed and upper-cased, is one of the
    // app download codes ("1", "1F", "1T", "F1", "1E", "1EP", "1EU", "1-B", "F1-B").
    bool isFirstTimeDownload() const;
    // A row of an app itself: a download (the codes above), a redownload ("3", "3F", "3T", "F3") or an
    // update ("7", "7F", "7T", "F7"); not an in-app purchase or a row without the column.
    bool isAppProductType() const;

    friend bool operator==(const SalesReportRow& a, const SalesReportRow& b) { return a.raw() == b.raw(); }

private:
    void store(const std::vector<std::string_view>& cells);
    std::uint32_t word(std::size_t index) const;
    std::string_view cellAt(std::size_t position) const;

    std::shared_ptr<const Header> header_;
    // One block per row: the cell count, where each cell ends, then the cells one after another.
    std::string storage_;
};

}  // namespace vantrel
