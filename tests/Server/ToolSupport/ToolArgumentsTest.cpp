#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "Server/ToolSupport/ToolArguments.hpp"
#include "tests/Server/ServerTestSupport.hpp"

namespace vantrel::mcp {
namespace {

// Every name these tests read, declared the way a tool declares its arguments.
const ArgumentList& declared() {
    static const ArgumentList list = [] {
        std::vector<ToolArgument> all;
        for (const char* name :
             {"app", "s", "i", "n", "t", "b", "bs", "one", "list", "empty", "lone", "huge", "platform"})
            all.push_back(ToolArgument::any(name, "a test argument"));
        return ArgumentList(std::move(all));
    }();
    return list;
}

// One call's arguments as a tool reads them.
struct Call {
    explicit Call(std::string_view text) : given(JSONValue::parse(text)) {}
    JSONValue given;
    ToolArguments arguments{declared(), given};
};

TEST(ToolArgumentsTest, RequireStringAcceptsOnlyNonEmptyStrings) {
    EXPECT_EQ(requireString(Call(R"({"app":"  "})").arguments, "app"), "  ");
    for (const char* bad :
         {R"({"app":""})", R"({"app":42})", R"({"App":"x"})", R"({})", R"(["app"])", "null"}) {
        EXPECT_EQ(testing::errorText([&] { requireString(Call(bad).arguments, "app"); }),
                  "Invalid argument: missing required string 'app'")
            << bad;
    }
}

TEST(ToolArgumentsTest, OptionalReadersTakeOnlyTheirOwnKind) {
    const Call call(R"({"s":"","i":7.99,"n":-2.9,"t":"7","b":true,"bs":"true","one":1,
                        "list":["a",1,null,"b"],"empty":[],"lone":"x","huge":1e300})");
    const ToolArguments& a = call.arguments;
    EXPECT_EQ(optionalString(a, "s"), "");
    EXPECT_EQ(optionalString(a, "i"), std::nullopt);
    EXPECT_EQ(optionalInt(a, "i"), 7);
    EXPECT_EQ(optionalInt(a, "n"), -2);
    EXPECT_EQ(optionalInt(a, "t"), std::nullopt);
    EXPECT_EQ(optionalInt(a, "b"), std::nullopt);
    EXPECT_EQ(optionalInt(a, "huge"), std::nullopt);  // out of range reads as absent
    EXPECT_EQ(optionalBool(a, "b"), true);
    EXPECT_EQ(optionalBool(a, "bs"), std::nullopt);
    EXPECT_EQ(optionalBool(a, "one"), std::nullopt);
    EXPECT_EQ(optionalStringArray(a, "list"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(optionalStringArray(a, "empty"), std::vector<std::string>{});
    EXPECT_EQ(optionalStringArray(a, "lone"), std::nullopt);
    const Call notObject(R"([{"s":"x"}])");
    EXPECT_EQ(optionalString(notObject.arguments, "s"), std::nullopt);
    EXPECT_EQ(resolvePlatformArg(notObject.arguments), "IOS");
}

struct Reader {
    std::string label;
    std::function<void(const ToolArguments&)> read;  // reads the name "other"
};

// A tool that reads a name it never declared would announce a schema that hides what it reads.
TEST(ToolArgumentsTest, ReadingANameTheToolDidNotDeclareIsAProgrammingError) {
    const ArgumentList list{ToolArgument::string("app", "The app."), ToolArgument::string("Other", "Cased.")};
    const std::vector<Reader> readers = {
        {"requireString", [](const ToolArguments& a) { requireString(a, "other"); }},
        {"optionalString", [](const ToolArguments& a) { optionalString(a, "other"); }},
        {"optionalInt", [](const ToolArguments& a) { optionalInt(a, "other"); }},
        {"optionalBool", [](const ToolArguments& a) { optionalBool(a, "other"); }},
        {"optionalStringArray", [](const ToolArguments& a) { optionalStringArray(a, "other"); }},
        {"member", [](const ToolArguments& a) { a.member("other"); }},
        {"resolvePlatformArg", [](const ToolArguments& a) { resolvePlatformArg(a); }},  // reads "platform"
    };
    // Present, absent, or no object at all: the declaration decides, not the call.
    for (const char* text : {R"({"app":"x","other":"y","platform":"IOS"})", "{}", R"(["other"])"}) {
        const JSONValue given = JSONValue::parse(text);
        const ToolArguments arguments(list, given);
        for (const auto& reader : readers)
            EXPECT_THROW(reader.read(arguments), std::logic_error) << reader.label << " " << text;
        EXPECT_NO_THROW(optionalString(arguments, "app")) << text;
        EXPECT_NO_THROW(optionalString(arguments, "Other")) << text;
    }
}

// A write tool must not act on a flag it does not know, such as a "dry_run" it would ignore.
TEST(ToolArgumentsTest, AListThatRefusesUndeclaredArgumentsNamesTheFirstBeforeAnyRead) {
    const ArgumentList open{ToolArgument::string("app", "The app.")};
    const ArgumentList closed = open.refusingUndeclared();
    const auto read = [](const ArgumentList& list, const char* text) {
        const JSONValue given = JSONValue::parse(text);
        const ToolArguments arguments(list, given);
    };
    EXPECT_NO_THROW(read(open, R"({"app":"x","dry_run":true})"));
    EXPECT_EQ(testing::errorText([&] { read(closed, R"({"app":"x","dry_run":true})"); }),
              "Invalid argument: unknown argument 'dry_run'");
    EXPECT_NO_THROW(read(closed, R"({"app":"x"})"));
    EXPECT_NO_THROW(read(closed, R"(["dry_run"])"));  // no object, no members

    EXPECT_EQ(closed.schema()["additionalProperties"], false);
    EXPECT_FALSE(open.schema().contains("additionalProperties"));
    const ArgumentList more{ToolArgument::string("locale", "The locale.")};
    EXPECT_TRUE(more.with(closed).refusesUndeclared());
    EXPECT_FALSE(more.with(open).refusesUndeclared());
}

struct PlatformCase {
    std::string json;
    std::string platform;
};

void PrintTo(const PlatformCase& c, std::ostream* os) {
    *os << c.json;
}

class PlatformArgTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(PlatformArgTest, MapsAliasesAndDefaultsToIOS) {
    EXPECT_EQ(resolvePlatformArg(Call(R"({"platform":)" + GetParam().json + "}").arguments),
              GetParam().platform);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformArgTest,
    ::testing::Values(PlatformCase{R"(" macos ")", "MAC_OS"}, PlatformCase{R"("\tvisionOS")", "VISION_OS"},
                      PlatformCase{R"("xros")", "VISION_OS"}, PlatformCase{R"("AppleTV")", "TV_OS"},
                      PlatformCase{R"("OS_X")", "MAC_OS"}, PlatformCase{R"("iPadOS")", "IOS"},
                      PlatformCase{R"("")", "IOS"}, PlatformCase{R"("watchos")", "IOS"},
                      PlatformCase{"true", "IOS"},
                      PlatformCase{R"("\nmacos")", "IOS"}));  // line breaks are not trimmed

TEST(ToolArgumentsTest, FieldNamesMatchExactly) {
    EXPECT_EQ(parseFieldType("whatsNew"), FieldType::releaseNotes);
    EXPECT_EQ(parseFieldType("releaseNotes"), FieldType::releaseNotes);
    EXPECT_EQ(parseFieldType("promotionalText"), FieldType::promotionalText);
    EXPECT_EQ(parseFieldType("keywords"), FieldType::keywords);
    EXPECT_EQ(parseFieldType("Keywords"), std::nullopt);
    EXPECT_EQ(parseFieldType("promotional_text"), std::nullopt);
    EXPECT_EQ(parseFieldType(" name"), std::nullopt);
}

TEST(ToolArgumentsTest, PrettyJSONSortsAndEscapesSlashes) {
    EXPECT_EQ(prettyJSON(JSONValue::parse(R"({"b":"a/b","a":1})")),
              "{\n  \"a\" : 1,\n  \"b\" : \"a\\/b\"\n}");
}

struct UnencodableCase {
    JSON value;
    std::string why;
};

class UnencodableResultTest : public ::testing::TestWithParam<UnencodableCase> {};

TEST_P(UnencodableResultTest, IsAnErrorNamingWhyNeverAnEmptyObject) {
    try {
        const std::string text = prettyJSON(GetParam().value);
        ADD_FAILURE() << "encoded as " << text;
    } catch (const ToolError& error) {
        EXPECT_EQ(error.kind(), ToolError::Kind::unencodableResult);
        EXPECT_EQ(error.description(), "The result could not be encoded as JSON: " + GetParam().why + ".");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnencodableResultTest,
    ::testing::Values(UnencodableCase{JSON{{"x", std::numeric_limits<double>::quiet_NaN()}},
                                      "cannot encode a non-finite number"},
                      UnencodableCase{JSON{{"a", JSON::array({1, std::numeric_limits<double>::infinity()})}},
                                      "cannot encode a non-finite number"},
                      UnencodableCase{JSON{{"x", "ok"}, {"y", "cut \xC3"}}, "string is not valid UTF-8"},
                      UnencodableCase{JSON{{"\xff", 1}},
                                      "string is not valid UTF-8"}));  // a key, not a value

}  // namespace
}  // namespace vantrel::mcp
