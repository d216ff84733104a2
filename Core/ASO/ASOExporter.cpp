/*
 * Builds the whole table in memory, and write then passes it to a single atomic replacement, so a
 * store error while reading leaves the target file as it was. Cells go through two stages in a
 * fixed order: textCell guards outside text against formulas, then joinedFields adds the quoting
 * the format needs. Both row and emptyRow depend on the column order of the header array, which
 * they must match.
 */
#include "Core/ASO/ASOExporter.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Numbers.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"

namespace vantrel {
namespace {

// A text cell a spreadsheet would read as a formula starts with an apostrophe, so it shows as text.
// Only text from outside passes here: a number the exporter formats must stay a number.
std::string textCell(std::string_view field) {
    // The empty check must come first, because front() is undefined on an empty view. A note "-50%
    // now" becomes "'-50% now".
    if (!field.empty() && std::string_view("=+-@\t").find(field.front()) != std::string_view::npos)
        return "'" + std::string(field);
    return std::string(field);
}

// Plain fields are returned unchanged. A field such as 5" tv, red comes out as "5"" tv, red", the
// inner quote doubled and the whole wrapped.
std::string quotedField(const std::string& field) {
    if (field.find_first_of(",\"\n\r") == std::string::npos)
        return field;
    std::string out = "\"";
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

// The comma goes before each field but the first, so empty fields keep their column: a, nothing
// and b give a,,b.
std::string joinedFields(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += quotedField(fields[i]);
    }
    return line;
}

// An absent value gives an empty cell, because a 0 would read as a measurement. The offset is
// added to present values only.
template <class Number>
std::string orEmpty(const std::optional<Number>& value, std::int64_t offset = 0) {
    return value ? std::to_string(*value + offset) : std::string();
}

std::string row(const TrackedKeyword& keyword, const KeywordSnapshot& snapshot,
                const ASOScoringEngine& engine) {
    const auto difficulty = engine.difficulty(snapshot, keyword.term).score;
    const auto opportunity = engine.opportunity(snapshot, keyword.term).score;
    // These cells stand in header order, so adding or moving one means changing the header with
    // it. The autocomplete rank is shifted by one, a stored 0 being exported as 1, while ourRank
    // is written as stored.
    return joinedFields(
        {textCell(keyword.term), textCell(keyword.country), iso8601(snapshot.capturedAt),
         orEmpty(snapshot.autocompleteRank, 1), orEmpty(snapshot.autocompleteTotal),
         textCell(snapshot.prefixUsed.value_or("")), orEmpty(snapshot.ourRank),
         std::to_string(snapshot.totalSearchResults),
         snapshot.top10AuthorityMean ? numbers::formatFixed(*snapshot.top10AuthorityMean, 2) : "",
         textCell(snapshot.top10AppIds), numbers::formatFixed(difficulty, 0),
         numbers::formatFixed(opportunity, 0), textCell(keyword.notes)});
}

std::string emptyRow(const TrackedKeyword& keyword) {
    // Sized from the header, so the line has as many columns as a full row. Term and country take
    // the first two places and notes the last; the cells between stay empty.
    std::vector<std::string> fields(ASOExporter::header.size());
    fields.front() = textCell(keyword.term);
    fields[1] = textCell(keyword.country);
    fields.back() = textCell(keyword.notes);
    return joinedFields(fields);
}

}  // namespace

std::string ASOExporter::csv(const std::vector<TrackedKeyword>& keywords, CoreStore& store,
                             bool includeAllSnapshots, const ASOScoringEngine& engine) const {
    std::string out = joinedFields(std::vector<std::string>(header.begin(), header.end())) + "\n";

    // The sort key is computed once per keyword instead of at each comparison. The pointers refer
    // into the caller's vector, which stays unchanged throughout the call.
    std::vector<std::pair<std::string, const TrackedKeyword*>> ordered;
    for (const auto& keyword : keywords)
        ordered.emplace_back(text::lowercased(keyword.term), &keyword);
    // UTF-8 bytes order as their code points do.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const auto& [sortKey, keyword] : ordered) {
        std::vector<KeywordSnapshot> picked;
        if (includeAllSnapshots) {
            picked = keyword->snapshots(store);
            // Sorting here means the output does not rely on the order the store returns;
            // snapshots of the same instant keep that order.
            std::stable_sort(picked.begin(), picked.end(),
                             [](const auto& a, const auto& b) { return a.capturedAt < b.capturedAt; });
        } else if (auto latest = keyword->latestSnapshot(store)) {
            picked.push_back(std::move(*latest));
        }
        if (picked.empty()) {
            out += emptyRow(*keyword) + "\n";
            continue;
        }
        for (const auto& snapshot : picked)
            out += row(*keyword, snapshot, engine) + "\n";
    }
    return out;
}

std::filesystem::path ASOExporter::write(const std::vector<TrackedKeyword>& keywords, CoreStore& store,
                                         const std::filesystem::path& url, bool includeAllSnapshots,
                                         const ASOScoringEngine& engine) const {
    // The user picks an existing folder; a missing one is an error, never created here.
    std::error_code error;
    // A bare file name has an empty parent path, which is no directory, so "." stands in for it.
    // With the error code form, a failed lookup ends in the same FileError as a missing folder.
    if (!std::filesystem::is_directory(url.parent_path().empty() ? "." : url.parent_path(), error))
        throw files::FileError(url, "No such folder");
    files::writeFileAtomically(url, csv(keywords, store, includeAllSnapshots, engine), 0644);
    return url;
}

}  // namespace vantrel
