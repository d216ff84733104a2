/*
 * Turns App Store Connect records and sales report rows into the JSON and sums that tools answer
 * with. The row builders pass optional texts through text(), so a row keeps the same keys whatever
 * the record lacks. Report figures take a stricter path: integerCell reads a cell, checkedSum adds
 * it, and sumColumn uses both to keep a grand total beside its subtotals. Sums out of range leave
 * as ToolError, whether they arise here or in SalesReportParser.
 */
#include "Server/ToolSupport/MarketRows.hpp"

#include <array>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Numbers.hpp"
#include "Core/PublicStore/ASOError.hpp"
#include "Core/Revenue/PacificDays.hpp"
#include "Core/Revenue/SalesReportParser.hpp"
#include "Server/ToolContract/Tool.hpp"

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

// An exact, case-sensitive match. reviewVersionRow passes "" for an absent state, which matches
// nothing and so gives false.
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
    // A missing rating stays null so that it cannot be taken for a score of 0.
    return JSON{{"id", review.id},
                {"rating", a.rating ? JSON(*a.rating) : JSON(nullptr)},
                {"title", text(a.title)},
                {"body", text(a.body)},
                {"reviewerNickname", text(a.reviewerNickname)},
                {"territory", text(a.territory)},
                {"createdDate", text(a.createdDate)}};
}

std::optional<std::int64_t> integerCell(std::optional<std::string_view> cell) {
    return cell ? numbers::parseStrictInteger(*cell) : std::nullopt;
}

std::int64_t checkedSum(std::int64_t a, std::int64_t b) {
    const auto sum = numbers::checkedSum(a, b);
    // Borrows the parser's wording, so an overflow in a column sum reads like the parser's own
    // error.
    if (!sum)
        throw ToolError::badArgument(ReportParserError::sumOutOfRange().description());
    return *sum;
}

JSON rankJSON(const std::optional<std::int64_t>& rank) {
    return rank ? JSON(*rank) : JSON(nullptr);
}

// The casts depend on the dynamic type, so callers should catch by reference; a copy sliced to
// std::exception would fall through to what().
std::string failureText(const std::exception& error) {
    if (const auto* aso = dynamic_cast<const ASOError*>(&error))
        return aso->description();
    if (const auto* asc = dynamic_cast<const ASCError*>(&error))
        return asc->description();
    return error.what();
}

// At noon on a Monday this steps back from Monday 00:00 to Sunday 23:00 and gives Sunday. Taking
// off 24 hours instead would, after a 23-hour Sunday, land at 23:00 on Saturday.
std::string defaultSalesReportDate(TimePoint now) {
    // An hour before today's Pacific midnight lies in yesterday even across a daylight-saving change.
    return PacificDays::dayText(PacificDays::startOfDay(now) - std::chrono::hours(1));
}

JSON totalsJSON(const std::vector<SalesReportRow>& rows) {
    SalesReportParser::Totals totals;
    try {
        totals = SalesReportParser::aggregate(rows);
    } catch (const ReportParserError& error) {
        throw ToolError::badArgument(error.description());
    }
    // Made an object up front so that a report without proceeds answers {} and not null.
    JSON proceeds = JSON::object();
    for (const auto& [currency, amount] : totals.proceedsByCurrency)
        proceeds[currency] = amount.value();
    JSON object{{"units", totals.units}, {"proceedsByCurrency", std::move(proceeds)}};
    if (!totals.unreadableRows.empty()) {
        JSON numbers = JSON::array();
        // Positions count from 0, so position 0 is reported as row 1.
        for (const auto position : totals.unreadableRows)
            numbers.push_back(static_cast<std::int64_t>(position) + 1);
        object["unreadableRows"] = std::move(numbers);
    }
    return object;
}

ColumnSum sumColumn(const std::vector<SalesReportRow>& rows, std::string_view valueColumn,
                    std::string_view keyColumn) {
    ColumnSum sum;
    for (const auto& row : rows) {
        const std::int64_t amount = integerCell(row.cell(valueColumn)).value_or(0);
        // operator[] creates the group even when the amount counted 0, and a row without a key
        // cell goes under "". Rows US 3, US x and JP 2 give JP 2, US 3 and a total of 5.
        auto& subtotal = sum.byKey[std::string(row.cell(keyColumn).value_or(""))];
        subtotal = checkedSum(subtotal, amount);
        // Each step is checked, so a running sum that leaves the range throws even if later
        // negative amounts would bring it back.
        sum.total = checkedSum(sum.total, amount);
    }
    return sum;
}

}  // namespace vantrel::mcp
