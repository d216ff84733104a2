/*
 * Checks which sales rows an app claims, judged by Apple ID, parent, bundle id and SKUs. An
 * attribution is built from the app's identifiers, the SKUs already known and a set of rows from
 * which it learns more; owns() then decides row by row. Asked with a row alone it weighs only this
 * app's claims, while the form that also takes the other workspace apps lets a better claim of
 * theirs win.
 */
#include "Core/Revenue/SalesRowAttribution.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// An empty Apple ID, SKU or product type leaves its column out, while the parent cell is written
// even when empty. Tests can thus tell a missing column from a blank one.
SalesReportRow row(std::string appleId, std::string parent, std::string sku, std::string productType = "") {
    SalesReportRow::Cells cells;
    if (!appleId.empty())
        cells["Apple Identifier"] = appleId;
    cells["Parent Identifier"] = parent;
    if (!sku.empty())
        cells["SKU"] = sku;
    if (!productType.empty())
        cells["Product Type Identifier"] = productType;
    return SalesReportRow(cells);
}

TEST(SalesRowAttributionTest, LearnsSKUsOnlyFromTheAppsOwnRowsWithoutAParent) {
    const std::vector<SalesReportRow> learning = {
        row("\t123 ", "", "app.sku"),          // both sides trimmed
        row("123", "  ", "blank.parent.sku"),  // a parent of spaces is no parent
        row("123", "app.sku", "iap.sku"),      // an in-app item: owned, but its SKU is not the app's
        row("123", "", " "),                   // a blank SKU teaches nothing
        row("999", "", "other.sku"),
    };
    const SalesRowAttribution attribution(" 123 ", "x.y.app", {"known"}, learning);
    EXPECT_EQ(attribution.appStoreId(), "123");
    // The first row gives app.sku and the second blank.parent.sku; known was passed in. The SKU
    // iap.sku stays out because its row has a parent, and other.sku because its Apple ID is 999.
    EXPECT_EQ(attribution.appSKUs(), (std::set<std::string>{"app.sku", "blank.parent.sku", "known"}));
    // Owning a row and learning from it are separate: the matching Apple ID is enough to own the
    // in-app item.
    EXPECT_TRUE(attribution.owns(learning[2]));
    // Without an Apple ID nothing is learned.
    EXPECT_EQ(SalesRowAttribution("  ", "", {"k"}, learning).appSKUs(), std::set<std::string>{"k"});
}

// One row and the expected answer; the name is printed when the check fails.
struct OwnsCase {
    const char* name;
    SalesReportRow row;
    bool owned;
};

class SalesRowOwnershipTest : public ::testing::TestWithParam<OwnsCase> {};

TEST_P(SalesRowOwnershipTest, DecidesByAppleIDParentOrBundlePrefix) {
    // This row teaches app.sku, which the cases below use as a parent next to the SKU that is
    // passed in as known.
    const std::vector<SalesReportRow> learning = {row("123", "", "app.sku")};
    const SalesRowAttribution attribution("123", "x.y.app", {"known"}, learning);
    EXPECT_EQ(attribution.owns(GetParam().row), GetParam().owned) << GetParam().name;
}

// The SKU prefix counts only up to a dot: x.y.app.pro lies under x.y.app, x.y.apple does not. It
// also needs a blank parent and a product type that is not an app's own, such as 1 or 7f. A SKU
// equal to the bundle id is exempt from the product type condition.
INSTANTIATE_TEST_SUITE_P(
    Cases, SalesRowOwnershipTest,
    ::testing::Values(
        OwnsCase{"own Apple ID", row(" 123\t", "", "z"), true},
        OwnsCase{"parent is the Apple ID", row("555", "123", "z"), true},
        OwnsCase{"parent is a learned SKU of another app's row", row("555", "app.sku", "z"), true},
        OwnsCase{"parent is a known SKU", row("555", "known", "z"), true},
        OwnsCase{"parent is the bundle id", row("555", "x.y.app", "z"), true},
        OwnsCase{"SKU is the bundle id", row("555", "", "x.y.app"), true},
        OwnsCase{"SKU under the bundle id", row("555", "", "x.y.app.pro"), true},
        OwnsCase{"an in-app item under the bundle id", row("555", "", "x.y.app.coins", "IA1"), true},
        // Another app of the account whose bundle id extends this one's.
        OwnsCase{"an app's own row under the bundle id", row("555", "", "x.y.app.lite", "1"), false},
        OwnsCase{"an update under the bundle id", row("555", "", "x.y.app.lite", " 7f"), false},
        OwnsCase{"an item of another parent under the bundle id", row("555", "777", "x.y.app.pro", "IA1"),
                 false},
        OwnsCase{"the bundle id itself of an app product type", row("555", "", "x.y.app", "1"), true},
        OwnsCase{"SKU that only shares a prefix", row("555", "", "x.y.apple"), false},
        OwnsCase{"identifiers are case-sensitive", row("555", "", "X.Y.APP.PRO"), false},
        OwnsCase{"another app's row", row("555", "777", "z"), false},
        OwnsCase{"no columns at all", SalesReportRow(), false}));

