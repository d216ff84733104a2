#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Core/AI/ClaudeClient.hpp"
#include "Core/AI/ClaudeError.hpp"
#include "Core/AI/KestrioConfig.hpp"
#include "Core/AI/PromptBuilder.hpp"
#include "Core/AI/TokenLedger.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Foundation/Text.hpp"
#include "Server/Registry/ToolRegistry.hpp"
#include "Server/Tools/TranslateFieldTool.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/FakeClaudeClient.hpp"
#include "tests/support/RecordingSleeper.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInAIService.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::mcp {
namespace {

using vantrel::testing::FakeASCClient;
using vantrel::testing::FakeClaudeClient;
using vantrel::testing::TemporaryFolder;
using Apps = std::vector<ASCResource<ASCAppAttributes>>;
using Version = ASCResource<AppStoreVersionAttributes>;
using Versions = std::vector<Version>;
using VersionLoc = ASCResource<AppStoreVersionLocalizationAttributes>;
using VersionLocs = std::vector<VersionLoc>;
using InfoLoc = ASCResource<AppInfoLocalizationAttributes>;
using InfoLocs = std::vector<InfoLoc>;
using AppInfo = std::optional<ASCResource<AppInfoAttributes>>;

using testing::infoLoc;
using testing::resourceDocument;
using testing::resourceList;
using testing::version;

// Adds release notes to the shared helper's localization, which takes only a description. Left
// out, whatsNew stays absent, which is a different input from the blank text the fixture gives to
// Italian.
VersionLoc versionLoc(std::string id, std::string locale, OptionalText description,
                      OptionalText whatsNew = std::nullopt) {
    auto l = testing::versionLoc(std::move(id), std::move(locale), std::move(description));
    l.attributes.whatsNew = std::move(whatsNew);
    return l;
}

// n words of five letters separated by blanks, from `first` on: "aaaaa bbbbb ...", 6n - 1 characters.
std::string words(int n, char first = 'a') {
    // The blank goes in front of each word but the first, so the text never ends in a separator
    // and n = 0 gives an empty string. For example, words(2, 'k') is "kkkkk lllll", 11 characters.
    // Each word has its own letter, so an expected value shows exactly which words survived a cut.
    std::string out;
    for (int i = 0; i < n; ++i)
        out += (i ? " " : "") + std::string(5, static_cast<char>(first + i));
    return out;
}

// Keeps a trailing blank of the piece, unlike words: repeated("abcd ", 800) is 4000 characters and
// ends in a blank. Zero times gives an empty string.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Reads the count from the file itself, so a test can compare what was stored with what the tool
// reported. A ledger that cannot be opened gives -1, which keeps "never written" apart from a
// stored zero.
std::int64_t ledgerCount(const std::filesystem::path& folder) {
    std::ifstream in(folder / TokenLedger::fileName);
    if (!in)
        return -1;
    return JSON::parse(in)["monthlyUsed"].get<std::int64_t>();
}

// Sets up an app whose texts differ in useful ways from locale to locale; a test replaces only the
// handlers it needs to change. The leading colons in ::testing::Test matter, because inside
// vantrel a plain `testing` finds the project's own test helpers before the GoogleTest namespace.
class TranslateFieldToolTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so handlers, queued answers and the ledger
    // start fresh every time. Handlers answer any number of calls, while answers queued by a test
    // for the same operation are used first.
    void SetUp() override {
        asc_.setHandler<Apps>("getApps",
                              [](const JSON&) { return Apps{testing::app("100", "Notes", "com.x.notes")}; });
        asc_.setHandler<AppInfo>("getEditableAppInfo",
                                 [](const JSON&) { return AppInfo(testing::appInfo("info-1")); });
        // English has a name but no subtitle, which makes it an empty source for that field. Tests
        // that translate the subtitle therefore name de-DE as their source, where it is "Alt".
        asc_.setHandler<InfoLocs>("getAppInfoLocalizations", [](const JSON&) {
            return InfoLocs{infoLoc("il-en", "en-US", "Notes", std::nullopt),
                            infoLoc("il-de", "de-DE", "Notizen", "Alt")};
        });
        asc_.setHandler<std::optional<Version>>(
            "getEditableAppStoreVersion", [](const JSON&) { return std::optional(version("v1", "IOS")); });
        // The blanks around the English description are there to show that the source is trimmed
        // before it goes into the prompt. German exists, so writing to it is an update; French and
        // Japanese do not, so writing to them is a create. Italian release notes hold only white
        // space and must count as empty.
        asc_.setHandler<VersionLocs>("getAppStoreVersionLocalizations", [](const JSON&) {
            return VersionLocs{versionLoc("vl-en", "en-US", "  A fine app.\n", "Bug fixes."),
                               versionLoc("vl-de", "de-DE", "Alt"),
                               versionLoc("vl-it", "it", "Testo", " \n")};
        });
    }

