// tests/support/StandInRequestParts.hpp
//
// The pieces of a stand-in request, for StandInMetadataWorld and the resource families behind it: the
// path and query decoded ("/v1/apps/a%2Fb/customerReviews" is {"v1", "apps", "a/b", "customerReviews"};
// "limit=5&filter%5Bterritory%5D=USA" is {"filter[territory]": "USA", "limit": "5"}) and the id a
// JSON:API body's relationship names.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/URL.hpp"

namespace vantrel::testing {

inline std::vector<std::string> requestSegments(const std::string& path) {
    std::vector<std::string> out;
    for (std::size_t start = 1; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        out.push_back(url::percentDecoded(path.substr(start, end - start)));
        start = end + 1;
    }
    return out;
}

// One item of a query: as sent, and its name and value decoded.
struct RequestQueryItem {
    std::string raw;
    std::string name;
    std::string value;
};

inline std::vector<RequestQueryItem> requestQueryItems(const std::string& query) {
    std::vector<RequestQueryItem> items;
    for (std::size_t start = 0; start < query.size();) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string raw = query.substr(start, end - start);
        const std::size_t equals = raw.find('=');
        items.push_back({raw, url::percentDecoded(raw.substr(0, equals)),
                         equals == std::string::npos ? "" : url::percentDecoded(raw.substr(equals + 1))});
        start = end + 1;
    }
    return items;
}

inline std::map<std::string, std::string> requestQuery(const std::string& query) {
    std::map<std::string, std::string> out;
    for (auto& item : requestQueryItems(query))
        out[std::move(item.name)] = std::move(item.value);
    return out;
}

// The id of `data.relationships.<name>.data` in a create or update body; empty when absent.
inline std::string relationshipId(const JSON& body, const char* name) {
    return body.value("data", JSON::object())
        .value("relationships", JSON::object())
        .value(name, JSON::object())
        .value("data", JSON::object())
        .value("id", "");
}

}  // namespace vantrel::testing
