/*
 * Applies Unicode rules to UTF-8 bytes, with ICU supplying decoding, segmentation, normalisation
 * and collation. Validation, trimming and splitting step through the bytes in place, while case
 * mapping and normalisation go through a UTF-16 UnicodeString and back. Counting and cutting by
 * character run a GraphemeWalk over the thread's one break iterator, so two walks must not be in
 * use at once on a thread. Comparison and search rest on nfc, caseFolded or a collator kept per
 * thread. ICU reports trouble through a status, and check turns a failing one into TextError.
 */
#include "Core/Foundation/Text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace vantrel::text {

namespace {

// The first ill-formed byte offset, or npos when the text is well-formed.
std::size_t firstInvalidOffset(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        // Eight ASCII bytes at a time: tool output and most stored text is ASCII.
        while (i + 8 <= length) {
            std::uint64_t word;
            // Copying the bytes allows the eight-byte read at any alignment.
            std::memcpy(&word, bytes + i, 8);
            // The mask picks the top bit of each byte, which is clear in ASCII. When any is set,
            // the decoder below takes one code point from i, and the outer loop then tries the
            // fast path again.
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= length)
            break;
        // U8_NEXT moves i past what it reads, so the start is kept to report where an ill-formed
        // sequence begins.
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return static_cast<std::size_t>(start);
    }
    return std::string_view::npos;
}

// Ill-formed bytes become U+FFFD here rather than an error, which is how the mapping and
// normalising functions accept any input.
icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// ICU warnings are not failures and pass; only error codes throw.
void check(UErrorCode status, const char* what) {
    if (U_FAILURE(status))
        throw TextError(std::string(what) + " failed: " + u_errorName(status));
}

// Character break iterators are costly to create; each thread keeps one.
icu::BreakIterator& characterIterator() {
    // If creation throws, the variable stays uninitialised and the thread's next call tries again.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        check(status, "creating the character break iterator");
        return created;
    }();
    return *iterator;
}

// Grapheme boundaries as byte offsets of the UTF-8 text. Ill-formed sequences count as U+FFFD.
struct GraphemeWalk {
    explicit GraphemeWalk(std::string_view text) : iterator_(characterIterator()) {
        UErrorCode status = U_ZERO_ERROR;
        utext_openUTF8(&utext_, text.data(), static_cast<int64_t>(text.size()), &status);
        check(status, "opening the text");
        // The iterator reads the caller's bytes in place rather than a copy, so the text must
        // outlive the walk.
        iterator_.setText(&utext_, status);
        check(status, "setting the text");
    }
    ~GraphemeWalk() { utext_close(&utext_); }
    GraphemeWalk(const GraphemeWalk&) = delete;
    GraphemeWalk& operator=(const GraphemeWalk&) = delete;

    icu::BreakIterator& iterator_;
    UText utext_ = UTEXT_INITIALIZER;
};

// ICU owns the instance, so it is handed out by reference and must not be deleted.
const icu::Normalizer2& nfcNormalizer() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    check(status, "loading NFC data");
    return *normalizer;
}

// Tab needs naming because its general category is control, not space separator. The line and
// paragraph separators U+2028 and U+2029 have categories of their own, so they are not horizontal
// either.
bool isHorizontal(UChar32 c) {
    if (c < 0x80)
        return c == U'\t' || c == U' ';  // the only space separator below U+0080
    return u_charType(c) == U_SPACE_SEPARATOR;
}

// Steps inwards over whole code points from each end while the predicate accepts them, and returns
// a view into `text`. An ill-formed sequence stops the step and is kept. For the bytes C2 A0 61 20
// with isHorizontal, start moves to 2 and end to 3, leaving "a". When everything is trimmed, start
// reaches the end, the second loop does not run and the view is empty.
template <class Predicate>
std::string_view trimmed(std::string_view text, Predicate isTrimmed) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !isTrimmed(c))
            break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        // Passing start as the lower limit keeps the backward step out of the part already
        // trimmed.
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !isTrimmed(c))
            break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

}  // namespace

