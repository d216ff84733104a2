/*
 * Reduces rows to three trimmed identifiers and matches them against one app's Apple ID, bundle id
 * and SKUs. The three public constructors end in the one taking views, which first stores the
 * known SKUs and then learns more from the given rows; nothing changes them later. Each ownership
 * test works on views, so owned identifiers are wrapped before they are compared. The test that is
 * told the other apps runs the plain test first and only takes claims away from it.
 */
#include "Core/Revenue/SalesRowAttribution.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel {

// Missing and blank text both come out absent, so a present identifier is never empty. The view
// points into the caller's text and must not outlive it.
std::optional<std::string_view> SalesRowAttribution::trimmedView(std::optional<std::string_view> text) {
    if (!text)
        return std::nullopt;
    const std::string_view result = text::trimmedHorizontalView(*text);
    if (result.empty())
        return std::nullopt;
    return result;
}

std::optional<std::string> SalesRowAttribution::trimmed(std::optional<std::string_view> text) {
    const auto view = trimmedView(text);
    return view ? std::optional<std::string>(*view) : std::nullopt;
}

SalesRowAttribution::IdentifierViews SalesRowAttribution::identifierViews(const SalesReportRow& row) {
    using Field = SalesReportRow::Field;
    return {trimmedView(row.cell(Field::appleIdentifier)), trimmedView(row.cell(Field::parentIdentifier)),
            trimmedView(row.cell(Field::sku)), row.isAppProductType()};
}

// Copies each present view into a string, so the result may outlive the row.
SalesRowAttribution::Identifiers SalesRowAttribution::identifiers(const SalesReportRow& row) {
    const auto views = identifierViews(row);
    const auto text = [](const std::optional<std::string_view>& view) {
        return view ? std::optional<std::string>(*view) : std::nullopt;
    };
    return {text(views.appleIdentifier), text(views.parentIdentifier), text(views.sku), views.appProduct};
}

namespace {

// The views point into `rows`. The constructor that calls this needs them only until the delegated
// constructor returns, as learned SKUs are stored as copies.
std::vector<SalesRowAttribution::IdentifierViews> identifiersOf(const std::vector<SalesReportRow>& rows) {
    std::vector<SalesRowAttribution::IdentifierViews> identifiers;
    identifiers.reserve(rows.size());
    for (const auto& row : rows)
        identifiers.push_back(SalesRowAttribution::identifierViews(row));
    return identifiers;
}

// Borrows the strings of `row`, which must stay alive and unchanged while the views are in use.
SalesRowAttribution::IdentifierViews viewsOf(const SalesRowAttribution::Identifiers& row) {
    return {row.appleIdentifier, row.parentIdentifier, row.sku, row.appProduct};
}

std::vector<SalesRowAttribution::IdentifierViews> viewsOf(
    const std::vector<SalesRowAttribution::Identifiers>& rows) {
    std::vector<SalesRowAttribution::IdentifierViews> views;
    views.reserve(rows.size());
    for (const auto& row : rows)
        views.push_back(viewsOf(row));
    return views;
}

}  // namespace

SalesRowAttribution::SalesRowAttribution(const std::string& appStoreId, std::string bundleId,
                                         std::set<std::string> knownAppSKUs,
                                         const std::vector<SalesReportRow>& learningFrom)
    : SalesRowAttribution(appStoreId, std::move(bundleId), std::move(knownAppSKUs),
                          identifiersOf(learningFrom)) {}

SalesRowAttribution::SalesRowAttribution(const std::string& appStoreId, std::string bundleId,
                                         std::set<std::string> knownAppSKUs,
                                         const std::vector<Identifiers>& learningFrom)
    : SalesRowAttribution(appStoreId, std::move(bundleId), std::move(knownAppSKUs), viewsOf(learningFrom)) {}

