/*
 * Checks two operations on screenshot set identifiers: displayName, which turns one into a label,
 * and order, the comparison that sorts them. Both are tried with listed identifiers and with ones
 * outside preferredOrder, where the label is derived from the text and the sort falls back to
 * bytes. The label cases are table-driven, while the order tests also read positions in
 * preferredOrder directly.
 */
#include "Core/Screenshots/ScreenshotDisplayType.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace vantrel {
namespace {

namespace SDT = ScreenshotDisplayType;

struct NameCase {
    std::string identifier;
    std::string name;
};

class DisplayNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DisplayNameTest, NameOfIdentifier) {
    EXPECT_EQ(SDT::displayName(GetParam().identifier), GetParam().name);
}

// Lookup is exact: the trailing space in the last case misses the listed label and gives the
// derived "IPHONE 67 ", and a lower-case "app_" is not stripped.
INSTANTIATE_TEST_SUITE_P(
    KnownAndDerived, DisplayNameTest,
    ::testing::Values(NameCase{"APP_IPHONE_67", "iPhone 6.7\u2033 / 6.9\u2033"},
                      NameCase{"APP_IPHONE_65", "iPhone 6.5\u2033"},
                      NameCase{"APP_IPAD_PRO_3GEN_129", "iPad Pro 12.9\u2033 (3rd gen+)"},
                      NameCase{"APP_IPAD_PRO_11", "iPad Pro 11\u2033"}, NameCase{"APP_DESKTOP", "macOS"},
                      NameCase{"APP_APPLE_VISION_PRO", "Apple Vision Pro"},
                      NameCase{"APP_WATCH_SERIES_4", "Watch Series 4"},
                      NameCase{"APP_IPHONE_35", "iPhone 3.5\u2033"},
                      // Unlisted: every "APP_" goes, "_" becomes a space, case stays.
                      NameCase{"APP_IPHONE_69", "IPHONE 69"},
                      NameCase{"IMESSAGE_APP_IPHONE_67", "IMESSAGE IPHONE 67"},
                      NameCase{"app_iphone_67", "app iphone 67"}, NameCase{"", ""},
                      NameCase{"APP_IPHONE_67 ", "IPHONE 67 "}));

TEST(ScreenshotDisplayTypeTest, PreferredOrderHasTwentyTwoDistinctIdentifiersWithOldIPhonesLast) {
    // The set drops repeats, so a duplicated identifier would not add to the 22.
    const std::set<std::string_view> distinct(SDT::preferredOrder.begin(), SDT::preferredOrder.end());
    EXPECT_EQ(distinct.size(), 22u);
    EXPECT_EQ(SDT::preferredOrder.front(), "APP_IPHONE_67");
    EXPECT_EQ(SDT::preferredOrder[11], "APP_DESKTOP");
    EXPECT_EQ(SDT::preferredOrder[17], "APP_WATCH_SERIES_4");
    const std::vector<std::string_view> tail(SDT::preferredOrder.end() - 4, SDT::preferredOrder.end());
    EXPECT_EQ(tail, (std::vector<std::string_view>{"APP_IPHONE_55", "APP_IPHONE_47", "APP_IPHONE_40",
                                                   "APP_IPHONE_35"}));
    // A listed identifier must come back as a label, not as its raw text.
    for (auto identifier : SDT::preferredOrder)
        EXPECT_NE(SDT::displayName(identifier), std::string(identifier)) << identifier;
}

TEST(ScreenshotDisplayTypeTest, SortPutsListedFirstThenUnlistedByBytes) {
    // The identifier with a trailing space counts as unlisted, so it lands after APP_IPHONE_35,
    // and before CUSTOM_A because 'A' is a smaller byte than 'C'.
    std::vector<std::string> types = {"APP_IPHONE_35", "CUSTOM_B",      "APP_DESKTOP",
                                      "CUSTOM_A",      "APP_IPHONE_67", "APP_IPHONE_67 "};
    std::sort(types.begin(), types.end(), [](const auto& a, const auto& b) { return SDT::order(a, b); });
    EXPECT_EQ(types, (std::vector<std::string>{"APP_IPHONE_67", "APP_DESKTOP", "APP_IPHONE_35",
                                               "APP_IPHONE_67 ", "CUSTOM_A", "CUSTOM_B"}));
    EXPECT_TRUE(SDT::order("APP_WATCH_SERIES_4", "APP_IPHONE_55"));
    EXPECT_FALSE(SDT::order("APP_IPHONE_55", "APP_WATCH_SERIES_4"));
    // std::sort needs a strict order, in which nothing precedes itself; this is checked for a
    // listed, an unlisted and an empty identifier.
    for (std::string_view same : {"APP_IPHONE_67", "CUSTOM", ""})
        EXPECT_FALSE(SDT::order(same, same)) << same;
}

}  // namespace
}  // namespace vantrel
