/*
 * Builds a slug in two stages: ICU rewrites the lower-cased text in Latin letters and strips
 * combining marks, then a byte scan keeps ASCII letters and digits and writes one hyphen for each
 * run of anything else. If either transform fails, the scan works on the lower-cased text instead.
 */
#include "Core/Screenshots/Slug.hpp"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <optional>

#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

std::optional<std::string> transform(const std::string& text, const char* id) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> transliterator(
        icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !transliterator)
        return std::nullopt;
    auto unicode = icu::UnicodeString::fromUTF8(text);
    transliterator->transliterate(unicode);
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

}  // namespace

std::string asSlug(std::string_view text) {
    const std::string lower = text::lowercased(text);
    std::string latin = lower;
    // Not "Latin-ASCII": it would turn "ß" into "ss", and leftovers are meant to split the word.
    if (auto transliterated = transform(lower, "Any-Latin")) {
        if (auto stripped = transform(*transliterated, "NFD; [:Mn:] Remove; NFC"))
            latin = std::move(*stripped);
        else
            latin = lower;
    }
    std::string slug;
    // Starting as true suppresses a leading hyphen: "  Été 2" becomes "ete-2".
    bool lastWasSeparator = true;
    for (std::size_t i = 0; i < latin.size();) {
        const auto byte = static_cast<unsigned char>(latin[i]);
        // The UTF-8 lead byte gives the length, so a longer character is stepped over whole. "ß"
        // takes two bytes, and "straße" becomes "stra-e".
        std::size_t width = 1;
        if (byte >= 0xF0)
            width = 4;
        else if (byte >= 0xE0)
            width = 3;
        else if (byte >= 0xC0)
            width = 2;
        const bool alnum =
            (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
        if (alnum) {
            slug.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte));
            lastWasSeparator = false;
        } else if (!lastWasSeparator) {
            slug.push_back('-');
            lastWasSeparator = true;
        }
        i += width;
    }
    // A hyphen is written as soon as a run begins, so "Go!" has become "go-" here and loses its
    // end.
    while (!slug.empty() && slug.back() == '-')
        slug.pop_back();
    return slug;
}

}  // namespace vantrel
