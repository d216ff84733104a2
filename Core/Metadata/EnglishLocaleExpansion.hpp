// Core/Metadata/EnglishLocaleExpansion.hpp
//
// The four English storefront locales and the words British, Australian and Canadian English spell or
// name differently, with the operations that derive per-locale keyword fields from a US English one.
// Only whole terms match; nothing here fails.
//
// Thread-safety: immutable tables; any thread.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::EnglishLocaleExpansion {

inline constexpr std::array<std::string_view, 4> allLocales = {"en-US", "en-GB", "en-AU", "en-CA"};

// US word (lower case) to locale to that locale's word.
const std::map<std::string, std::map<std::string, std::string>>& regionalVocabulary();

std::string variant(std::string_view word, std::string_view locale);
std::size_t totalCharacters(const std::map<std::string, std::string>& fields);
// The four English locales for an English (or empty) source code; otherwise none.
std::vector<std::string> candidates(std::string_view sourceLocale);
// Locale to keyword field, for each of the four English locales.
std::map<std::string, std::string> starterMap(std::string_view keywordsField);

}  // namespace vantrel::EnglishLocaleExpansion
