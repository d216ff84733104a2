/*
 * Turns a report body into rows, and rows into totals. Parsing runs from gunzip through line
 * splitting to one SalesReportRow per accepted data line, with the header index shared between the
 * rows. aggregate then keeps two separate counts, units as one sum and proceeds per currency, so a
 * row whose proceeds can't be counted still adds its units.
 */
#include "Core/Revenue/SalesReportParser.hpp"

#include "Core/Foundation/Numbers.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Revenue/ReportLines.hpp"

namespace vantrel {

namespace SalesReportParser {

namespace {

// Refills the caller's vector, so one buffer serves all data lines. A line with n tabs gives n + 1
// cells, empty ones included, and an empty line gives one empty cell.
void splitTabs(std::string_view line, std::vector<std::string_view>& cells) {
    cells.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            cells.push_back(line.substr(start));
            return;
        }
        cells.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> cells;
    splitTabs(line, cells);
    return cells;
}

}  // namespace

std::string gunzip(std::string_view compressed) {
    return gunzipReport(compressed);
}

std::vector<SalesReportRow> parseTSV(std::string_view report) {
    std::vector<SalesReportRow> rows;
    // The figures are ASCII: a stray byte in a title must not cost the day its rows.
    std::string repaired;
    // The lines and cells below are views into this text, so `repaired` is a local of the whole
    // function: its bytes must live until the rows have copied them.
    const std::string_view text =
        text::isValidUTF8(report) ? report : (repaired = text::decodeUTF8Lossily(report));
    const std::vector<std::string_view> lines = reportLines(text);
    if (lines.empty())
        return rows;
    const auto header = splitTabs(lines.front());
    SalesReportRow::ColumnIndex columns;
    for (std::size_t position = 0; position < header.size(); ++position)
        columns.insert_or_assign(std::string(header[position]),
                                 position);  // a repeated name keeps the later cell
    const auto shared = std::make_shared<const SalesReportRow::Header>(std::move(columns));
    std::vector<std::string_view> cells;
    rows.reserve(lines.size() - 1);
    for (std::size_t index = 1; index < lines.size(); ++index) {
        const std::string_view line = lines[index];
        if (line.starts_with("Total_Rows"))
            continue;
        splitTabs(line, cells);
        // header.size() counts repeated names too, so equal counts guarantee that each position in
        // the index has a cell in this row.
        if (cells.size() != header.size())
            continue;
        rows.emplace_back(shared, cells);
    }
    return rows;
}

std::vector<SalesReportRow> parse(std::string_view gzipped) {
    return parseTSV(gunzip(gzipped));
}

Totals aggregate(const std::vector<SalesReportRow>& rows) {
    Totals totals;
    std::map<std::string, int> digitsByCode;  // asked of ICU once per currency, free rows included
    for (std::size_t position = 0; position < rows.size(); ++position) {
        const auto& row = rows[position];
        totals.units = checkedReportSum(totals.units, row.units());
        const auto currency = row.proceedsCurrency();
        if (!currency)
            continue;
        auto [known, fresh] = digitsByCode.try_emplace(*currency, 0);
        if (fresh)
            known->second = CurrencyAmount::minorDigitsOf(*currency);
        const int digits = known->second;
        const auto proceeds = row.proceedsInMinorUnits(digits);
        if (!proceeds) {
            totals.unreadableRows.push_back(position);
            continue;
        }
        // Leaves before operator[] below, which would otherwise create an entry for a currency
        // that has only free rows.
        if (*proceeds == 0)
            continue;
        auto& total = totals.proceedsByCurrency[*currency];
        const auto sum = numbers::checkedSum(total.minorUnits, *proceeds);
        // On overflow the total keeps its earlier value, and later rows of that currency can still
        // be added to it.
        if (!sum) {
            totals.unreadableRows.push_back(position);
            continue;
        }
        total = CurrencyAmount{*sum, digits};
    }
    return totals;
}

}  // namespace SalesReportParser

}  // namespace vantrel
