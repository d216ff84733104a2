/*
 * Matches locale codes against the fixed list and asks ICU for their display names. canonical,
 * isOtherSpelling and nearest compare codes in folded form but return the list's own spelling.
 * nearest ranks the whole list by language, then edit distance, then list position.
 */
#include "Core/Metadata/AppleLocales.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <numeric>
#include <tuple>

namespace vantrel {

namespace {

// Lower case with "_" read as "-": the form two spellings of one code share.
std::string folded(std::string_view code) {
    std::string out(code);
    for (char& c : out) {
        if (c == '_')
            c = '-';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Expects folded text, since only "-" is looked for. Without one, find gives npos and the whole
// code is the language.
std::string_view language(std::string_view folded) {
    return folded.substr(0, folded.find('-'));
}

// Levenshtein distance kept in a single row: before pass i, row[j] holds the edits that turn the
// first i - 1 characters of a into the first j of b. "pt" against "pt-br" gives 3, one per added
// character.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, because the next column needs the previous pass's
            // value as its diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

// The view returned points into the constant list, not into the caller's text, so it stays valid
// after `code` is gone.
std::optional<std::string_view> AppleLocales::canonical(std::string_view code) {
    const std::string wanted = folded(code);
    for (const auto known : all) {
        if (folded(known) == wanted)
            return known;
    }
    return std::nullopt;
}

bool AppleLocales::isOtherSpelling(std::string_view code) {
    const auto known = canonical(code);
    // Both an exact code and an unknown one give false.
    return known && *known != code;
}

std::vector<std::string_view> AppleLocales::nearest(std::string_view code, std::size_t count) {
    // Real codes are short; a long text is compared by its start.
    const std::string wanted = folded(code.substr(0, 16));
    struct Candidate {
        bool otherLanguage;
        std::size_t edits;
        std::size_t order;
        std::string_view code;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string known = folded(all[i]);
        candidates.push_back({language(known) != language(wanted), editDistance(wanted, known), i, all[i]});
    }
    // For "pt", pt-BR and pt-PT share the language and are 3 edits away each, so list order puts
    // pt-BR first. For "jp" no language matches, and "ja" leads with 1 edit.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.otherLanguage, a.edits, a.order) < std::tie(b.otherLanguage, b.edits, b.order);
    });
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < std::min(count, candidates.size()); ++i)
        out.push_back(candidates[i].code);
    return out;
}

std::string AppleLocales::displayName(std::string_view code) {
    UErrorCode status = U_ZERO_ERROR;
    const auto locale = icu::Locale::forLanguageTag(icu::StringPiece(code.data(), code.size()), status);
    // A tag ICU cannot parse, or one without a language, falls back to the caller's text
    // unchanged.
    if (U_FAILURE(status) || locale.isBogus() || *locale.getLanguage() == '\0')
        return std::string(code);
    // ICU echoes a language it has no name for; that counts as no name.
    icu::UnicodeString language;
    locale.getDisplayLanguage(icu::Locale::getDefault(), language);
    if (language == icu::UnicodeString::fromUTF8(locale.getLanguage()))
        return std::string(code);
    icu::UnicodeString name;
    locale.getDisplayName(icu::Locale::getDefault(), name);
    std::string out;
    name.toUTF8String(out);
    return out;
}

}  // namespace vantrel
