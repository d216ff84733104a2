/*
 * Asks Claude to interpret a sales window and turns the reply into a typed result. analyze sends
 * the fixed system prompt with a user prompt built from the context, then trims the reply and
 * hands it to parse, which tries a looser reading when the strict one fails and gives up with an
 * AnalysisError. The name tables near the end serve both from_json and toJSON, and their words,
 * like the JSON keys, must match the schema written in the system prompt.
 */
#include "Core/Revenue/RevenueAnalysisService.hpp"

#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <array>
#include <cmath>
#include <utility>

#include "Core/Foundation/Numbers.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

// Kept byte for byte: the replies were tuned against this wording.
constexpr const char* systemPromptText =
    R"PROMPT(You are a senior App Store revenue analyst. Your job is to read a single indie developer's sales window plus the actions they took in that window (metadata pushes, keyword rank shifts, version bumps) and write a short, honest interpretation.

Hard rules — never violate these:

1. NEVER claim causation. Use words like "coincided with",    "preceded", "correlated", "followed". Banned: "caused",    "drove", "is responsible for", "thanks to".
2. ALWAYS surface the sample-size caveat. A 30-day window with    3 events isn't a controlled experiment. Phrase deltas as    observed, not proven.
3. ALWAYS look at PREVIOUS PERIOD totals before calling something    a trend. A 12% week-over-week swing means nothing if last    month's week-over-week noise was ±25%.
4. Skip findings that are pure noise. Prefer 2 strong observations    over 5 weak ones. Two well-stated findings beats five hedged ones.
5. If the window is too small or too quiet to say anything    substantive, say so in `summary` and return an empty findings    list with confidence "low".

What to look for:
  · Event ↔ delta coincidence: did a metadata push or keyword     shift precede a notable change in proceeds or unit counts?
  · Funnel breakdown: when impressions + page views + downloads     are available, reason about WHICH step changed.     "Impressions held but page-view rate dropped" implies a     page issue (icon, title). "Page views held but download     rate dropped" implies an in-page issue (screenshots,     description). Be specific.
  · Discovery source mix: heavy reliance on App Store Search is     ASO health; heavy reliance on a single Web Referrer means     a single growth channel that could disappear overnight.
  · Geographic concentration: is the revenue heavily weighted to     one or two countries? That's both a strength (cohort) and a     risk (FX exposure, single regulator).
  · SKU concentration: same for products. One SKU at 90% is     fragile; spread is healthy.
  · Period-over-period direction. Up but slowing is different     from up and accelerating.

Output requirement: respond with ONLY a JSON object — no prose before or after, no markdown code fences. Schema:

{
  "summary": "one paragraph, 2-4 sentences, plain language headline",
  "findings": [
    {
      "title": "≤ 80 chars — what the finding is",
      "detail": "1-3 sentences with the numbers and the honesty hedge",
      "kind": "positive | negative | neutral"
    }
  ],
  "confidence": "high | medium | low"
})PROMPT";

}  // namespace

// Copied from the literal on the first call and returned by reference after that; the language
// lets one thread initialise a local static while others wait.
const std::string& RevenueAnalysisService::systemPrompt() {
    static const std::string prompt = systemPromptText;
    return prompt;
}

namespace {

using Result = RevenueAnalysisService::AnalysisResult;

std::string percent(double value, int decimals) {
    return numbers::formatFixed(value, decimals) + "%";
}

// Gives a day such as "Mar 9" in the default locale and ICU's default time zone; the pattern fixes
// the order, while the month's name follows the locale.
std::string shortDate(TimePoint time) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString("MMM d"), icu::Locale::getDefault(), status);
    // Without a formatter the prompt still gets a date, the first ten characters of the ISO form.
    if (U_FAILURE(status))
        return iso8601(time).substr(0, 10);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    icu::UnicodeString formatted;
    format.format(static_cast<UDate>(millis), formatted);
    std::string text;
    formatted.toUTF8String(text);
    return text;
}

