#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Paths.hpp"
#include "Core/PublicStore/ASOError.hpp"
#include "Core/Revenue/ReportParserError.hpp"
#include "Server/Credentials/CredentialsError.hpp"
#include "Server/Protocol/MCPRecords.hpp"
#include "Server/Registry/ToolCatalogue.hpp"
#include "Server/Registry/ToolRegistry.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"
#include "tests/Server/ServerTestSupport.hpp"

namespace vantrel::mcp {
namespace {

ToolEntry entry(std::string name, ToolInputs inputs, ToolRun run) {
    return ToolEntry{{std::move(name), "d", JSONValue::emptyObject()}, inputs, std::move(run)};
}

class ToolRegistryTest : public ::testing::Test {
protected:
    ToolRegistry makeRegistry(std::vector<ToolEntry> tools) {
        return ToolRegistry(std::move(tools), credentials_.maker(), testing::nullAIMaker());
    }

    testing::CountingClientMaker credentials_;
    int runs_ = 0;
};

TEST_F(ToolRegistryTest, NamesMatchExactlyOrTheToolIsUnknown) {
    auto registry = makeRegistry({entry("vantrel_list_jobs", ToolInputs::arguments, [this](const ToolCall&) {
        ++runs_;
        return ToolOutcome::success("listed");
    })});
    for (const std::string name : {"VANTREL_LIST_JOBS", " vantrel_list_jobs", "vantrel_list_jobs ",
                                   "list_jobs", "vantrel_list_job", "vantrel_render_chart", ""}) {
        const auto outcome = registry.invoke(name, JSONValue::emptyObject());
        EXPECT_TRUE(outcome.isError());
        EXPECT_EQ(outcome.text, "Unknown tool: " + name);
    }
    // A name of any length is quoted by its start, as every message quotes what a client sent.
    const std::string huge(5 * 1024 * 1024, 'n');
    EXPECT_EQ(registry.invoke(huge, JSONValue::emptyObject()).text,
              "Unknown tool: " + std::string(80, 'n') + "…");
    EXPECT_EQ(runs_, 0);
    EXPECT_EQ(*credentials_.calls, 0);  // an unknown name reads no credentials
    EXPECT_EQ(registry.invoke("vantrel_list_jobs", JSONValue::emptyObject()).text, "listed");
}

TEST_F(ToolRegistryTest, ToolsGivenTheClientWaitForCredentialsAndShareOneClient) {
    auto registry = makeRegistry({
        entry("vantrel_list_jobs", ToolInputs::arguments,
              [](const ToolCall&) { return ToolOutcome::success("a"); }),
        entry("vantrel_render_chart", ToolInputs::clientAndArguments,
              [this](const ToolCall&) {
                  ++runs_;
                  return ToolOutcome::success("b");
              }),
        entry("vantrel_usage_status", ToolInputs::client,
              [this](const ToolCall&) {
                  ++runs_;
                  return ToolOutcome::success("c");
              }),
    });
    *credentials_.failing = true;
    EXPECT_EQ(registry.invoke("vantrel_list_jobs", JSONValue::emptyObject()).text, "a");
    for (const char* name : {"vantrel_render_chart", "vantrel_usage_status"}) {
        const auto outcome = registry.invoke(name, JSONValue::emptyObject());
        EXPECT_TRUE(outcome.isError());
        EXPECT_EQ(outcome.text, "App Store Connect credentials not configured: test has no key");
    }
    EXPECT_EQ(runs_, 0);
    EXPECT_EQ(*credentials_.calls, 2);  // a failure is not kept

    *credentials_.failing = false;
    EXPECT_EQ(registry.invoke("vantrel_render_chart", JSONValue::emptyObject()).text, "b");
    *credentials_.failing = true;  // changed credentials take effect only after a restart
    EXPECT_EQ(registry.invoke("vantrel_usage_status", JSONValue::emptyObject()).text, "c");
    EXPECT_EQ(*credentials_.calls, 3);
    EXPECT_EQ(runs_, 2);
}

TEST_F(ToolRegistryTest, TheAIToolGetsTheAIClientBeforeTheAppStoreConnectClient) {
    std::vector<std::string> order;
    ToolRegistry registry(
        {entry("vantrel_translate_field", ToolInputs::aiClientAndArguments,
               [&](const ToolCall& call) { return ToolOutcome::success(call.model); })},
        [&]() -> ClientAndSource {
            order.push_back("client");
            throw CredentialsError::missing("none");
        },
        [&] {
            order.push_back("ai");
            return AIClientAndModel{nullptr, "m"};
        });
    EXPECT_TRUE(registry.invoke("vantrel_translate_field", JSONValue::emptyObject()).isError());
    EXPECT_EQ(order, (std::vector<std::string>{"ai", "client"}));
}

TEST_F(ToolRegistryTest, ListsTheToolsInTheOrderGivenAndEachNameOnce) {
    const auto run = [](const ToolCall&) { return ToolOutcome::success(""); };
    auto registry = makeRegistry({entry("vantrel_cancel_job", ToolInputs::arguments, run),
                                  entry("vantrel_competitor_intel", ToolInputs::arguments, run),
                                  entry("vantrel_render_chart", ToolInputs::arguments, run)});
    std::vector<std::string> names;
    for (const auto& descriptor : registry.descriptors())
        names.push_back(descriptor.name);
    EXPECT_EQ(names, (std::vector<std::string>{"vantrel_cancel_job", "vantrel_competitor_intel",
                                               "vantrel_render_chart"}));
    EXPECT_THROW(makeRegistry({entry("vantrel_list_jobs", ToolInputs::arguments, run),
                               entry("vantrel_list_jobs", ToolInputs::arguments, run)}),
                 std::invalid_argument);
    EXPECT_EQ(builtTools().size(), 42u);
}

std::string goldenToolsList() {
    std::ifstream in(std::string(VANTREL_SERVER_TEST_DATA) + "/tools-list.json", std::ios::binary);
    EXPECT_TRUE(in);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST_F(ToolRegistryTest, TheServerListsExactlyItsBuiltTools) {
    ToolRegistry registry(builtTools(), credentials_.maker(), testing::nullAIMaker());
    std::vector<std::string> names, golden;
    for (const auto& descriptor : registry.descriptors())
        names.push_back(descriptor.name);
    const JSON listed = JSON::parse(goldenToolsList());
    for (const auto& tool : listed["tools"])
        golden.push_back(tool["name"]);
    EXPECT_EQ(names, golden);
}

// Every word of every descriptor is compared, so a reworded description or a changed schema shows
// here. After a deliberate change, write the new tools/list result to the golden file.
TEST_F(ToolRegistryTest, EveryListedDescriptorMatchesTheGoldenToolsList) {
    const JSON golden = JSON::parse(goldenToolsList());
    const JSON listed = toJSON(ToolsListResult{
        ToolRegistry(builtTools(), credentials_.maker(), testing::nullAIMaker()).descriptors()});
    ASSERT_EQ(listed["tools"].size(), golden["tools"].size());
    for (std::size_t i = 0; i < golden["tools"].size(); ++i) {
        const JSON& expected = golden["tools"][i];
        EXPECT_EQ(listed["tools"][i], expected) << expected["name"];
    }
}

// The golden file is the listed result written with two-space indents: equal bytes leave no room for a
// changed key, order or character (the reply on the wire is the same value, written compact).
TEST_F(ToolRegistryTest, TheToolsListIsTheGoldenFileByteForByte) {
    const JSON listed = toJSON(ToolsListResult{
        ToolRegistry(builtTools(), credentials_.maker(), testing::nullAIMaker()).descriptors()});
    EXPECT_EQ(listed.dump(2) + "\n", goldenToolsList());
}

// The form every descriptor shares: descriptions without a trailing line feed or blanks at line ends,
// one-line property descriptions, "required" naming only listed properties and never empty.
void expectSchemaForm(const std::string& tool, const JSON& schema) {
    EXPECT_EQ(schema.value("type", ""), "object") << tool;
    ASSERT_TRUE(schema.contains("properties") && schema["properties"].is_object()) << tool;
    for (const auto& [name, property] : schema["properties"].items()) {
        const std::string where = tool + "." + name;
        ASSERT_TRUE(property.contains("description")) << where;
        EXPECT_EQ(property["description"].get<std::string>().find('\n'), std::string::npos) << where;
        if (property.contains("items") && property["items"].value("type", "") == "object")
            expectSchemaForm(where, property["items"]);
    }
    if (schema.contains("required")) {
        EXPECT_FALSE(schema["required"].empty()) << tool;
        for (const auto& name : schema["required"])
            EXPECT_TRUE(schema["properties"].contains(name.get<std::string>())) << tool << " " << name;
    }
}

TEST_F(ToolRegistryTest, EveryBuiltDescriptorHasTheCatalogueForm) {
    for (const auto& descriptor :
         ToolRegistry(builtTools(), credentials_.maker(), testing::nullAIMaker()).descriptors()) {
        const std::string& text = descriptor.description;
        ASSERT_FALSE(text.empty()) << descriptor.name;
        EXPECT_NE(text.back(), '\n') << descriptor.name;
        std::size_t lines = 1;
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
            ++lines;
            EXPECT_TRUE(at == 0 || text[at - 1] != ' ') << descriptor.name << " at " << at;
        }
        EXPECT_NE(text.back(), ' ') << descriptor.name;
        EXPECT_LE(lines, 32u) << descriptor.name;
        expectSchemaForm(descriptor.name, descriptor.inputSchema.json());
    }
}

struct FailureCase {
    std::string label;
    std::function<void()> thrower;
    std::string text;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.label;
}

class FailureWordingTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureWordingTest, MapsEachErrorKind) {
    ToolRegistry registry({entry("vantrel_list_jobs", ToolInputs::arguments,
                                 [&](const ToolCall&) -> ToolOutcome {
                                     GetParam().thrower();
                                     return ToolOutcome::success("unreached");
                                 })},
                          testing::CountingClientMaker().maker(), testing::nullAIMaker());
    const auto outcome = registry.invoke("vantrel_list_jobs", JSONValue::emptyObject());
    EXPECT_TRUE(outcome.isError());
    EXPECT_EQ(outcome.text, GetParam().text);
}

using APIError = ASCError::APIError;

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureWordingTest,
    ::testing::Values(
        FailureCase{"badArgument", [] { throw ToolError::badArgument("x"); }, "Invalid argument: x"},
        FailureCase{"appNotFound", [] { throw ToolError::appNotFound("  Notes "); },
                    "Could not find an ASC app matching '  Notes '."},
        // A query of any length is quoted by its start.
        FailureCase{"appNotFoundLong", [] { throw ToolError::appNotFound(std::string(100000, 'n')); },
                    "Could not find an ASC app matching '" + std::string(80, 'n') + "…'."},
        FailureCase{"missingSource", [] { throw ToolError::missingSource("de-DE"); },
                    "Source locale unavailable: de-DE"},
        FailureCase{"noEditableVersion", [] { throw ToolError::noEditableVersion(); },
                    "No editable App Store version for this app — there's nothing to read or write."},
        FailureCase{"unencodableResult",
                    [] {
                        (void)prettyJSON(JSON{{"summary", "\xE2\x80"}});
                    },
                    "The result could not be encoded as JSON: string is not valid UTF-8."},
        FailureCase{"credentials", [] { throw CredentialsError::invalidPEM("bad"); },
                    "Invalid ASC private key: bad"},
        FailureCase{"http404", [] { throw ASCError::httpStatus(404, std::nullopt); },
                    "App Store Connect error: httpStatus(code: 404, body: nil)"},
        FailureCase{"httpBody", [] { throw ASCError::httpStatus(500, "a\"b'c\\d\te\n\r\x01"); },
                    "App Store Connect error: httpStatus(code: 500, body: "
                    "Optional(\"a\\\"b\\'c\\\\d\\te\\n\\r\\u{1}\"))"},
        FailureCase{
            "apiErrors",
            [] {
                throw ASCError::apiErrors({APIError{"404", "NOT_FOUND", std::nullopt, "gone"}, APIError{}});
            },
            "App Store Connect error: apiErrors([Core.ASCError.APIError(status: Optional(\"404\"), code: "
            "Optional(\"NOT_FOUND\"), title: nil, detail: Optional(\"gone\")), "
            "Core.ASCError.APIError(status: "
            "nil, code: nil, title: nil, detail: nil)])"},
        // A token refused for this computer's clock says so after the structure, which blames the key.
        FailureCase{
            "apiErrorsClockOffset",
            [] {
                throw ASCError::apiErrors({APIError{"401", "NOT_AUTHORIZED", std::nullopt, std::nullopt}})
                    .withClockOffset(-1800);
            },
            "App Store Connect error: apiErrors([Core.ASCError.APIError(status: Optional(\"401\"), code: "
            "Optional(\"NOT_AUTHORIZED\"), title: nil, detail: nil)]) (App Store Connect refused the "
            "sign-in token because this computer's clock is off by about 30 minutes (behind). Set the "
            "date and time automatically in the system settings, or correct them, and try again; the "
            "key itself may be fine.)"},
        FailureCase{"rateLimited", [] { throw ASCError::rateLimited(30.0); },
                    "App Store Connect error: rateLimited(retryAfter: Optional(30.0))"},
        FailureCase{"rateLimitedNone", [] { throw ASCError::rateLimited(std::nullopt); },
                    "App Store Connect error: rateLimited(retryAfter: nil)"},
        FailureCase{"invalidKey", [] { throw ASCError::invalidPrivateKey("PEM is empty"); },
                    "App Store Connect error: invalidPrivateKey(reason: \"PEM is empty\")"},
        FailureCase{"decoding", [] { throw ASCError::decodingFailed("d"); },
                    "App Store Connect error: decodingFailed(\"d\")"},
        FailureCase{"network", [] { throw ASCError::networkFailure("n"); },
                    "App Store Connect error: networkFailure(\"n\")"},
        FailureCase{"tooLarge", [] { throw ASCError::answerTooLarge(64u * 1024 * 1024); },
                    "App Store Connect error: answerTooLarge(\"over 64 MB\")"},
        FailureCase{"missing", [] { throw ASCError::missingCredentials(); },
                    "App Store Connect error: missingCredentials"},
        FailureCase{"cancelled", [] { throw ASCError::cancelled(); }, "App Store Connect error: cancelled"},
        FailureCase{"storeNotFound", [] { throw ASOError::appNotFound("999"); },
                    "App with id 999 was not found on the App Store."},
        FailureCase{"storeParse", [] { throw ASOError::parseFailure("plist read: too deep"); },
                    "Failed to parse Apple's response: plist read: too deep."},
        FailureCase{"reportTooLarge", [] { throw ReportParserError::tooLarge("past 256 MiB"); },
                    "report too large: past 256 MiB"},
        // No answer spells out where the user's home lies.
        FailureCase{
            "fileUnderHome",
            [] {
                throw files::FileError(paths::homeFolder() / ".local/share/snapshots/a.json",
                                       "cannot create a temporary file: File name too long");
            },
            "Unexpected error: ~/.local/share/snapshots/a.json: cannot create a temporary file: File name "
            "too long"},
        FailureCase{"file",
                    [] {
                        throw std::filesystem::filesystem_error(
                            "cannot open", "/nowhere",
                            std::make_error_code(std::errc::no_such_file_or_directory));
                    },
                    "Unexpected error: filesystem error: cannot open: No such file or directory [/nowhere]"}),
    [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace vantrel::mcp