SalesRowAttribution::SalesRowAttribution(const std::string& appStoreId, std::string bundleId,
                                         std::set<std::string> knownAppSKUs,
                                         const std::vector<IdentifierViews>& learningFrom)
    : appStoreId_(text::trimmedHorizontal(appStoreId)),
      bundleId_(std::move(bundleId)),
      appSKUs_(std::move(knownAppSKUs)) {
    // Present identifiers are never empty, so without an Apple ID no row could match; the known
    // SKUs then remain the only ones.
    if (appStoreId_.empty())
        return;
    for (const auto& row : learningFrom)
        learn(row);
}

void SalesRowAttribution::learn(const IdentifierViews& row) {
    // An absent identifier compares unequal to any string, so rows without an Apple ID are passed
    // over here too.
    if (row.appleIdentifier != appStoreId_)
        return;
    if (row.parentIdentifier)
        return;  // an item sold inside the app: its SKU is not the app's
    if (row.sku)
        appSKUs_.insert(std::string(*row.sku));  // emplace would make a node for every repeat
}

bool SalesRowAttribution::underBundle(const IdentifierViews& row) {
    return !row.parentIdentifier && !row.appProduct;
}

bool SalesRowAttribution::owns(const Identifiers& row) const {
    return owns(viewsOf(row));
}

// The length test comes first and keeps the index in range. For "com.example.app" (15 characters),
// "com.example.app.lite" has a dot at index 15 and passes, while "com.example.application" has an
// "l" there and fails.
bool SalesRowAttribution::extendsBundle(std::string_view sku, std::string_view bundleId) {
    return sku.size() > bundleId.size() && sku.starts_with(bundleId) && sku[bundleId.size()] == '.';
}

bool SalesRowAttribution::owns(const Identifiers& row, const OtherApps& others) const {
    // An Apple ID that this app shares with another one does not count against it.
    const bool anotherAppsOwn = row.appleIdentifier && *row.appleIdentifier != appStoreId_ &&
                                others.appIds.contains(*row.appleIdentifier);
    if (anotherAppsOwn || !owns(row))
        return false;
    const auto views = viewsOf(row);
    // A row with a parent cannot have been claimed by the bundle prefix, which `underBundle` rules
    // out, so such a claim stands without a look at the other bundle ids. The same goes for an SKU
    // that is the bundle id itself.
    const bool byItsAppleIdOrParent =
        (!appStoreId_.empty() && row.appleIdentifier == appStoreId_) || row.parentIdentifier;
    if (byItsAppleIdOrParent || !views.sku || *views.sku == bundleId_ ||
        !extendsBundle(*views.sku, bundleId_))
        return true;
    // Claimed only by the bundle id's prefix: a longer bundle id that also claims the SKU wins.
    for (const auto& other : others.bundleIds)
        if (other.size() > bundleId_.size() && (*views.sku == other || extendsBundle(*views.sku, other)))
            return false;
    // Other bundle ids of the same or a shorter length, such as "com.example" against
    // "com.example.app", leave the claim in place.
    return true;
}

// Empty app identifiers are guarded before each comparison, and above all before the prefix test,
// where an empty bundle id would accept any SKU that begins with a dot.
bool SalesRowAttribution::owns(const IdentifierViews& row) const {
    if (!appStoreId_.empty() && row.appleIdentifier == appStoreId_)
        return true;
    if (const auto& parent = row.parentIdentifier) {
        if (!appStoreId_.empty() && *parent == appStoreId_)
            return true;
        // The set compares only with `std::string`, so the view has to be copied for the lookup.
        if (appSKUs_.contains(std::string(*parent)))
            return true;
        if (!bundleId_.empty() && *parent == bundleId_)
            return true;
    }
    // An SKU equal to the bundle id counts for any row, even one with a parent; the prefix counts
    // only for rows that pass `underBundle`.
    if (const auto& sku = row.sku; sku && !bundleId_.empty()) {
        if (*sku == bundleId_)
            return true;
        if (underBundle(row) && extendsBundle(*sku, bundleId_))
            return true;
    }
    return false;
}

}  // namespace vantrel
