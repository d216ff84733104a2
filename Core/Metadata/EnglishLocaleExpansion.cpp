/*
 * Turns a comma-separated US English keyword field into one field per English locale. starterMap
 * splits and trims the terms, then passes each through variant, which looks it up in
 * regionalVocabulary. The vocabulary is built once, on first use, and is read-only from then on.
 */
#include "Core/Metadata/EnglishLocaleExpansion.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel {

// Keys must be lower case, because variant lowers a word before its lookup. Entries that repeat
// the US word, such as "organize" for en-CA, give the same text a missing entry would.
const std::map<std::string, std::map<std::string, std::string>>&
EnglishLocaleExpansion::regionalVocabulary() {
    static const std::map<std::string, std::map<std::string, std::string>> table = {
        {"color", {{"en-GB", "colour"}, {"en-AU", "colour"}, {"en-CA", "colour"}}},
        {"organize", {{"en-GB", "organise"}, {"en-AU", "organise"}, {"en-CA", "organize"}}},
        {"customize", {{"en-GB", "customise"}, {"en-AU", "customise"}, {"en-CA", "customize"}}},
        {"favorite", {{"en-GB", "favourite"}, {"en-AU", "favourite"}, {"en-CA", "favourite"}}},
        {"analyze", {{"en-GB", "analyse"}, {"en-AU", "analyse"}, {"en-CA", "analyse"}}},
        {"labor", {{"en-GB", "labour"}, {"en-AU", "labour"}, {"en-CA", "labour"}}},
        {"license", {{"en-GB", "licence"}, {"en-AU", "licence"}, {"en-CA", "licence"}}},
        {"resume", {{"en-GB", "cv"}, {"en-AU", "cv"}, {"en-CA", "r\u00e9sum\u00e9"}}},
        {"vacation", {{"en-GB", "holiday"}, {"en-AU", "holiday"}, {"en-CA", "vacation"}}},
        {"movie", {{"en-GB", "film"}, {"en-AU", "film"}, {"en-CA", "movie"}}},
    };
    return table;
}

// A match returns the table's lower-case spelling, so "Color" gives "colour" for en-GB. A word or
// locale not in the table returns the word with its case kept.
std::string EnglishLocaleExpansion::variant(std::string_view word, std::string_view locale) {
    if (locale == "en-US")
        return std::string(word);
    const auto& table = regionalVocabulary();
    if (const auto entry = table.find(text::lowercased(word)); entry != table.end()) {
        if (const auto spelled = entry->second.find(std::string(locale)); spelled != entry->second.end())
            return spelled->second;
    }
    return std::string(word);
}

std::size_t EnglishLocaleExpansion::totalCharacters(const std::map<std::string, std::string>& fields) {
    std::size_t total = 0;
    for (const auto& [locale, value] : fields)
        total += text::graphemeCount(value);
    return total;
}

std::vector<std::string> EnglishLocaleExpansion::candidates(std::string_view sourceLocale) {
    // A case-sensitive prefix test, so "en-NZ" also yields the four locales while "fr-FR" yields
    // none.
    if (!sourceLocale.empty() && !sourceLocale.starts_with("en"))
        return {};
    return {allLocales.begin(), allLocales.end()};
}

std::map<std::string, std::string> EnglishLocaleExpansion::starterMap(std::string_view keywordsField) {
    std::vector<std::string> terms;
    std::size_t start = 0;
    // start may equal the size, after a trailing comma or for an empty field; substr then gives an
    // empty piece, which is dropped, and the loop ends at the npos check.
    while (start <= keywordsField.size()) {
        const auto comma = keywordsField.find(',', start);
        const auto piece =
            keywordsField.substr(start, comma == std::string_view::npos ? comma : comma - start);
        if (auto term = text::trimmedHorizontal(piece); !term.empty())
            terms.push_back(std::move(term));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    std::map<std::string, std::string> fields;
    for (const auto locale : allLocales) {
        std::string joined;
        // "color,movie" becomes "colour,film" for en-GB and "colour,movie" for en-CA. Terms are
        // never empty here, so an empty `joined` means the first term and no stray comma appears.
        for (const auto& term : terms) {
            if (!joined.empty())
                joined += ',';
            joined += variant(term, locale);
        }
        fields.emplace(locale, std::move(joined));
    }
    return fields;
}

}  // namespace vantrel