    // Makes a new tool for each call, so a count that grows from one call to the next can only
    // have come through the ledger folder.
    TranslateFieldTool tool(const std::filesystem::path& ledger) const {
        return TranslateFieldTool(ai_, "test-model", ledger);
    }
    // For calls that must succeed. The check does not stop the test, so the text is parsed even
    // after a failed expectation. Tests that expect an error outcome call the tool themselves.
    JSON run(const std::string& arguments) {
        const auto outcome = tool(ledger_.path()).run(asc_, JSONValue::parse(arguments));
        EXPECT_FALSE(outcome.isError());
        return JSON::parse(outcome.text);
    }
    // For calls that end in an exception, such as bad arguments or an empty source. A run in which
    // every translation fails is different: it returns an outcome marked as an error and throws
    // nothing.
    std::string error(const std::string& arguments) {
        return testing::errorText([&] { tool(ledger_.path()).run(asc_, JSONValue::parse(arguments)); });
    }
    // Builds the request with the same PromptBuilder the tool is expected to use, so these tests
    // fix the inputs of the prompt and not its wording. The source locale is always en-US here, so
    // tests with another source have to build their prompt themselves. `previous` is the length of
    // a rejected reply and is set only for a retry.
    ClaudeRequest expectedRequest(const std::string& source, const std::string& target, FieldType field,
                                  std::optional<long long> previous, const std::string& voice = "",
                                  const std::vector<std::string>& terms = {}) const {
        const auto prompt =
            PromptBuilder().translatePrompt(source, "en-US", target, field, voice, terms, {}, previous);
        return ClaudeRequest{"test-model",  1024,
                             prompt.system, {ClaudeRequest::Message::user(prompt.user)},
                             std::nullopt,  std::nullopt};
    }
    // Picks out writes by the start of the operation name, so a writing operation named in another
    // way would go unnoticed. The arguments are added as text, which lets a failed check show what
    // was sent.
    std::vector<std::string> writes() const {
        std::vector<std::string> out;
        for (const auto& call : asc_.calls()) {
            if (call.operation.starts_with("update") || call.operation.starts_with("create"))
                out.push_back(call.operation + " " + call.arguments.dump());
        }
        return out;
    }

    FakeASCClient asc_;
    // Shared because the tool takes the client as a shared pointer, while the test keeps its own
    // hold to queue answers and to inspect the requests afterwards.
    std::shared_ptr<FakeClaudeClient> ai_ = std::make_shared<FakeClaudeClient>();
    TemporaryFolder ledger_;
};

