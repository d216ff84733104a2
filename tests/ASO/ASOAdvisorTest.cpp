/*
 * Drives the advisor's four requests against a fake client: each test queues a reply, calls one
 * method, then compares the decoded result and the exact prompt that was sent. Two sample
 * contexts, one full and one nearly empty, show which prompt sections appear, shrink or vanish.
 * Further tests cover length cuts, severity mapping, replies that cannot be decoded, client errors
 * and stop requests. The prompts are compared as whole texts, so a change of wording, order or
 * spacing in the prompt code must be matched here.
 */
#include "Core/ASO/ASOAdvisor.hpp"

#include <algorithm>
#include <stdexcept>

#include <gtest/gtest.h>

#include "Core/AI/ClaudeError.hpp"
#include "Core/ASO/ASOAdvisorPrompts.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/Text.hpp"
#include "tests/support/FakeClaudeClient.hpp"

namespace vantrel {
namespace {

using Severity = AuditFinding::Severity;

// The data covers the branches of the prompts: an English locale with an empty field, two English
// locales missing, a German one that the audit must leave out, and a second competitor with
// nothing but its name and title.
AppContext fullContext() {
    return {"Notes",
            "Write fast.",
            "Productivity",
            "Notes: Quick Memo",
            "Jot ideas",
            "memo,todo",
            {{"en-US", "memo,todo,list"}, {"en-GB", ""}, {"de-DE", "notiz"}},
            {"notes app", "memo"},
            {{"Bear", "Bear Notes", "Markdown notes", "Productivity", "Bear is a beautiful app"},
             {"Rival", "Rival", std::nullopt, std::nullopt, std::nullopt}},
            "gb"};
}

// Just the name and country are set, so whatever else shows up in a prompt is fixed text or a
// placeholder. The country is lower case here and appears as "US" in the prompts.
AppContext emptyContext() {
    AppContext context;
    context.displayName = "Notes";
    context.country = "us";
    return context;
}

// Joins with single newlines and adds none at the end, so each empty string in a list stands for
// one blank line.
std::string lines(const std::vector<std::string>& parts) {
    return text::joined(parts, "\n");
}

class AdvisorTest : public ::testing::Test {
protected:
    std::shared_ptr<testing::FakeClaudeClient> claude = std::make_shared<testing::FakeClaudeClient>();
    ASOAdvisor advisor{claude, "openai/gpt-4.1-mini", 2048};

    // Needs at least one request sent before the call, since it takes the last element of the
    // list.
    ClaudeRequest lastRequest() const { return claude->requests().back(); }

