// Vantrel/History/LineDiff.hpp
//
// The line difference of a pushed field: the text that was on App Store Connect and the text pushed,
// split at every line feed (n line feeds give n + 1 lines, nothing trimmed, a carriage return stays in
// its line), and the shortest script of whole-line removals and insertions that turns the old lines
// into the new ones, by the forward Myers search with its own tie rule and a backtrack over the saved
// furthest points. Lines compare after NFC, each normalised once.
//
// Bounded: past `maxEditSteps` edit steps, or when the two texts hold more than `maxLines` lines
// together, every old line is removed and every new one inserted (a valid, if long, script), so that a
// pushed local text of any size costs little time and memory.
//
// Counts are user-perceived characters.
//
// Errors: none. Thread-safety: pure functions over values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::app {

struct LineDiff {
    static constexpr std::size_t maxEditSteps = 1000;
    static constexpr std::size_t maxLines = 20000;

    std::vector<std::string> oldLines;
    std::vector<std::string> newLines;
    std::vector<bool> removed;   // by old line
    std::vector<bool> inserted;  // by new line
    bool bounded = false;        // the search gave up and marked every line

    static LineDiff compute(std::string_view previous, std::string_view current);
    static std::vector<std::string> splitLines(std::string_view text);

    // "150 chars"
    static std::string countText(std::size_t count);
    // The change chip: "+12", "-5", or "" when the counts are equal.
    static std::string changeText(std::size_t previousCount, std::size_t currentCount);
};

}  // namespace vantrel::app
