// Vantrel/Metadata/KeywordCoverage.hpp
//
// Which of an app's tracked keywords a field's text covers, for the field editor: the keywords of the
// target locale's storefront (the last "-" piece of the code, lower-cased: pt-BR gives "br", ja gives
// "ja"; all keywords when the code has no piece), each covered when the text contains its term with
// case folded (canonically equivalent forms match; diacritics, widths and word boundaries do not
// count), and in a description "above the fold" when the first 170 characters contain it too.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Core/Metadata/FieldType.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"

namespace vantrel::app::KeywordCoverage {

inline constexpr std::size_t foldLength = 170;  // characters (grapheme clusters)

std::optional<std::string> storefrontCountry(const std::string& locale);
// The keywords of the locale's storefront, in the given order, neither sorted nor de-duplicated.
std::vector<TrackedKeyword> coverageKeywords(const std::vector<TrackedKeyword>& tracked,
                                             const std::string& locale);
bool isCovered(const std::string& text, const std::string& term);
// Only for the description and only for a covered term.
bool isAboveTheFold(FieldType field, const std::string& text, const std::string& term);

struct Chip {
    std::string id;
    std::string term;
    bool covered = false;
    bool aboveTheFold = false;
    friend bool operator==(const Chip&, const Chip&) = default;
};
std::vector<Chip> chips(const std::vector<TrackedKeyword>& keywords, FieldType field,
                        const std::string& text);
// "3 of 5"
std::string summary(const std::vector<Chip>& chips);

}  // namespace vantrel::app::KeywordCoverage
