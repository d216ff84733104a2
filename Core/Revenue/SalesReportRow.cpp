/*
 * Stores a report row as one packed byte string and answers typed questions about it. A Header
 * resolves each Field to a column position once; an accessor asks for that position, cellAt cuts
 * the cell out of the packed bytes, and number accessors parse the text anew on each call. A row
 * without a header reads as if its columns were missing. store writes the packed layout, and word
 * and cellAt read it, so these three must change together.
 */
#include "Core/Revenue/SalesReportRow.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "Core/Foundation/Numbers.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Revenue/CurrencyAmount.hpp"

namespace vantrel {

namespace {

// Each field's candidate columns, in the order that decides which one a header uses.
const std::vector<std::vector<std::string_view>>& fieldColumns() {
    // The outer list is indexed by the numeric value of Field, so its order and length must match
    // the enum and fieldCount; a swapped pair would make two accessors read each other's columns.
    static const std::vector<std::vector<std::string_view>> columns = {
        {"Begin Date"},
        {"End Date"},
        {"Country Code", "Country"},
        {"SKU"},
        {"Apple Identifier"},
        {"Parent Identifier"},
        {"Title"},
        {"Customer Price"},
        {"Units", "Quantity"},
        {"Developer Proceeds", "Partner Share"},
        {"Currency of Proceeds", "Proceeds Currency", "Partner Share Currency"},
        {"Product Type Identifier"},
    };
    return columns;
}

}  // namespace

SalesReportRow::Header::Header(ColumnIndex columns) : columns_(std::move(columns)) {
    const auto& candidates = fieldColumns();
    for (std::size_t field = 0; field < fieldCount; ++field) {
        fields_[field] = absent;
        for (const auto name : candidates[field]) {
            if (const auto found = columns_.find(name); found != columns_.end()) {
                fields_[field] = found->second;
                break;
            }
        }
    }
}

std::optional<std::size_t> SalesReportRow::Header::position(Field field) const {
    const std::size_t position = fields_[static_cast<std::size_t>(field)];
    return position == absent ? std::nullopt : std::optional(position);
}

// Positions follow the map's name order here, not a report's column order. `cells` only views the
// strings in `raw`; store copies them into the row.
SalesReportRow::SalesReportRow(const Cells& raw) {
    ColumnIndex columns;
    std::vector<std::string_view> cells;
    for (const auto& [name, value] : raw) {
        columns.emplace(name, cells.size());
        cells.push_back(value);
    }
    store(cells);
    header_ = std::make_shared<const Header>(std::move(columns));
}

SalesReportRow::SalesReportRow(std::shared_ptr<const Header> header,
                               const std::vector<std::string_view>& cells)
    : header_(std::move(header)) {
    store(cells);
}

// Packs the cells behind a table of 32-bit words: the count, then each cell's end measured from
// the start of the text. For "ab", "" and "c" the text starts at byte 4 × (1 + 3) = 16, the words
// are 3, 2, 2, 3, and "abc" follows, 19 bytes in all. An empty cell repeats the previous end.
void SalesReportRow::store(const std::vector<std::string_view>& cells) {
    constexpr std::size_t wordSize = sizeof(std::uint32_t);
    const std::size_t textStart = wordSize * (1 + cells.size());
    std::size_t length = textStart;
    for (const auto cell : cells)
        length += cell.size();
    storage_.resize(length);
    const auto put = [this](std::size_t index, std::size_t value) {
        const auto word = static_cast<std::uint32_t>(value);
        std::memcpy(storage_.data() + index * wordSize, &word, wordSize);
    };
    put(0, cells.size());
    std::size_t end = 0;
    for (std::size_t position = 0; position < cells.size(); ++position) {
        std::memcpy(storage_.data() + textStart + end, cells[position].data(), cells[position].size());
        end += cells[position].size();
        put(1 + position, end);
    }
}

std::uint32_t SalesReportRow::word(std::size_t index) const {
    std::uint32_t value = 0;
    std::memcpy(&value, storage_.data() + index * sizeof value, sizeof value);
    return value;
}

std::string_view SalesReportRow::cellAt(std::size_t position) const {
    const std::size_t count = storage_.empty() ? 0 : word(0);
    if (position >= count)
        throw std::out_of_range("SalesReportRow: no cell at this position");
    const std::size_t textStart = sizeof(std::uint32_t) * (1 + count);
    // Word 0 is the count, so word(position) is the end of the cell before, which is where this
    // one begins. With the ends 2, 2, 3, position 2 runs from 2 to 3.
    const std::size_t begin = position == 0 ? 0 : word(position);
    return std::string_view(storage_).substr(textStart + begin, word(1 + position) - begin);
}

// Rebuilt from the header's index, so of two columns with the same name only the later one
// appears. Equality compares these maps, so the order of the columns in a report doesn't matter to
// it.
SalesReportRow::Cells SalesReportRow::raw() const {
    Cells raw;
    if (header_) {
        for (const auto& [name, position] : header_->columns())
            raw.emplace(name, cellAt(position));
    }
    return raw;
}

std::optional<std::string_view> SalesReportRow::cell(std::string_view column) const {
    if (!header_)
        return std::nullopt;
    const auto found = header_->columns().find(column);
    return found == header_->columns().end() ? std::nullopt : std::optional(cellAt(found->second));
}

std::optional<std::string_view> SalesReportRow::cell(Field field) const {
    if (!header_)
        return std::nullopt;
    const auto position = header_->position(field);
    return position ? std::optional(cellAt(*position)) : std::nullopt;
}

namespace {

using Cell = std::optional<std::string_view>;

// Copies the view so that the result can outlive the row. A present but empty cell stays an empty
// string; only a missing column is absent.
std::optional<std::string> textOf(Cell value) {
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

}  // namespace

std::optional<std::string> SalesReportRow::beginDate() const {
    return textOf(cell(Field::beginDate));
}
std::optional<std::string> SalesReportRow::endDate() const {
    return textOf(cell(Field::endDate));
}
std::optional<std::string> SalesReportRow::sku() const {
    return textOf(cell(Field::sku));
}
std::optional<std::string> SalesReportRow::appleIdentifier() const {
    return textOf(cell(Field::appleIdentifier));
}
std::optional<std::string> SalesReportRow::title() const {
    return textOf(cell(Field::title));
}

std::optional<std::string> SalesReportRow::country() const {
    return textOf(cell(Field::country));
}

std::optional<std::string> SalesReportRow::parentIdentifier() const {
    const Cell value = cell(Field::parentIdentifier);
    if (!value || value->empty())
        return std::nullopt;
    return std::string(*value);
}

std::optional<double> SalesReportRow::customerPrice() const {
    const Cell value = cell(Field::customerPrice);
    return value ? numbers::parseCNumber(*value) : std::nullopt;
}

std::int64_t SalesReportRow::units() const {
    const Cell value = cell(Field::units);
    return value ? numbers::parseStrictInteger(*value).value_or(0) : 0;
}

double SalesReportRow::perUnitProceeds() const {
    const Cell value = cell(Field::proceeds);
    return value ? numbers::parseCNumber(*value).value_or(0) : 0;
}

double SalesReportRow::rowProceeds() const {
    return proceeds(perUnitProceeds(), units());
}

double SalesReportRow::proceeds(double perUnit, std::int64_t units) {
    const double product = perUnit * static_cast<double>(units);
    return std::isfinite(product) ? product : 0;
}

// Multiplies again instead of asking rowProceeds, whose 0 for an overflow looks the same as a free
// row.
bool SalesReportRow::proceedsOverflow() const {
    return !std::isfinite(perUnitProceeds() * static_cast<double>(units()));
}

std::optional<std::int64_t> SalesReportRow::proceedsInMinorUnits(int minorDigits) const {
    const Cell value = cell(Field::proceeds);
    // The parsed number only decides whether the cell is a number; the product is given the text
    // itself. 0 and absent must stay distinct: SalesReportParser::aggregate passes over the first
    // and lists the row as unreadable for the second.
    if (!value || !numbers::parseCNumber(*value))
        return 0;
    return CurrencyAmount::product(*value, units(), minorDigits);
}

std::optional<std::string> SalesReportRow::proceedsCurrency() const {
    const Cell value = cell(Field::proceedsCurrency);
    if (!value || value->empty())
        return std::nullopt;
    return std::string(*value);
}

namespace {

// The row's "Product Type Identifier", trimmed, is one of `codes`, ignoring case.
template <std::size_t N>
bool productTypeIn(std::optional<std::string_view> value, const std::array<std::string_view, N>& codes) {
    if (!value)
        return false;
    const std::string_view code = text::trimmedHorizontalView(*value);
    const bool ascii =
        std::all_of(code.begin(), code.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        const std::string upper = text::uppercased(code);
        return std::find(codes.begin(), codes.end(), upper) != codes.end();
    }
    // The C locale's upper case, without asking the locale for every character.
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    const auto sameIgnoringASCIICase = [code, upper](std::string_view candidate) {
        // The sizes are compared first because std::equal reads as many characters of the
        // candidate as the cell has. Only the cell is upper-cased, so the codes must be written in
        // upper case: a cell "1f" matches the code "1F".
        return candidate.size() == code.size() &&
               std::equal(code.begin(), code.end(), candidate.begin(),
                          [upper](char a, char b) { return upper(a) == b; });
    };
    return std::any_of(codes.begin(), codes.end(), sameIgnoringASCIICase);
}

}  // namespace

bool SalesReportRow::isFirstTimeDownload() const {
    // The array size must equal the number of codes: spare places would hold empty strings, and an
    // empty cell would match them.
    static constexpr std::array<std::string_view, 9> downloadCodes = {"1",   "1F",  "1T",  "F1",  "1E",
                                                                      "1EP", "1EU", "1-B", "F1-B"};
    return productTypeIn(cell(Field::productType), downloadCodes);
}

bool SalesReportRow::isAppProductType() const {
    // The first nine codes repeat those of isFirstTimeDownload, so that a download also counts as
    // an app row; a code added there belongs here too.
    static constexpr std::array<std::string_view, 17> appCodes = {"1",   "1F",  "1T",  "F1",   "1E",
                                                                  "1EP", "1EU", "1-B", "F1-B",  // downloads
                                                                  "3",   "3F",  "3T",  "F3",    // redownloads
                                                                  "7",   "7F",  "7T",  "F7"};   // updates
    return productTypeIn(cell(Field::productType), appCodes);
}

}  // namespace vantrel
