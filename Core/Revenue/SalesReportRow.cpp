#include "Revenue/SalesReportRow.hpp"

#include <array>
#include <initializer_list>
#include <string_view>

#include "Foundation/Numbers.hpp"
#include "Foundation/Text.hpp"

namespace vantrel {

namespace {

const std::string* firstPresent(const SalesReportRow::Cells& raw,
                                std::initializer_list<const char*> columns) {
    for (const char* column : columns) {
        if (const auto found = raw.find(column); found != raw.end())
            return &found->second;
    }
    return nullptr;
}

std::optional<std::string> cell(const SalesReportRow::Cells& raw, const char* column) {
    const std::string* value = firstPresent(raw, {column});
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

}  // namespace

std::optional<std::string> SalesReportRow::beginDate() const {
    return cell(raw_, "Begin Date");
}
std::optional<std::string> SalesReportRow::endDate() const {
    return cell(raw_, "End Date");
}
std::optional<std::string> SalesReportRow::sku() const {
    return cell(raw_, "SKU");
}
std::optional<std::string> SalesReportRow::appleIdentifier() const {
    return cell(raw_, "Apple Identifier");
}
std::optional<std::string> SalesReportRow::title() const {
    return cell(raw_, "Title");
}

std::optional<std::string> SalesReportRow::country() const {
    const std::string* value = firstPresent(raw_, {"Country Code", "Country"});
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

std::optional<std::string> SalesReportRow::parentIdentifier() const {
    const std::string* value = firstPresent(raw_, {"Parent Identifier"});
    if (value == nullptr || value->empty())
        return std::nullopt;
    return *value;
}

std::optional<double> SalesReportRow::customerPrice() const {
    const std::string* value = firstPresent(raw_, {"Customer Price"});
    return value ? numbers::parseCNumber(*value) : std::nullopt;
}

std::int64_t SalesReportRow::units() const {
    const std::string* value = firstPresent(raw_, {"Units", "Quantity"});
    return value ? numbers::parseStrictInteger(*value).value_or(0) : 0;
}

double SalesReportRow::perUnitProceeds() const {
    const std::string* value = firstPresent(raw_, {"Developer Proceeds", "Partner Share"});
    return value ? numbers::parseCNumber(*value).value_or(0) : 0;
}

double SalesReportRow::rowProceeds() const {
    return perUnitProceeds() * static_cast<double>(units());
}

std::optional<std::string> SalesReportRow::proceedsCurrency() const {
    const std::string* value =
        firstPresent(raw_, {"Currency of Proceeds", "Proceeds Currency", "Partner Share Currency"});
    if (value == nullptr || value->empty())
        return std::nullopt;
    return *value;
}

bool SalesReportRow::isFirstTimeDownload() const {
    static constexpr std::array<std::string_view, 9> downloadCodes = {"1",   "1F",  "1T",  "F1",  "1E",
                                                                      "1EP", "1EU", "1-B", "F1-B"};
    const std::string* value = firstPresent(raw_, {"Product Type Identifier"});
    if (value == nullptr)
        return false;
    const std::string code = text::uppercased(text::trimmedHorizontal(*value));
    for (const auto candidate : downloadCodes) {
        if (code == candidate)
            return true;
    }
    return false;
}

}  // namespace vantrel
