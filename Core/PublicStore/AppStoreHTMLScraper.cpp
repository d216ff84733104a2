/*
 * Fetches an app's public store page and picks out the subtitle, rating, rating count, category
 * and operating system. fetchPage checks the base address, the status and the encoding, then parse
 * does the work without any network access. The subtitle comes from the markup through a regular
 * expression; the other facts come from the JSON-LD script block named "software-application",
 * which is found by a scan of the bytes. A fact that is missing or malformed is left absent and
 * does not stop the others.
 */
#include "Core/PublicStore/AppStoreHTMLScraper.hpp"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Numbers.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Foundation/URL.hpp"
#include "Core/PublicStore/ASOError.hpp"

namespace vantrel {

namespace {

// The first capture group of the first match of `pattern` in `text`, as UTF-8.
std::optional<std::string> firstGroup(const icu::UnicodeString& text, const std::string& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to the text without copying it, so the text has to outlive it. A pattern
    // that does not compile gives the same absent result as no match.
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, status));
    if (U_FAILURE(status) || !compiled)
        return std::nullopt;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(text, status));
    if (U_FAILURE(status) || !matcher || !matcher->find(status) || U_FAILURE(status) ||
        matcher->groupCount() < 1)
        return std::nullopt;
    const auto group = matcher->group(1, status);
    // A start below 0 means the group took no part in the match, which an empty string alone could
    // not tell.
    if (U_FAILURE(status) || matcher->start(1, status) < 0)
        return std::nullopt;
    std::string out;
    group.toUTF8String(out);
    return out;
}

// A character of the regular-expression class \w (letters, marks, decimal digits, connector
// punctuation, ZWNJ and ZWJ): what a \b before "id=" or "type=" looks at.
bool isWordCharacter(UChar32 c) {
    if (c == 0x200C || c == 0x200D)
        return true;
    const auto category = U_GET_GC_MASK(c);
    return u_isUAlphabetic(c) || (category & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0;
}

// Whether a word boundary stands before `at`, where a word character starts (the tags' "id"/"type").
bool wordBoundaryBefore(std::string_view text, std::size_t at) {
    if (at == 0)
        return true;
    auto index = static_cast<int32_t>(at);
    UChar32 previous = 0;
    // Steps back over one whole UTF-8 character and yields a negative value for an ill-formed one,
    // which counts as a boundary. So "id=" is found after a space or in "data-id=", but not in
    // "grid=".
    U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, index, previous);
    return previous < 0 || !isWordCharacter(previous);
}

// The first `attribute` from `from` up to the tag's end with a word boundary before it.
std::size_t findAttribute(std::string_view page, std::size_t from, std::size_t tagEnd,
                          std::string_view attribute) {
    const std::string_view tag = page.substr(0, tagEnd);  // no search runs past the tag's ">"
    for (auto at = tag.find(attribute, from); at != std::string_view::npos;
         at = tag.find(attribute, at + 1)) {
        if (wordBoundaryBefore(page, at))
            return at;
    }
    return std::string_view::npos;
}

// The end of the id value `name` (an optional opening quote, then the name) at the first id
// attribute from `from` that carries it; npos when none does.
std::size_t findIdNamed(std::string_view page, std::size_t from, std::size_t tagEnd, std::string_view name) {
    constexpr std::string_view id = "id=";
    for (auto at = findAttribute(page, from, tagEnd, id); at != std::string_view::npos;
         at = findAttribute(page, at + 1, tagEnd, id)) {
        // With the value's quote at byte 9, the name starts at 10 and, being 20 bytes long for
        // "software-application", ends at 30, which is returned so that the type search can go on
        // from there. An id with another value does not end the search.
        auto value = at + id.size();
        if (value < tagEnd && page[value] == '"')
            ++value;
        if (value + name.size() <= tagEnd && page.substr(value, name.size()) == name)
            return value + name.size();
    }
    return std::string_view::npos;
}

// Whether the tag between `from` and `tagEnd` names the block: its id (quoted or not) is `name` and
// its type "application/ld+json", in either order.
bool namesBlock(std::string_view page, std::size_t from, std::size_t tagEnd, std::string_view name,
                bool idFirst) {
    constexpr std::string_view type = "type=\"application/ld+json\"";
    // The second search starts where the first find ended, so the two attributes can't overlap and
    // the wanted order holds.
    if (idFirst) {
        const auto nameEnd = findIdNamed(page, from, tagEnd, name);
        return nameEnd != std::string_view::npos &&
               findAttribute(page, nameEnd, tagEnd, type) != std::string_view::npos;
    }
    const auto typeAt = findAttribute(page, from, tagEnd, type);
    return typeAt != std::string_view::npos &&
           findIdNamed(page, typeAt + type.size(), tagEnd, name) != std::string_view::npos;
}

