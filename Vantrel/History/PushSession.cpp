/*
 * Turns push-history rows into sessions and derives the texts and counts shown for each. In
 * sessions() every row gets its key from groupingKey() and moves into the session of that key, and
 * the finished sessions are then ordered by latestTimestamp(). The other members compute from
 * entries on each call and cache nothing. versionString() and platformStateLabel() take the first
 * recorded value, so they depend on the input order, which sortedEntries() leaves alone by sorting
 * a copy.
 */
#include "Vantrel/History/PushSession.hpp"

#include <algorithm>
#include <unordered_map>

#include "Core/Foundation/Text.hpp"

namespace vantrel::app {

// The prefixes keep a run id from ever equalling a timestamp key. A row without an id, 1500 ms
// after the epoch and with version 1.4, gives "ts:1:1.4"; without a version it gives "ts:1:" and
// so falls into another session.
std::string PushSession::groupingKey(const PushHistoryEntry& entry) {
    if (entry.sessionId)
        return "sid:" + text::uppercased(*entry.sessionId);
    // duration_cast truncates toward zero, also before 1970.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(entry.timestamp.time_since_epoch());
    return "ts:" + std::to_string(seconds.count()) + ":" + entry.versionString.value_or(std::string());
}

std::vector<PushSession> PushSession::sessions(std::vector<PushHistoryEntry> history) {
    std::vector<PushSession> sessions;
    std::unordered_map<std::string, std::size_t> byKey;
    byKey.reserve(history.size());
    for (auto& entry : history) {
        std::string key = groupingKey(entry);
        // A new key gets the index its session is about to take, and a known key keeps its old
        // one. Indices stay valid when push_back reallocates the sessions, and the map holds its
        // own copy of the key, so the local one may be moved from.
        const auto [found, inserted] = byKey.try_emplace(key, sessions.size());
        if (inserted)
            sessions.push_back({std::move(key), {}});
        sessions[found->second].entries.push_back(std::move(entry));
    }
    // Each latest timestamp is computed once here, not in every comparison, and the sort shifts
    // small pairs instead of whole sessions.
    std::vector<std::pair<TimePoint, std::size_t>> order;
    order.reserve(sessions.size());
    for (std::size_t i = 0; i < sessions.size(); ++i)
        order.emplace_back(sessions[i].latestTimestamp(), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<PushSession> sorted;
    sorted.reserve(sessions.size());
    for (const auto& [latest, index] : order)
        sorted.push_back(std::move(sessions[index]));
    return sorted;
}

std::string PushSession::platformLabel(const std::string& platform) {
    if (platform == "IOS")
        return "iOS";
    if (platform == "MAC_OS")
        return "macOS";
    if (platform == "TV_OS")
        return "tvOS";
    if (platform == "VISION_OS")
        return "visionOS";
    return platform;
}

TimePoint PushSession::latestTimestamp() const {
    TimePoint latest = distantPast;
    for (const auto& entry : entries)
        latest = std::max(latest, entry.timestamp);
    return latest;
}

PushSession::Outcome PushSession::outcome() const {
    const auto succeeded = static_cast<std::size_t>(std::count_if(
        entries.begin(), entries.end(), [](const PushHistoryEntry& entry) { return entry.success; }));
    // Tested first, so a session without entries counts as succeeded (0 == 0).
    if (succeeded == entries.size())
        return Outcome::succeeded;
    return succeeded == 0 ? Outcome::failed : Outcome::mixed;
}

std::set<std::string> PushSession::locales() const {
    std::set<std::string> codes;
    for (const auto& entry : entries)
        codes.insert(entry.locale);
    return codes;
}

std::string PushSession::localeSummary() const {
    const std::set<std::string> codes = locales();  // std::set orders by code points
    const std::vector<std::string> sorted(codes.begin(), codes.end());
    if (sorted.size() <= 3)
        return text::joined(sorted, ", ");
    // The codes de-DE, en-GB, fr-FR and it-IT give "de-DE, en-GB +2"; up to three are listed in
    // full, so the number is at least 2.
    return sorted[0] + ", " + sorted[1] + " +" + std::to_string(sorted.size() - 2);
}

std::string PushSession::fieldSummary() const {
    std::set<std::string> kinds;
    for (const auto& entry : entries)
        kinds.insert(entry.fieldType);
    // Counts rows, not distinct fields: one field pushed in three locales reads "3 fields", with
    // no types part.
    std::string summary = std::to_string(entries.size()) + " field" + (entries.size() == 1 ? "" : "s");
    if (kinds.size() >= 2)
        summary += " · " + std::to_string(kinds.size()) + " types";
    return summary;
}

std::optional<std::string> PushSession::versionString() const {
    for (const auto& entry : entries)
        if (entry.versionString)
            return entry.versionString;
    return std::nullopt;
}

std::optional<std::string> PushSession::platformStateLabel() const {
    const auto platform = std::find_if(entries.begin(), entries.end(), [](const PushHistoryEntry& entry) {
        return entry.platform.has_value();
    });
    const auto state = std::find_if(entries.begin(), entries.end(), [](const PushHistoryEntry& entry) {
        return entry.stateClass.has_value();
    });
    if (platform == entries.end() || state == entries.end())
        return std::nullopt;
    // Platform and state may come from different rows. A recorded but unrecognised state reads as
    // editable, while one recorded in no row has already given no label.
    const auto stateClass =
        stateClassFromRawValue(*state->stateClass).value_or(AppStoreVersionStateClass::editable);
    return platformLabel(*platform->platform) + " · " + std::string(displayLabel(stateClass));
}

std::vector<std::string> PushSession::searchTexts() const {
    std::vector<std::string> texts;
    texts.reserve(entries.size() * 5);
    for (const auto& entry : entries) {
        // Each value stays a text of its own, so a query can't match across the end of one and the
        // start of the next.
        for (const std::string* text :
             {&entry.locale, &entry.fieldType, &entry.previousValue, &entry.newValue})
            texts.push_back(text::lowercased(*text));
        if (entry.errorMessage)
            texts.push_back(text::lowercased(*entry.errorMessage));
    }
    return texts;
}

bool PushSession::matches(const std::string& query) const {
    const std::string needle = text::lowercased(query);
    const auto texts = searchTexts();
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return text.find(needle) != std::string::npos; });
}

bool PushSession::hasLocale(const std::string& locale) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const PushHistoryEntry& entry) { return entry.locale == locale; });
}

std::vector<PushHistoryEntry> PushSession::sortedEntries() const {
    std::vector<PushHistoryEntry> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), [](const PushHistoryEntry& a, const PushHistoryEntry& b) {
        if (a.locale != b.locale) {
            // The locales differ here, so at most one is en-US and the ordering stays strict, as
            // std::stable_sort requires.
            if (a.locale == "en-US" || b.locale == "en-US")
                return a.locale == "en-US";
            return a.locale < b.locale;
        }
        return a.fieldType < b.fieldType;
    });
    return sorted;
}

}  // namespace vantrel::app