// Removes a Markdown fence around the reply. The whole opening line goes, language tag included,
// then the three closing backticks and the white space before them. An opening fence with no line
// feed after it stays, and parse then relies on extractFirstJSONObject to look past it.
std::string stripCodeFence(const std::string& reply) {
    std::string trimmed = text::trimmedWhiteSpace(reply);
    if (trimmed.starts_with("```")) {
        if (const auto lineEnd = trimmed.find('\n'); lineEnd != std::string::npos)
            trimmed.erase(0, lineEnd + 1);
    }
    if (trimmed.ends_with("```")) {
        trimmed.erase(trimmed.size() - 3);
        return text::trimmedWhiteSpace(trimmed);
    }
    return trimmed;
}

// Returns the text from the first opening brace to the one that closes it, found by counting depth
// outside strings: from Sure: {"a":"}"} ok it takes {"a":"}"}, as the quoted brace does not count.
// Only the first opening brace is tried, and a text that ends before the depth is back at zero
// gives nothing. Going byte by byte suits UTF-8, where no byte of a longer character equals a
// brace, quote or backslash.
std::optional<std::string> extractFirstJSONObject(const std::string& text) {
    const auto open = text.find('{');
    if (open == std::string::npos)
        return std::nullopt;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        // The character after a backslash is skipped, so an escaped quote does not end the string.
        if (escaped) {
            escaped = false;
        } else if (c == '\\' && inString) {
            escaped = true;
        } else if (c == '"') {
            inString = !inString;
        } else if (inString) {
            continue;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                return text.substr(open, i - open + 1);
        }
    }
    return std::nullopt;
}

// Reads `text` strictly as one result; throws on broken encoding, on JSON that does not parse and
// on a shape or enum word that from_json refuses.
Result decode(const std::string& text) {
    if (!text::isValidUTF8(text))
        throw RevenueAnalysisService::AnalysisError::malformedJSON(text, "not utf-8");
    const JSON document = parseJSON(text);
    return JSONReader(document).as<Result>();
}

