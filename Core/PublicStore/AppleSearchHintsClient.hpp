// Core/PublicStore/AppleSearchHintsClient.hpp
//
// The App Store's search hints: the completions the store offers while a user types a term in one
// country. No credentials. The service answers a property list and picks the country by the
// storefront header. Each call sends at most one GET (User-Agent, X-Apple-Store-Front, "Accept:
// application/xml,*/*") to the base address (PublicStore: the search-hints host) and never retries.
// Property lists are read in XML and binary form; no DTD or external entity is ever loaded. A list
// that would unfold into more than 1024 arrays and dictionaries (an XML text naming that many, a
// binary list whose shared references multiply them) or, binary, more than 2^20 objects, is a parse
// failure before libplist reads it: it could nest past the stack or unfold past any memory.
//
// Errors: ASOError (unsupportedCountry with the code as passed, invalidURL, httpError, parseFailure,
// networkFailure for a transport failure); a stop request passes as the seam's ASCError cancelled.
//
// Thread-safety: immutable; calls from many threads are independent.
#pragma once

#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Client/HTTPClient.hpp"
#include "Core/PublicStore/AppStoreRecords.hpp"
#include "Core/PublicStore/PublicStore.hpp"

namespace vantrel {

class AppleSearchHintsClient {
public:
    // The User-Agent every caller in the system sends.
    static constexpr const char* defaultUserAgent =
        "iTunes/12.11 (Macintosh; OS X 12.0) AppleWebKit/612.1.29.16.6";

    AppleSearchHintsClient(std::shared_ptr<const HTTPClient> http, std::string userAgent,
                           std::string baseURL = publicstore::searchHintsBaseURL());

    // The hints for the trimmed term, in the service's order; empty (nothing sent) for a blank term.
    std::vector<AutocompleteSuggestion> suggestions(const std::string& term, const std::string& country,
                                                    std::stop_token stop = {}) const;
    // Reads a reply body: each usable "hints" entry's trimmed "term" once, ranked by its position in
    // the list (from 0, gaps where entries were skipped). "hints" missing or not all dictionaries
    // gives an empty list.
    static std::vector<AutocompleteSuggestion> parseSuggestions(std::string_view body);

private:
    std::shared_ptr<const HTTPClient> http_;
    std::string userAgent_;
    std::string baseURL_;
};

}  // namespace vantrel
