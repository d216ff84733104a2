// Picking a locale to add: the search over codes and display names, the selection the search cannot
// take away, and one onCreate per sheet.
#include <gtest/gtest.h>

#include <unicode/locid.h>

#include "Vantrel/Metadata/AddLocaleSheetModel.hpp"

namespace vantrel::app {
namespace {

// ICU's default locale for the test's life (display names follow it).
class ScopedICULocale {
public:
    explicit ScopedICULocale(const char* name) : previous_(icu::Locale::getDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    ~ScopedICULocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previous_, status);
    }

private:
    icu::Locale previous_;
};

std::vector<std::string> codes(const std::vector<AddLocaleSheetModel::Row>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows)
        out.push_back(row.code);
    return out;
}

const std::vector<std::string> some{"de-DE", "fr-CA", "fr-FR", "ja", "zh-Hans"};

struct SearchCase {
    const char* search;
    std::vector<std::string> expected;
};

class AddLocaleSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(AddLocaleSearchTest, FindsCodesByCodeOrEnglishName) {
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

TEST(AddLocaleSheetModelTest, StartsOnTheFirstCodeAndKeepsAHiddenSelection) {
    std::vector<std::string> created;
    AddLocaleSheetModel model(some, [&](const std::string& code) { created.push_back(code); });
    EXPECT_EQ(model.selection(), "de-DE");
    EXPECT_TRUE(model.canAdd());
    model.setSelection("ja");
    model.setSearch("fr");  // hides ja
    EXPECT_EQ(codes(model.filteredLocales()), (std::vector<std::string>{"fr-CA", "fr-FR"}));
    EXPECT_EQ(model.selection(), "ja");
    EXPECT_TRUE(model.canAdd());
    EXPECT_TRUE(model.add());
    EXPECT_FALSE(model.add());  // a second Return before the sheet closed
    EXPECT_EQ(created, (std::vector<std::string>{"ja"}));
}

TEST(AddLocaleSheetModelTest, WithNothingLeftToAddNothingCanBeAdded) {
    int calls = 0;
    AddLocaleSheetModel model({}, [&](const std::string&) { ++calls; });
    EXPECT_EQ(model.selection(), "de-DE");
    EXPECT_FALSE(model.canAdd());
    EXPECT_FALSE(model.add());
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace vantrel::app
