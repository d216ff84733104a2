// Core/ASO/ASOExporter.hpp
//
// Tracked keywords as comma-separated text for spreadsheets: the header line, then one row per
// snapshot (oldest first), or per keyword with only its latest snapshot, with the difficulty and
// opportunity scores computed on the spot. Keywords are ordered by their lower-cased term (code
// points; equal terms keep their order); a keyword without snapshots gives a row of its term, country
// and notes. A text field (term, country, hint prefix, app ids, notes) that begins with "=", "+",
// "-", "@" or a tab gets a leading apostrophe, so a spreadsheet shows it as text and never runs it as
// a formula; every other field, numbers and dates included, is written as it is. A field holding a
// comma, a double quote or a line break is quoted, its quotes doubled. Every line ends in a line
// feed; numbers are written without locale (an exact half rounds to even).
//
// Errors: csv throws only the store's StoreError; write throws files::FileError when the atomic
// write fails and then leaves an existing file untouched. Nothing is written to the store.
//
// Thread-safety: stateless; reads follow CoreStore's rules.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Core/ASO/ASOScoringEngine.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"

namespace vantrel {

class CoreStore;

class ASOExporter {
public:
    static constexpr std::array<std::string_view, 13> header = {"term",
                                                                "country",
                                                                "captured_at",
                                                                "popularity_rank",
                                                                "popularity_total",
                                                                "popularity_prefix",
                                                                "our_rank",
                                                                "total_search_results",
                                                                "top10_authority_mean",
                                                                "top10_app_ids",
                                                                "difficulty_score",
                                                                "opportunity_score",
                                                                "notes"};

    ASOExporter() = default;

    std::string csv(const std::vector<TrackedKeyword>& keywords, CoreStore& store, bool includeAllSnapshots,
                    const ASOScoringEngine& engine) const;
    // The same text as UTF-8, replacing the file at `url` atomically; returns `url`.
    std::filesystem::path write(const std::vector<TrackedKeyword>& keywords, CoreStore& store,
                                const std::filesystem::path& url, bool includeAllSnapshots,
                                const ASOScoringEngine& engine) const;
};

}  // namespace vantrel
