/*
 * Turns a keyword snapshot and its term into scores by weighted sums of components that each run
 * from 0 to 100. Opportunity calls difficulty and takes its complement as ease, so a changed
 * difficulty weight or component moves opportunity too, the other way. A missing measurement
 * becomes a fixed component value, so the sums need no special cases.
 */
#include "Core/ASO/ASOScoringEngine.hpp"

#include <cstddef>
#include <cstdint>

#include <unicode/utf8.h>

#include "Core/Foundation/Text.hpp"

namespace vantrel {
namespace {

double clamped(double value, double low, double high) {
    if (value <= low)
        return low;
    if (value > high)
        return high;
    return value;
}

// Counts a word at each step from white space to other text, so leading, trailing and repeated
// spaces add nothing: " a  b" gives 2. Ill-formed bytes decode to U+FFFD, which counts as part of
// a word.
std::size_t wordCount(std::string_view term) {
    std::size_t words = 0;
    bool inWord = false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(term.data());
    const auto length = static_cast<std::int32_t>(term.size());
    std::int32_t offset = 0;
    while (offset < length) {
        UChar32 codePoint = 0;
        U8_NEXT_OR_FFFD(bytes, offset, length, codePoint);
        const bool space = text::isWhiteSpace(static_cast<char32_t>(codePoint));
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

}  // namespace

ASOScoringEngine::DifficultyBreakdown ASOScoringEngine::difficulty(const KeywordSnapshot& snapshot,
                                                                   std::string_view term) const {
    DifficultyBreakdown out;
    // An absent or non-positive mean leaves 0; 17.5 gives 50, and 35 or more gives 100.
    if (snapshot.top10AuthorityMean && *snapshot.top10AuthorityMean > 0)
        out.authorityComponent = clamped(*snapshot.top10AuthorityMean / authorityMax * 100, 0, 100);
    if (snapshot.totalSearchResults >= 1)
        out.saturationComponent =
            clamped(static_cast<double>(snapshot.totalSearchResults) / 200 * 100, 0, 100);
    out.brevityComponent = brevityComponent(term);
    // Components 50, 25 and 70 give 27.5 + 7.5 + 10.5 = 45.5.
    out.score = clamped(authorityWeight * out.authorityComponent +
                            saturationWeight * out.saturationComponent + brevityWeight * out.brevityComponent,
                        0, 100);
    return out;
}

ASOScoringEngine::OpportunityBreakdown ASOScoringEngine::opportunity(const KeywordSnapshot& snapshot,
                                                                     std::string_view term) const {
    OpportunityBreakdown out;
    out.popularityComponent = popularityComponent(snapshot);
    out.easeComponent = 100 - difficulty(snapshot, term).score;
    out.score = clamped(popularityWeight * out.popularityComponent + easeWeight * out.easeComponent, 0, 100);
    return out;
}

double ASOScoringEngine::brevityComponent(std::string_view term) const {
    switch (wordCount(term)) {
        case 0:
            return 0;
        case 1:
            return 100;
        case 2:
            return 70;
        case 3:
            return 40;
        case 4:
            return 25;
        default:
            return 15;
    }
}

double ASOScoringEngine::popularityComponent(const KeywordSnapshot& snapshot) const {
    if (!snapshot.autocompleteRank)
        return 20;
    // Rank 1 gives 92 and rank 10 gives 20; from rank 12 on the floor of 4 holds.
    return clamped(100 - 8 * static_cast<double>(*snapshot.autocompleteRank), 4, 100);
}

}  // namespace vantrel
