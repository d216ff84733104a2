/*
 * Looks up an app's icon address by asking the lookup service country by country. fetchIcon trims
 * the id, runs fetchOnce for the countries in the given order and stops at the first one that
 * yields an address. fetchOnce reports "no icon here" as an absent value and trouble as ASCError,
 * and that split decides whether fetchIcon has an error to raise at the end.
 */
#include "Core/PublicStore/AppIconLoader.hpp"

#include <cstdlib>
#include <exception>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/PublicStore/PublicStore.hpp"

namespace vantrel {
namespace {

// Percent-encodes everything but the unreserved characters, so an id holding "&" or "#" stays one value.
std::string encodeQueryValue(std::string_view value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Bytes are read as unsigned, so one of 0x80 or more still gives two indexes from 0 to 15: "é"
    // in UTF-8 becomes "%C3%A9", and "&" becomes "%26".
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

}  // namespace

const std::vector<std::string>& AppIconLoader::defaultCountries() {
    static const std::vector<std::string> countries{"us", "gb", "de", "fr", "jp", "br", "in"};
    return countries;
}

std::string AppIconLoader::defaultBaseURL() {
    return publicstore::itunesBaseURL();
}

AppIconLoader::AppIconLoader(std::shared_ptr<const HTTPClient> http, std::string baseURL)
    : http_(std::move(http)), baseURL_(std::move(baseURL)) {
    // The request path starts with its own slash, so all trailing ones go.
    while (!baseURL_.empty() && baseURL_.back() == '/')
        baseURL_.pop_back();
}

std::optional<AppIconLoader::Result> AppIconLoader::fetchIcon(const std::string& appStoreId,
                                                              const std::vector<std::string>& countries,
                                                              std::stop_token stop) const {
    const auto id = text::trimmedHorizontal(appStoreId);
    if (id.empty() || countries.empty())
        return std::nullopt;
    std::exception_ptr lastError;
    for (const auto& country : countries) {
        try {
            if (auto result = fetchOnce(id, country, stop))
                return result;
        } catch (const ASCError&) {
            lastError = std::current_exception();
        }
    }
    // One failure is enough when no country has an icon: if "us" times out and "gb" answers 404,
    // the "us" error is thrown, because the app may exist where the question got no answer.
    if (lastError)
        std::rethrow_exception(lastError);
    return std::nullopt;
}

std::optional<AppIconLoader::Result> AppIconLoader::fetchOnce(const std::string& appStoreId,
                                                              const std::string& country,
                                                              std::stop_token stop) const {
    HTTPRequest request;
    request.url =
        baseURL_ + "/lookup?id=" + encodeQueryValue(appStoreId) + "&country=" + encodeQueryValue(country);
    request.setHeader("Accept", "application/json");
    request.timeout = std::chrono::seconds(8);
    const auto [body, response] = http_->data(request, stop);
    if (response.statusCode < 200 || response.statusCode > 299)
        return std::nullopt;

    try {
        const JSON json = parseJSON(body);
        const JSONReader reader(json);
        const auto results = reader.required("results").elements();
        // Every element must decode, though only the first is looked at.
        std::vector<std::optional<std::string>> firstSizes;
        for (const auto& element : results) {
            if (!element.isObject())
                element.fail("expected an object");
            std::vector<std::optional<std::string>> sizes;
            // Largest first; the first address present wins below.
            for (const char* key : {"artworkUrl512", "artworkUrl100", "artworkUrl60"}) {
                sizes.push_back(element.getOptional<std::string>(key));
            }
            // The first element puts three entries here, so later elements are decoded but no
            // longer stored.
            if (firstSizes.empty())
                firstSizes = std::move(sizes);
        }
        for (const auto& url : firstSizes) {
            if (url)
                return Result{*url, country};
        }
        // Reached for an empty result list as well as for an app without artwork; the caller goes
        // on to the next country.
        return std::nullopt;
    } catch (const JSONDecodeError& error) {
        // Turned into ASCError because fetchIcon catches that type alone; a JSONDecodeError would
        // end the search at this country.
        throw ASCError::decodingFailed(error.what());
    }
}

}  // namespace vantrel