bool isValidUTF8(std::string_view text) {
    return firstInvalidOffset(text) == std::string_view::npos;
}

void requireValidUTF8(std::string_view text, std::string_view what) {
    const auto offset = firstInvalidOffset(text);
    if (offset != std::string_view::npos) {
        throw TextError(std::string(what) + " is not valid UTF-8 (ill-formed byte sequence at offset " +
                        std::to_string(offset) + ")");
    }
}

LeadingCodePoint leadingCodePoint(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // No UTF-8 sequence is longer than four bytes, so four are enough to decide, and the length
    // fits int32_t however long the text is.
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), 4));
    int32_t end = 0;
    UChar32 c;
    U8_NEXT(bytes, end, length, c);
    const auto taken = static_cast<std::size_t>(end);
    if (c < 0)
        return LeadingCodePoint{std::nullopt, taken};
    return LeadingCodePoint{static_cast<char32_t>(c), taken};
}

std::string decodeUTF8Lossily(std::string_view bytes) {
    if (isValidUTF8(bytes))
        return std::string(bytes);
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size() + 8);
    while (!bytes.empty()) {
        const auto next = leadingCodePoint(bytes);
        if (next.value)
            out.append(bytes.substr(0, next.length));
        else
            out.append(replacement);
        // A non-empty input yields a length of at least 1, so the loop ends. For 'a' E2 82 'b',
        // the pair E2 82 is one cut-short sequence and becomes a single U+FFFD between the
        // letters.
        bytes.remove_prefix(next.length);
    }
    return out;
}

