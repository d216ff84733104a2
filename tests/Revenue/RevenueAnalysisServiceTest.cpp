/*
 * Checks how revenue figures are turned into a prompt for a language model and how its reply is
 * read back as a typed result. The user prompt tests compare whole texts, so spacing, section
 * order and number formats are all fixed by them. The analysis tests queue replies on a fake
 * client, call analyze, and look at the request it recorded, the result or the error thrown. The
 * fixture sets ICU's default locale for each test and restores it, since that locale is shared by
 * the whole process.
 */
#include "Core/Revenue/RevenueAnalysisService.hpp"

#include <unicode/locid.h>

#include <chrono>
#include <clocale>

#include <gtest/gtest.h>

#include "Core/AI/ClaudeError.hpp"
#include "Core/Foundation/Text.hpp"
#include "tests/support/FakeClaudeClient.hpp"

namespace vantrel {
namespace {

using Service = RevenueAnalysisService;
using Result = Service::AnalysisResult;
using testing::FakeClaudeClient;

// Noon UTC stays on its date in every zone the tests run in.
TimePoint march(int day) {
    // The base is 1 March 2024, 12:00 UTC, and each further day adds 86,400 s, so march(3) is noon
    // on 3 March.
    return TimePoint(std::chrono::seconds(1709294400 + (day - 1) * 86400));
}

Service::RevenueContext basicContext(std::string app, std::string bundle, std::string range,
                                     std::string currency) {
    Service::RevenueContext context;
    context.appName = std::move(app);
    context.bundleId = std::move(bundle);
    context.rangeLabel = std::move(range);
    context.currency = std::move(currency);
    return context;
}

class RevenueAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override {
        UErrorCode status = U_ZERO_ERROR;
        saved_ = icu::Locale::getDefault();
        // The expected prompts hold English dates such as Mar 1, which must not depend on the
        // default locale of the machine.
        icu::Locale::setDefault(icu::Locale("en_US"), status);
    }
    void TearDown() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(saved_, status);
    }

private:
    icu::Locale saved_;
};

TEST_F(RevenueAnalysisTest, TheSystemPromptIsTheFixedText) {
    const std::string& prompt = Service::systemPrompt();
    // Size and line count are fixed, so an edit that changes the length of the prompt has to
    // change these numbers as well; 30 line breaks make 31 lines.
    EXPECT_EQ(prompt.size(), 2506u);
    EXPECT_EQ(std::count(prompt.begin(), prompt.end(), '\n'), 30);
    EXPECT_TRUE(prompt.starts_with("You are a senior App Store revenue analyst."));
    EXPECT_TRUE(prompt.ends_with("  \"confidence\": \"high | medium | low\"\n}"));
    EXPECT_NE(prompt.find("Use words like \"coincided with\",    \"preceded\""), std::string::npos);
}

// Totals are printed even at zero, and the events section stays to say that there were none; the
// other sections vanish when they have no data.
TEST_F(RevenueAnalysisTest, AnEmptyContextGivesTheShortPrompt) {
    const auto context = basicContext("Tally", "com.x.tally", "7 days", "USD");
    EXPECT_EQ(Service::userPrompt(context),
              "App: Tally (com.x.tally)\n"
              "Window: last 7 days\n"
              "Currency: USD\n"
              "\n"
              "Totals (this period vs previous equal-length period):\n"
              "  proceeds:   0.00 (prev 0.00)\n"
              "  units:      0 (prev 0)\n"
              "\n"
              "Events in this window: none recorded.\n"
              "\n"
              "Return the JSON analysis. No prose outside the JSON.");
}

