// Picking a locale to add: the search over codes and display names, a selection that is always a row
// the user sees, and one onCreate per sheet.
#include <gtest/gtest.h>

#include "Vantrel/Metadata/AddLocaleSheetModel.hpp"
#include "tests/support/ScopedICULocale.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::ScopedICULocale;

// Keeps the order of the rows, so the comparisons below check the order of the matches as well as
// their content.
std::vector<std::string> codes(const std::vector<AddLocaleSheetModel::Row>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows)
        out.push_back(row.code);
    return out;
}

// de-DE comes first and is therefore what a new model selects; the two French entries let one
// search match more than one row.
const std::vector<std::string> some{"de-DE", "fr-CA", "fr-FR", "ja", "zh-Hans"};

struct SearchCase {
    const char* search;
    std::vector<std::string> expected;
};

class AddLocaleSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(AddLocaleSearchTest, FindsCodesByCodeOrEnglishName) {
    // Display names depend on the ICU default locale. Under a German default de-DE would not read
    // as German, and "germ" would find nothing.
    ScopedICULocale english("en_US");
    AddLocaleSheetModel model(some, {});
    model.setSearch(GetParam().search);
    EXPECT_EQ(codes(model.filteredLocales()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Searches, AddLocaleSearchTest,
    ::testing::Values(SearchCase{"", some}, SearchCase{"  \t ", some},  // only spaces: everything
                      SearchCase{" FR ", {"fr-CA", "fr-FR"}},           // trimmed, case-insensitive
                      SearchCase{"germ", {"de-DE"}},                    // by the English display name
                      SearchCase{"canada", {"fr-CA"}}, SearchCase{"xyz", {}}));

TEST(AddLocaleSheetModelTest, StartsOnTheFirstCodeAndAddsItOnce) {
    std::vector<std::string> created;
    AddLocaleSheetModel model(some, [&](const std::string& code) { created.push_back(code); });
    EXPECT_EQ(model.selection(), "de-DE");
    EXPECT_TRUE(model.canAdd());
    EXPECT_TRUE(model.add());
    EXPECT_FALSE(model.add());  // a second Return before the sheet closed
    // One entry shows that the refused second call did not reach the callback either, which its
    // return value alone would not prove.
    EXPECT_EQ(created, (std::vector<std::string>{"de-DE"}));
}

struct HiddenSelectionCase {
    const char* picked;
    const char* search;
    const char* selected;  // after the search
    bool canAdd;
};

class AddLocaleHiddenSelectionTest : public ::testing::TestWithParam<HiddenSelectionCase> {};

// The pick comes first and the search second, because it is the search that may move the
// selection. With ja picked, "fr" leaves fr-CA and fr-FR, so fr-CA becomes selected and is what
// add() creates.
TEST_P(AddLocaleHiddenSelectionTest, AddsOnlyARowTheSearchShows) {
    ScopedICULocale english("en_US");
    std::vector<std::string> created;
    AddLocaleSheetModel model(some, [&](const std::string& code) { created.push_back(code); });
    model.setSelection(GetParam().picked);
    model.setSearch(GetParam().search);
    EXPECT_EQ(model.selection(), GetParam().selected);
    EXPECT_EQ(model.canAdd(), GetParam().canAdd);
    EXPECT_EQ(model.add(), GetParam().canAdd);
    // For ja under "xyz" the selection still reads ja, yet the list must stay empty: canAdd()
    // decides, not the selection.
    EXPECT_EQ(created,
              GetParam().canAdd ? std::vector<std::string>{GetParam().selected} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Searches, AddLocaleHiddenSelectionTest,
    ::testing::Values(HiddenSelectionCase{"ja", "fr", "fr-CA", true},         // hidden: the first row shown
                      HiddenSelectionCase{"fr-FR", "fr", "fr-FR", true},      // still shown: it stays
                      HiddenSelectionCase{"fr-CA", "German", "de-DE", true},  // by its name
                      HiddenSelectionCase{"ja", "xyz", "ja", false}));        // no row: nothing to add

// A search without rows has no first row to move to, so the pick is kept and only canAdd() turns
// false; clearing the search makes ja addable again without a new pick.
TEST(AddLocaleSheetModelTest, ASelectionHiddenByEverySearchComesBackWithItsRow) {
    AddLocaleSheetModel model(some, {});
    model.setSelection("ja");
    model.setSearch("xyz");
    EXPECT_FALSE(model.canAdd());
    model.setSearch("");
    EXPECT_EQ(model.selection(), "ja");
    EXPECT_TRUE(model.canAdd());
}

TEST(AddLocaleSheetModelTest, WithNothingLeftToAddNothingCanBeAdded) {
    int calls = 0;
    AddLocaleSheetModel model({}, [&](const std::string&) { ++calls; });
    // The selection names a code even with no rows at all, so a filled selection is no sign that
    // add() will work.
    EXPECT_EQ(model.selection(), "de-DE");
    EXPECT_FALSE(model.canAdd());
    EXPECT_FALSE(model.add());
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace vantrel::app
