// Vantrel/Metadata/KeywordCoverage.cpp
#include "Vantrel/Metadata/KeywordCoverage.hpp"

#include <algorithm>

#include "Core/Foundation/Text.hpp"

namespace vantrel::app::KeywordCoverage {

std::optional<std::string> storefrontCountry(const std::string& locale) {
    std::optional<std::string> last;
    std::size_t start = 0;
    // For "pt-BR" the pieces are "pt" (0 to 2) and "BR" (3 to 5); start then becomes 6, past the
    // size of 5, and the loop ends. When no "-" is left, min turns npos into the size.
    while (start <= locale.size()) {
        const auto end = std::min(locale.find('-', start), locale.size());
        // Empty pieces are skipped, so "pt-" still gives "pt".
        if (end > start)
            last = locale.substr(start, end - start);
        start = end + 1;
    }
    if (!last)
        return std::nullopt;
    return text::lowercased(*last);
}

std::vector<TrackedKeyword> coverageKeywords(const std::vector<TrackedKeyword>& tracked,
                                             const std::string& locale) {
    const auto country = storefrontCountry(locale);
    if (!country)
        return tracked;
    std::vector<TrackedKeyword> kept;
    for (const auto& keyword : tracked) {
        // An exact comparison with the lower-cased piece, so a keyword's country has to be in
        // lower case to match.
        if (keyword.country == *country)
            kept.push_back(keyword);
    }
    return kept;
}

bool isCovered(const std::string& text, const std::string& term) {
    return text::containsCaseInsensitive(text, term);
}

bool isAboveTheFold(FieldType field, const std::string& text, const std::string& term) {
    if (field != FieldType::description || !isCovered(text, term))
        return false;
    // Cut by grapheme cluster, so an emoji or accented letter isn't split. A term that starts at
    // character 168 and runs past 170 is covered but not above the fold.
    return text::containsCaseInsensitive(text::graphemePrefix(text, foldLength), term);
}

std::vector<Chip> chips(const std::vector<TrackedKeyword>& keywords, FieldType field,
                        const std::string& text) {
    std::vector<Chip> result;
    result.reserve(keywords.size());
    // One chip per keyword in the order given, so repeated keywords give repeated chips and count
    // twice in summary.
    for (const auto& keyword : keywords) {
        result.push_back({keyword.id, keyword.term, isCovered(text, keyword.term),
                          isAboveTheFold(field, text, keyword.term)});
    }
    return result;
}

// Without chips this gives "0 of 0".
std::string summary(const std::vector<Chip>& chips) {
    const auto covered =
        std::count_if(chips.begin(), chips.end(), [](const Chip& chip) { return chip.covered; });
    return std::to_string(covered) + " of " + std::to_string(chips.size());
}

}  // namespace vantrel::app::KeywordCoverage
