#include "Core/Foundation/LocaleFormat.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace std::chrono_literals;

TEST(LocaleFormatTest, MoneyAndPercentFollowTheLocale) {
    const LocaleFormat us("en_US");
    EXPECT_EQ(us.currency(1000, "USD", 0), "$1,000");
    EXPECT_EQ(us.currency(999.99, "USD", 2), "$999.99");
    EXPECT_EQ(us.currency(-5, "EUR", 2), "-\u20AC5.00");
    EXPECT_EQ(us.percent(0.123, 0), "12%");
    EXPECT_EQ(us.percent(0, 0), "0%");
    const LocaleFormat german("de_DE");
    EXPECT_EQ(german.currency(1234.5, "EUR", 2), "1.234,50\u00A0\u20AC");
    // A code ICU cannot take still shows the amount and the code.
    EXPECT_NE(us.currency(3, "??", 2).find("3.00"), std::string::npos);
}

TEST(LocaleFormatTest, DecimalsAndWholeNumbersGroupInTheLocale) {
    const LocaleFormat us("en_US");
    const LocaleFormat german("de_DE");
    struct Case {
        double value;
        const char* us;
        const char* german;
    };
    // Exact binary halves show the half-to-even rounding; 0.125 and 2.5 are representable.
    const Case cases[] = {{1234.5, "1,234.50", "1.234,50"},
                          {-12.5, "-12.50", "-12,50"},
                          {0.125, "0.12", "0,12"},
                          {0.375, "0.38", "0,38"},
                          {0, "0.00", "0,00"},
                          {1234567.891, "1,234,567.89", "1.234.567,89"}};
    for (const Case& c : cases) {
        EXPECT_EQ(us.decimal(c.value, 2), c.us) << c.value;
        EXPECT_EQ(german.decimal(c.value, 2), c.german) << c.value;
    }
    EXPECT_EQ(us.decimal(2.5, 0), "2");
    EXPECT_EQ(us.decimal(3.5, 0), "4");
    EXPECT_EQ(us.integer(1234567), "1,234,567");
    EXPECT_EQ(german.integer(1234567), "1.234.567");
    EXPECT_EQ(us.integer(0), "0");
    EXPECT_EQ(us.integer(-9876), "-9,876");
}

TEST(LocaleFormatTest, DatesBySkeletonInTheNamedZone) {
    // 2026-03-10 06:30 UTC is still the 9th in Los Angeles and already the 10th in Berlin.
    const TimePoint instant = std::chrono::sys_days{std::chrono::year{2026} / 3 / 10} + 6h + 30min;
    EXPECT_EQ(LocaleFormat("en_US").date(instant, "MMMd", "America/Los_Angeles"), "Mar 9");
    EXPECT_EQ(LocaleFormat("en_US").date(instant, "EEEMMMd", "America/Los_Angeles"), "Mon, Mar 9");
    EXPECT_EQ(LocaleFormat("de_DE").date(instant, "MMMd", "Europe/Berlin"), "10. März");
    EXPECT_FALSE(LocaleFormat("en_US").date(instant, "MMMd", "No/Such_Zone").empty());
}

TEST(LocaleFormatTest, RelativeTimesUseTheLargestWholeUnit) {
    const LocaleFormat us("en_US");
    const TimePoint now = std::chrono::system_clock::now();
    EXPECT_EQ(us.relative(now - 5min - 10s, now), "5 minutes ago");
    EXPECT_EQ(us.relative(now - 2h, now), "2 hours ago");
    EXPECT_EQ(us.relative(now - 26h, now), "yesterday");
    EXPECT_EQ(us.relative(now - 3 * 24h, now), "3 days ago");
    EXPECT_EQ(us.relative(now + 1min, now), "in 1 minute");
}

TEST(LocaleFormatTest, CollatorOrderIgnoresCaseAndKeepsAccents) {
    const LocaleFormat us("en_US");
    std::vector<std::string> names = {"beta", "Alpha", "", "alpha", "\u00C9cole", "ecole"};
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return us.compareIgnoringCase(a, b) < 0;
    });
    EXPECT_EQ(names, (std::vector<std::string>{"", "Alpha", "alpha", "beta", "ecole", "\u00C9cole"}));
    EXPECT_EQ(us.compareIgnoringCase("QUILL", "quill"), 0);
}

}  // namespace
}  // namespace vantrel
