// Vantrel/ASO/AddKeywordRules.hpp
//
// The add-keyword sheet's rules: the common storefronts (the source locale's region when it is a
// storefront, then us, gb, au and ca, each once), every other storefront in code order, the count
// line, and whether a term is tracked in a storefront and which storefronts it still needs (the
// match takes the terms as stored and ignores letter case, per storefront). The discover and suggest
// sheets ask the same.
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
// What terms match by: the term as stored, lower-cased ("  Journal App \n" matches "journal app").
std::string termKey(const std::string& term);
// Whether `tracked` has a keyword whose term matches `term` in the storefront `country`, compared as
// given.
bool isTracked(const std::vector<TrackedKeyword>& tracked, const std::string& term,
               const std::string& country);
// The storefronts of `countries` (lower-cased) where `term` is not tracked yet; none for an empty term.
std::vector<std::string> countriesToAdd(const std::vector<TrackedKeyword>& tracked, const std::string& term,
                                        const std::set<std::string>& countries);
// What the add-keyword sheet says when `term` is tracked already in some of `countries`, with the
// spelling stored first and what Add does then: "“journal” is tracked already in US; Add tracks it in
// GB." or "…; Add stores nothing."; empty when it is tracked in none of them.
QString alreadyTrackedLine(const std::vector<TrackedKeyword>& tracked, const std::string& term,
                           const std::set<std::string>& countries);

}  // namespace vantrel::app::aso
