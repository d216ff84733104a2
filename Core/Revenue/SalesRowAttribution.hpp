// Core/Revenue/SalesRowAttribution.hpp
//
// Decides whether a row of the vendor account's sales report belongs to one app: by the app's Apple
// ID in "Apple Identifier"; by a "Parent Identifier" that is the Apple ID, one of the app's SKUs or
// its bundle id; by an "SKU" that is the bundle id; or by an "SKU" that starts with the bundle id and
// a dot, for a row without a parent that is not of an app product type (an in-app item sold without
// one) — never another app's own row, as "com.example.app.lite" is to "com.example.app". The app's
// SKUs are the known ones plus those learned from its own rows (its Apple ID, no parent). Identifiers
// are trimmed of spaces and tabs and compared exactly; the bundle id is taken as given. Ownership by
// itself is not exclusive; told the workspace's other apps, a row carrying one of their Apple IDs is
// that app's alone, and an SKU under several of their bundle ids is the longest one's, as
// "com.example.app.lite.pro" is Lite's and not com.example.app's (SalesRowOwners answers the same for
// every app at once).
//
// Thread-safety: immutable value.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Revenue/SalesReportRow.hpp"

namespace vantrel {

class SalesRowAttribution {
public:
    // The three identifiers of a row, trimmed (absent when missing or blank); callers that test many
    // apps against the same rows read them once.
    struct Identifiers {
        std::optional<std::string> appleIdentifier;
        std::optional<std::string> parentIdentifier;
        std::optional<std::string> sku;
        bool appProduct = false;  // SalesReportRow::isAppProductType
    };
    static Identifiers identifiers(const SalesReportRow& row);
    // The same as views into the row's text, for callers that only compare them while the row lives.
    struct IdentifierViews {
        std::optional<std::string_view> appleIdentifier;
        std::optional<std::string_view> parentIdentifier;
        std::optional<std::string_view> sku;
        bool appProduct = false;
    };
    static IdentifierViews identifierViews(const SalesReportRow& row);

    SalesRowAttribution(const std::string& appStoreId, std::string bundleId,
                        std::set<std::string> knownAppSKUs, const std::vector<SalesReportRow>& learningFrom);
    SalesRowAttribution(const std::string& appStoreId, std::string bundleId,
                        std::set<std::string> knownAppSKUs, const std::vector<Identifiers>& learningFrom);
    SalesRowAttribution(const std::string& appStoreId, std::string bundleId,
                        std::set<std::string> knownAppSKUs, const std::vector<IdentifierViews>& learningFrom);

    bool owns(const SalesReportRow& row) const { return owns(identifiers(row)); }
    bool owns(const Identifiers& row) const;
    bool owns(const IdentifierViews& row) const;
    // The workspace's apps other than this one.
    struct OtherApps {
        std::set<std::string> appIds;  // trimmed Apple IDs
        std::set<std::string> bundleIds;
    };
    // The same, told the other apps: a row whose Apple Identifier is one of theirs, and not this app's,
    // is that app's own; an SKU this app claims by its bundle id and a dot, that starts with a longer
    // bundle id of theirs (and a dot) or is one, is that app's. Neither is then this one's.
    bool owns(const Identifiers& row, const OtherApps& others) const;

    // Trimmed of spaces and tabs; absent when nothing is left or there was nothing.
    static std::optional<std::string> trimmed(std::optional<std::string_view> text);
    static std::optional<std::string_view> trimmedView(std::optional<std::string_view> text);
    // Whether an SKU under a bundle id may claim the row: it has no parent and is no app's own row.
    static bool underBundle(const IdentifierViews& row);
    // Whether `sku` is `bundleId` followed by a dot and more.
    static bool extendsBundle(std::string_view sku, std::string_view bundleId);

    const std::string& appStoreId() const noexcept { return appStoreId_; }
    const std::string& bundleId() const noexcept { return bundleId_; }
    const std::set<std::string>& appSKUs() const noexcept { return appSKUs_; }

private:
    void learn(const IdentifierViews& row);

    std::string appStoreId_;
    std::string bundleId_;
    std::set<std::string> appSKUs_;
};

}  // namespace vantrel
