/*
 * Finds and replaces HTTP headers in a flat list, with both operations matching names through one
 * case-blind comparison.
 */
#include "Core/Client/HTTPClient.hpp"

#include <algorithm>

namespace vantrel {

namespace {

// Header names are ASCII tokens, so ASCII case folding is the whole rule.
bool sameName(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    // Sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::optional<std::string> headerValue(const HTTPHeaders& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return std::nullopt;
}

void HTTPRequest::setHeader(std::string_view name, std::string value) {
    // Setting accept on a list of Accept, Host leaves Host, accept, as the new entry goes last.
    std::erase_if(headers, [&](const auto& header) { return sameName(header.first, name); });
    headers.emplace_back(std::string(name), std::move(value));
}

}  // namespace vantrel
