/*
 * Covers how a tool's JSON arguments are checked against its declared list and then read, and how
 * results are encoded. ToolArguments joins an ArgumentList with one parsed value; a list that
 * refuses undeclared arguments makes its constructor check names and forms, while an open list
 * leaves a wrong kind to read as absent. Reading an undeclared name is a logic_error under either
 * call content. The last tests cover field names, the JSON layout and the error for values JSON
 * cannot hold.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "Server/ToolSupport/PlatformArgument.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"
#include "tests/Server/ServerTestSupport.hpp"

namespace vantrel::mcp {
namespace {

// Every name these tests read, declared the way a tool declares its arguments.
const ArgumentList& declared() {
    // Built on the first call and kept for the rest of the run, so the returned reference outlives
    // each Call made from it. A test that reads a new name must add it here, or the reader throws
    // std::logic_error.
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
    // Must stay declared before arguments: members are initialised in declaration order, and
    // arguments is built from this value.
    JSONValue given;
    ToolArguments arguments{declared(), given};
};

// Blank text counts as given, since nothing is trimmed here. Empty text, another kind, a name in
// other case, a missing member and a value that is no object end in the same message.
TEST(ToolArgumentsTest, RequireStringAcceptsOnlyNonEmptyStrings) {
    EXPECT_EQ(requireString(Call(R"({"app":"  "})").arguments, "app"), "  ");
    for (const char* bad :
         {R"({"app":""})", R"({"app":42})", R"({"App":"x"})", R"({})", R"(["app"])", "null"}) {
        EXPECT_EQ(testing::errorText([&] { requireString(Call(bad).arguments, "app"); }),
                  "Invalid argument: missing required string 'app'")
            << bad;
    }
}

// A value of the wrong kind reads as absent and is never converted: the text "7" is no integer,
// "true" and 1 are no booleans.
TEST(ToolArgumentsTest, OptionalReadersTakeOnlyTheirOwnKind) {
    const Call call(R"({"s":"","i":7.99,"n":-2.9,"t":"7","b":true,"bs":"true","one":1,
                        "list":["a",1,null,"b"],"empty":[],"lone":"x","huge":1e300})");
    const ToolArguments& a = call.arguments;
    EXPECT_EQ(optionalString(a, "s"), "");
    EXPECT_EQ(optionalString(a, "i"), std::nullopt);
    // Fractions are cut toward zero: 7.99 reads as 7, and -2.9 as -2 where rounding down would
    // give -3.
    EXPECT_EQ(optionalInt(a, "i"), 7);
    EXPECT_EQ(optionalInt(a, "n"), -2);
    EXPECT_EQ(optionalInt(a, "t"), std::nullopt);
    EXPECT_EQ(optionalInt(a, "b"), std::nullopt);
    EXPECT_EQ(optionalInt(a, "huge"), std::nullopt);  // out of range reads as absent
    EXPECT_EQ(optionalBool(a, "b"), true);
    EXPECT_EQ(optionalBool(a, "bs"), std::nullopt);
    EXPECT_EQ(optionalBool(a, "one"), std::nullopt);
    // Items that are not strings are dropped and the rest keep their order, so 1 and null vanish
    // from the list.
    EXPECT_EQ(optionalStringArray(a, "list"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(optionalStringArray(a, "empty"), std::vector<std::string>{});
    // A single string is not wrapped into a list of one, and absent stays distinct from the empty
    // list above.
    EXPECT_EQ(optionalStringArray(a, "lone"), std::nullopt);
    // The object inside the array is not searched: a call that is no object has no arguments, so
    // platformArg falls back to IOS.
    const Call notObject(R"([{"s":"x"}])");
    EXPECT_EQ(optionalString(notObject.arguments, "s"), std::nullopt);
    EXPECT_EQ(platformArg(notObject.arguments), "IOS");
}

// Wraps one reader function so that the same loop can try them all; the label tells which one
// failed.
struct Reader {
    std::string label;
    std::function<void(const ToolArguments&)> read;  // reads the name "other"
};

// A tool that reads a name it never declared would announce a schema that hides what it reads.
TEST(ToolArgumentsTest, ReadingANameTheToolDidNotDeclareIsAProgrammingError) {
    // "Other" differs from the name being read by case alone, so the test also shows that
    // declarations match exactly.
    const ArgumentList list{ToolArgument::string("app", "The app."), ToolArgument::string("Other", "Cased.")};
    const std::vector<Reader> readers = {
        {"requireString", [](const ToolArguments& a) { requireString(a, "other"); }},
        {"optionalString", [](const ToolArguments& a) { optionalString(a, "other"); }},
        {"optionalInt", [](const ToolArguments& a) { optionalInt(a, "other"); }},
        {"optionalBool", [](const ToolArguments& a) { optionalBool(a, "other"); }},
        {"optionalStringArray", [](const ToolArguments& a) { optionalStringArray(a, "other"); }},
        {"member", [](const ToolArguments& a) { a.member("other"); }},
        {"platformArg", [](const ToolArguments& a) { platformArg(a); }},  // reads "platform"
    };
    // Present, absent, or no object at all: the declaration decides, not the call.
    for (const char* text : {R"({"app":"x","other":"y","platform":"IOS"})", "{}", R"(["other"])"}) {
        const JSONValue given = JSONValue::parse(text);
        // Building the arguments does not throw even when the call holds the undeclared "other",
        // because this list is open. The error comes from the read.
        const ToolArguments arguments(list, given);
        for (const auto& reader : readers)
            EXPECT_THROW(reader.read(arguments), std::logic_error) << reader.label << " " << text;
        // Declared names stay readable in each of the three calls, also where the member is
        // absent.
        EXPECT_NO_THROW(optionalString(arguments, "app")) << text;
        EXPECT_NO_THROW(optionalString(arguments, "Other")) << text;
    }
}

// A write tool must not act on a flag it does not know, such as a "dry_run" it would ignore.
TEST(ToolArgumentsTest, AListThatRefusesUndeclaredArgumentsNamesTheFirstBeforeAnyRead) {
    const ArgumentList open{ToolArgument::string("app", "The app.")};
    // refusingUndeclared returns a new list and leaves open as it was, which the checks on both
    // lists below rely on.
    const ArgumentList closed = open.refusingUndeclared();
    // Only constructs the arguments and reads nothing, so a refusal seen through this lambda comes
    // from the constructor.
    const auto read = [](const ArgumentList& list, const char* text) {
        const JSONValue given = JSONValue::parse(text);
        const ToolArguments arguments(list, given);
    };
    EXPECT_NO_THROW(read(open, R"({"app":"x","dry_run":true})"));
    EXPECT_EQ(testing::errorText([&] { read(closed, R"({"app":"x","dry_run":true})"); }),
              "Invalid argument: unknown argument 'dry_run'");
    EXPECT_NO_THROW(read(closed, R"({"app":"x"})"));
    EXPECT_NO_THROW(read(closed, R"(["dry_run"])"));  // no object, no members

    // The schema announces the same rule that the constructor enforces; an open list leaves the
    // key out instead of setting it to true.
    EXPECT_EQ(closed.schema()["additionalProperties"], false);
    EXPECT_FALSE(open.schema().contains("additionalProperties"));
    const ArgumentList more{ToolArgument::string("locale", "The locale.")};
    // Strictness carries over from the list passed to with: more is open itself, yet the joined
    // list refuses undeclared names.
    EXPECT_TRUE(more.with(closed).refusesUndeclared());
    EXPECT_FALSE(more.with(open).refusesUndeclared());
}

struct PlatformCase {
    // JSON source, not plain text: a string case carries its own quotes, which lets the table also
    // hold true and null.
    std::string json;
    std::string platform;  // or the refusal
};

void PrintTo(const PlatformCase& c, std::ostream* os) {
    *os << c.json;
}

class PlatformArgTest : public ::testing::TestWithParam<PlatformCase> {};

// Spaces and tabs around the text are trimmed and case is ignored, but a space inside, as in "mac
// os", is not forgiven.
TEST_P(PlatformArgTest, MapsCodesAndAliasesAndRefusesAnyOtherText) {
    const Call call(R"({"platform":)" + GetParam().json + "}");
    std::string read;
    const std::string error = testing::errorText([&] { read = platformArg(call.arguments); });
    // A platform that was read and a refusal share one column: read is compared when nothing was
    // thrown, the message otherwise.
    EXPECT_EQ(error == "(no error)" ? read : error, GetParam().platform);
}

// The message quotes the text given, line break included.
std::string refused(const std::string& given) {
    return "Invalid argument: platform '" + given + "' is not one of IOS / MAC_OS / TV_OS / VISION_OS";
}

// Empty text is still text and is refused, unlike null or true, which fall back to IOS. The raw
// strings keep \t and \n as JSON escapes, so it is the JSON parser that turns them into a tab and
// a line break.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformArgTest,
    ::testing::Values(PlatformCase{R"(" macos ")", "MAC_OS"}, PlatformCase{R"("\tvisionOS")", "VISION_OS"},
                      PlatformCase{R"("xros")", "VISION_OS"}, PlatformCase{R"("AppleTV")", "TV_OS"},
                      PlatformCase{R"("OS_X")", "MAC_OS"}, PlatformCase{R"("iPadOS")", "IOS"},
                      PlatformCase{R"("mac_os")", "MAC_OS"},
                      // A read tool takes a value of another kind, and null, as absent.
                      PlatformCase{"true", "IOS"}, PlatformCase{"null", "IOS"},
                      PlatformCase{R"("mac os")", refused("mac os")},
                      PlatformCase{R"("macOS 14")", refused("macOS 14")},
                      PlatformCase{R"("WATCH_OS")", refused("WATCH_OS")}, PlatformCase{R"("")", refused("")},
                      PlatformCase{R"("\nmacos")", refused("\nmacos")}));  // line breaks are not trimmed

// One call to the write tool's list; the refusal is stored without its "Invalid argument: "
// prefix, which the test adds.
struct FormCase {
    std::string json;
    std::string refusal;  // empty: accepted
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.json;
}

// The arguments of a write tool, with each kind of declaration.
const ArgumentList& writeList() {
    static const ArgumentList list = [] {
        // The inner list is not marked as refusing undeclared names. The outer list's strictness
        // reaches it: a dry_run inside an upload is refused as well.
        const ArgumentList upload{ToolArgument::string("locale", "A locale.").required(),
                                  ToolArgument::oneOf("kind", {"a", "b"}, "A kind.")};
        return ArgumentList{ToolArgument::string("subtitle", "A text."),
                            ToolArgument::integer("limit", "A count."),
                            ToolArgument::number("scale", "A number."),
                            ToolArgument::boolean("apply", "A flag."),
                            ToolArgument::any("x", "Anything."),
                            ToolArgument::oneOf("mode", {"append", "replace_set"}, "A mode."),
                            ToolArgument::stringsOf("fields", {"name", "keywords"}, "Fields."),
                            ToolArgument::strings("apps", "Apps."),
                            platformArgument("A platform."),
                            ToolArgument::objects("uploads", upload, "Uploads.")}
            .refusingUndeclared();
    }();
    return list;
}

class DeclaredFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(DeclaredFormTest, AWriteToolRefusesWhatItsSchemaDoesNotAllowBeforeAnyRead) {
    const JSONValue given = JSONValue::parse(GetParam().json);
    // The temporary is built and dropped at once; since no reader is called, each refusal must
    // come from the constructor.
    const std::string error = testing::errorText([&] { ToolArguments(writeList(), given); });
    EXPECT_EQ(error, GetParam().refusal.empty() ? "(no error)" : "Invalid argument: " + GetParam().refusal);
}

// Messages give the path to the fault with indexes from zero: in ["Notes",5] the 5 is apps[1], and
// a stray member of the second upload is uploads[1].dry_run. A number counts as an integer by its
// value, so 7.0 passes and 2.5 does not. The null locale passes although it is declared required,
// so this check covers the form of what is present, not what is missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeclaredFormTest,
    ::testing::Values(
        FormCase{
            R"({"subtitle":"ok","limit":3,"scale":1.5,"apply":false,"x":[1],"mode":"append",)"
            R"("fields":["name"],"apps":[],"platform":"macos","uploads":[{"locale":"de-DE","kind":"b"}]})",
            ""},
        FormCase{R"({"subtitle":null,"limit":null,"uploads":[{"locale":null}]})", ""},  // null is absent
        FormCase{R"({"limit":7.0})", ""},                                               // integral
        FormCase{R"({"subtitle":12345})", "subtitle must be a string"},
        FormCase{R"({"subtitle":["a"]})", "subtitle must be a string"},
        FormCase{R"({"limit":"3"})", "limit must be an integer"},
        FormCase{R"({"limit":2.5})", "limit must be an integer"},
        FormCase{R"({"scale":"1"})", "scale must be a number"},
        FormCase{R"({"apply":"true"})", "apply must be true or false"},
        FormCase{R"({"apps":"Notes"})", "apps must be an array of strings"},
        FormCase{R"({"apps":["Notes",5]})", "apps[1] must be a string"},
        FormCase{R"({"mode":"replace-set"})", "mode 'replace-set' is not one of append / replace_set"},
        FormCase{R"({"fields":["name","whatsNew"]})", "fields[1] 'whatsNew' is not one of name / keywords"},
        FormCase{R"({"platform":"WATCH_OS"})",
                 "platform 'WATCH_OS' is not one of IOS / MAC_OS / TV_OS / VISION_OS"},
        FormCase{R"({"uploads":{"locale":"de-DE"}})", "uploads must be an array of objects"},
        FormCase{R"({"uploads":["de-DE"]})", "uploads[0] must be an object"},
        FormCase{R"({"uploads":[{"locale":"de-DE"},{"locale":"en-US","dry_run":true}]})",
                 "unknown argument 'uploads[1].dry_run'"},
        FormCase{R"({"uploads":[{"locale":5}]})", "uploads[0].locale must be a string"},
        FormCase{R"({"uploads":[{"locale":"en-US","kind":"c"}]})",
                 "uploads[0].kind 'c' is not one of a / b"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// With an open list nothing is refused on construction: the number reads as absent, "other" comes
// through although oneOf does not list it, and the extra member is ignored.
TEST(ToolArgumentsTest, AReadToolKeepsItsLeniency) {
    const ArgumentList list{ToolArgument::string("subtitle", "A text."),
                            ToolArgument::oneOf("mode", {"append"}, "A mode.")};
    const JSONValue given = JSONValue::parse(R"({"subtitle":12345,"mode":"other","extra":1})");
    const ToolArguments arguments(list, given);
    EXPECT_EQ(optionalString(arguments, "subtitle"), std::nullopt);
    EXPECT_EQ(optionalString(arguments, "mode"), "other");
    // The schema says so for a write tool's items as well as its top level.
    const auto items = ArgumentList{ToolArgument::objects("uploads", list, "Uploads.")}.refusingUndeclared();
    // The items come from the open list above, so the false here was passed down by the outer
    // list.
    EXPECT_EQ(items.schema()["properties"]["uploads"]["items"]["additionalProperties"], false);
}

// Two spellings, whatsNew and releaseNotes, lead to the same field type. Other case, underscores
// or a leading space give no type at all.
TEST(ToolArgumentsTest, FieldNamesMatchExactly) {
    EXPECT_EQ(parseFieldType("whatsNew"), FieldType::releaseNotes);
    EXPECT_EQ(parseFieldType("releaseNotes"), FieldType::releaseNotes);
    EXPECT_EQ(parseFieldType("promotionalText"), FieldType::promotionalText);
    EXPECT_EQ(parseFieldType("keywords"), FieldType::keywords);
    EXPECT_EQ(parseFieldType("Keywords"), std::nullopt);
    EXPECT_EQ(parseFieldType("promotional_text"), std::nullopt);
    EXPECT_EQ(parseFieldType(" name"), std::nullopt);
}

// The exact layout is pinned: keys sorted whatever their order in the input, two spaces of indent,
// a space on both sides of the colon, and / written as \/.
TEST(ToolArgumentsTest, PrettyJSONSortsAndEscapesSlashes) {
    EXPECT_EQ(prettyJSON(JSONValue::parse(R"({"b":"a/b","a":1})")),
              "{\n  \"a\" : 1,\n  \"b\" : \"a\\/b\"\n}");
}

struct UnencodableCase {
    // Built in code, because JSON text has no way to write NaN or infinity and so could not supply
    // these values.
    JSON value;
    std::string why;
};

class UnencodableResultTest : public ::testing::TestWithParam<UnencodableCase> {};

TEST_P(UnencodableResultTest, IsAnErrorNamingWhyNeverAnEmptyObject) {
    // Caught by hand because errorText would give the message alone, and the error's kind matters
    // here too. Reaching ADD_FAILURE means the value was encoded after all.
    try {
        const std::string text = prettyJSON(GetParam().value);
        ADD_FAILURE() << "encoded as " << text;
    } catch (const ToolError& error) {
        EXPECT_EQ(error.kind(), ToolError::Kind::unencodableResult);
        EXPECT_EQ(error.description(), "The result could not be encoded as JSON: " + GetParam().why + ".");
    }
}

// \xC3 opens a two-byte UTF-8 sequence that never ends, and \xff cannot occur in UTF-8. The
// infinity sits inside an array, so nested values have to be checked too.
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