TEST_F(RevenueAnalysisTest, AFullContextPrintsEverySectionInOrder) {
    Service::RevenueContext context;
    context.appName = "Tally";
    context.bundleId = "com.x.tally";
    context.rangeLabel = "30 days";
    context.currency = "EUR";
    context.dailyProceeds = {{march(1), 12.5, 3}, {march(2), 1500, 40}};
    // Prints as 2.35M, and the -2500 below as -2.5k: the suffix goes by size without the sign.
    context.totalProceeds = 2345678;
    context.previousTotalProceeds = -2500;
    context.totalUnits = 43;
    context.previousTotalUnits = 50;
    context.topCountries = {{"US", 999.5, 62.26}};
    context.topSKUs = {{"tally.pro", "Tally Pro", 10, 100}};
    // An empty note, as on the second event, drops the dash with it, so that line ends after 2.0.
    context.events = {{march(3), "push", "Keywords", std::string("en-US")}, {march(4), "release", "2.0", ""}};
    // Set but empty, so the Active filter line is still printed; only an unset label leaves it
    // out.
    context.activeFilterLabel = "";
    context.funnel = Service::FunnelTotals{0, 10, 0, 3};
    // 30 / 200 is 15.00%. The second source has 0 impressions, so there is no rate to work out and
    // its line stops after the downloads.
    context.topSources = {{"App Store Search", 200, 30}, {"Web Referrer", 0, 2}};
    EXPECT_EQ(Service::userPrompt(context),
              "App: Tally (com.x.tally)\n"
              "Window: last 30 days\n"
              "Currency: EUR\n"
              "Active filter: \n"
              "\n"
              "Totals (this period vs previous equal-length period):\n"
              "  proceeds:   2.35M (prev -2.5k)\n"
              "  units:      43 (prev 50)\n"
              "\n"
              "Daily proceeds (chronological):\n"
              "  Mar 1: 12.50 (3 units)\n"
              "  Mar 2: 1.5k (40 units)\n"
              "\n"
              "Top countries (this window, by proceeds):\n"
              "  US: 999.50 (62.3%)\n"
              "\n"
              "Top SKUs (this window, by proceeds):\n"
              "  Tally Pro [tally.pro]: 10.00 (100.0%)\n"
              "\n"
              "Discovery + install funnel (totals over the window):\n"
              "  impressions:           0\n"
              "  product page views:    10\n"
              "  first-time downloads:  0\n"
              "  paid units:            3\n"
              "  page view \u2192 first-time download rate: 0.00%\n"
              "\n"
              "Discovery sources (this window):\n"
              "  App Store Search: 200 impressions / 30 downloads \u2014 15.00% impression \u2192 download\n"
              "  Web Referrer: 0 impressions / 2 downloads\n"
              "\n"
              "Events in this window (chronological):\n"
              "  Mar 3 \u00B7 push \u00B7 Keywords \u2014 en-US\n"
              "  Mar 4 \u00B7 release \u00B7 2.0\n"
              "\n"
              "Return the JSON analysis. No prose outside the JSON.");
}

TEST_F(RevenueAnalysisTest, NumbersUseSuffixesByAbsoluteValueWhateverTheLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because the string that setlocale points to may be overwritten by the next call to
    // it.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may be missing; the texts must not change either way
    EXPECT_EQ(Service::formatNumber(999.5), "999.50");
    // From 1,000 on the value is divided and gets one decimal and a k, from 1,000,000 on two
    // decimals and an M; below 1,000 it keeps two decimals and no suffix.
    EXPECT_EQ(Service::formatNumber(1000), "1.0k");
    EXPECT_EQ(Service::formatNumber(-2500), "-2.5k");
    EXPECT_EQ(Service::formatNumber(1234567), "1.23M");
    EXPECT_EQ(Service::formatNumber(-1000000), "-1.00M");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Its strings hold braces and escaped quotes, which the search for the object in a reply must not
// take for structure.
const char* goodObject =
    R"({"summary": "Flat {week}", "findings": [{"title": "Say \"hi\"", "detail": "d", "kind": "positive"}],)"
    R"( "confidence": "medium"})";