// The cases also fix the order of the checks: app first, then field, then the target locales. With
// only an app given, the missing field is reported although the targets are missing too.
TEST_F(TranslateFieldToolTest, ArgumentErrorsComeBeforeAnyRequest) {
    const std::string noApp = "Invalid argument: missing required string 'app'";
    const std::string noField = "Invalid argument: missing required string 'field'";
    const std::string noTargets = "Invalid argument: target_locales must include at least one locale";
    // An app of blanks counts as missing, but an empty field or source_locale is an invalid value
    // and gets its own message. In a list the first bad item is named by its index: [1,null,true]
    // fails at 0, while ["de-de","xx"] passes the lower-case code and fails at 1.
    const std::pair<const char*, std::string> cases[] = {
        {R"({})", noApp},
        {R"({"app":" \n","field":"name","target_locales":["de-DE"]})", noApp},
        {R"({"app":7,"field":"name"})", "Invalid argument: app must be a string"},
        {R"({"app":"Notes"})", noField},
        {R"({"app":"Notes","field":"","target_locales":["de-DE"]})",
         "Invalid argument: field '' is not one of name / subtitle / description / keywords / "
         "promotionalText / "
         "whatsNew"},
        {R"({"app":"Notes","field":"Keywords"})",
         "Invalid argument: field 'Keywords' is not one of name / subtitle / description / keywords / "
         "promotionalText / whatsNew"},
        {R"({"app":"Notes","field":"name"})", noTargets},
        {R"({"app":"Notes","field":"name","target_locales":[]})", noTargets},
        {R"({"app":"Notes","field":"name","target_locales":[1,null,true]})",
         "Invalid argument: target_locales[0] must be a string"},
        {R"({"app":"Notes","field":"name","target_locales":"de-DE"})",
         "Invalid argument: target_locales must be an array of strings"},
        {R"({"app":"Notes","field":"name","target_locales":["de-de","xx"]})",
         "Invalid argument: target_locales[1] 'xx' is not an App Store Connect locale; nearest: ca, cs, da, "
         "el"},
        {R"({"app":"Notes","field":"name","source_locale":"","target_locales":["de-DE"]})",
         "Invalid argument: source_locale '' is not an App Store Connect locale; nearest: ca, cs, da, el"},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(error(arguments), expected) << arguments;
    // Rejected arguments must cost nothing: no ASC call, no AI request and no ledger file, not
    // even one holding a zero.
    EXPECT_TRUE(asc_.calls().empty());
    EXPECT_TRUE(ai_->requests().empty());
    EXPECT_FALSE(std::filesystem::exists(ledger_.path() / TokenLedger::fileName));
}

// The check comes before the first AI request and does not depend on apply. The message uses the
// field's result name, so a call for whatsNew reports releaseNotes.
TEST_F(TranslateFieldToolTest, EmptySourceFailsBeforeAnyAIRequest) {
    const std::pair<const char*, std::string> cases[] = {
        // The en-US localization exists but has no subtitle.
        {R"({"app":"Notes","field":"subtitle","target_locales":["de-DE"]})", "en-US / subtitle"},
        // Release notes of blanks only, asked for under their other name.
        {R"({"app":"Notes","field":"whatsNew","source_locale":"it","target_locales":["de-DE"],"apply":true})",
         "it / releaseNotes"},
        {R"({"app":"Notes","field":"releaseNotes","source_locale":"it","target_locales":["de-DE"]})",
         "it / releaseNotes"},
    };
    for (const auto& [arguments, source] : cases) {
        EXPECT_EQ(error(arguments),
                  "Source locale unavailable: " + source + " is empty on ASC — nothing to translate")
            << arguments;
    }

    // Without an app info there is no name, with or without writing back.
    asc_.setHandler<AppInfo>("getEditableAppInfo", [](const JSON&) { return AppInfo{}; });
    // The subtitle case above has already listed the app info localizations. Without clearing the
    // record, the zero counts below would include those earlier calls.
    asc_.clearCalls();
    EXPECT_EQ(error(R"({"app":"Notes","field":"name","target_locales":["de-DE"],"apply":true})"),
              "Source locale unavailable: en-US / name is empty on ASC — nothing to translate");
    // With no app info there is nothing whose localizations could be listed, so that request must
    // not be made at all.
    EXPECT_EQ(asc_.callCount("getAppInfoLocalizations"), 0u);
    EXPECT_EQ(asc_.callCount("getEditableAppStoreVersion"), 0u);  // no write context was loaded

    EXPECT_TRUE(ai_->requests().empty());
    EXPECT_FALSE(std::filesystem::exists(ledger_.path() / TokenLedger::fileName));
}

// An app written in en-GB has no en-US texts: without a source_locale its primary locale is the source.
TEST_F(TranslateFieldToolTest, TheSourceLocaleDefaultsToTheAppsPrimaryLocale) {
    // Only en-GB and de-DE exist here. A source fixed to en-US would find no subtitle and fail, so
    // a successful run proves that the app's primary locale was used.
    asc_.setHandler<Apps>("getApps", [](const JSON&) {
        auto app = testing::app("100", "Notes", "com.x.notes");
        app.attributes.primaryLocale = "en-GB";
        return Apps{app};
    });
    asc_.setHandler<InfoLocs>("getAppInfoLocalizations", [](const JSON&) {
        return InfoLocs{infoLoc("il-gb", "en-GB", "Notes", "Jot it down, mate"),
                        infoLoc("il-de", "de-DE", "Notizen", "Alt")};
    });
    ai_->reply("Schnell notiert", 12, 4);

    const JSON result = run(R"({"app":"Notes","field":"subtitle","target_locales":["de-DE"]})");

    EXPECT_EQ(result["source"], (JSON{{"locale", "en-GB"}, {"value", "Jot it down, mate"}}));
    ASSERT_EQ(ai_->requests().size(), 1u);
    // Built by hand because expectedRequest always names en-US as the source.
    const auto prompt = PromptBuilder().translatePrompt("Jot it down, mate", "en-GB", "de-DE",
                                                        FieldType::subtitle, "", {}, {}, std::nullopt);
    EXPECT_EQ(ai_->requests()[0].messages,
              (std::vector<ClaudeRequest::Message>{ClaudeRequest::Message::user(prompt.user)}));
    // Given, the source locale stands.
    EXPECT_EQ(
        error(R"({"app":"Notes","field":"subtitle","source_locale":"en-US","target_locales":["de-DE"]})"),
        "Source locale unavailable: en-US / subtitle is empty on ASC — nothing to translate");
}

// Covers a reply that needs no second request, and also the complete shape of a successful result.
TEST_F(TranslateFieldToolTest, ReplyWithinTheLimitIsTakenAfterTrimmingWithoutRetry) {
    // 29 letters and a flag: 30 characters, exactly the name limit.
    const std::string thirty = std::string(29, 'n') + "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
    // With its white space the reply is 34 characters, over the limit of 30. Had the length been
    // checked before trimming, a retry would have followed and taken the French answer queued
    // next.
    ai_->reply("\n\n" + thirty + " \n", 40, 9);
    ai_->reply("Notes FR", 3, 2);
    const JSON result = run(R"({"app":"notes","field":"name","target_locales":["de-DE","fr-FR"],
        "brand_voice":"warm","protected_terms":["Notes"]})");

    const std::vector<std::string> terms{"Notes"};
    // One request for each locale, in the order of the targets, with brand voice and protected
    // terms passed to both. The missing previous length shows that neither is a retry.
    EXPECT_EQ(ai_->requests(),
              (std::vector<ClaudeRequest>{
                  expectedRequest("Notes", "de-DE", FieldType::name, std::nullopt, "warm", terms),
                  expectedRequest("Notes", "fr-FR", FieldType::name, std::nullopt, "warm", terms)}));
    // The flag is two code points and eight bytes but one visible character, so 30 is a count of
    // graphemes. Comparing the whole entry also fails if a key is added or dropped.
    EXPECT_EQ(result["translations"][0], (JSON{{"locale", "de-DE"},
                                               {"value", thirty},
                                               {"characterCount", 30},
                                               {"limit", 30},
                                               {"wasTruncated", false},
                                               {"overLimit", false},
                                               {"tokensIn", 40},
                                               {"tokensOut", 9},
                                               {"applied", false},
                                               {"warning", nullptr}}));
    EXPECT_EQ(result["translations"][1]["value"], "Notes FR");
    // The call asked for "notes"; the result carries the name as the app itself spells it.
    EXPECT_EQ(result["app"], (JSON{{"name", "Notes"}, {"bundleId", "com.x.notes"}}));
    EXPECT_EQ(result["field"], "name");
    EXPECT_EQ(result["source"], (JSON{{"locale", "en-US"}, {"value", "Notes"}}));
    EXPECT_EQ(result["applied"], false);
    EXPECT_EQ(
        result["usage"],
        (JSON{{"monthlyUsed", 2}, {"month", UsageLedgerBlob::thisMonth()}, {"source", "unlimited (v1.0)"}}));
    EXPECT_EQ(result["summary"],
              "Translated name from en-US into 2 locale(s). Review then call again with apply: true to push "
              "to ASC.");
    // The seven keys are app, field, source, translations, applied, usage and summary. A new key
    // has to be added here on purpose.
    EXPECT_EQ(result.size(), 7u);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(asc_.callCount("getEditableAppStoreVersion"), 0u);  // name is app-level
}

// One row of the retry table: the two replies in the order they are given, then the value and
// flags expected in the result. The label becomes part of the test name, so it must be unique and
// made of letters, digits or underscores.
struct RetryCase {
    std::string label;
    std::string first;
    std::string retry;
    std::string value;
    bool wasTruncated;
    std::optional<std::string> warning;
};

