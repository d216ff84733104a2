/*
 * Keeps the list of tabs, their titles, their raw values and the tour's text in agreement, so a
 * tab added or renamed in one place fails here until the others follow.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "Vantrel/Coachmarks/CoachmarkStep.hpp"
#include "Vantrel/Session/TabKind.hpp"

namespace vantrel::app {
namespace {

TEST(TabKindTest, SixTabsInBarOrderWithTheirTitlesAndRawValues) {
    QStringList titles;
    for (const TabKind tab : allTabKinds) {
        titles << title(tab);
        EXPECT_EQ(tabKindFromRawValue(rawValue(tab)), tab);
    }
    EXPECT_EQ(titles, (QStringList{"Metadata", "Screenshots", "ASO", "Revenue", "History", "Settings"}));
}

TEST(TabKindTest, TheTourCountsAndNamesEveryTab) {
    EXPECT_EQ(coachmarkTitle(CoachmarkStep::tabs), QStringLiteral("Six tabs per app"));
    for (const TabKind tab : allTabKinds)
        EXPECT_TRUE(coachmarkBody(CoachmarkStep::tabs).contains(title(tab))) << rawValue(tab);
}

TEST(TabKindTest, OnlyTheExactRawValuesNameATab) {
    // Matching is exact: a title's capital letters or a trailing space are enough to give no tab.
    for (const char* raw : {"Metadata", "ASO", "", "metadata ", "tabs", "ship"})
        EXPECT_EQ(tabKindFromRawValue(raw), std::nullopt) << raw;
}

}  // namespace
}  // namespace vantrel::app