TEST_F(RevenueAnalysisTest, SendsOneRequestAndReadsTheReply) {
    auto claude = std::make_shared<FakeClaudeClient>();
    // The blanks and the code fence around the object have to be removed or skipped before it is
    // parsed.
    claude->reply(std::string("  \n```json\n") + goodObject + "\n```\n");
    const Service service(claude, "model-x", 900);
    const Result result = service.analyze(basicContext("A", "b", "7 days", "USD"));
    EXPECT_EQ(result.summary, "Flat {week}");
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_EQ(result.findings[0].title, "Say \"hi\"");
    EXPECT_EQ(result.findings[0].kind, Result::Finding::Kind::positive);
    EXPECT_EQ(result.confidence, Result::Confidence::medium);

    const auto request = claude->requests().at(0);
    EXPECT_EQ(request.model, "model-x");
    EXPECT_EQ(request.maxTokens, 900);
    EXPECT_EQ(request.system, Service::systemPrompt());
    EXPECT_EQ(request.temperature, 0.3);
    EXPECT_EQ(request.responseFormat, "json_object");
    ASSERT_EQ(request.messages.size(), 1u);
    EXPECT_EQ(request.messages[0].role, "user");
    EXPECT_EQ(request.messages[0].content, Service::userPrompt(basicContext("A", "b", "7 days", "USD")));
}

TEST_F(RevenueAnalysisTest, RepliesWithProseAroundTheObjectAreRead) {
    // The open brace after the object must not be taken as part of it.
    EXPECT_EQ(Service::parse(std::string("Here you go: ") + goodObject + " Hope it helps {.").summary,
              "Flat {week}");
    EXPECT_TRUE(Service::parse(R"({"summary":"s","findings":[],"confidence":"low"})").findings.empty());
}

struct MalformedCase {
    const char* name;
    std::string reply;
};

TEST_F(RevenueAnalysisTest, RepliesOutsideTheSchemaAreMalformedAndKeepTheWholeReply) {
    const MalformedCase cases[] = {
        {"capitalised kind",
         R"(x {"summary":"s","findings":[{"title":"t","detail":"d","kind":"Positive"}],"confidence":"low"})"},
        {"missing confidence", R"({"summary":"s","findings":[]})"},
        {"broken JSON", R"({"summary": "s",)"},
        {"no object", "I can't help with that."},
    };
    for (const auto& entry : cases) {
        auto claude = std::make_shared<FakeClaudeClient>();
        // Outer white space is added here and must be gone from raw(), while prose inside the
        // reply, like the x of the first case, stays.
        claude->reply(" " + entry.reply + "\n");
        try {
            Service(claude, "m", 100).analyze({});
            // ADD_FAILURE records the failure and lets the loop go on to the next case; FAIL would
            // leave the test.
            ADD_FAILURE() << entry.name << " was read";
        } catch (const Service::AnalysisError& error) {
            EXPECT_EQ(error.kind(), Service::AnalysisError::Kind::malformedJSON) << entry.name;
            EXPECT_EQ(error.raw(), entry.reply) << entry.name;
            EXPECT_TRUE(error.description().starts_with("Couldn't parse Claude's response: ")) << entry.name;
            // The fixed beginning is 34 characters long, so this demands that a reason of at least
            // two characters follows it.
            EXPECT_GT(error.description().size(), 35u) << entry.name;
        }
    }
}

TEST_F(RevenueAnalysisTest, BlankRepliesAndClientFailures) {
    auto claude = std::make_shared<FakeClaudeClient>();
    // Answers are taken in the order they were queued: the first analyze gets the blank reply, the
    // second the failure.
    claude->reply(" \n\t ");
    claude->fail(ClaudeError::network("offline"));
    const Service service(claude, "m", 100);
    try {
        service.analyze({});
        FAIL() << "read a blank reply";
    } catch (const Service::AnalysisError& error) {
        EXPECT_EQ(error.kind(), Service::AnalysisError::Kind::emptyResponse);
        EXPECT_STREQ(error.what(), "Claude returned an empty response.");
    }
    EXPECT_THROW(service.analyze({}), ClaudeError);  // passed on unchanged
}

TEST_F(RevenueAnalysisTest, ResultsRoundTripThroughJSON) {
    const Result result{"s", {{"t", "d", Result::Finding::Kind::negative}}, Result::Confidence::high};
    const JSON written = toJSON(result);
    EXPECT_EQ(written.at("findings").at(0).at("kind"), "negative");
    EXPECT_EQ(JSONReader(written).as<Result>(), result);
}

}  // namespace
}  // namespace vantrel