// GoogleTest finds this function through the type's namespace and prints the label in its messages
// instead of the raw bytes of the struct.
void PrintTo(const RetryCase& c, std::ostream* os) {
    *os << c.label;
}

// The base fixture is already a ::testing::Test, so only the parameter interface is added.
// Deriving from TestWithParam as well would bring in a second Test base.
class TranslateFieldRetryTest : public TranslateFieldToolTest,
                                public ::testing::WithParamInterface<RetryCase> {};

TEST_P(TranslateFieldRetryTest, OverLimitReplyIsRetriedOnceThenCut) {
    const RetryCase& c = GetParam();
    ai_->reply(c.first, 10, 5);
    ai_->reply(c.retry, 7, 3);
    const JSON result = run(R"({"app":"Notes","field":"name","target_locales":["de-DE"]})");

    // The retry prompt carries the length of the rejected reply, 31 in the RetryFits case. It is
    // measured in graphemes, like the limit.
    const auto firstLength = static_cast<long long>(text::graphemeCount(c.first));
    // Two requests are the maximum for a locale: in three of the four cases the second reply is
    // also too long, and still no third request follows.
    EXPECT_EQ(ai_->requests(),
              (std::vector<ClaudeRequest>{expectedRequest("Notes", "de-DE", FieldType::name, std::nullopt),
                                          expectedRequest("Notes", "de-DE", FieldType::name, firstLength)}));
    const JSON& entry = result["translations"][0];
    EXPECT_EQ(entry["value"], c.value);
    EXPECT_EQ(entry["characterCount"], static_cast<std::int64_t>(text::graphemeCount(c.value)));
    EXPECT_EQ(entry["wasTruncated"], c.wasTruncated);
    EXPECT_EQ(entry["overLimit"], false);
    // A missing warning must be present as null in the result, which is what an empty JSON value
    // compares equal to.
    EXPECT_EQ(entry["warning"], c.warning ? JSON(*c.warning) : JSON());
    // The tokens of a discarded reply still count: 10 + 7 in and 5 + 3 out, whichever text was
    // kept.
    EXPECT_EQ(entry["tokensIn"], 17);  // both requests
    EXPECT_EQ(entry["tokensOut"], 8);
}

// The number in the text is the limit of the name field, so this constant serves only tests that
// translate a name.
const std::string kTrimmed = "Trimmed to fit 30 chars at a word boundary — review before pushing.";

// The cuts in numbers: words(6) has 35 characters and its first 30 are five words and a blank.
// Trimming leaves 29, and dropping the last word leaves words(4) with 23. The Notes sentence has
// 34 characters and its first 30 end inside "everyone"; the expected result goes back to the
// comma, not just to the last blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslateFieldRetryTest,
    ::testing::Values(
        // One character over the limit asks again; a fitting retry is taken as it is.
        RetryCase{"RetryFits", std::string(31, 'x'), std::string(30, 'y'), std::string(30, 'y'), false,
                  std::nullopt},
        // A longer retry leaves the first reply. Its first 30 characters end in a blank, which goes, and the
        // cut then falls before the last word.
        RetryCase{"LongerRetryKeepsFirst", words(6), words(7, 'k'), words(4), true, kTrimmed},
        // A retry of the same length also keeps the first; the cut drops the separator.
        RetryCase{"EqualRetryKeepsFirst", "Notes, fast and light for everyone", std::string(34, 'z'), "Notes",
                  true, kTrimmed},
        // A shorter retry that still overshoots is the one cut.
        RetryCase{"ShorterRetryIsCut", words(7), words(6, 'k'), words(4, 'k'), true, kTrimmed}),
    [](const ::testing::TestParamInfo<RetryCase>& info) { return info.param.label; });

// The answers are used up across locales: fr-FR takes the first, ja takes two because of its
// retry, and fr-CA and it take one each. A failure ends only its own locale, and the following
// ones are still tried.
TEST_F(TranslateFieldToolTest, FailedAIRequestsGiveErrorEntriesAndStillCountEveryLocale) {
    ai_->fail(ClaudeError::rateLimited(5.0));
    ai_->reply(std::string(31, 'x'));  // over the limit, and then the retry fails: the first is dropped
    ai_->fail(ClaudeError::network("offline"));
    ai_->reply("Bloc-notes");
    ai_->reply(" \n\t ");
    const JSON result = run(R"({"app":"Notes","field":"subtitle","source_locale":"de-DE",
        "target_locales":["fr-FR","ja","fr-CA","it"]})");

    EXPECT_EQ(ai_->requests().size(), 5u);
    // A failed entry has exactly these four keys. Comparing the whole object shows that counts,
    // limits and token numbers are left out and not reported as zero.
    const auto failed = [](const char* locale, const char* error) {
        return JSON{{"locale", locale}, {"value", ""}, {"applied", false}, {"error", error}};
    };
    const JSON& translations = result["translations"];
    ASSERT_EQ(translations.size(), 4u);
    EXPECT_EQ(translations[0], failed("fr-FR", "Kestrio rate-limited. Retry in 5s."));
    EXPECT_EQ(translations[1], failed("ja", "Network failure talking to Kestrio: offline"));
    EXPECT_EQ(translations[2]["value"], "Bloc-notes");
    // A reply of white space only is trimmed to nothing and treated as a failure. Otherwise an
    // empty subtitle could be written over an existing one.
    EXPECT_EQ(translations[3], failed("it", "Kestrio returned an empty response."));
    // A partial success keeps its report.
    EXPECT_EQ(
        result["summary"],
        "Translated subtitle from de-DE into 4 locale(s). Review then call again with apply: true to push "
        "to ASC.");
    // The ledger counts target locales, not requests or successes: five requests were sent and one
    // locale was translated, yet the count is 4.
    EXPECT_EQ(result["usage"]["monthlyUsed"], 4);
}

