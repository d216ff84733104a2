/*
 * Holds the text the advisor sends to the AI: four constant system prompts, which set the role and
 * the JSON shape of the reply, and four builders that lay out an app's context as the matching
 * user message. Each builder fills a local list of lines through the helpers in the unnamed
 * namespace and joins it once at the end. Empty strings in the list become the blank lines between
 * sections. Sections for tracked keywords, competitors, hints and observations vanish together
 * with their heading when there is nothing to list. The system prompts and the reply decoders
 * share key names, so a change to one needs a change to the other.
 */
#include "Core/ASO/ASOAdvisorPrompts.hpp"

#include <cstdint>
#include <utility>

#include "Core/Foundation/Text.hpp"

namespace vantrel::advisorPrompts {

// The keys "term", "rationale" and "relevance" are the ones KeywordSuggestion decodes, so renaming
// one here makes replies fail to decode. The range 0..100 is only a request to the AI: decoding
// accepts other integers.
const std::string_view suggestSystemPrompt =
    R"PROMPT(You are an App Store Optimisation specialist with deep, hands-on experience tuning iOS app metadata for organic search. You think about three things at once: what users actually type, how Apple's search index ranks combinations of title + subtitle + keyword field, and which terms the user's competitors have already locked down so we don't waste effort competing head-on.

Output requirement: respond with ONLY a JSON object — no prose before or after, no markdown code fences. The JSON must match this schema exactly:

{
  "suggestions": [
    {
      "term": "lowercase phrase, 1–4 words",
      "rationale": "one sentence (≤140 chars) — why this term and where it should slot in",
      "relevance": 0..100
    }
  ]
}

Avoid: brand names of competitors, generic stop-words ("app", "free", "best"), terms with no plausible search volume. Prefer: long-tail phrases the app description supports, terms that fill gaps left by competitors' subtitles.)PROMPT";

// The limits 30, 30 and 100 are the ones MetadataRewrite::fitsAppleLimits tests, so they have to
// change together. The reply key is "keywords_field" here, while the records use "keywordsField";
// the reply decoder accepts both.
const std::string_view rewriteSystemPrompt =
    R"PROMPT(You are an ASO specialist proposing new title / subtitle / keywords-field combinations for an iOS app. Apple's hard limits: title 30 chars, subtitle 30 chars, keywords field 100 chars (comma-separated, no spaces after commas). The keywords field is invisible to users but indexed for search; the title and subtitle ARE the user-facing pitch and must read naturally.

Output requirement: respond with ONLY a JSON object — no prose before or after, no markdown code fences. Schema:

{
  "variants": [
    {
      "title": "≤30 chars, branded name first if branded",
      "subtitle": "≤30 chars, descriptive phrase",
      "keywords_field": "comma,separated,no,spaces,≤100 chars total",
      "rationale": "one sentence on the trade-off this variant makes"
    }
  ]
}

Constraints:
- Title MUST contain the app's brand name.
- Subtitle MUST be a complete reading-natural phrase, not keyword stuffing.
- keywords_field must NOT repeat words already in title/subtitle (Apple deduplicates internally; doing so wastes the 100 chars).
- Each variant should make a different trade-off (e.g. "branded + function", "function + benefit", "category + niche").)PROMPT";

// The text speaks of four locales, but the ones to fill come from the caller through the "Locales
// to fill" line of localizeUserPrompt. Both "entries" and "rationale" are required when the reply
// is decoded.
const std::string_view localizeSystemPrompt =
    R"PROMPT(You are an App Store Optimisation specialist working the **English locale expansion** trick: Apple's App Store Connect lets you store a separate 100-char keywords field per locale (en-US, en-GB, en-AU, en-CA), and each locale's field is what Apple indexes for users in that region. Filling all four with **different but coordinated** keywords gives the app effectively 400 chars of indexing for English-speaking users worldwide.

Your job: given a base keywords field for en-US, produce per-locale variants that:

1. Keep the top 2–3 highest-priority terms in every locale (those    are core, you can't afford to skip them anywhere).
2. Use region-specific vocabulary when meaningful: en-GB/en-AU use    "colour" / "organise" / "favourite" / "holiday" / "CV"; en-US/en-CA    use "color" / "organize" / "favorite" / "vacation" / "resume".
3. Spend the remaining ~70 chars per locale on different long-tail    terms — so each locale uniquely carries some keywords. Don't    just translate; pick different angles.
4. Each locale's value MUST be ≤ 100 chars and use comma-separated    format with NO spaces after commas.

Output requirement: respond with ONLY a JSON object — no prose, no code fences. Schema:

{
  "entries": [
    {"locale": "en-US", "keywords_field": "term1,term2,…"},
    {"locale": "en-GB", "keywords_field": "term1,term2,…"},
    ...
  ],
  "rationale": "one paragraph explaining the per-locale trade-offs"
})PROMPT";

