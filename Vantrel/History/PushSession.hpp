// Vantrel/History/PushSession.hpp
//
// The push-history rows of one push run taken together, and everything the history list and the
// session detail show, sort or filter on. Rows group by their run id ("sid:" and the id in upper case)
// or, for older rows without one, by the whole second of their timestamp (truncated toward zero) and
// their version ("ts:<seconds>:<version>"). Sessions come latest first; equal latest timestamps keep
// the order in which their first rows came.
//
// Errors: none; everything is pure computation over values in memory.
//
// Thread-safety: values and free functions.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Core/Metadata/PushHistoryEntry.hpp"

namespace vantrel::app {

struct PushSession {
    enum class Outcome { succeeded, failed, mixed };

    std::string id;                         // the grouping key of its rows
    std::vector<PushHistoryEntry> entries;  // in input order

    static std::string groupingKey(const PushHistoryEntry& entry);
    // The rows are moved into their sessions.
    static std::vector<PushSession> sessions(std::vector<PushHistoryEntry> history);
    // "IOS" gives "iOS", "MAC_OS" "macOS", "TV_OS" "tvOS", "VISION_OS" "visionOS"; others unchanged.
    static std::string platformLabel(const std::string& platform);

    // The latest timestamp; distantPast without entries.
    TimePoint latestTimestamp() const;
    Outcome outcome() const;
    std::set<std::string> locales() const;
    std::string localeSummary() const;  // "de-DE, en-GB +3"
    std::string fieldSummary() const;   // "4 fields · 2 types"
    std::optional<std::string> versionString() const;
    std::optional<std::string> platformStateLabel() const;  // "iOS · Live"
    bool hasLocale(const std::string& locale) const;
    // Case-insensitive substring search over locale, field, both values and the error; the caller
    // trims the query and never passes an empty one.
    bool matches(const std::string& query) const;
    // The texts that search looks in, lower-cased: a reader that searches often keeps them.
    std::vector<std::string> searchTexts() const;
    // en-US first, then the other locales ascending, each by field type ascending; stable.
    std::vector<PushHistoryEntry> sortedEntries() const;
};

}  // namespace vantrel::app
