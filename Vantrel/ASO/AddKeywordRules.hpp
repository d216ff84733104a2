// Vantrel/ASO/AddKeywordRules.hpp
//
// The add-keyword sheet's rules: the common storefronts (the source locale's region when it is a
// storefront, then us, gb, au and ca, each once), every other storefront in code order, the count
// line, and which storefronts a term still needs (the match ignores letter case, per storefront).
//
// Thread-safety: pure functions.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <QString>

#include "Core/Tracking/TrackedKeyword.hpp"

namespace vantrel::app::aso {

std::vector<std::string> commonCountries(const std::string& sourceLocale);
std::vector<std::string> otherCountries(const std::vector<std::string>& common);
// "1 country selected", "3 countries selected"
QString countriesSelectedLine(std::size_t count);
// The term as stored: white space and line breaks trimmed, letter case kept.
std::string cleanTerm(const std::string& term);
// The storefronts of `countries` (lower-cased) where `tracked` has no keyword with the same term
// regardless of case; none for an empty term.
std::vector<std::string> countriesToAdd(const std::vector<TrackedKeyword>& tracked, const std::string& term,
                                        const std::set<std::string>& countries);

}  // namespace vantrel::app::aso
