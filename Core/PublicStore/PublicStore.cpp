/*
 * Settles which public App Store address a request goes to and how long it may last, then sends
 * it. The address functions share one helper that reads the environment at each call and trims
 * trailing slashes. Checking the shape of an address is a separate step: get does not do it, so
 * requireValidBase has to run on a base before a URL is built from it and sent. Errors of the HTTP
 * client pass through get, which turns three kinds into ASOError and lets the rest through as they
 * are.
 */
#include "Core/PublicStore/PublicStore.hpp"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "Core/Client/ASCError.hpp"
#include "Core/PublicStore/ASOError.hpp"

namespace vantrel::publicstore {

namespace {

std::string setting(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as unset. The null test has to come first, since
    // getenv returns null for an unset name.
    return normalizedBase(value && *value ? value : fallback);
}

}  // namespace

std::chrono::seconds requestDeadline() {
    const char* value = std::getenv("VANTREL_PUBLIC_STORE_DEADLINE_SECONDS");
    if (!value)
        return kRequestDeadline;
    const std::string_view text(value);
    int seconds = 0;
    // from_chars skips no leading blanks and reports where it stopped, so a partly numeric text is
    // caught below: "30" gives 30 seconds, while "30s" stops at the "s" and gives 60, as do "0",
    // "61" and a number too large for int.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || seconds < 1 ||
        seconds > kRequestDeadline.count())
        return kRequestDeadline;
    return std::chrono::seconds(seconds);
}

std::string itunesBaseURL() {
    return setting("VANTREL_ITUNES_BASE_URL", "https://itunes.apple.com");
}
std::string searchHintsBaseURL() {
    return setting("VANTREL_SEARCH_HINTS_BASE_URL", "https://search.itunes.apple.com");
}
std::string chartsBaseURL() {
    return setting("VANTREL_CHARTS_BASE_URL", "https://rss.marketingtools.apple.com");
}
std::string appStoreWebBaseURL() {
    return setting("VANTREL_APPSTORE_WEB_BASE_URL", "https://apps.apple.com");
}

std::string normalizedBase(std::string base) {
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

void requireValidBase(std::string_view base) {
    std::string_view rest;
    if (base.substr(0, 8) == "https://")
        rest = base.substr(8);
    else if (base.substr(0, 7) == "http://")
        rest = base.substr(7);
    else
        throw ASOError::invalidURL();
    std::size_t hostEnd = 0;
    if (!rest.empty() && rest.front() == '[') {
        hostEnd = rest.find(']');
        // Position 1 means "[]", a bracket pair with no address in it.
        if (hostEnd == std::string_view::npos || hostEnd == 1)
            throw ASOError::invalidURL();
        for (char c : rest.substr(1, hostEnd - 1))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                throw ASOError::invalidURL();
        ++hostEnd;
    } else {
        while (hostEnd < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[hostEnd])) ||
                                         rest[hostEnd] == '.' || rest[hostEnd] == '-'))
            ++hostEnd;
        if (hostEnd == 0)
            throw ASOError::invalidURL();
    }
    const auto port = rest.substr(hostEnd);
    if (port.empty())
        return;
    // A colon and one to five digits.
    if (port.size() < 2 || port.size() > 6 || port.front() != ':')
        throw ASOError::invalidURL();
    for (char c : port.substr(1))
        if (!std::isdigit(static_cast<unsigned char>(c)))
            throw ASOError::invalidURL();
}

std::pair<std::string, HTTPResponse> get(const HTTPClient& http, std::string url, HTTPHeaders headers,
                                         std::stop_token stop) {
    HTTPRequest request;
    request.method = "GET";
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.timeout = std::chrono::seconds(60);
    request.deadline = requestDeadline();  // a trickling answer must not hold the caller longer
    try {
        return http.data(request, stop);
    } catch (const ASCError& error) {
        if (error.kind() == ASCError::Kind::networkFailure)
            throw ASOError::networkFailure(error.text());
        if (error.kind() == ASCError::Kind::invalidResponse)
            throw ASOError::networkFailure("the answer is not an HTTP response");
        // No transport trouble: the store answered more than is read.
        if (error.kind() == ASCError::Kind::answerTooLarge)
            throw ASOError::parseFailure("the answer is too large to read (" + error.text() + ")");
        // Rethrows the same exception, so a cancelled request keeps its kind.
        throw;
    }
}

}  // namespace vantrel::publicstore
