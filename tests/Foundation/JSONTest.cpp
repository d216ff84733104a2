#include "Core/Foundation/JSON.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct Locale {
    std::string locale;
    std::optional<std::string> whatsNew;
};

void from_json(const JSONReader& reader, Locale& out) {
    out.locale = reader.get<std::string>("locale");
    out.whatsNew = reader.getOptional<std::string>("whatsNew");
}

std::string decodeErrorPath(const std::function<void()>& body) {
    try {
        body();
    } catch (const JSONDecodeError& error) {
        return error.path();
    }
    return "no error";
}

TEST(JSONReaderTest, ErrorsNameThePathOfTheFailingMember) {
    const JSON document = parseJSON(R"({"data":[{"attributes":{"locale":"en-US"}},
                                                {"attributes":{"locale":7}},
                                                {"attributes":{}}]})");
    const JSONReader root(document);
    const auto data = root.required("data").elements();
    EXPECT_EQ(data[0].required("attributes").as<Locale>().locale, "en-US");
    EXPECT_EQ(decodeErrorPath([&] { data[1].required("attributes").as<Locale>(); }),
              "$.data[1].attributes.locale");
    EXPECT_EQ(decodeErrorPath([&] { data[2].required("attributes").as<Locale>(); }),
              "$.data[2].attributes.locale");
    EXPECT_EQ(decodeErrorPath([&] { root.get<std::vector<Locale>>("data"); }), "$.data[0].locale");
    EXPECT_EQ(decodeErrorPath([&] { root.required("data").required("x"); }), "$.data");
    try {
        data[1].required("attributes").as<Locale>();
    } catch (const JSONDecodeError& error) {
        EXPECT_STREQ(error.what(), "$.data[1].attributes.locale: expected a string, found a number");
    }
}

TEST(JSONReaderTest, AbsentNullAndEmptyStringAreDistinct) {
    const JSON document = parseJSON(R"({"a":"","b":null,"c":"x"})");
    const JSONReader root(document);
    EXPECT_EQ(root.getOptional<std::string>("a"), std::optional<std::string>(""));
    EXPECT_EQ(root.getOptional<std::string>("b"), std::nullopt);
    EXPECT_EQ(root.getOptional<std::string>("missing"), std::nullopt);
    EXPECT_TRUE(root.contains("a"));
    EXPECT_FALSE(root.contains("b"));
    EXPECT_EQ(decodeErrorPath([&] { root.get<std::string>("b"); }), "$.b");
    EXPECT_EQ(decodeErrorPath([&] { root.get<std::string>("missing"); }), "$.missing");
    // A present member of the wrong type is an error even when optional.
    EXPECT_EQ(decodeErrorPath([&] { root.getOptional<int>("c"); }), "$.c");
}

struct IntegerCase {
    std::string text;
    std::optional<std::int64_t> expected;  // absent: decoding fails
};

class JSONIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(JSONIntegerTest, AcceptsWholeNumbersThatFit) {
    const JSON value = parseJSON(GetParam().text);
    const JSONReader reader(value);
    if (GetParam().expected) {
        EXPECT_EQ(reader.integer(), *GetParam().expected);
    } else {
        EXPECT_THROW(reader.integer(), JSONDecodeError);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JSONIntegerTest,
    ::testing::Values(IntegerCase{"7", 7}, IntegerCase{"7.0", 7}, IntegerCase{"-3", -3},
                      IntegerCase{"7.5", std::nullopt}, IntegerCase{"9223372036854775807", INT64_MAX},
                      IntegerCase{"9223372036854775808", std::nullopt},  // 2^63
                      IntegerCase{"9.223372036854775808e18", std::nullopt},
                      IntegerCase{"-9.223372036854775808e18", INT64_MIN}, IntegerCase{"1e300", std::nullopt},
                      IntegerCase{"\"7\"", std::nullopt}, IntegerCase{"true", std::nullopt}));

TEST(JSONReaderTest, NarrowIntegersAreRangeChecked) {
    const JSON value = parseJSON(R"({"small":300,"negative":-1})");
    const JSONReader reader(value);
    EXPECT_EQ(reader.get<int>("small"), 300);
    EXPECT_THROW(reader.get<std::uint8_t>("small"), JSONDecodeError);
    EXPECT_THROW(reader.get<unsigned>("negative"), JSONDecodeError);
}

TEST(ParseJSONTest, BadInputIsADecodeErrorAtTheRoot) {
    const std::vector<std::string> inputs = {
        "",
        "{",
        "{\"a\":1,}",
        std::string("\"\xC3\x28\""),      // invalid continuation byte
        std::string("\"\xED\xA0\x80\""),  // encoded surrogate
        std::string("\"\xFF\""),
        "\"\\ud800\"",  // lone surrogate escape
        "[1] [2]",
        std::string(600, '[') + std::string(600, ']'),  // deeper than the platform decoder allows
    };
    for (const auto& input : inputs) {
        try {
            parseJSON(input);
            ADD_FAILURE() << "accepted: " << input.substr(0, 20);
        } catch (const JSONDecodeError& error) {
            EXPECT_EQ(error.path(), "$");
        }
    }
}

TEST(ParseJSONTest, NestingIsCountedOutsideStringsUpTo512Levels) {
    EXPECT_NO_THROW(parseJSON(std::string(512, '[') + std::string(512, ']')));
    EXPECT_THROW(parseJSON(std::string(513, '[') + std::string(513, ']')), JSONDecodeError);
    const JSON brackets = parseJSON(R"({"a":")" + std::string(2000, '[') + R"(\"{"})");
    EXPECT_EQ(brackets["a"].get<std::string>().size(), 2002u);
    EXPECT_NO_THROW(parseJSON(std::string(300, '[') + "{}" + std::string(300, ']') + " "));
}

TEST(ParseJSONTest, ErrorsGiveThePositionButNotTheBytes) {
    const std::vector<std::string> inputs = {"{\"password\":\"hunter2", "{\"password\":hunter2}",
                                             "{\"k\":\"hunter2\t\"}"};
    for (const auto& input : inputs) {
        try {
            parseJSON(input);
            ADD_FAILURE() << input;
        } catch (const JSONDecodeError& error) {
            EXPECT_EQ(std::string(error.what()).find("hunter2"), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("at byte"), std::string::npos) << error.what();
        }
    }
}

struct LayoutCase {
    JSON value;
    std::string pretty;
    std::string compact;
};

class JSONLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(JSONLayoutTest, WritesThePlatformEncoderLayout) {
    EXPECT_EQ(prettyJSON(GetParam().value), GetParam().pretty);
    EXPECT_EQ(compactJSON(GetParam().value), GetParam().compact);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JSONLayoutTest,
    ::testing::Values(
        LayoutCase{parseJSON(R"({"version":1,"b":[1,{"z":null,"a":true}],"empty":{},"none":[]})"),
                   "{\n"
                   "  \"b\" : [\n"
                   "    1,\n"
                   "    {\n"
                   "      \"a\" : true,\n"
                   "      \"z\" : null\n"
                   "    }\n"
                   "  ],\n"
                   "  \"empty\" : {},\n"
                   "  \"none\" : [],\n"
                   "  \"version\" : 1\n"
                   "}",
                   R"({"b":[1,{"a":true,"z":null}],"empty":{},"none":[],"version":1})"},
        // "/" escaped, controls as \u00xx, non-ASCII raw.
        LayoutCase{JSON("a/b \"q\" \\ \n\t\x01 é 😀"), "\"a\\/b \\\"q\\\" \\\\ \\n\\t\\u0001 é 😀\"",
                   "\"a\\/b \\\"q\\\" \\\\ \\n\\t\\u0001 é 😀\""},
        LayoutCase{JSON::array({7.0, 0.1, -2.5, 1e15, 1e17, 0.0001, 0.00001, -0.0}),
                   "[\n  7,\n  0.1,\n  -2.5,\n  1000000000000000,\n  1e+17,\n  0.0001,\n  1e-05,\n  -0\n]",
                   "[7,0.1,-2.5,1000000000000000,1e+17,0.0001,1e-05,-0]"},
        // 2^63 read as an unsigned integer stays an integer; as a double it takes the exponent form.
        LayoutCase{parseJSON("[9223372036854775808,-9223372036854775808,9.223372036854775808e18]"),
                   "[\n  9223372036854775808,\n  -9223372036854775808,\n  9.223372036854776e+18\n]",
                   "[9223372036854775808,-9223372036854775808,9.223372036854776e+18]"},
        LayoutCase{JSON(1.0 / 3.0), "0.3333333333333333", "0.3333333333333333"},
        LayoutCase{JSON(123456.789e-20), "1.23456789e-15", "1.23456789e-15"}));

