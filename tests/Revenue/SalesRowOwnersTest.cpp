#include "Core/Revenue/SalesRowOwners.hpp"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

SalesReportRow row(std::string appleId, std::string parent, std::string sku,
                   std::string productType = "IA1") {
    return SalesReportRow({{"Apple Identifier", appleId},
                           {"Parent Identifier", parent},
                           {"SKU", sku},
                           {"Product Type Identifier", productType}});
}

// The index must answer, for every row, the apps whose own attribution owns it told the other apps;
// a row carrying an app's Apple ID goes to that app (those apps) alone, an SKU under nested bundle ids
// to the longest.
TEST(SalesRowOwnersTest, FindsTheSameOwnersAsAskingEveryAppAndGivesAnAppsOwnRowToItAlone) {
    const std::vector<SalesReportRow> learning = {row("100", "", "learned.sku"), row("200", "", "shared.sku"),
                                                  row("300", "", "shared.sku")};
    const std::vector<SalesRowAttribution> apps = {
        {"100", "com.a", {"known.a"}, learning},
        {" 200 ", "com.a.b", {}, learning},  // a bundle id under another one
        {"300", "com.a", {}, learning},      // two apps with one bundle id
        {"", "", {"orphan.sku"}, learning},  // no ids at all: only its known SKUs
        {"500", "", {}, learning},
        {"600", "com.", {}, learning},  // a bundle id ending in its dot
    };
    const std::vector<SalesReportRow> rows = {
        row("100", "", "z"),
        row(" 200\t", "", "z"),
        row("999", "100", "z"),
        row("999", "learned.sku", ""),
        row("999", "shared.sku", ""),
        row("999", "known.a", ""),
        row("999", "orphan.sku", ""),
        row("999", "com.a", ""),
        row("999", "com.a.b", ""),
        row("999", "", "com.a"),
        row("999", "", "com.a."),
        row("999", "", "com.a.b"),
        row("999", "", "com.a.b.c"),
        row("999", "", "com.ab"),
        row("999", "", "com.a.bc.d"),
        row("999", "", "com.."),
        row("999", "", "com."),
        row("999", "", ".com.a"),
        row("", "", ""),
        row("500", "600", "com.a.x"),
        row("999", "  ", "com.a.b.x"),
        row("999", "", "com.a.b.x", "1"),  // an app's own row under a bundle id is no in-app item
        row("300", "", "com.a.b.lite", "1F"),
        row("333", "", "com.a.b.pro"),  // an item of the nested bundle: com.a.b's alone
        row("333", "", "com.a.pro"),
        SalesReportRow(),
    };
    const auto otherApps = [&](std::size_t app) {
        SalesRowAttribution::OtherApps others;
        for (std::size_t other = 0; other < apps.size(); ++other) {
            if (other == app)
                continue;
            if (!apps[other].appStoreId().empty())
                others.appIds.insert(apps[other].appStoreId());
            if (!apps[other].bundleId().empty())
                others.bundleIds.insert(apps[other].bundleId());
        }
        return others;
    };
    SalesRowOwners owners(apps);
    for (const auto& candidate : rows) {
        const auto views = SalesRowAttribution::identifierViews(candidate);
        std::vector<std::size_t> expected;
        for (std::size_t app = 0; app < apps.size(); ++app) {
            if (apps[app].owns(SalesRowAttribution::identifiers(candidate), otherApps(app)))
                expected.push_back(app);
        }
        EXPECT_EQ(owners.owners(views), expected)
            << "row " << views.appleIdentifier.value_or("-") << " / " << views.parentIdentifier.value_or("-")
            << " / " << views.sku.value_or("-");
    }
}

}  // namespace
}  // namespace vantrel