// Why `text` could not be read, in the JSON reader's words.
std::string decodeFailure(const std::string& text) {
    // Runs the failed decode once more just for its message; text that does decode gives an empty
    // string.
    try {
        decode(text);
    } catch (const RevenueAnalysisService::AnalysisError& error) {
        return error.error();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

}  // namespace

RevenueAnalysisService::AnalysisError::AnalysisError(Kind kind, std::string raw, std::string error)
    : kind_(kind), raw_(std::move(raw)), error_(std::move(error)) {
    // Uses the member, since the parameter `error` has been moved from by now.
    description_ = kind_ == Kind::emptyResponse ? "Claude returned an empty response."
                                                : "Couldn't parse Claude's response: " + error_;
}

RevenueAnalysisService::AnalysisError RevenueAnalysisService::AnalysisError::malformedJSON(
    std::string raw, std::string error) {
    return AnalysisError(Kind::malformedJSON, std::move(raw), std::move(error));
}

RevenueAnalysisService::AnalysisError RevenueAnalysisService::AnalysisError::emptyResponse() {
    return AnalysisError(Kind::emptyResponse, {}, {});
}

RevenueAnalysisService::RevenueAnalysisService(std::shared_ptr<const ClaudeClientProtocol> claude,
                                               std::string model, std::int64_t maxTokens)
    : claude_(std::move(claude)), model_(std::move(model)), maxTokens_(maxTokens) {}

// Fails with emptyResponse when nothing but white space comes back and with malformedJSON when
// parse finds no result; whatever send throws passes through untouched. `stop` is handed to the
// client and not checked here.
RevenueAnalysisService::AnalysisResult RevenueAnalysisService::analyze(const RevenueContext& context,
                                                                       std::stop_token stop) const {
    ClaudeRequest request;
    request.model = model_;
    request.maxTokens = maxTokens_;
    request.system = systemPrompt();
    request.messages = {ClaudeRequest::Message::user(userPrompt(context))};
    request.temperature = 0.3;
    request.responseFormat = "json_object";
    const ClaudeResponse response = claude_->send(request, stop);
    const std::string reply = text::trimmedWhiteSpace(response.combinedText());
    if (reply.empty())
        throw AnalysisError::emptyResponse();
    return parse(reply);
}

// Shortens money for the prompt: 1234567 gives "1.23M", 12345 gives "12.3k" and 12.5 gives
// "12.50". The size is judged without the sign, so -2500 gives "-2.5k".
std::string RevenueAnalysisService::formatNumber(double value) {
    if (std::fabs(value) >= 1000000)
        return numbers::formatFixed(value / 1000000, 2) + "M";
    if (std::fabs(value) >= 1000)
        return numbers::formatFixed(value / 1000, 1) + "k";
    return numbers::formatFixed(value, 2);
}

// Lays the context out as lines, with a blank line closing each section. Optional sections with no
// data are left out, heading included. Rows keep the order they have in the context, so a caller
// must supply daily proceeds and events in date order for the "chronological" headings to hold.
std::string RevenueAnalysisService::userPrompt(const RevenueContext& context) {
    std::vector<std::string> lines;
    const auto N = formatNumber;
    const auto whole = [](std::int64_t value) { return std::to_string(value); };
    lines.push_back("App: " + context.appName + " (" + context.bundleId + ")");
    lines.push_back("Window: last " + context.rangeLabel);
    lines.push_back("Currency: " + context.currency);
    if (context.activeFilterLabel)
        lines.push_back("Active filter: " + *context.activeFilterLabel);
    lines.emplace_back();
    lines.push_back("Totals (this period vs previous equal-length period):");
    lines.push_back("  proceeds:   " + N(context.totalProceeds) + " (prev " +
                    N(context.previousTotalProceeds) + ")");
    lines.push_back("  units:      " + whole(context.totalUnits) + " (prev " +
                    whole(context.previousTotalUnits) + ")");
    lines.emplace_back();
    if (!context.dailyProceeds.empty()) {
        lines.push_back("Daily proceeds (chronological):");
        for (const auto& point : context.dailyProceeds)
            lines.push_back("  " + shortDate(point.date) + ": " + N(point.proceeds) + " (" +
                            whole(point.units) + " units)");
        lines.emplace_back();
    }
    if (!context.topCountries.empty()) {
        lines.push_back("Top countries (this window, by proceeds):");
        // `sharePct` must come as a percentage, 42.0 for 42%; it is printed without scaling.
        for (const auto& share : context.topCountries)
            lines.push_back("  " + share.country + ": " + N(share.proceeds) + " (" +
                            percent(share.sharePct, 1) + ")");
        lines.emplace_back();
    }
    if (!context.topSKUs.empty()) {
        lines.push_back("Top SKUs (this window, by proceeds):");
        for (const auto& share : context.topSKUs)
            lines.push_back("  " + share.title + " [" + share.sku + "]: " + N(share.proceeds) + " (" +
                            percent(share.sharePct, 1) + ")");
        lines.emplace_back();
    }
    if (context.funnel) {
        const auto& funnel = *context.funnel;
        // Here `whole` is the divisor and hides the lambda of that name. 500 page views from 4000
        // impressions give 12.5, written as "12.50%".
        const auto ratio = [](std::int64_t part, std::int64_t whole) {
            return static_cast<double>(part) / static_cast<double>(whole) * 100;
        };
        lines.push_back("Discovery + install funnel (totals over the window):");
        lines.push_back("  impressions:           " + whole(funnel.impressions));
        lines.push_back("  product page views:    " + whole(funnel.productPageViews));
        lines.push_back("  first-time downloads:  " + whole(funnel.firstTimeDownloads));
        lines.push_back("  paid units:            " + whole(funnel.paidUnits));
        // Each rate is left out when its divisor is zero, since there is nothing to divide by; a
        // zero numerator still gives "0.00%".
        if (funnel.impressions >= 1)
            lines.push_back("  impression \u2192 page view rate: " +
                            percent(ratio(funnel.productPageViews, funnel.impressions), 2));
        if (funnel.productPageViews >= 1)
            lines.push_back("  page view \u2192 first-time download rate: " +
                            percent(ratio(funnel.firstTimeDownloads, funnel.productPageViews), 2));
        if (funnel.firstTimeDownloads >= 1)
            lines.push_back("  download \u2192 paid rate: " +
                            percent(ratio(funnel.paidUnits, funnel.firstTimeDownloads), 2));
        lines.emplace_back();
    }
    if (!context.topSources.empty()) {
        lines.push_back("Discovery sources (this window):");
        for (const auto& source : context.topSources) {
            std::string line = "  " + source.source + ": " + whole(source.impressions) + " impressions / " +
                               whole(source.downloads) + " downloads";
            if (source.impressions >= 1)
                line += " \u2014 " +
                        percent(static_cast<double>(source.downloads) /
                                    static_cast<double>(source.impressions) * 100,
                                2) +
                        " impression \u2192 download";
            lines.push_back(std::move(line));
        }
        lines.emplace_back();
    }
    // Absence is spelled out here, unlike in the sections above, so the model is told that no
    // events were recorded.
    if (context.events.empty()) {
        lines.push_back("Events in this window: none recorded.");
    } else {
        lines.push_back("Events in this window (chronological):");
        for (const auto& event : context.events) {
            std::string line =
                "  " + shortDate(event.date) + " \u00B7 " + event.kind + " \u00B7 " + event.title;
            // An empty detail is treated like a missing one, so no dash is left dangling.
            if (event.detail && !event.detail->empty())
                line += " \u2014 " + *event.detail;
            lines.push_back(std::move(line));
        }
    }
    lines.emplace_back();
    lines.push_back("Return the JSON analysis. No prose outside the JSON.");
    return text::joined(lines, "\n");
}

// Reads the reply in two tries: the whole text without its fence, then the first object inside it,
// which covers prose around the JSON such as "Here it is: {...}".
RevenueAnalysisService::AnalysisResult RevenueAnalysisService::parse(const std::string& reply) {
    const std::string content = stripCodeFence(reply);
    try {
        return decode(content);
    } catch (const std::exception&) {
    }
    if (const auto object = extractFirstJSONObject(content)) {
        try {
            return decode(*object);
        } catch (const std::exception&) {
        }
    }
    // The error keeps the reply as parse received it, fence included, while its reason is that of
    // the first try, not of the extracted object.
    throw AnalysisError::malformedJSON(reply, decodeFailure(content));
}

namespace {

// Matches a word exactly, case included, so "Positive" fails, and with it the whole decode.
// Nothing follows the call of fail because it is relied on not to return.
template <class Enum, std::size_t N>
Enum readEnum(const JSONReader& reader, const std::array<std::pair<const char*, Enum>, N>& values) {
    const std::string text = reader.string();
    for (const auto& [name, value] : values) {
        if (text == name)
            return value;
    }
    reader.fail("unknown value \"" + text + "\"");
}

// A new enumerator needs a row here and its word in the system prompt's schema.
constexpr std::array<std::pair<const char*, Result::Finding::Kind>, 3> kindNames = {{
    {"positive", Result::Finding::Kind::positive},
    {"negative", Result::Finding::Kind::negative},
    {"neutral", Result::Finding::Kind::neutral},
}};
constexpr std::array<std::pair<const char*, Result::Confidence>, 3> confidenceNames = {{
    {"high", Result::Confidence::high},
    {"medium", Result::Confidence::medium},
    {"low", Result::Confidence::low},
}};

// The reverse of readEnum over the same table; a value without a row gets the first row's word.
template <class Enum, std::size_t N>
const char* nameOf(Enum value, const std::array<std::pair<const char*, Enum>, N>& values) {
    for (const auto& [name, candidate] : values) {
        if (candidate == value)
            return name;
    }
    return values.front().first;
}

}  // namespace

void from_json(const JSONReader& reader, RevenueAnalysisService::AnalysisResult::Finding& out) {
    out.title = reader.get<std::string>("title");
    out.detail = reader.get<std::string>("detail");
    out.kind = readEnum(reader.required("kind"), kindNames);
}

void from_json(const JSONReader& reader, RevenueAnalysisService::AnalysisResult& out) {
    out.summary = reader.get<std::string>("summary");
    // An empty list is a valid reply; the prompt asks for one when the window shows nothing of
    // substance.
    out.findings = reader.get<std::vector<Result::Finding>>("findings");
    out.confidence = readEnum(reader.required("confidence"), confidenceNames);
}

JSON toJSON(const RevenueAnalysisService::AnalysisResult& result) {
    // Starts as an array so that a result without findings is written as [] and not as null.
    JSON findings = JSON::array();
    for (const auto& finding : result.findings)
        findings.push_back({{"title", finding.title},
                            {"detail", finding.detail},
                            {"kind", nameOf(finding.kind, kindNames)}});
    return {{"summary", result.summary},
            {"findings", findings},
            {"confidence", nameOf(result.confidence, confidenceNames)}};
}

}  // namespace vantrel
