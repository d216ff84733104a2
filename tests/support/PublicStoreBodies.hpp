// tests/support/PublicStoreBodies.hpp
//
// Replies of the public App Store services in their own formats: search results and search-hint
// lists. Header-only, for the tests and the stand-in programs.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/JSON.hpp"

namespace vantrel::testing {

struct ResultRow {
    std::int64_t trackId;
    std::optional<double> rating = std::nullopt;
    std::optional<std::int64_t> count = std::nullopt;
};

// {"resultCount": n, "results": [...]} with "App <id>" names.
inline std::string searchBody(const std::vector<ResultRow>& rows) {
    JSON results = JSON::array();
    for (const auto& row : rows) {
        JSON result{{"trackId", row.trackId}, {"trackName", "App " + std::to_string(row.trackId)}};
        putIfPresent(result, "averageUserRating", row.rating);
        putIfPresent(result, "userRatingCount", row.count);
        results.push_back(result);
    }
    return JSON{{"resultCount", rows.size()}, {"results", results}}.dump();
}

inline std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

// An XML property list {"hints": [{"term": t}, ...]}.
inline std::string hintsPlist(const std::vector<std::string>& terms) {
    std::string body = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                       "\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                       "<plist version=\"1.0\"><dict><key>hints</key><array>";
    for (const auto& term : terms)
        body += "<dict><key>term</key><string>" + xmlEscaped(term) + "</string></dict>";
    return body + "</array></dict></plist>";
}

}  // namespace vantrel::testing