// When no locale succeeds there is no report to return, so the outcome is a plain error text. The
// failure quoted is that of the first target in the list, and apply must not lead to a write.
TEST_F(TranslateFieldToolTest, NoLocaleTranslatedIsAnErrorNamingTheFirstFailure) {
    ai_->fail(ClaudeError::network("offline"));
    ai_->fail(ClaudeError::rateLimited(5.0));
    const auto outcome =
        tool(ledger_.path())
            .run(asc_, JSONValue::parse(R"({"app":"Notes","field":"subtitle","source_locale":"de-DE",
        "target_locales":["fr-FR","ja"],"apply":true})"));
    EXPECT_TRUE(outcome.isError());
    EXPECT_EQ(outcome.text,
              "Translated none of 2 locale(s) of subtitle from de-DE. First failure, fr-FR: Network failure "
              "talking to Kestrio: offline");
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(ledgerCount(ledger_.path()), 2);  // the work is still counted
}

// Covers three results in one call: an update of an existing locale, a create that fails and a
// create that succeeds. The failure in the middle must not keep fr-FR from being pushed.
TEST_F(TranslateFieldToolTest, WriteBackSendsOnlyTheFieldAndReportsAPartialPush) {
    const ASCError conflict = ASCError::httpStatus(409, "duplicate");
    // A queued failure is used once. German is an update, so the first create is the Japanese one
    // and takes it; the French create then succeeds.
    asc_.enqueueFailure("createAppStoreVersionLocalization", conflict);
    ai_->reply("Fehlerbehebungen.");
    // The first reply is one character over the limit. Its retry, with 4003, is longer still, so
    // the first reply is kept and cut. Its first 4000 characters end in a blank; with that blank
    // and the last word gone, 799 words remain, 799 * 5 - 1 = 3994 characters.
    const std::string overLimit = repeated("abcd ", 800) + "x";  // 4001 characters
    ai_->reply(overLimit);
    ai_->reply(overLimit + "yy");
    ai_->reply("Corrections.");
    const JSON result =
        run(R"({"app":"Notes","field":"whatsNew","target_locales":["de-DE","ja","fr-FR"],"apply":true})");

    EXPECT_EQ(result["field"], "releaseNotes");
    EXPECT_EQ(result["source"]["value"], "Bug fixes.");
    EXPECT_EQ(result["summary"],
              "Translated releaseNotes from en-US into 3 locale(s) — pushed 2 of 3 locale(s) to ASC (IOS).");
    const JSON& entries = result["translations"];
    EXPECT_EQ(entries[0]["applied"], true);
    EXPECT_EQ(entries[0]["warning"], nullptr);
    // The failed write replaces the trimming warning; the cut text and its counts stay.
    const std::string cut = text::trimmedWhiteSpace(repeated("abcd ", 799));
    EXPECT_EQ(entries[1]["value"], cut);
    EXPECT_EQ(entries[1]["characterCount"], 3994);
    EXPECT_EQ(entries[1]["wasTruncated"], true);
    // The sum over both requests for this locale, although the retry was thrown away.
    EXPECT_EQ(entries[1]["tokensIn"], 20);
    EXPECT_EQ(entries[1]["applied"], false);
    EXPECT_EQ(entries[1]["warning"], "push failed: " + conflict.description());
    EXPECT_EQ(entries[2]["applied"], true);

    const auto updates = asc_.calls("updateAppStoreVersionLocalization");
    ASSERT_EQ(updates.size(), 1u);
    // Fields that were not translated are passed as null and not with their current text. Sending
    // old values back could overwrite a change made elsewhere in the meantime.
    EXPECT_EQ(updates[0].arguments, (JSON{{"id", "vl-de"},
                                          {"description", nullptr},
                                          {"keywords", nullptr},
                                          {"promotionalText", nullptr},
                                          {"whatsNew", "Fehlerbehebungen."},
                                          {"supportUrl", nullptr},
                                          {"marketingUrl", nullptr}}));
    const auto creates = asc_.calls("createAppStoreVersionLocalization");
    ASSERT_EQ(creates.size(), 2u);
    // The text reported in the result is the text that was sent, even though this write failed.
    EXPECT_EQ(creates[0].arguments["whatsNew"], cut);
    EXPECT_EQ(creates[1].arguments, (JSON{{"versionId", "v1"},
                                          {"locale", "fr-FR"},
                                          {"description", nullptr},
                                          {"keywords", nullptr},
                                          {"promotionalText", nullptr},
                                          {"whatsNew", "Corrections."},
                                          {"supportUrl", nullptr},
                                          {"marketingUrl", nullptr}}));
    // The context is loaded for every field kind, app info included.
    EXPECT_EQ(asc_.callCount("getEditableAppInfo"), 1u);
}

