#include "Server/ToolSupport/MarketRows.hpp"

#include <array>
#include <charconv>

#include "Server/Tools/Tool.hpp"

namespace vantrel::mcp {

namespace {

std::string text(const std::optional<std::string>& value) {
    return value.value_or("");
}

}  // namespace

JSON appRow(const ASCResource<ASCAppAttributes>& app) {
    const auto& a = app.attributes;
    return JSON{{"id", app.id}, {"name", text(a.name)}, {"bundleId", text(a.bundleId)}, {"sku", text(a.sku)}};
}

JSON purchaseRow(const ASCResource<InAppPurchaseAttributes>& purchase) {
    const auto& a = purchase.attributes;
    return JSON{{"id", purchase.id},
                {"referenceName", text(a.referenceName)},
                {"productId", text(a.productId)},
                {"type", text(a.inAppPurchaseType)},
                {"state", text(a.state)}};
}

JSON eventRow(const ASCResource<AppEventAttributes>& event) {
    const auto& a = event.attributes;
    return JSON{{"id", event.id},
                {"referenceName", text(a.referenceName)},
                {"badge", text(a.badge)},
                {"priority", text(a.priority)},
                {"eventState", text(a.eventState)},
                {"primaryLocale", text(a.primaryLocale)},
                {"deepLinkUrl", text(a.deepLinkUrl)},
                {"purchaseRequirement", text(a.purchaseRequirement)},
                {"eventStart", text(a.eventStart)},
                {"eventEnd", text(a.eventEnd)},
                {"publishStart", text(a.publishStart)},
                {"publishEnd", text(a.publishEnd)}};
}

bool isRejectionState(std::string_view state) {
    static const std::array<std::string_view, 4> states = {"DEVELOPER_REJECTED", "METADATA_REJECTED",
                                                           "INVALID_BINARY", "REJECTED"};
    for (const auto candidate : states) {
        if (candidate == state)
            return true;
    }
    return false;
}

JSON reviewVersionRow(const ASCResource<AppStoreVersionAttributes>& version) {
    const auto& a = version.attributes;
    return JSON{{"id", version.id},
                {"versionString", text(a.versionString)},
                {"platform", text(a.platform)},
                {"state", text(a.appStoreState)},
                {"createdDate", text(a.createdDate)},
                {"isRejected", isRejectionState(text(a.appStoreState))}};
}

JSON customerReviewRow(const ASCResource<CustomerReviewAttributes>& review) {
    const auto& a = review.attributes;
    return JSON{{"id", review.id},
                {"rating", a.rating ? JSON(*a.rating) : JSON(nullptr)},
                {"title", text(a.title)},
                {"body", text(a.body)},
                {"reviewerNickname", text(a.reviewerNickname)},
                {"territory", text(a.territory)},
                {"createdDate", text(a.createdDate)}};
}

std::optional<std::int64_t> integerCell(const std::string* cell) {
    if (cell == nullptr || cell->empty())
        return std::nullopt;
    std::string_view digits = *cell;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    // from_chars takes the minus sign itself, so the extremes of the range parse exactly.
    const std::string signedText = (negative ? "-" : "") + std::string(digits);
    std::int64_t value = 0;
    const auto [end, error] =
        std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    if (error != std::errc() || end != signedText.data() + signedText.size())
        return std::nullopt;
    return value;
}

std::int64_t checkedSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        throw ToolError::badArgument(
            "The report's sums leave the 64-bit integer range; the report cannot be totalled.");
    return sum;
}

ColumnSum sumColumn(const std::vector<SalesReportRow>& rows, std::string_view valueColumn,
                    std::string_view keyColumn) {
    ColumnSum sum;
    for (const auto& row : rows) {
        const std::int64_t amount = integerCell(row.cell(valueColumn)).value_or(0);
        const std::string* key = row.cell(keyColumn);
        auto& subtotal = sum.byKey[key == nullptr ? std::string() : *key];
        subtotal = checkedSum(subtotal, amount);
        sum.total = checkedSum(sum.total, amount);
    }
    return sum;
}

}  // namespace vantrel::mcp