// A workspace app's own row is that app's alone, even where this app's bundle id or SKUs would claim it.
TEST(SalesRowAttributionTest, ARowOfAnotherWorkspaceAppsAppleIDIsThatAppsAlone) {
    // Nothing is learned here, so the claims rest on the Apple ID, the bundle id and the one known
    // SKU.
    const SalesRowAttribution attribution("123", "x.y.app", {"known"}, std::vector<SalesReportRow>{});
    // A second app sharing this one's id too; Lite's bundle id extends this one's.
    const SalesRowAttribution::OtherApps others{{"222", "123"}, {"x.y.app.lite", "x.y"}};
    // The dot decides between nested bundle ids: x.y.app.lite.pro lies under x.y.app.lite and goes
    // there, while x.y.app.litepro only lies under x.y.app and stays with this app.
    const struct {
        const char* name;
        SalesReportRow row;
        bool owned;
    } cases[] = {
        {"another app's row under the bundle id", row("222", "", "x.y.app.lite"), false},
        {"another app's item of this app's SKU", row(" 222 ", "known", "z"), false},
        {"this app's own row, its id shared", row("123", "", "z"), true},
        {"an item under the bundle id of no workspace app", row("555", "", "x.y.app.pro"), true},
        {"an item of the longer bundle id", row("333", "", "x.y.app.lite.pro"), false},
        {"the longer bundle id itself", row("333", "", "x.y.app.lite"), false},
        {"this app's item under the shorter one", row("333", "", "x.y.app.litepro"), true},
        {"a row of no Apple ID", row("", "known", "z"), true},
        {"another account's row", row("555", "777", "z"), false},
    };
    // With other apps given, owns() takes the row's identifiers instead of the row itself.
    for (const auto& [name, candidate, owned] : cases)
        EXPECT_EQ(attribution.owns(SalesRowAttribution::identifiers(candidate), others), owned) << name;
}

TEST(SalesRowAttributionTest, EmptyIdentifiersNeverMatchAndTheBundleIdIsTakenAsGiven) {
    const SalesRowAttribution noIds("", "", {"known"}, std::vector<SalesReportRow>{});
    // An empty Apple ID or parent must not equal the app's own empty identifiers, or an app
    // without ids would claim rows that name nobody.
    EXPECT_FALSE(noIds.owns(row("", "", "")));
    // An empty bundle id must not act as a prefix that fits all SKUs.
    EXPECT_FALSE(noIds.owns(row("1", "", "anything")));
    EXPECT_TRUE(noIds.owns(row("1", "known", "")));
    const SalesRowAttribution spacedBundle("", " x.y.app ", {}, std::vector<SalesReportRow>{});
    // The bundle id keeps its spaces, unlike the Apple ID, so neither the parent nor the SKU
    // equals it.
    EXPECT_FALSE(spacedBundle.owns(row("", "x.y.app", "x.y.app")));
    // Text of blanks alone becomes no value rather than an empty string, so callers have one case
    // of absence to handle.
    EXPECT_EQ(SalesRowAttribution::trimmed(std::string(" \t ")), std::nullopt);
    // Trimming covers the wide ideographic space as well as ASCII blanks, and leaves the space
    // inside the text alone.
    EXPECT_EQ(SalesRowAttribution::trimmed(std::string("\u3000a b\t")), "a b");
    EXPECT_EQ(SalesRowAttribution::trimmed(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace vantrel