// The lead byte carries the high bits and each following byte six more. U+20AC takes the
// three-byte branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
void appendUTF8(std::string& out, char32_t codePoint) {
    const auto byte = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (codePoint < 0x80) {
        byte(codePoint);
    } else if (codePoint < 0x800) {
        byte(0xC0 | (codePoint >> 6));
        byte(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        byte(0xE0 | (codePoint >> 12));
        byte(0x80 | ((codePoint >> 6) & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    } else {
        byte(0xF0 | (codePoint >> 18));
        byte(0x80 | ((codePoint >> 12) & 0x3F));
        byte(0x80 | ((codePoint >> 6) & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    }
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    while (true) {
        const auto at = text.find(separator);
        // When no separator is left, `at` is npos and substr takes the whole rest, so the last
        // piece needs no case of its own: "a," gives "a" and "".
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return pieces;
        text.remove_prefix(at + 1);
    }
}

// Counts the continuation bytes at the end, at most three, then compares the length announced by
// the byte before them with what is there. "ab" E2 82 has one continuation byte after a lead
// announcing three bytes, and 3 > 2, so both go and "ab" remains. With E2 82 AC the test is 3 > 3
// and the text stays whole.
std::string_view withoutCutCharacter(std::string_view text) {
    std::size_t continuation = 0;
    while (continuation < text.size() && continuation < 3 &&
           (static_cast<unsigned char>(text[text.size() - 1 - continuation]) & 0xC0) == 0x80)
        ++continuation;
    // Empty text, or up to three bytes that are all continuations, has no lead byte to judge by;
    // the index below would also run off the front.
    if (continuation == text.size())
        return text;
    const auto lead = static_cast<unsigned char>(text[text.size() - 1 - continuation]);
    // A byte below 0xC0 cannot lead a longer sequence, so it counts as length 1 and nothing is
    // cut.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length > continuation + 1 ? text.substr(0, text.size() - 1 - continuation) : text;
}

std::vector<std::string_view> lines(std::string_view text) {
    return split(text, '\n');
}

std::size_t graphemeCount(std::string_view text) {
    if (text.empty())
        return 0;
    GraphemeWalk walk(text);
    std::size_t count = 0;
    // The walk starts at boundary 0, and each next() crosses one cluster: "e" followed by U+0301
    // counts as 1.
    walk.iterator_.first();
    while (walk.iterator_.next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
    if (text.empty() || count == 0)
        return {};
    GraphemeWalk walk(text);
    walk.iterator_.first();
    int32_t end = 0;
    // For "abc" and a count of 2, `end` becomes 1 and then 2, giving "ab". DONE before the count
    // is reached means the text has fewer clusters.
    for (std::size_t taken = 0; taken < count; ++taken) {
        const int32_t next = walk.iterator_.next();
        if (next == icu::BreakIterator::DONE)
            return std::string(text);
        end = next;
    }
    return std::string(text.substr(0, static_cast<std::size_t>(end)));
}

std::string abbreviated(std::string_view text, std::size_t count) {
    // No cluster of real text is near 64 bytes long, so this much of the start holds `count` of them.
    std::size_t length = std::min(text.size(), count * 64);
    // A continuation byte at the cut means it falls inside a character, so it moves back to that
    // character's first byte. If a three-byte character starts at offset 63, a cut at 64 becomes
    // 63.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::string prefix = graphemePrefix(text.substr(0, length), count);
    // Equal sizes mean nothing was left out, so no ellipsis is due.
    if (prefix.size() == text.size())
        return prefix;
    return prefix + "…";
}

std::string graphemeSuffix(std::string_view text, std::size_t count) {
    if (text.empty() || count == 0)
        return {};
    GraphemeWalk walk(text);
    // last() stands at the end of the text, and each previous() moves back over one cluster. With
    // exactly `count` clusters the final step lands on 0 and the whole text comes back.
    int32_t start = walk.iterator_.last();
    for (std::size_t taken = 0; taken < count; ++taken) {
        const int32_t previous = walk.iterator_.previous();
        if (previous == icu::BreakIterator::DONE)
            return std::string(text);
        start = previous;
    }
    return std::string(text.substr(static_cast<std::size_t>(start)));
}

std::string nfc(std::string_view text) {
    const auto& normalizer = nfcNormalizer();
    const auto unicode = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    const auto normalized = normalizer.normalize(unicode, status);
    check(status, "NFC normalisation");
    return toUTF8(normalized);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    // Identical bytes have identical NFC forms, so the common equal case skips two normalisations.
    return a == b || nfc(a) == nfc(b);
}

int canonicalCompare(std::string_view a, std::string_view b) {
    // Byte order of UTF-8 is code point order.
    const int order = nfc(a).compare(nfc(b));
    return (order > 0) - (order < 0);
}

bool isWhiteSpace(char32_t codePoint) {
    // The range test comes first so that a value too large for the signed UChar32 never reaches
    // the cast.
    return codePoint <= 0x10FFFF && u_isUWhiteSpace(static_cast<UChar32>(codePoint));
}

std::string trimmedWhiteSpace(std::string_view text) {
    return std::string(trimmed(text, [](UChar32 c) { return u_isUWhiteSpace(c) != 0; }));
}

std::string trimmedHorizontal(std::string_view text) {
    return std::string(trimmed(text, isHorizontal));
}

std::string_view trimmedHorizontalView(std::string_view text) {
    return trimmed(text, isHorizontal);
}

std::string lowercased(std::string_view text) {
    auto unicode = toUnicode(text);
    // The root locale keeps the result the same on every machine: "I" becomes "i" even under a
    // Turkish process locale.
    return toUTF8(unicode.toLower(icu::Locale::getRoot()));
}

std::string uppercased(std::string_view text) {
    auto unicode = toUnicode(text);
    return toUTF8(unicode.toUpper(icu::Locale::getRoot()));
}

std::string caseFolded(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    // Composing first makes canonically equivalent inputs fold from the same text.
    auto folded = nfcNormalizer().normalize(toUnicode(text), status);
    check(status, "NFC");
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    // Folding may decompose (U+01F0 folds to j and a combining caron), so compose once more.
    auto composed = nfcNormalizer().normalize(folded, status);
    check(status, "NFC");
    return toUTF8(composed);
}

bool containsCaseInsensitive(std::string_view text, std::string_view needle) {
    // A byte search is enough, since in UTF-8 a match cannot begin inside a character. Folding may
    // change lengths, so an offset found here would not be valid in `text`; only whether there is
    // a match is used.
    return caseFolded(text).find(caseFolded(needle)) != std::string::npos;
}

std::string capitalized(std::string_view text) {
    // Words are the runs between white space; each word's first code point takes its title case
    // (full mapping) and the rest of the word its lower case.
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        // White space is copied as it stands; a word is title-cased as one piece.
        const auto isSpaceAt = [&](int32_t at, int32_t& next) {
            next = at;
            UChar32 c;
            U8_NEXT(bytes, next, length, c);
            return c >= 0 && u_isUWhiteSpace(c) != 0;
        };
        // The first test of the loop repeats the one that set `space`, so i advances by at least
        // one code point. Ill-formed bytes count as part of a word and become U+FFFD in toUnicode.
        const int32_t runStart = i;
        int32_t next = i;
        const bool space = isSpaceAt(i, next);
        while (i < length && isSpaceAt(i, next) == space)
            i = next;
        const auto run =
            text.substr(static_cast<std::size_t>(runStart), static_cast<std::size_t>(i - runStart));
        if (space) {
            out.append(run);
        } else {
            auto word = toUnicode(run);
            // The first flag makes the run a single segment, so no break iterator is needed. The
            // second applies title case to the very first code point instead of searching for a
            // letter: "(draft)" stays "(draft)".
            word.toTitle(nullptr, icu::Locale::getRoot(),
                         U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT);
            word.toUTF8String(out);
        }
    }
    return out;
}

int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b) {
    // A collator is costly to open and not safe to share across threads: one per thread.
    thread_local const std::unique_ptr<icu::Collator> collator = [] {
        // The locale is read at the thread's first comparison; a later change of the default does
        // not reach a collator already made.
        UErrorCode status = U_ZERO_ERROR;
        // The C locale's ICU name orders by code point, capitals first; it gets the root order instead.
        icu::Locale locale = icu::Locale::getDefault();
        if (std::string_view(locale.getName()) == "en_US_POSIX")
            locale = icu::Locale::getRoot();
        std::unique_ptr<icu::Collator> opened(icu::Collator::createInstance(locale, status));
        if (opened)
            opened->setStrength(icu::Collator::SECONDARY);
        // A failed creation gives null, not an exception, and the null is kept for the thread's
        // life, so its comparisons all take the same fallback order.
        return opened;
    }();
    // The fallback still ignores case but orders by code point, so accented letters sort after
    // "z".
    if (!collator)
        return caseFolded(a).compare(caseFolded(b));
    UErrorCode status = U_ZERO_ERROR;
    const auto order =
        collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                              icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    return order == UCOL_LESS ? -1 : order == UCOL_GREATER ? 1 : 0;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

namespace {

// XML 1.0 holds tab, line feed, carriage return and the scalar values from U+0020 on, except U+FFFE
// and U+FFFF (surrogates never decode from UTF-8).
bool isXMLCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

}  // namespace

std::string xmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text.front());
        // ASCII from U+0020 on is handled bytewise without decoding. Control characters and
        // multi-byte sequences fall through to the decoder below.
        if (c >= 0x20 && c < 0x80) {
            switch (c) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                case '\'':
                    out += "&apos;";
                    break;
                default:
                    out += static_cast<char>(c);
            }
            text.remove_prefix(1);
            continue;
        }
        const LeadingCodePoint leading = leadingCodePoint(text);
        // Ill-formed bytes and characters XML cannot hold both end as U+FFFD: a tab is copied,
        // while the byte 01 is replaced.
        if (leading.value && isXMLCharacter(*leading.value))
            out.append(text.substr(0, leading.length));
        else
            appendUTF8(out, 0xFFFD);
        text.remove_prefix(leading.length);
    }
    return out;
}

}  // namespace vantrel::text