TEST(JSONReaderTest, ALeadingValueEndsWhereItCloses) {
    struct Case {
        std::string text;
        std::optional<std::size_t> length;
    };
    for (const auto& c : std::vector<Case>{{R"({"a":1} and more)", 7},
                                           {"[1,[2]]x", 7},
                                           {R"({"s":"}{\"]"}!)", 13},  // brackets inside a string
                                           {"{}", 2},
                                           {"{ broken", std::nullopt},
                                           {R"({"a":} })", std::nullopt},  // closes, but is no JSON
                                           {R"(x{"a":1})", std::nullopt},
                                           {"", std::nullopt}}) {
        const auto leading = parseLeadingJSON(c.text);
        EXPECT_EQ(leading ? std::optional<std::size_t>(leading->length) : std::nullopt, c.length) << c.text;
        if (leading) {
            EXPECT_EQ(leading->value, JSON::parse(c.text.substr(0, leading->length)));
        }
    }
}

TEST(JSONWriterTest, ShortestDoublesReadBackExactly) {
    for (double value : {0.1 + 0.2, 1.0 / 7.0, 5e-324, 1.7976931348623157e308, 123.456, 2.0 / 3.0 * 1e-7}) {
        EXPECT_EQ(parseJSON(compactJSON(JSON(value))).get<double>(), value);
    }
}

TEST(JSONWriterTest, SlashesCanBeWrittenPlain) {
    EXPECT_EQ(compactJSON(JSON{{"scope", {"GET /v1/apps"}}}, false), R"({"scope":["GET /v1/apps"]})");
}

TEST(JSONWriterTest, WritesOneStringAsTheWritersDo) {
    EXPECT_EQ(jsonString("a\tb\nc\rd\"e\\f/g\x01h\x7f\xc3\xa9", false),
              "\"a\\tb\\nc\\rd\\\"e\\\\f/g\\u0001h\x7f\xc3\xa9\"");
    EXPECT_EQ(jsonString("GET /v1"), R"("GET \/v1")");
    EXPECT_EQ(jsonString(""), R"("")");
    EXPECT_THROW(jsonString("k\xFF"), JSONEncodeError);
}

TEST(JSONWriterTest, RefusesWhatItCannotEncode) {
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(prettyJSON(JSON{{"x", bad}}), JSONEncodeError);
        EXPECT_THROW(compactJSON(JSON::array({bad})), JSONEncodeError);
    }
    EXPECT_THROW(prettyJSON(JSON(std::string("\xC3"))), JSONEncodeError);
    EXPECT_THROW(compactJSON(JSON{{std::string("k\xFF"), 1}}), JSONEncodeError);
}

TEST(JSONWriterTest, PutIfPresentWritesOnlyPresentValues) {
    JSON body = JSON::object();
    putIfPresent(body, "name", std::optional<std::string>("x"));
    putIfPresent(body, "empty", std::optional<std::string>(""));
    putIfPresent(body, "absent", std::optional<std::string>());
    EXPECT_EQ(compactJSON(body), R"({"empty":"","name":"x"})");
}

}  // namespace
}  // namespace vantrel
