/*
 * Pins how tool arguments are read from parsed JSON: a required string that is missing or of the
 * wrong kind raises an error, while the optional readers answer nullopt and the platform falls
 * back to IOS. Field names and the pretty-printed output are checked to the exact character, since
 * callers see both.
 */
#include <gtest/gtest.h>

#include "Server/ToolSupport/ToolArguments.hpp"
#include "tests/Server/ServerTestSupport.hpp"

namespace vantrel::mcp {
namespace {

JSONValue args(const char* text) {
    return JSONValue::parse(text);
}

TEST(ToolArgumentsTest, RequireStringAcceptsOnlyNonEmptyStrings) {
    // Blanks count as content: the value is neither trimmed nor refused.
    EXPECT_EQ(requireString(args(R"({"app":"  "})"), "app"), "  ");
    // A wrong kind, a key in another case and a root that is no object all read as missing, with
    // one and the same message.
    for (const char* bad :
         {R"({"app":""})", R"({"app":42})", R"({"App":"x"})", R"({})", R"(["app"])", "null"}) {
        EXPECT_EQ(testing::errorText([&] { requireString(args(bad), "app"); }),
                  "Invalid argument: missing required string 'app'")
            << bad;
    }
}

TEST(ToolArgumentsTest, OptionalReadersTakeOnlyTheirOwnKind) {
    const auto a = args(R"({"s":"","i":7.99,"n":-2.9,"t":"7","b":true,"bs":"true","one":1,
                            "list":["a",1,null,"b"],"empty":[],"lone":"x","huge":1e300})");
    EXPECT_EQ(optionalString(a, "s"), "");
    EXPECT_EQ(optionalString(a, "i"), std::nullopt);
    // Fractions are cut toward zero, not rounded down: 7.99 gives 7 and -2.9 gives -2, not -3.
    EXPECT_EQ(optionalInt(a, "i"), 7);
    EXPECT_EQ(optionalInt(a, "n"), -2);
    EXPECT_EQ(optionalInt(a, "t"), std::nullopt);
    EXPECT_EQ(optionalInt(a, "b"), std::nullopt);
    EXPECT_EQ(optionalInt(a, "huge"), std::nullopt);  // out of range reads as absent
    EXPECT_EQ(optionalBool(a, "b"), true);
    EXPECT_EQ(optionalBool(a, "bs"), std::nullopt);
    EXPECT_EQ(optionalBool(a, "one"), std::nullopt);
    // Elements that are not strings are dropped and the rest keep their order. An empty list stays
    // a list, and a lone string is not wrapped into one.
    EXPECT_EQ(optionalStringArray(a, "list"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(optionalStringArray(a, "empty"), std::vector<std::string>{});
    EXPECT_EQ(optionalStringArray(a, "lone"), std::nullopt);
    const auto notObject = args(R"([{"s":"x"}])");
    EXPECT_EQ(optionalString(notObject, "s"), std::nullopt);
    EXPECT_EQ(resolvePlatformArg(notObject), "IOS");
}

// `json` is raw JSON text, quotes included, so a case can also hold a value that is no string,
// such as true.
struct PlatformCase {
    std::string json;
    std::string platform;
};

void PrintTo(const PlatformCase& c, std::ostream* os) {
    *os << c.json;
}

// The leading :: is needed: inside vantrel::mcp, plain `testing` finds the helpers' namespace
// instead of GoogleTest's.
class PlatformArgTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(PlatformArgTest, MapsAliasesAndDefaultsToIOS) {
    EXPECT_EQ(resolvePlatformArg(JSONValue::parse(R"({"platform":)" + GetParam().json + "}")),
              GetParam().platform);
}

// Spaces and tabs around the name and its case are ignored; an unknown name such as "watchos"
// gives IOS instead of an error. In these raw strings \t and \n are JSON escapes, which the parser
// turns into the characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformArgTest,
    ::testing::Values(PlatformCase{R"(" macos ")", "MAC_OS"}, PlatformCase{R"("\tvisionOS")", "VISION_OS"},
                      PlatformCase{R"("xros")", "VISION_OS"}, PlatformCase{R"("AppleTV")", "TV_OS"},
                      PlatformCase{R"("OS_X")", "MAC_OS"}, PlatformCase{R"("iPadOS")", "IOS"},
                      PlatformCase{R"("")", "IOS"}, PlatformCase{R"("watchos")", "IOS"},
                      PlatformCase{"true", "IOS"},
                      PlatformCase{R"("\nmacos")", "IOS"}));  // line breaks are not trimmed

TEST(ToolArgumentsTest, FieldNamesMatchExactly) {
    // Two spellings lead to the one release notes field.
    EXPECT_EQ(parseFieldType("whatsNew"), FieldType::releaseNotes);
    EXPECT_EQ(parseFieldType("releaseNotes"), FieldType::releaseNotes);
    EXPECT_EQ(parseFieldType("promotionalText"), FieldType::promotionalText);
    EXPECT_EQ(parseFieldType("keywords"), FieldType::keywords);
    EXPECT_EQ(parseFieldType("Keywords"), std::nullopt);
    EXPECT_EQ(parseFieldType("promotional_text"), std::nullopt);
    EXPECT_EQ(parseFieldType(" name"), std::nullopt);
}

TEST(ToolArgumentsTest, PrettyJSONSortsEscapesSlashesAndFallsBackToEmptyObject) {
    EXPECT_EQ(prettyJSON(JSONValue::parse(R"({"b":"a/b","a":1})")),
              "{\n  \"a\" : 1,\n  \"b\" : \"a\\/b\"\n}");
    // NaN has no JSON form and the byte 0xff cannot occur in UTF-8, so neither document can be
    // written out.
    EXPECT_EQ(prettyJSON(JSON{{"x", std::numeric_limits<double>::quiet_NaN()}}), "{}");
    EXPECT_EQ(prettyJSON(JSON{{"x", "\xff"}}), "{}");
}

}  // namespace
}  // namespace vantrel::mcp