// Rule 4 quotes "(missing locale)" and "(empty)" exactly as auditUserPrompt writes them, so
// rewording either side would leave the AI looking for text that is not there. Its 300 chars are
// three further locales at 100 each. The three severity words are the raw values of
// AuditFinding::Severity.
const std::string_view auditSystemPrompt =
    R"PROMPT(You are a senior App Store Optimisation consultant doing an honest review of an iOS app's organic-search positioning. You've audited hundreds of apps and you know the difference between a quick win and a deep restructure.

Be direct. Don't sugar-coat. Don't pile on either — focus on the 3–8 things that will actually move the needle. Each finding gets:

- severity: "critical" (visible blocker hurting rankings now),   "important" (real ROI but not on fire), or "nice_to_have"   (polish, low priority).
- title: 4–8 word headline (sentence case, no period).
- detail: one paragraph (≤200 chars) explaining what you see and why   it matters.
- action: one concrete next step the user can do in 30 minutes or less.

Pay attention to these in this order:

1. Title using the brand name only without keyword extension (huge    miss if true).
2. Subtitle wasted on slogans / branding repetitions instead of    keyword-loaded phrasing.
3. Keywords field repeating words already in title/subtitle (Apple    deduplicates internally, so it's wasted).
4. Missing English locale expansion — when the per-locale    keywords block below shows en-GB / en-AU / en-CA as    "(missing locale)" or "(empty)" while en-US is filled, that's    up to 300 chars of keyword indexing left on the table. Do NOT    flag this finding if all four English locales already show    non-empty keywords — even if you think they could be better,    phrase that as a "diversify English variants" finding rather    than "missing expansion".
5. Tracked keywords with very high difficulty + low popularity —    wishful thinking.
6. Missing long-tail keywords visible in competitor subtitles.
7. Description's first 170 chars not pitching the keywords (the    above-the-fold section Apple indexes most aggressively).

Output requirement: respond with ONLY a JSON object — no prose, no code fences. Schema:

{
  "summary": "two-sentence overall verdict, plain language",
  "health_score": 0..100,
  "findings": [
    {
      "severity": "critical|important|nice_to_have",
      "title": "...",
      "detail": "...",
      "action": "..."
    }
  ]
})PROMPT";