// The content of the first script element the tag test accepts, up to the first "</script>" after
// its tag. One pass: a tag that fails is skipped whole, since a "<script" inside it sees less of
// the same tag; without a ">" or a closing "</script>" nothing later can match either.
std::optional<std::string> scriptBlock(std::string_view page, std::string_view name, bool idFirst) {
    constexpr std::string_view open = "<script";
    constexpr std::string_view close = "</script>";
    for (auto start = page.find(open); start != std::string_view::npos;) {
        const auto tagEnd = page.find('>', start + open.size());
        if (tagEnd == std::string_view::npos)
            return std::nullopt;
        if (namesBlock(page, start + open.size(), tagEnd, name, idFirst)) {
            const auto end = page.find(close, tagEnd + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            return std::string(page.substr(tagEnd + 1, end - tagEnd - 1));
        }
        start = page.find(open, tagEnd + 1);
    }
    return std::nullopt;
}

// The whole page is tried with the id first before the other order is tried at all, so a block
// with the id first wins even when one with the type first stands earlier.
std::optional<std::string> jsonLDBlock(std::string_view name, std::string_view page) {
    if (auto block = scriptBlock(page, name, true))
        return block;
    return scriptBlock(page, name, false);
}

std::optional<JSON> jsonLDDictionary(std::string_view name, std::string_view page) {
    const auto block = jsonLDBlock(name, page);
    if (!block)
        return std::nullopt;
    try {
        auto value = parseJSON(*block);
        if (value.is_object())
            return value;
    } catch (const JSONDecodeError&) {
        // Not JSON: the page's other facts still count.
    }
    return std::nullopt;
}

// The pointer leads into the caller's dictionary and is valid only as long as that lives
// unchanged. Null stands for a missing block as well as for a rating that is not an object.
const JSON* aggregateRating(const std::optional<JSON>& dictionary) {
    if (!dictionary || dictionary->empty())
        return nullptr;
    const auto found = dictionary->find("aggregateRating");
    if (found == dictionary->end() || !found->is_object())
        return nullptr;
    return &*found;
}

std::optional<double> extractAggregateRating(const std::optional<JSON>& dictionary) {
    const auto* rating = aggregateRating(dictionary);
    if (!rating)
        return std::nullopt;
    const auto value = rating->find("ratingValue");
    if (value == rating->end())
        return std::nullopt;
    // The rating may be written as a number or as text, so both 4.7 and "4.7" are read.
    if (value->is_number())
        return value->get<double>();
    if (value->is_string())
        return numbers::parseCNumber(value->get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<std::int64_t> extractAggregateRatingCount(const std::optional<JSON>& dictionary) {
    const auto* rating = aggregateRating(dictionary);
    if (!rating)
        return std::nullopt;
    const auto value = rating->find("reviewCount");
    if (value == rating->end())
        return std::nullopt;
    // JSON integers above INT64_MAX, 9223372036854775807, are held as unsigned and would turn
    // negative in the conversion, so they are refused.
    if (value->is_number_integer())
        return value->is_number_unsigned() &&
                       value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)
                   ? std::nullopt
                   : std::optional<std::int64_t>(value->get<std::int64_t>());
    if (value->is_number_float()) {
        const auto number = value->get<double>();
        // Takes whole numbers alone: 1234.0 gives 1234, while 12.5 is refused. The bound of 9.2e18
        // lies just below 2 to the power 63, about 9.223e18, so the cast can't overflow.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.2e18)
            return static_cast<std::int64_t>(number);
        return std::nullopt;
    }
    if (value->is_string())
        return numbers::parseStrictInteger(value->get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<std::string> stringMember(const std::optional<JSON>& dictionary, const char* key) {
    if (!dictionary)
        return std::nullopt;
    const auto found = dictionary->find(key);
    if (found == dictionary->end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

std::optional<std::string> extractSubtitle(const icu::UnicodeString& page) {
    // The class may carry more text after "subtitle"; the content must be free of nested tags,
    // since "[^<]+" stops at the first "<".
    const auto raw = firstGroup(page, R"(<p class="subtitle[^"]*">([^<]+)</p>)");
    if (!raw)
        return std::nullopt;
    // Decoded before trimming, so a space written as "&#32;" at either end goes too.
    auto subtitle = text::trimmedWhiteSpace(AppStoreHTMLScraper::decodeHTMLEntities(*raw));
    if (subtitle.empty())
        return std::nullopt;
    return subtitle;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t start = 0;
    // Searches the original text and goes on after each hit, so what was put in is not searched
    // again. An empty from would never advance, so callers must pass some text.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start).append(to);
        start = at + from.size();
    }
    out.append(text, start);
    text = std::move(out);
}

int digitValue(char c, bool hex) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "&#123;" or "&#x7B;" (one pass over the text as given, so a replacement is never decoded again).
std::string decodeNumeric(const std::string& text, bool hex) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t digitsStart = i + 2;
        // An "x" after "&#" is needed in the hexadecimal pass. In the decimal pass "&#x41;" has no
        // digit at that place, so it is copied as it stands and left for the other pass.
        const bool opens =
            text.compare(i, 2, "&#") == 0 &&
            (!hex || (digitsStart < text.size() && (text[digitsStart] == 'x' || text[digitsStart] == 'X')));
        if (opens && hex)
            ++digitsStart;
        std::size_t end = digitsStart;
        std::uint64_t value = 0;
        bool overflow = false;
        if (opens) {
            for (; end < text.size(); ++end) {
                const int digit = digitValue(text[end], hex);
                if (digit < 0)
                    break;
                value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
                // Once set, overflow stays set, and the value is put back to 2 to the power 32 so
                // that another digit can't wrap 64 bits, however long the number is.
                overflow = overflow || value > 0xFFFFFFFFull;
                if (overflow)
                    value = 0x100000000ull;  // keep the running value bounded
            }
        }
        // No complete reference here, for example "&#;" or a missing semicolon: one byte is copied
        // and the scan goes on with the next.
        if (!opens || end == digitsStart || end >= text.size() || text[end] != ';') {
            out += text[i++];
            continue;
        }
        // Surrogates and values from 0x110000 up are not characters; such a reference, like
        // "&#xD800;", is kept as written.
        const bool scalar = !overflow && value < 0x110000 && !(value >= 0xD800 && value <= 0xDFFF);
        if (scalar)
            text::appendUTF8(out, static_cast<char32_t>(value));
        else
            out.append(text, i, end + 1 - i);
        i = end + 1;
    }
    return out;
}

}  // namespace

AppStoreHTMLScraper::AppStoreHTMLScraper(std::shared_ptr<const HTTPClient> http, std::string userAgent,
                                         std::string baseURL)
    : http_(std::move(http)),
      userAgent_(std::move(userAgent)),
      baseURL_(publicstore::normalizedBase(std::move(baseURL))) {}

AppStorePageData AppStoreHTMLScraper::fetchPage(const std::string& appId, const std::string& country,
                                                std::stop_token stop) const {
    publicstore::requireValidBase(baseURL_);
    // For country "US" and id "123" the path is "/us/app/id123".
    const auto address = baseURL_ + "/" + url::encodeSegment(text::lowercased(country)) + "/app/id" +
                         url::encodeSegment(appId);
    auto [body, response] =
        publicstore::get(*http_, address, {{"User-Agent", userAgent_}, {"Accept", "text/html,*/*"}}, stop);
    // Tested before the general status check, so that an unknown app gets its own error and not a
    // bare HTTP 404.
    if (response.statusCode == 404)
        throw ASOError::appNotFound(appId);
    if (response.statusCode != 200)
        throw ASOError::httpError(response.statusCode);
    // parse would not notice bad bytes, as ICU replaces them with U+FFFD while converting, so they
    // are caught here.
    if (!text::isValidUTF8(body))
        throw ASOError::parseFailure("HTML response not UTF-8");
    return parse(body, appId);
}

AppStorePageData AppStoreHTMLScraper::parse(std::string_view html, const std::string& appId) {
    // The UTF-16 copy serves the subtitle's regular expression; the script block is searched in
    // the original bytes.
    const auto page =
        icu::UnicodeString::fromUTF8(icu::StringPiece(html.data(), static_cast<int32_t>(html.size())));
    const auto dictionary = jsonLDDictionary("software-application", html);
    AppStorePageData data;
    data.appStoreId = appId;
    data.subtitle = extractSubtitle(page);
    data.aggregateRating = extractAggregateRating(dictionary);
    data.aggregateRatingCount = extractAggregateRatingCount(dictionary);
    data.category = stringMember(dictionary, "applicationCategory");
    data.operatingSystem = stringMember(dictionary, "operatingSystem");
    return data;
}

std::string AppStoreHTMLScraper::decodeHTMLEntities(std::string text) {
    static const std::pair<std::string_view, std::string_view> named[] = {
        {"&amp;", "&"},         {"&lt;", "<"},         {"&gt;", ">"},         {"&quot;", "\""},
        {"&apos;", "'"},        {"&#39;", "'"},        {"&#x27;", "'"},       {"&nbsp;", " "},
        {"&hellip;", "\u2026"}, {"&mdash;", "\u2014"}, {"&ndash;", "\u2013"}, {"&rsquo;", "\u2019"},
        {"&lsquo;", "\u2018"},  {"&ldquo;", "\u201C"}, {"&rdquo;", "\u201D"},
    };
    // Named entities go first, in table order, then decimal references, then hexadecimal ones.
    // "&#8217;" is in no row and becomes U+2019 in the decimal pass.
    for (const auto& [entity, replacement] : named)
        replaceAll(text, entity, replacement);
    return decodeNumeric(decodeNumeric(text, false), true);
}

}  // namespace vantrel