    // The advisor error the audit throws for this reply.
    AdvisorError auditError(const std::string& reply) {
        // Other exception types are not caught and fail the test on their own.
        claude->reply(reply);
        try {
            advisor.auditASO(emptyContext(), {}, {});
        } catch (const AdvisorError& error) {
            return error;
        }
        // Reached when the audit succeeds. The failure is recorded without ending the test, so
        // some error must still be returned for the caller to compare.
        ADD_FAILURE() << "no AdvisorError for " << reply;
        return AdvisorError::emptyResponse();
    }
};

// The character, byte and line counts of the four system prompts.
TEST(AdvisorPromptsTest, SystemPromptsHaveTheirExactLengths) {
    struct Expected {
        std::string_view prompt;
        std::size_t characters, bytes, lines;
    };
    // The bindings follow the member order of Expected: characters, bytes, lines. Bytes exceed
    // characters in all four rows because the prompts contain some multi-byte characters.
    for (const auto& [prompt, characters, bytes, lineCount] :
         {Expected{advisorPrompts::suggestSystemPrompt, 950, 958, 15},
          Expected{advisorPrompts::rewriteSystemPrompt, 1148, 1156, 20},
          Expected{advisorPrompts::localizeSystemPrompt, 1426, 1438, 19},
          Expected{advisorPrompts::auditSystemPrompt, 2110, 2126, 33}}) {
        EXPECT_EQ(text::graphemeCount(prompt), characters);
        EXPECT_EQ(prompt.size(), bytes);
        // The last line has no newline after it, so the line count is the number of newlines plus
        // one.
        EXPECT_EQ(static_cast<std::size_t>(std::count(prompt.begin(), prompt.end(), '\n')) + 1, lineCount);
    }
}

TEST_F(AdvisorTest, SuggestionsAskOnceAndComeBackAsGiven) {
    // The JSON sits in a code fence between two sentences, so the advisor has to find the object
    // inside the surrounding prose.
    claude->reply(
        "Here you go:\n```json\n{\"suggestions\":[{\"term\":\"memo\",\"rationale\":\"r\",\"relevance\":90},"
        "{\"term\":\"memo\",\"rationale\":\"again\",\"relevance\":140}]}\n```\nEnjoy!");
    // One suggestion is asked for and two come back. Both are kept, although they share a term
    // that is already tracked and one has a relevance of 140: the advisor does not trim,
    // deduplicate, filter or clamp.
    const auto suggestions = advisor.suggestKeywords(fullContext(), 1);
    EXPECT_EQ(suggestions, (std::vector<KeywordSuggestion>{{"memo", "r", 90}, {"memo", "again", 140}}));

    const auto request = lastRequest();
    EXPECT_EQ(request.model, "openai/gpt-4.1-mini");
    EXPECT_EQ(request.maxTokens, 2048);
    EXPECT_EQ(request.temperature, 0.4);
    // No response format is set; it is the prompt text that asks for JSON.
    EXPECT_EQ(request.responseFormat, std::nullopt);
    EXPECT_EQ(request.system, std::string(advisorPrompts::suggestSystemPrompt));
    ASSERT_EQ(request.messages.size(), 1u);
    EXPECT_EQ(request.messages[0].role, "user");
    // Competitor parts without a value are left out together with their labels, so Rival ends
    // after its title and has no description line.
    EXPECT_EQ(request.messages[0].content,
              lines({"Country / locale focus: GB",
                     "App: Notes",
                     "Primary genre: Productivity",
                     "Current title: Notes: Quick Memo",
                     "Current subtitle: Jot ideas",
                     "Current keywords field: memo,todo",
                     "",
                     "Description (truncated):",
                     "Write fast.",
                     "",
                     "Already-tracked keywords (don't re-suggest these):",
                     "  - notes app",
                     "  - memo",
                     "",
                     "Competitor metadata:",
                     "  - Bear: title=\"Bear Notes\", subtitle=\"Markdown notes\", genre=Productivity",
                     "      desc: Bear is a beautiful app",
                     "  - Rival: title=\"Rival\"",
                     "",
                     "Suggest 1 new keywords. Return JSON only."}));
}

TEST_F(AdvisorTest, PromptsOfAnEmptyContext) {
    // Missing genre, title, subtitle, keywords, tracked terms and competitors leave no line at
    // all. The description heading stays, followed by two blank lines: the empty description
    // itself and the separator after it.
    EXPECT_EQ(advisorPrompts::suggestUserPrompt(emptyContext(), 30),
              lines({"Country / locale focus: US", "App: Notes", "", "Description (truncated):", "", "",
                     "Suggest 30 new keywords. Return JSON only."}));
    // Unlike the suggestion prompt, this one names unset metadata as "(unset)", and the target
    // heading stays even with no targets.
    EXPECT_EQ(advisorPrompts::rewriteUserPrompt(emptyContext(), {}, 2),
              lines({"App: Notes", "Country: US", "", "Current metadata:", "  title:    (unset)",
                     "  subtitle: (unset)", "  keywords: (unset)", "", "Description (truncated):", "", "",
                     "Target keywords we want to rank for:", "", "Propose 2 variants. Return JSON only."}));
    // An empty base field leaves just its two-space indent, and an empty locale list leaves the
    // space after the colon.
    EXPECT_EQ(advisorPrompts::localizeUserPrompt(emptyContext(), "", {}),
              lines({"App: Notes", "", "Description (truncated):", "", "",
                     "Base en-US keywords field (100-char limit):", "  ", "", "Locales to fill: ", "",
                     "Return JSON only. Each `keywords_field` \u2264 100 chars."}));
    // The trailing space after "(unset)" is part of the expected text: it is where the length
    // counter stands when a value is set. With no locale keywords given, the whole English locale
    // section is gone.
    EXPECT_EQ(advisorPrompts::auditUserPrompt(emptyContext(), {}, {}),
              lines({"App: Notes", "Country focus: US", "", "Current metadata:", "  title:    (unset) ",
                     "  subtitle: (unset) ", "  keywords: (unset) ", "", "Description (truncated):", "", "",
                     "Return the audit JSON only."}));
}

TEST_F(AdvisorTest, DescriptionsAreCutByCharacters) {
    auto context = emptyContext();
    for (int i = 0; i < 1000; ++i)
        context.appDescription += "e\u0301";  // two code points, one character
    // The newlines on both sides make the match exact: one character more or fewer than n in the
    // prompt and the text is not found.
    const auto has = [](const std::string& prompt, std::size_t n) {
        std::string expected;
        for (std::size_t i = 0; i < n; ++i)
            expected += "e\u0301";
        return prompt.find("\n" + expected + "\n") != std::string::npos;
    };
    // Each prompt has its own cut: 800, 600, 500 and 700 characters. The description has 1000
    // characters in 2000 code points and 3000 bytes, so a cut by code points would keep 400
    // letters instead of 800.
    EXPECT_TRUE(has(advisorPrompts::suggestUserPrompt(context, 1), 800));
    EXPECT_TRUE(has(advisorPrompts::rewriteUserPrompt(context, {}, 1), 600));
    EXPECT_TRUE(has(advisorPrompts::localizeUserPrompt(context, "", {}), 500));
    EXPECT_TRUE(has(advisorPrompts::auditUserPrompt(context, {}, {}), 700));

    // A competitor description is cut to 200 of its 300 characters; the blank line required after
    // it shows that nothing more follows.
    context.competitors = {{"C", "T", std::nullopt, std::nullopt, std::string(300, 'x')}};
    const auto prompt = advisorPrompts::suggestUserPrompt(context, 1);
    EXPECT_NE(prompt.find("\n  - C: title=\"T\"\n      desc: " + std::string(200, 'x') + "\n\n"),
              std::string::npos);
}

TEST_F(AdvisorTest, RewritesTakeEitherKeywordsKeyAndAreNeverCut) {
    // Twenty characters over the limit of 100. The field must come back whole and be reported as
    // not fitting, so that shortening it is left to the caller.
    const std::string longField(120, 'k');
    // The first variant has both keyword keys and must yield "a,b" from the snake_case one; the
    // second has just the camelCase key.
    claude->reply(
        "{\"variants\":[{\"title\":\"Notes\",\"subtitle\":\"Quick\",\"keywords_field\":\"a,b\","
        "\"keywordsField\":\"x\",\"rationale\":\"r1\"},{\"title\":\"Notes Pro\",\"subtitle\":\"S\","
        "\"keywordsField\":\"" +
        longField + "\",\"rationale\":\"r2\"}]}");
    // Three variants are asked for and two returned; the shortfall is not an error.
    const auto rewrites = advisor.rewriteMetadata(fullContext(), {"quick notes", "memo pad"}, 3);
    ASSERT_EQ(rewrites.size(), 2u);
    EXPECT_EQ(rewrites[0], (MetadataRewrite{"Notes", "Quick", "a,b", "r1"}));
    EXPECT_EQ(rewrites[1].keywordsField, longField);
    EXPECT_FALSE(rewrites[1].fitsAppleLimits());

    const auto request = lastRequest();
    EXPECT_EQ(request.temperature, 0.3);
    EXPECT_EQ(request.system, std::string(advisorPrompts::rewriteSystemPrompt));
    // This prompt puts the genre before the country, does not list the tracked keywords, and
    // reduces competitors to title and subtitle, without genre or description.
    EXPECT_EQ(request.messages[0].content,
              lines({"App: Notes",
                     "Primary genre: Productivity",
                     "Country: GB",
                     "",
                     "Current metadata:",
                     "  title:    Notes: Quick Memo",
                     "  subtitle: Jot ideas",
                     "  keywords: memo,todo",
                     "",
                     "Description (truncated):",
                     "Write fast.",
                     "",
                     "Target keywords we want to rank for:",
                     "  - quick notes",
                     "  - memo pad",
                     "",
                     "Competitor metadata (avoid copying their wording):",
                     "  - Bear: title=\"Bear Notes\", subtitle=\"Markdown notes\"",
                     "  - Rival: title=\"Rival\"",
                     "",
                     "Propose 3 variants. Return JSON only."}));

    // The decoding problem must surface as an AdvisorError that still carries the original
    // message, so callers have one error type to handle for bad replies.
    claude->reply("{\"variants\":[{\"title\":\"T\",\"subtitle\":\"S\",\"rationale\":\"r\"}]}");
    try {
        advisor.rewriteMetadata(fullContext(), {}, 1);
        ADD_FAILURE() << "decoded without a keywords field";
    } catch (const AdvisorError& error) {
        EXPECT_EQ(error.kind(), AdvisorError::Kind::malformedJSON);
        EXPECT_NE(error.error().find("Missing keywords_field/keywordsField"), std::string::npos);
    }
}

TEST_F(AdvisorTest, LocalizedKeywordsListLocalesAndFiveCompetitors) {
    // The reply holds a locale that was not requested and omits three that were. The result keeps
    // the entries as they came, in their order.
    claude->reply(
        "{\"entries\":[{\"locale\":\"en-NZ\",\"keywords_field\":\"kiwi\"},{\"locale\":\"en-GB\","
        "\"keywordsField\":\"colour\"}],\"rationale\":\"spread\"}");
    auto context = fullContext();
    // Brings the competitors to seven, of which the prompt lists the first five: Bear, Rival and
    // C0 to C2.
    for (int i = 0; i < 5; ++i)
        context.competitors.push_back({"C" + std::to_string(i), "T", "S", std::nullopt, std::nullopt});
    const auto localized =
        advisor.localizeKeywords("memo,todo", context, {"en-US", "en-GB", "en-AU", "en-CA"});
    EXPECT_EQ(localized, (LocalizedKeywords{{{"en-NZ", "kiwi"}, {"en-GB", "colour"}}, "spread"}));

    const auto request = lastRequest();
    EXPECT_EQ(request.temperature, 0.3);
    EXPECT_EQ(request.system, std::string(advisorPrompts::localizeSystemPrompt));
    // Here a missing subtitle is shown as a dash, whereas the other prompts leave the part out.
    EXPECT_EQ(
        request.messages[0].content,
        lines({"App: Notes", "Primary genre: Productivity", "", "Description (truncated):", "Write fast.", "",
               "Base en-US keywords field (100-char limit):", "  memo,todo", "",
               "Locales to fill: en-US, en-GB, en-AU, en-CA", "",
               "Competitor signals (avoid blind copying):", "  - Bear: subtitle=\"Markdown notes\"",
               "  - Rival: subtitle=\"\u2014\"", "  - C0: subtitle=\"S\"", "  - C1: subtitle=\"S\"",
               "  - C2: subtitle=\"S\"", "", "Return JSON only. Each `keywords_field` \u2264 100 chars."}));
}

TEST_F(AdvisorTest, AuditMapsSeveritiesAndDropsTheUnknown) {
    // Case does not matter, and the hyphenated form of nice-to-have is accepted. Spaces are not
    // forgiven: "nice to have" and " important" are dropped like the unknown "high". Four of the
    // seven findings remain, in reply order.
    claude->reply(
        "{\"summary\":\"Mixed.\",\"health_score\":140,\"findings\":["
        "{\"severity\":\"nice-to-have\",\"title\":\"a\",\"detail\":\"d\",\"action\":\"x\"},"
        "{\"severity\":\"Critical\",\"title\":\"b\",\"detail\":\"d\",\"action\":\"x\"},"
        "{\"severity\":\"NICE-TO-HAVE\",\"title\":\"c\",\"detail\":\"d\",\"action\":\"x\"},"
        "{\"severity\":\"nice to have\",\"title\":\"dropped\",\"detail\":\"d\",\"action\":\"x\"},"
        "{\"severity\":\"high\",\"title\":\"dropped\",\"detail\":\"d\",\"action\":\"x\"},"
        "{\"severity\":\" important\",\"title\":\"dropped\",\"detail\":\"d\",\"action\":\"x\"},"
        "{\"severity\":\"important\",\"title\":\"e\",\"detail\":\"d\",\"action\":\"x\"}]}");
    // Two keywords from the context plus 53 make 55, and two competitors plus eight make ten,
    // enough to pass the limits on both lists.
    auto context = fullContext();
    for (int i = 0; i < 53; ++i)
        context.trackedKeywords.push_back("k" + std::to_string(i));
    for (int i = 0; i < 8; ++i)
        context.competitors.push_back(
            {"C" + std::to_string(i), "T", std::nullopt, std::nullopt, std::nullopt});
    const auto report = advisor.auditASO(context, {"notes app: rank 45"}, {"Bear leads on markdown"});
    EXPECT_EQ(report.summary, "Mixed.");
    EXPECT_EQ(report.healthScore, 140);
    EXPECT_EQ(report.findings, (std::vector<AuditFinding>{{Severity::niceToHave, "a", "d", "x"},
                                                          {Severity::critical, "b", "d", "x"},
                                                          {Severity::niceToHave, "c", "d", "x"},
                                                          {Severity::important, "e", "d", "x"}}));

    const auto request = lastRequest();
    EXPECT_EQ(request.temperature, 0.2);
    EXPECT_EQ(request.system, std::string(advisorPrompts::auditSystemPrompt));
    // Set values are followed by their length and limit, so "Notes: Quick Memo" gives [17/30]. An
    // English locale with an empty field reads "(empty)", one not in the map "(missing locale)",
    // and de-DE is not shown.
    std::vector<std::string> expected = {"App: Notes",
                                         "Primary genre: Productivity",
                                         "Country focus: GB",
                                         "",
                                         "Current metadata:",
                                         "  title:    Notes: Quick Memo [17/30]",
                                         "  subtitle: Jot ideas [9/30]",
                                         "  keywords: memo,todo [9/100]",
                                         "",
                                         "English locale keywords (en-US/GB/AU/CA \u2014 each gets its own "
                                         "100-char field):",
                                         "  en-US: memo,todo,list [14/100]",
                                         "  en-GB: (empty)",
                                         "  en-AU: (missing locale)",
                                         "  en-CA: (missing locale)",
                                         "",
                                         "Description (truncated):",
                                         "Write fast.",
                                         "",
                                         "Tracked keywords (55):",
                                         "  - notes app",
                                         "  - memo"};
    // The heading counts all 55 keywords, but just 40 are listed: the two from the context and k0
    // to k37.
    for (int i = 0; i < 38; ++i)
        expected.push_back("  - k" + std::to_string(i));
    for (const std::string line :
         {"", "Performance signals on tracked keywords:", "  - notes app: rank 45", "",
          "Competitor metadata:", "  - Bear: title=\"Bear Notes\", subtitle=\"Markdown notes\"",
          "  - Rival: title=\"Rival\""})
        expected.push_back(line);
    // Eight competitors are listed, Bear and Rival plus C0 to C5; C6 and C7 are cut.
    for (int i = 0; i < 6; ++i)
        expected.push_back("  - C" + std::to_string(i) + ": title=\"T\"");
    for (const std::string line : {"", "Observations on competitors:", "  - Bear leads on markdown", "",
                                   "Return the audit JSON only."})
        expected.push_back(line);
    EXPECT_EQ(request.messages[0].content, lines(expected));

    // When the one finding has an unknown severity, the audit still succeeds with an empty list.
    // The score is also taken from the camelCase key.
    claude->reply(
        "{\"summary\":\"s\",\"healthScore\":55,\"findings\":[{\"severity\":\"meh\",\"title\":\"t\","
        "\"detail\":"
        "\"d\",\"action\":\"a\"}]}");
    EXPECT_EQ(advisor.auditASO(emptyContext(), {}, {}), (AuditReport{"s", 55, {}}));
}

TEST_F(AdvisorTest, RepliesWithoutOneDecodableObjectFail) {
    // Both braces are present but in the wrong order, so they do not enclose an object.
    EXPECT_EQ(auditError("} no object {").error(), "no JSON object found");
    EXPECT_EQ(auditError("{ never closed").error(), "no JSON object found");
    // The raw text kept in the error is the reply without its surrounding whitespace.
    EXPECT_EQ(auditError("  \n plain prose \n").raw(), "plain prose");
    // Two objects in a row are not reduced to the first one. The different message shows that
    // braces were found and the text between them failed later.
    const auto two = auditError(
        "{\"summary\":\"a\",\"health_score\":1,\"findings\":[]}\n"
        "{\"summary\":\"b\",\"health_score\":2,\"findings\":[]}");
    EXPECT_EQ(two.kind(), AdvisorError::Kind::malformedJSON);
    EXPECT_NE(two.error(), "no JSON object found");
    // Valid JSON without a score is reported with the same kind as broken JSON.
    EXPECT_EQ(auditError("{\"summary\":\"a\",\"findings\":[]}").kind(), AdvisorError::Kind::malformedJSON);

    // A reply of whitespace alone has its own error kind, separate from prose without JSON.
    claude->reply(" \n\t ");
    try {
        advisor.suggestKeywords(emptyContext(), 3);
        ADD_FAILURE() << "a blank reply decoded";
    } catch (const AdvisorError& error) {
        EXPECT_EQ(error.kind(), AdvisorError::Kind::emptyResponse);
        EXPECT_EQ(error.description(), "Claude returned an empty response.");
    }
}

TEST_F(AdvisorTest, ClientErrorsPassUnchanged) {
    // The client's own error type must reach the caller without being wrapped, and the count of
    // one shows that the advisor does not send again.
    claude->fail(ClaudeError::network("offline"));
    EXPECT_THROW(advisor.localizeKeywords("a", emptyContext(), {"en-GB"}), ClaudeError);
    EXPECT_EQ(claude->requests().size(), 1u);
}

// A client that ends a send whose stop was requested, as the real one does between its steps.
class StopHonouringClient final : public ClaudeClientProtocol {
public:
    ClaudeResponse send(const ClaudeRequest&, std::stop_token stop) const override {
        throwIfCancelled(stop);
        // Reached if the token was lost on the way. The different exception type makes the test
        // fail instead of passing by accident.
        throw std::logic_error("the stop did not reach the client");
    }
};

TEST(AdvisorStopTest, AStopRequestReachesTheClient) {
    const ASOAdvisor advisor(std::make_shared<StopHonouringClient>(), "m", 1);
    std::stop_source source;
    // The stop is requested before the call, so the outcome does not depend on timing or threads.
    source.request_stop();
    EXPECT_THROW(advisor.suggestKeywords(emptyContext(), 1, source.get_token()), OperationCancelled);
    EXPECT_THROW(advisor.auditASO(emptyContext(), {}, {}, source.get_token()), OperationCancelled);
}

}  // namespace
}  // namespace vantrel
