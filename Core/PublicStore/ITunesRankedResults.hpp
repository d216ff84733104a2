// Core/PublicStore/ITunesRankedResults.hpp
//
// The part of a search reply that ranking reads: each result's id and rating, in order. A reply of
// 200 results carries long descriptions, release notes and address lists; building the whole document
// and every ITunesAppResult only to read three members of each was most of a keyword refresh's work.
//
// `readRankedResults` reads the reply in one pass without building it, checking every member the
// strict decoding of ITunesSearchResponse checks (required ones present, known ones of their type,
// nesting depth). It answers only when that decoding would succeed with the same figures; for
// anything else (malformed text, a member of the wrong type, a number it cannot vouch for) it answers
// nothing, and the caller decodes the reply in full, which then fails or succeeds exactly as before.
// The pass is skimJSON's, which checks the texts without copying them; a reply it leaves unread is
// read by nlohmann's SAX reader instead.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Core/PublicStore/AppStoreRecords.hpp"

namespace vantrel {

struct ITunesRankedApp {
    std::int64_t trackId = 0;
    std::optional<double> averageUserRating;
    std::optional<std::int64_t> userRatingCount;

    static ITunesRankedApp of(const ITunesAppResult& result) {
        return {result.trackId, result.averageUserRating, result.userRatingCount};
    }
    friend bool operator==(const ITunesRankedApp&, const ITunesRankedApp&) = default;
};

std::optional<std::vector<ITunesRankedApp>> readRankedResults(std::string_view body);

}  // namespace vantrel