TEST_F(TranslateFieldToolTest,
       NameWriteBackUsesTheSnapshotTakenBeforeTheFirstLocaleAndALocaleListedTwiceOnce) {
    // Only two answers are queued for three listed targets, because the second fr-FR must not ask
    // again.
    ai_->reply("Sous-titre");
    ai_->reply("Untertitel");
    const JSON result = run(R"({"app":"Notes","field":"subtitle","source_locale":"de-DE",
        "target_locales":["fr-FR","de-DE","fr-FR"],"apply":true,"platform":"macos"})");

    // Subtitle belongs to the app and not to a version, so the summary names no platform, unlike
    // the version fields, which end in "(IOS)".
    EXPECT_EQ(result["summary"], "Translated subtitle from de-DE into 2 locale(s) — pushed to ASC.");
    const JSON created{
        {"appInfoId", "info-1"},       {"locale", "fr-FR"},           {"name", nullptr},
        {"subtitle", "Sous-titre"},    {"privacyPolicyUrl", nullptr}, {"privacyChoicesUrl", nullptr},
        {"privacyPolicyText", nullptr}};
    // The locale created by the first write is not in the snapshot; listed again, it is not created again.
    std::vector<std::pair<std::string, JSON>> expected{
        {"createAppInfoLocalization", created},
        {"updateAppInfoLocalization", JSON{{"id", "il-de"}, {"name", nullptr}, {"subtitle", "Untertitel"}}}};
    std::vector<std::pair<std::string, JSON>> actual;
    for (const auto& call : asc_.calls()) {
        if (call.operation.starts_with("create") || call.operation.starts_with("update"))
            actual.emplace_back(call.operation, call.arguments);
    }
    EXPECT_EQ(actual, expected);
    // The version is looked up even for a subtitle, since the write context is loaded whole. This
    // is also where "macos" can be seen turned into the platform value ASC uses.
    EXPECT_EQ(asc_.calls("getEditableAppStoreVersion").at(0).arguments["platform"], "MAC_OS");
    EXPECT_EQ(result["usage"]["monthlyUsed"], 2);
    EXPECT_EQ(ai_->requests().size(), 2u);
}

TEST_F(TranslateFieldToolTest, AppInfoMissingAtWriteTimeIsAPushFailure) {
    // The app info is asked for twice in an applying call, once for the source text and once for
    // the write context. The two queued answers let it disappear between them.
    asc_.enqueueAnswer("getEditableAppInfo", AppInfo(testing::appInfo("info-1")));  // read the source
    asc_.enqueueAnswer("getEditableAppInfo", AppInfo{});  // gone when the context is loaded
    ai_->reply("Notizen");
    const JSON result = run(R"({"app":"Notes","field":"name","target_locales":["de-DE"],"apply":true})");

    // The translation succeeded, so the call as a whole is no error: the text stays in the entry
    // and the failed push appears only as a warning.
    const JSON& entry = result["translations"][0];
    EXPECT_EQ(entry["value"], "Notizen");
    EXPECT_EQ(entry["applied"], false);
    EXPECT_EQ(entry["warning"],
              "push failed: Invalid argument: no editable appInfo — cannot push name/subtitle for de-DE");
    EXPECT_EQ(result["summary"],
              "Translated name from en-US into 1 locale(s) — no locales pushed (all failed).");
    // The single call is the one that read the source. With the app info gone, loading the write
    // context does not list localizations again.
    EXPECT_EQ(asc_.callCount("getAppInfoLocalizations"), 1u);
}

TEST_F(TranslateFieldToolTest,
       WithoutAnEditableVersionTheSourceComesFromTheRecentListingButNothingIsWritten) {
    // Reading may fall back to a version that can no longer be edited, but writing may not. The
    // same arguments therefore work without apply and fail with it.
    asc_.setHandler<std::optional<Version>>("getEditableAppStoreVersion",
                                            [](const JSON&) { return std::nullopt; });
    // The Mac version comes first in the list but does not fit the default platform, so the
    // expected choice is "live", the first iOS entry, and not "old".
    asc_.setHandler<Versions>("getRecentAppStoreVersions", [](const JSON&) {
        return Versions{version("mac", "MAC_OS"), version("live", "IOS"), version("old", "IOS")};
    });
    // Puts the version id into the text, so the source value in the result shows which version was
    // read.
    asc_.setHandler<VersionLocs>("getAppStoreVersionLocalizations", [](const JSON& arguments) {
        return VersionLocs{versionLoc("vl", "en-US", "Text of " + arguments["versionId"].get<std::string>())};
    });
    ai_->reply("Text");
    const JSON result = run(R"({"app":"Notes","field":"description","target_locales":["de-DE"]})");
    EXPECT_EQ(result["source"]["value"], "Text of live");
    EXPECT_EQ(ai_->requests().at(0),
              expectedRequest("Text of live", "de-DE", FieldType::description, std::nullopt));

    EXPECT_EQ(error(R"({"app":"Notes","field":"description","target_locales":["de-DE"],"apply":true})"),
              "No editable App Store version for this app — there's nothing to read or write.");
    // The write context is needed before the first translation, so the second call fails without
    // asking the AI service. The one request is that of the call before.
    EXPECT_EQ(ai_->requests().size(), 1u);
    EXPECT_EQ(ledgerCount(ledger_.path()), 1);  // the failed call recorded nothing
}

// Codes are brought to their standard spelling before duplicates are removed: de-DE, de_de and
// DE-DE differ only in case and separator and become one target, and fr-fr is reported as fr-FR.
TEST_F(TranslateFieldToolTest, CodesThatSpellOneLocaleAreTranslatedBilledAndWrittenOnce) {
    ai_->reply("Eine feine App.");
    ai_->reply("Une belle app.");
    const JSON result = run(
        R"({"app":"Notes","field":"description","target_locales":["de-DE","de_de","fr-fr","DE-DE"],"apply":true})");
    // The source text arrives without the blanks around it in the fixture, so the trimming happens
    // before the prompt is built.
    EXPECT_EQ(ai_->requests(),
              (std::vector<ClaudeRequest>{
                  expectedRequest("A fine app.", "de-DE", FieldType::description, std::nullopt),
                  expectedRequest("A fine app.", "fr-FR", FieldType::description, std::nullopt)}));
    ASSERT_EQ(result["translations"].size(), 2u);
    EXPECT_EQ(result["translations"][0]["locale"], "de-DE");
    EXPECT_EQ(result["translations"][1]["locale"], "fr-FR");
    EXPECT_EQ(result["usage"]["monthlyUsed"], 2);
    EXPECT_EQ(result["summary"], "Translated description from en-US into 2 locale(s) — pushed to ASC (IOS).");
    // One write for each distinct locale. Had the repeated German codes been kept, further updates
    // would appear here.
    const auto sent = writes();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].starts_with("updateAppStoreVersionLocalization")) << sent[0];
    EXPECT_TRUE(sent[1].starts_with("createAppStoreVersionLocalization")) << sent[1];
}

