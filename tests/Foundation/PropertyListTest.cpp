/*
 * Checks that one string can be read out of an XML property list by a path of dictionary keys, and
 * that the writer's output can be read back. The parameterized cases send their documents through
 * stringAt with the same two keys and compare the string, or std::nullopt where no string lies at
 * that path. archiveInfo builds the nested documents by putting a fragment into the inner
 * dictionary.
 */
#include "Core/Foundation/PropertyList.hpp"

#include <gtest/gtest.h>

namespace vantrel::plist {
namespace {

struct ReadCase {
    std::string name;
    std::string document;
    std::optional<std::string> expected;
    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

// The fragment goes in as raw XML, so a case escapes its own text: it passes 4&amp;2 to get 4&2
// back.
std::string archiveInfo(const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>Name</key><string>App</string>\n<key>ApplicationProperties</key>\n<dict>" +
           inner + "</dict>\n</dict>\n</plist>\n";
}

class StringAtTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StringAtTest, FollowsTheKeysThroughNestedDictionaries) {
    EXPECT_EQ(stringAt(GetParam().document, {"ApplicationProperties", "CFBundleVersion"}),
              GetParam().expected);
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringAtTest,
    ::testing::Values(
        ReadCase{"nested", archiveInfo("<key>CFBundleVersion</key><string>42</string>"), "42"},
        ReadCase{"entities", archiveInfo("<key>CFBundleVersion</key><string>4&amp;2</string>"), "4&2"},
        // A long run of white space between the elements, which a backtracking pattern recursed over.
        ReadCase{"longWhiteSpace",
                 archiveInfo("<key>CFBundleVersion</key>" + std::string(200000, ' ') + "<string>7</string>"),
                 "7"},
        ReadCase{"notAString", archiveInfo("<key>CFBundleVersion</key><integer>42</integer>"), std::nullopt},
        ReadCase{"missing", archiveInfo("<key>CFBundleShortVersionString</key><string>2.0</string>"),
                 std::nullopt},
        ReadCase{"onlyAtTheTop",
                 "<plist version=\"1.0\"><dict><key>CFBundleVersion</key><string>42</string></dict></plist>",
                 std::nullopt},
        ReadCase{"noPropertyList", "CFBundleVersion = 42", std::nullopt},
        ReadCase{"empty", "", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(PropertyListTest, ReadsWhatItWrites) {
    const auto written = xmlPropertyList({{"method", std::string("app-store")}, {"uploadSymbols", true}});
    EXPECT_EQ(stringAt(written, {"method"}), "app-store");
    // The key is present, but it was written from a bool, so there is no string to return.
    EXPECT_EQ(stringAt(written, {"uploadSymbols"}), std::nullopt);
}

}  // namespace
}  // namespace vantrel::plist
