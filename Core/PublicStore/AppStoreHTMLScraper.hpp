// Core/PublicStore/AppStoreHTMLScraper.hpp
//
// Reads an app's public App Store product page in one country and extracts what the lookup service
// does not give: the subtitle, the aggregate rating and its count, the category and the operating
// system (from the page's "software-application" JSON-LD block). One GET per page ("User-Agent" as
// configured, "Accept: text/html,*/*") to the web base address (PublicStore: the product-page host);
// the country (lower-cased) and the id go into the path as single segments.
//
// Errors: fetchPage throws ASOError (invalidURL; appNotFound for 404; httpError for any other status
// but 200; parseFailure "HTML response not UTF-8"; networkFailure for a transport failure) and passes
// a stop request as the seam's ASCError cancelled.
// parse never fails: a missing or malformed piece is an absent field. The JSON-LD block is found by
// one linear scan of the page, so no page, however hostile, makes the parse slower than its length.
//
// Thread-safety: immutable; parse is pure.
#pragma once

#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "Core/Client/HTTPClient.hpp"
#include "Core/PublicStore/AppStoreRecords.hpp"
#include "Core/PublicStore/PublicStore.hpp"

namespace vantrel {

class AppStoreHTMLScraper {
public:
    // The User-Agent the application's views send.
    static constexpr const char* defaultUserAgent =
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15";

    AppStoreHTMLScraper(std::shared_ptr<const HTTPClient> http, std::string userAgent,
                        std::string baseURL = publicstore::appStoreWebBaseURL());

    AppStorePageData fetchPage(const std::string& appId, const std::string& country,
                               std::stop_token stop = {}) const;
    static AppStorePageData parse(std::string_view html, const std::string& appId);

    // The fifteen named entities in order, then decimal and hexadecimal numeric ones; a numeric
    // entity beyond 32 bits or naming no Unicode scalar stays as written.
    static std::string decodeHTMLEntities(std::string text);

private:
    std::shared_ptr<const HTTPClient> http_;
    std::string userAgent_;
    std::string baseURL_;
};

}  // namespace vantrel