// A locale counts once within a call but again in a later call: two targets give 2, and asking for
// fr-FR a second time gives 3.
TEST_F(TranslateFieldToolTest, LedgerCountsEveryTargetOnceAndAnUnwritableLedgerReadsZero) {
    ai_->reply("Eins");
    ai_->reply("Zwei");
    const JSON twice = run(R"({"app":"Notes","field":"description","target_locales":["de-DE","fr-FR"]})");
    EXPECT_EQ(twice["translations"].size(), 2u);
    EXPECT_EQ(twice["usage"]["monthlyUsed"], 2);
    ai_->reply("Drei");
    EXPECT_EQ(
        run(R"({"app":"Notes","field":"description","target_locales":["fr-FR"]})")["usage"]["monthlyUsed"],
        3);
    EXPECT_EQ(ledgerCount(ledger_.path()), 3);

    // The temporary stream is closed at the end of this statement, so the file is there before the
    // tool runs. A ledger path below a regular file can be neither opened nor created.
    std::ofstream(ledger_.path() / "blocker") << "a file where the ledger's folder would go";
    ai_->reply("Quatre");
    const auto outcome = tool(ledger_.path() / "blocker" / "ledger")
                             .run(asc_, JSONValue::parse(R"({"app":"Notes","field":"description",
                                 "target_locales":["fr-FR"]})"));
    // Bookkeeping must not cost the user a finished translation, so the call succeeds and reports
    // a usage of 0. The ledger in the usual folder keeps its 3.
    ASSERT_FALSE(outcome.isError()) << outcome.text;
    EXPECT_EQ(JSON::parse(outcome.text)["usage"]["monthlyUsed"], 0);
    EXPECT_EQ(ledgerCount(ledger_.path()), 3);
}

// The whole road: registry, real clients and transports, stand-ins checking tokens and signatures.
class TranslateFieldRegistryTest : public ::testing::Test {
protected:
    static constexpr const char* kSecret = "stand-in-secret";

    void SetUp() override {
        asc_.serveDocument("GET", "/v1/apps",
                           resourceList("apps", {{"100", {{"name", "Notes"}, {"bundleId", "com.x.notes"}}}}));
        asc_.serveDocument(
            "GET", "/v1/apps/100/appStoreVersions",
            resourceList("appStoreVersions",
                         {{"v1", {{"platform", "IOS"}, {"appStoreState", "PREPARE_FOR_SUBMISSION"}}}}));
        asc_.serveDocument("GET", "/v1/appStoreVersions/v1/appStoreVersionLocalizations",
                           resourceList("appStoreVersionLocalizations",
                                        {{"vl-en", {{"locale", "en-US"}, {"description", "A notes app."}}},
                                         {"vl-de", {{"locale", "de-DE"}, {"description", "Alt"}}}}));
        // The list is empty, but it has to be served: an applying call loads the app info even
        // when it translates a description.
        asc_.serveDocument("GET", "/v1/apps/100/appInfos", resourceList("appInfos", {}));
        // Only vl-de can be patched and only new localizations can be posted. The POST is answered
        // with 201, the HTTP status for a created resource.
        asc_.serveDocument("PATCH", "/v1/appStoreVersionLocalizations/vl-de",
                           resourceDocument("appStoreVersionLocalizations", "vl-de", {{"locale", "de-DE"}}));
        asc_.serveDocument("POST", "/v1/appStoreVersionLocalizations",
                           resourceDocument("appStoreVersionLocalizations", "vl-fr", {{"locale", "fr-FR"}}),
                           201);
    }

    ToolRegistry registry() {
        // The delay function gives zero seconds whatever it is passed, so a retry in the client
        // would not slow the tests down.
        auto claude = std::make_shared<ClaudeClient>(
            "", ai_.baseURL(), CurlHTTPClient::shared(), 3, [](std::int64_t) { return Seconds(0); },
            std::make_shared<vantrel::testing::RecordingSleeper>());
        // The lambda holds its own share of the client, so the client lives on after this function
        // returns, for as long as the registry keeps the lambda.
        return testing::standInRegistry(asc_, [claude] {
            return AIClientAndModel{claude, std::string(KestrioConfig::defaultModel)};
        });
    }

    // The ledger's default directory lies below this temporary home, so these tests do not touch
    // the real user's count. Members are built in order, which puts home and environment in place
    // before SetUp and before a registry exists.
    vantrel::testing::TemporaryHome home_;
    vantrel::testing::ScopedEnvironment secret_{"VANTREL_AI_PROXY_SECRET", std::string(kSecret)};
    vantrel::testing::StandInAIService ai_{kSecret};
    vantrel::testing::StandInASC asc_;
};

