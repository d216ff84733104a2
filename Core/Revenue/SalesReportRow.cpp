#include "Core/Revenue/SalesReportRow.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <locale>
#include <string_view>

#include "Core/Foundation/Numbers.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {

SalesReportRow::SalesReportRow(const Cells& raw) {
    auto columns = std::make_shared<ColumnIndex>();
    for (const auto& [name, value] : raw) {
        columns->emplace(name, cells_.size());
        cells_.push_back(value);
    }
    columns_ = std::move(columns);
}

SalesReportRow::SalesReportRow(std::shared_ptr<const ColumnIndex> columns, std::vector<std::string> cells)
    : columns_(std::move(columns)), cells_(std::move(cells)) {}

SalesReportRow::Cells SalesReportRow::raw() const {
    Cells raw;
    if (columns_) {
        for (const auto& [name, position] : *columns_)
            raw.emplace(name, cells_.at(position));
    }
    return raw;
}

const std::string* SalesReportRow::cell(std::string_view column) const {
    if (!columns_)
        return nullptr;
    const auto found = columns_->find(column);
    return found == columns_->end() ? nullptr : &cells_.at(found->second);
}

namespace {

const std::string* firstPresent(const SalesReportRow& row, std::initializer_list<const char*> columns) {
    for (const char* column : columns) {
        if (const std::string* value = row.cell(column))
            return value;
    }
    return nullptr;
}

std::optional<std::string> textOf(const std::string* value) {
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

}  // namespace

std::optional<std::string> SalesReportRow::beginDate() const {
    return textOf(cell("Begin Date"));
}
std::optional<std::string> SalesReportRow::endDate() const {
    return textOf(cell("End Date"));
}
std::optional<std::string> SalesReportRow::sku() const {
    return textOf(cell("SKU"));
}
std::optional<std::string> SalesReportRow::appleIdentifier() const {
    return textOf(cell("Apple Identifier"));
}
std::optional<std::string> SalesReportRow::title() const {
    return textOf(cell("Title"));
}

std::optional<std::string> SalesReportRow::country() const {
    const std::string* value = firstPresent(*this, {"Country Code", "Country"});
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

std::optional<std::string> SalesReportRow::parentIdentifier() const {
    const std::string* value = firstPresent(*this, {"Parent Identifier"});
    if (value == nullptr || value->empty())
        return std::nullopt;
    return *value;
}

std::optional<double> SalesReportRow::customerPrice() const {
    const std::string* value = firstPresent(*this, {"Customer Price"});
    return value ? numbers::parseCNumber(*value) : std::nullopt;
}

std::int64_t SalesReportRow::units() const {
    const std::string* value = firstPresent(*this, {"Units", "Quantity"});
    return value ? numbers::parseStrictInteger(*value).value_or(0) : 0;
}

double SalesReportRow::perUnitProceeds() const {
    const std::string* value = firstPresent(*this, {"Developer Proceeds", "Partner Share"});
    return value ? numbers::parseCNumber(*value).value_or(0) : 0;
}

double SalesReportRow::rowProceeds() const {
    const double proceeds = perUnitProceeds() * static_cast<double>(units());
    return std::isfinite(proceeds) ? proceeds : 0;
}

bool SalesReportRow::proceedsOverflow() const {
    return !std::isfinite(perUnitProceeds() * static_cast<double>(units()));
}

std::optional<std::string> SalesReportRow::proceedsCurrency() const {
    const std::string* value =
        firstPresent(*this, {"Currency of Proceeds", "Proceeds Currency", "Partner Share Currency"});
    if (value == nullptr || value->empty())
        return std::nullopt;
    return *value;
}

bool SalesReportRow::isFirstTimeDownload() const {
    static constexpr std::array<std::string_view, 9> downloadCodes = {"1",   "1F",  "1T",  "F1",  "1E",
                                                                      "1EP", "1EU", "1-B", "F1-B"};
    const std::string* value = firstPresent(*this, {"Product Type Identifier"});
    if (value == nullptr)
        return false;
    std::string code = text::trimmedHorizontal(*value);
    if (std::all_of(code.begin(), code.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        std::transform(code.begin(), code.end(), code.begin(),
                       [](char c) { return std::toupper(c, std::locale::classic()); });
    else
        code = text::uppercased(code);
    for (const auto candidate : downloadCodes) {
        if (code == candidate)
            return true;
    }
    return false;
}

}  // namespace vantrel