namespace {

using Lines = std::vector<std::string>;

// Only an absent value becomes "(unset)"; one that is present but empty comes back empty.
std::string orUnset(const std::optional<std::string>& value) {
    return value ? *value : "(unset)";
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The label brings its own ": ", as nothing is put between it and the value. A value that is
// present but empty still gets its line, with the label alone.
void addIfPresent(Lines& lines, const char* label, const std::optional<std::string>& value) {
    if (value)
        lines.push_back(label + *value);
}

// With the default limit only the end of the list stops the loop. With a limit of 40, a list of 55
// gives its first 40 lines and no hint that more exist, so a caller that cuts has to say so
// itself. The blank line after the list is also the caller's job.
void addList(Lines& lines, const std::vector<std::string>& items, std::size_t limit = SIZE_MAX) {
    for (std::size_t i = 0; i < items.size() && i < limit; ++i)
        lines.push_back("  - " + items[i]);
}

// "  - Name: title="Title"" with the subtitle when there is one.
std::string competitorTitleLine(const CompetitorContext& competitor) {
    auto line = "  - " + competitor.name + ": title=" + quoted(competitor.title);
    // A subtitle that is present but empty is still shown, as subtitle="", which keeps it distinct
    // from an unknown one.
    if (competitor.subtitle)
        line += ", subtitle=" + quoted(*competitor.subtitle);
    return line;
}

// Adds heading, text and closing blank line even when the description is empty, so callers need no
// check and no blank line of their own. The length is each prompt's own choice: 800 for
// suggestions, 600 for rewrites, 500 for locales, 700 for the audit.
void addDescription(Lines& lines, const AppContext& context, std::size_t characters) {
    lines.push_back("Description (truncated):");
    lines.push_back(text::graphemePrefix(context.appDescription, characters));
    lines.push_back("");
}

// The separator goes only between lines: "a", "", "b" becomes "a", one blank line, "b".
std::string joinedLines(const Lines& lines) {
    return text::joined(lines, "\n");
}

}  // namespace

// Goes from background to request: the app, its description, terms to leave out, competitors, and
// last the number wanted. This is the only one of the four prompts that shows a competitor's genre
// and description.
std::string suggestUserPrompt(const AppContext& context, std::int64_t count) {
    Lines lines{"Country / locale focus: " + text::uppercased(context.country),
                "App: " + context.displayName};
    // These four lines disappear when their value is absent, unlike in the rewrite and audit
    // prompts, where the metadata block keeps its lines and says "(unset)".
    addIfPresent(lines, "Primary genre: ", context.primaryGenre);
    addIfPresent(lines, "Current title: ", context.currentTitle);
    addIfPresent(lines, "Current subtitle: ", context.currentSubtitle);
    addIfPresent(lines, "Current keywords field: ", context.currentKeywordsField);
    lines.push_back("");
    addDescription(lines, context, 800);
    // The list is given in full, without the cap the audit uses, because the AI can only avoid
    // repeating keywords it has been shown.
    if (!context.trackedKeywords.empty()) {
        lines.push_back("Already-tracked keywords (don't re-suggest these):");
        addList(lines, context.trackedKeywords);
        lines.push_back("");
    }
    if (!context.competitors.empty()) {
        lines.push_back("Competitor metadata:");
        for (const auto& competitor : context.competitors) {
            auto line = competitorTitleLine(competitor);
            // competitorTitleLine returns an unfinished line without a line feed, which is what
            // lets the genre be appended here before the line is stored.
            if (competitor.primaryGenre)
                line += ", genre=" + *competitor.primaryGenre;
            // The line is moved into the list, so it must not be read after this; the description
            // below goes in as a line of its own.
            lines.push_back(std::move(line));
            // The six spaces set the description under its competitor's "  - " entry. The cut to
            // 200 characters applies per competitor, so the prompt still grows with the number of
            // competitors.
            if (competitor.descriptionPrefix)
                lines.push_back("      desc: " + text::graphemePrefix(*competitor.descriptionPrefix, 200));
        }
        lines.push_back("");
    }
    lines.push_back("Suggest " + std::to_string(count) + " new keywords. Return JSON only.");
    return joinedLines(lines);
}

// Shows the current metadata as a fixed block, then the keywords to aim for, then competitors by
// title and subtitle only.
std::string rewriteUserPrompt(const AppContext& context, const std::vector<std::string>& targets,
                              std::int64_t variants) {
    Lines lines{"App: " + context.displayName};
    addIfPresent(lines, "Primary genre: ", context.primaryGenre);
    lines.push_back("Country: " + text::uppercased(context.country));
    lines.push_back("");
    lines.push_back("Current metadata:");
    // The padding after each label lines the three values up in one column. Absent values keep
    // their line, so the AI can tell that a field is not set.
    lines.push_back("  title:    " + orUnset(context.currentTitle));
    lines.push_back("  subtitle: " + orUnset(context.currentSubtitle));
    lines.push_back("  keywords: " + orUnset(context.currentKeywordsField));
    lines.push_back("");
    addDescription(lines, context, 600);
    // This heading is written even when there are no targets; it is then followed directly by the
    // blank line.
    lines.push_back("Target keywords we want to rank for:");
    addList(lines, targets);
    lines.push_back("");
    if (!context.competitors.empty()) {
        lines.push_back("Competitor metadata (avoid copying their wording):");
        for (const auto& competitor : context.competitors)
            lines.push_back(competitorTitleLine(competitor));
        lines.push_back("");
    }
    // The number is only asked for here; the caller may get more or fewer variants back.
    lines.push_back("Propose " + std::to_string(variants) + " variants. Return JSON only.");
    return joinedLines(lines);
}

// The keywords field to vary comes from `base` alone: context.currentKeywordsField is not shown in
// this prompt, so a caller that wants it used has to pass it as `base`.
std::string localizeUserPrompt(const AppContext& context, const std::string& base,
                               const std::vector<std::string>& locales) {
    Lines lines{"App: " + context.displayName};
    addIfPresent(lines, "Primary genre: ", context.primaryGenre);
    lines.push_back("");
    addDescription(lines, context, 500);
    lines.push_back("Base en-US keywords field (100-char limit):");
    lines.push_back("  " + base);
    lines.push_back("");
    // For example "Locales to fill: en-GB, en-AU". No blank line follows yet; the next section or
    // the closing line adds it.
    lines.push_back("Locales to fill: " + text::joined(locales, ", "));
    if (!context.competitors.empty()) {
        // The blank line comes before the heading here, not after the list, so that exactly one
        // blank line precedes the closing request whether or not there are competitors.
        lines.push_back("");
        lines.push_back("Competitor signals (avoid blind copying):");
        for (std::size_t i = 0; i < context.competitors.size() && i < 5; ++i) {
            const auto& competitor = context.competitors[i];
            // The subtitle is this line's only content besides the name, so a dash stands in when
            // there is none and each competitor keeps its line.
            lines.push_back("  - " + competitor.name +
                            ": subtitle=" + quoted(competitor.subtitle ? *competitor.subtitle : "\u2014"));
        }
    }
    lines.push_back("");
    lines.push_back("Return JSON only. Each `keywords_field` \u2264 100 chars.");
    return joinedLines(lines);
}

// Gives the AI the most complete picture of the four: metadata with lengths, the English locales,
// and the caller's hints and observations, which are passed on word for word.
std::string auditUserPrompt(const AppContext& context, const std::vector<std::string>& keywordHints,
                            const std::vector<std::string>& competitorObservations) {
    Lines lines{"App: " + context.displayName};
    addIfPresent(lines, "Primary genre: ", context.primaryGenre);
    lines.push_back("Country focus: " + text::uppercased(context.country));
    lines.push_back("");
    lines.push_back("Current metadata:");
    // The count spares the AI from counting characters itself. It is empty for an absent title,
    // leaving just "(unset)" to read.
    lines.push_back("  title:    " + orUnset(context.currentTitle) + " " +
                    charCount(context.currentTitle, 30));
    lines.push_back("  subtitle: " + orUnset(context.currentSubtitle) + " " +
                    charCount(context.currentSubtitle, 30));
    lines.push_back("  keywords: " + orUnset(context.currentKeywordsField) + " " +
                    charCount(context.currentKeywordsField, 100));
    lines.push_back("");
    // An empty map drops the whole block, so nothing is said about locales. Once the map has one
    // entry, the locales it lacks are reported as missing.
    if (!context.englishLocaleKeywords.empty()) {
        lines.push_back("English locale keywords (en-US/GB/AU/CA \u2014 each gets its own 100-char field):");
        // The fixed list sets the order, as the map itself would sort en-AU first. Entries under
        // other keys are not shown.
        for (const char* locale : {"en-US", "en-GB", "en-AU", "en-CA"}) {
            // Uses find because the map is const and because an absent locale must stay distinct
            // from one whose field is empty.
            const auto found = context.englishLocaleKeywords.find(locale);
            // The std::string around the indent is needed: adding two character pointers does not
            // compile.
            if (found == context.englishLocaleKeywords.end())
                lines.push_back(std::string("  ") + locale + ": (missing locale)");
            else if (found->second.empty())
                lines.push_back(std::string("  ") + locale + ": (empty)");
            else
                lines.push_back(std::string("  ") + locale + ": " + found->second + " " +
                                charCount(found->second, 100));
        }
        lines.push_back("");
    }
    addDescription(lines, context, 700);
    if (!context.trackedKeywords.empty()) {
        // The heading gives the full count although at most 40 are listed: with 55 tracked
        // keywords it says 55 above 40 lines, so the AI can see that the list was cut.
        lines.push_back("Tracked keywords (" + std::to_string(context.trackedKeywords.size()) + "):");
        addList(lines, context.trackedKeywords, 40);
        lines.push_back("");
    }
    if (!keywordHints.empty()) {
        lines.push_back("Performance signals on tracked keywords:");
        addList(lines, keywordHints);
        lines.push_back("");
    }
    if (!context.competitors.empty()) {
        lines.push_back("Competitor metadata:");
        // Caps the competitors at eight, in the order the context holds them; here, unlike with
        // the tracked keywords, no total is given.
        for (std::size_t i = 0; i < context.competitors.size() && i < 8; ++i)
            lines.push_back(competitorTitleLine(context.competitors[i]));
        lines.push_back("");
    }
    if (!competitorObservations.empty()) {
        lines.push_back("Observations on competitors:");
        addList(lines, competitorObservations);
        lines.push_back("");
    }
    lines.push_back("Return the audit JSON only.");
    return joinedLines(lines);
}

// Counts grapheme clusters, as the length methods of MetadataRewrite do, so both agree on what
// fits. Nothing is cut: 34 characters against 30 give "[34/30]", which shows the AI the overrun.
std::string charCount(const std::optional<std::string>& text, std::int64_t limit) {
    if (!text || text->empty())
        return "";
    return "[" + std::to_string(text::graphemeCount(*text)) + "/" + std::to_string(limit) + "]";
}

}  // namespace vantrel::advisorPrompts
