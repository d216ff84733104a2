// Core/Tracking/KeywordSnapshot.hpp
//
// One dated measurement of a tracked keyword: where the term shows among the store's search hints
// (prefix, 0-based rank, list size), where the user's app ranks among the search results (1-based),
// how many results came back and how strong and which the ten leading ones are. A row of the data
// store's "KeywordSnapshot" table; deleting its keyword deletes it, deleting it leaves the keyword.
//
// Identity: `id` (a UUID, unique in the store); == follows identity only.
//
// Errors: the store functions throw StoreError.
//
// Thread-safety: values; the store functions follow CoreStore's rules (any thread).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreSchema.hpp"

namespace vantrel {

class CoreStore;

struct KeywordSnapshot {
    std::string id;
    TimePoint capturedAt{};
    std::optional<std::string> prefixUsed;
    std::optional<std::int64_t> autocompleteRank;  // 0 is the first hint
    std::optional<std::int64_t> autocompleteTotal;
    std::optional<std::int64_t> ourRank;  // 1 is the first result
    std::int64_t totalSearchResults = 0;
    std::optional<double> top10AuthorityMean;
    std::string top10AppIds;             // "1,2,3"
    std::optional<std::string> keyword;  // the tracked keyword's id

    friend bool operator==(const KeywordSnapshot& a, const KeywordSnapshot& b) { return a.id == b.id; }

    // The one with the greatest capturedAt; on a tie the first of them in the given order.
    static std::optional<KeywordSnapshot> latest(const std::vector<KeywordSnapshot>& snapshots);

    static const ModelTable& table();
    static void insert(CoreStore& store, const KeywordSnapshot& snapshot);
    static std::vector<KeywordSnapshot> forKeyword(CoreStore& store,
                                                   const std::string& keywordID);  // insertion order
    // The snapshots of every keyword of an app captured at or after `since`, oldest first (equal
    // times in insertion order), in one query.
    static std::vector<KeywordSnapshot> forAppSince(CoreStore& store, const std::string& appID,
                                                    TimePoint since);
    // latest(forKeyword(store, keywordID)) in one indexed query.
    static std::optional<KeywordSnapshot> latestForKeyword(CoreStore& store, const std::string& keywordID);
    // latestForKeyword() of every keyword of an app that has a snapshot, in one query, by keyword id.
    static std::vector<KeywordSnapshot> latestForApp(CoreStore& store, const std::string& appID);
    static void remove(CoreStore& store, const std::string& id);
};

}  // namespace vantrel