TEST_F(TranslateFieldRegistryTest, TranslatesAndWritesBackThroughTheStandIns) {
    ai_.reply("Eine Notizen-App.", 12, 7);
    ai_.reply("\nUne app de notes.\n", 11, 6);
    auto tools = registry();
    const auto outcome = tools.invoke(
        "vantrel_translate_field",
        JSONValue::parse(
            R"({"app":"Notes","field":"description","target_locales":["de-DE","fr-FR"],"apply":true})"));
    ASSERT_FALSE(outcome.isError()) << outcome.text;
    const JSON result = JSON::parse(outcome.text);
    EXPECT_EQ(result["summary"], "Translated description from en-US into 2 locale(s) — pushed to ASC (IOS).");
    EXPECT_EQ(result["translations"][0]["tokensIn"], 12);
    EXPECT_EQ(result["translations"][1]["value"], "Une app de notes.");
    EXPECT_EQ(result["translations"][1]["applied"], true);

    const auto arrivals = ai_.arrivals();
    ASSERT_EQ(arrivals.size(), 2u);
    for (const auto& arrival : arrivals) {
        EXPECT_TRUE(arrival.signatureValid && arrival.bodyValid) << arrival.problem;
        EXPECT_EQ(arrival.body["model"], "openai/gpt-4.1-mini");
        EXPECT_EQ(arrival.body["max_tokens"], 1024);
    }

    // Reads are left out so that the checks depend only on the writes and not on how many lookups
    // came before them. Only the data part of each body is kept.
    std::vector<JSON> writes;
    for (const auto& request : asc_.requests()) {
        if (request.method != "GET")
            writes.push_back(JSON{{"method", request.method},
                                  {"path", request.path},
                                  {"data", JSON::parse(request.body)["data"]}});
    }
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0]["path"], "/v1/appStoreVersionLocalizations/vl-de");
    // This is where the null fields of the fake client's calls end up: they are left out of the
    // body. The PATCH carries the description alone, and the POST adds just the locale.
    EXPECT_EQ(writes[0]["data"]["attributes"], (JSON{{"description", "Eine Notizen-App."}}));
    EXPECT_EQ(writes[1]["method"], "POST");
    EXPECT_EQ(writes[1]["data"]["attributes"],
              (JSON{{"locale", "fr-FR"}, {"description", "Une app de notes."}}));
    EXPECT_EQ(writes[1]["data"]["relationships"]["appStoreVersion"]["data"]["id"], "v1");
    EXPECT_TRUE(asc_.tokenFaults().empty());

    // The count is read from the default directory, since the registry builds the tool without a
    // folder given by the test. Two targets give 2.
    EXPECT_EQ(ledgerCount(TokenLedger::defaultDirectory()), 2);
    EXPECT_EQ(TokenLedger::defaultDirectory(), home_.dataHome() / "Pondrel" / "com.quenlow.pondrel");
}

// An answer the service cut off at its length limit or withheld by a filter is an error of its locale,
// named with the reason, and never pushed; the normal answer beside them is.
TEST_F(TranslateFieldRegistryTest, AnAnswerTheServiceStoppedIsALocalesErrorAndIsNotPushed) {
    // Answers are chosen by a phrase in the prompt, so each locale gets its own whatever the order
    // of the requests. The first two carry text as well as a finish reason, which shows that
    // partial text is dropped and not used.
    ai_.replyWhenAsked("from en-US to ja", "\u30E1\u30E2\u30A2\u30D7\u30EA\u3001", "length");
    ai_.replyWhenAsked("from en-US to he", "I", "content_filter");
    ai_.replyWhenAsked("from en-US to de-DE", "Eine Notizen-App.");
    auto tools = registry();
    const auto outcome = tools.invoke(
        "vantrel_translate_field",
        JSONValue::parse(
            R"({"app":"Notes","field":"description","target_locales":["ja","he","de-DE"],"apply":true})"));
    ASSERT_FALSE(outcome.isError()) << outcome.text;
    const JSON result = JSON::parse(outcome.text);
    const JSON& entries = result["translations"];
    // A stopped answer has the same four-key entry as any other failed locale, and apply continues
    // with the locales that did get a normal answer.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], (JSON{{"locale", "ja"},
                                {"value", ""},
                                {"applied", false},
                                {"error",
                                 "Kestrio's answer was cut off at its length limit (finish reason "
                                 "\"length\"), so it was not used."}}));
    EXPECT_EQ(entries[1]["error"],
              "Kestrio's answer was withheld by a content filter (finish reason \"content_filter\"), so it "
              "was not used.");
    EXPECT_EQ(entries[2]["applied"], true);
    EXPECT_EQ(
        result["summary"],
        "Translated description from en-US into 3 locale(s) \u2014 pushed 1 of 3 locale(s) to ASC (IOS).");
    std::vector<std::string> written;
    for (const auto& request : asc_.requests()) {
        if (request.method != "GET")
            written.push_back(request.method + " " + request.path);
    }
    // The one PATCH is for German. Had the unfinished texts been pushed, ja and he would appear
    // here as POST requests, since neither has a localization yet.
    EXPECT_EQ(written, std::vector<std::string>{"PATCH /v1/appStoreVersionLocalizations/vl-de"});
    EXPECT_EQ(ai_.arrivals().size(), 3u);  // neither is asked again
}

// The registry turns the exception for a bad argument into an error outcome with the same text, so
// its caller handles both kinds of failure alike.
TEST_F(TranslateFieldRegistryTest, ArgumentErrorsAndAIFailuresComeBackAsTheirTexts) {
    auto tools = registry();
    const auto missing = tools.invoke("vantrel_translate_field", JSONValue::parse(R"({"app":"Notes"})"));
    EXPECT_TRUE(missing.isError());
    EXPECT_EQ(missing.text, "Invalid argument: missing required string 'field'");

    ai_.unauthorized("bad token");
    const auto outcome =
        tools.invoke("vantrel_translate_field",
                     JSONValue::parse(R"({"app":"Notes","field":"description","target_locales":["ja"]})"));
    EXPECT_TRUE(outcome.isError());
    EXPECT_EQ(outcome.text,
              "Translated none of 1 locale(s) of description from en-US. First failure, ja: Kestrio is not "
              "available: bad token");
    EXPECT_EQ(ai_.arrivals().size(), 1u);  // the client does not retry a refusal
    // Only the second call counts: it reached the AI service and was refused. The first stopped at
    // its arguments and recorded nothing.
    EXPECT_EQ(ledgerCount(TokenLedger::defaultDirectory()), 1);
}

}  // namespace
}  // namespace vantrel::mcp
