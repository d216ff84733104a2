/*
 * Turns stored push rows and rank snapshots into dated marks. Three independent passes read the
 * same window, and build() joins their results and sorts them by date; the passes on their own do
 * not promise date order. Push rows feed two of the passes, so one push can give both a push mark
 * and a version mark. Each mark gets a new id, so two builds from equal input do not compare
 * equal.
 */
#include "Vantrel/Revenue/RevenueEvent.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>

#include <QDateTime>

#include "Core/Foundation/Crypto.hpp"
#include "Core/Revenue/PacificDays.hpp"

namespace vantrel::app {
namespace {

const char* const dot = " \u00B7 ";

// Shared gate of the push and version passes: a failed push, or one outside the window, reaches
// neither, so it cannot set a version's first date either.
bool isSuccessfulPush(const PushHistoryEntry& entry, const RevenueEvent::Window& window) {
    return entry.success && window.contains(entry.timestamp);
}

RevenueEvent event(TimePoint date, RevenueEvent::Kind kind, std::string title,
                   std::optional<std::string> summary) {
    return {crypto::uuidV4(), date, kind, std::move(title), std::move(summary)};
}

// The first four in text order, then " +n" for the rest.
std::string listed(const std::set<std::string>& items) {
    std::string text;
    std::size_t shown = 0;
    for (const auto& item : items) {
        if (shown == 4)
            break;
        text += (shown++ ? ", " : "") + item;
    }
    // Six items print the first four and then " +2"; exactly four print no tail.
    if (items.size() > 4)
        text += " +" + std::to_string(items.size() - 4);
    return text;
}

// The local calendar day of an instant, as a number.
qint64 localDay(TimePoint time) {
    // QDateTime reads the milliseconds in the machine's time zone, so these days can differ from
    // the Los Angeles days that bound the window. The Julian day number turns the date into one
    // comparable integer.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).date().toJulianDay();
}

}  // namespace

std::string RevenueEvent::kindName(Kind kind) {
    switch (kind) {
        case Kind::metadataPush:
            return "metadataPush";
        case Kind::keywordShift:
            return "keywordShift";
        case Kind::versionLive:
            return "versionLive";
    }
    return {};
}

std::optional<RevenueEvent::Kind> RevenueEvent::kindNamed(std::string_view name) {
    // Looking names up through kindName keeps both directions in step, but a new kind has to be
    // added to this list as well. The match is exact, and an unknown name gives nullopt.
    for (const auto kind : {Kind::metadataPush, Kind::keywordShift, Kind::versionLive})
        if (kindName(kind) == name)
            return kind;
    return std::nullopt;
}

// The first day is used as given, so it must already be the start of a day; the last may be any
// instant within its day. From midnight, 36 hours reach 13:00 of the next day after a 23-hour day
// and 11:00 after a 25-hour one, and startOfDay takes both back to midnight.
RevenueEvent::Window RevenueEvent::windowOfDays(TimePoint firstDay, TimePoint lastDay) {
    // A day lasts 23 to 25 hours, so 36 hours on lands in the next one.
    const TimePoint nextDay =
        PacificDays::startOfDay(PacificDays::startOfDay(lastDay) + std::chrono::hours(36));
    // One tick comes off because contains() includes both ends; without it an event at the next
    // midnight would count.
    return {firstDay, nextDay - TimePoint::duration(1)};
}

std::vector<RevenueEvent> RevenueEvent::build(const std::vector<PushHistoryEntry>& pushes,
                                              const std::vector<KeywordHistory>& keywords,
                                              const Window& window) {
    auto events = pushEvents(pushes, window);
    const auto shifts = keywordShiftEvents(keywords, window);
    const auto versions = versionLiveEvents(pushes, window);
    events.insert(events.end(), shifts.begin(), shifts.end());
    events.insert(events.end(), versions.begin(), versions.end());
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.date < b.date; });
    return events;
}

std::vector<RevenueEvent> RevenueEvent::pushEvents(const std::vector<PushHistoryEntry>& pushes,
                                                   const Window& window) {
    // The pointers refer into `pushes`, which outlives them here. The map orders runs by session
    // id rather than by time.
    std::map<std::string, std::vector<const PushHistoryEntry*>> runs;
    std::vector<const PushHistoryEntry*> single;
    for (const auto& entry : pushes) {
        if (!isSuccessfulPush(entry, window))
            continue;
        if (entry.sessionId)
            runs[*entry.sessionId].push_back(&entry);
        else
            single.push_back(&entry);
    }
    std::vector<RevenueEvent> events;
    for (const auto& [session, entries] : runs) {
        // Sets count distinct values: six rows covering two fields in three locales become one
        // mark, "Pushed 2 fields · 3 locales".
        std::set<std::string> locales, fields;
        for (const auto* entry : entries) {
            locales.insert(entry->locale);
            fields.insert(entry->fieldType);
        }
        // The run's date and version come from its first accepted row in input order, so the order
        // of `pushes` matters. The list is never empty, since a run is created only when a row is
        // added to it.
        const auto* first = entries.front();
        events.push_back(event(first->timestamp, Kind::metadataPush, pushTitle(locales.size(), fields.size()),
                               pushSummary(first->versionString, locales, fields)));
    }
    for (const auto* entry : single) {
        std::optional<std::string> summary;
        if (entry->versionString)
            summary = "Against v" + *entry->versionString;
        events.push_back(event(entry->timestamp, Kind::metadataPush,
                               "Pushed " + entry->fieldType + " (" + entry->locale + ")",
                               std::move(summary)));
    }
    return events;
}

std::vector<RevenueEvent> RevenueEvent::keywordShiftEvents(const std::vector<KeywordHistory>& keywords,
                                                           const Window& window) {
    std::vector<RevenueEvent> events;
    for (const auto& keyword : keywords) {
        // Sorted as a copy, because the input is const and its snapshots may come in any order,
        // while the loop compares neighbours in time.
        auto snapshots = keyword.snapshots;
        std::stable_sort(snapshots.begin(), snapshots.end(),
                         [](const auto& a, const auto& b) { return a.capturedAt < b.capturedAt; });
        std::set<qint64> daysWithEvent;
        // Starts at 1 so that each snapshot has a predecessor; a keyword with fewer than two gives
        // no event.
        for (std::size_t i = 1; i < snapshots.size(); ++i) {
            const auto& previous = snapshots[i - 1];
            const auto& current = snapshots[i];
            // Only the later snapshot must lie in the window, so a move measured against one taken
            // before it still counts. A missing rank on either side gives no distance, so entering
            // or leaving the ranking makes no mark.
            if (!window.contains(current.capturedAt) || !previous.ourRank || !current.ourRank)
                continue;
            const std::int64_t from = *previous.ourRank;
            const std::int64_t to = *current.ourRank;
            // A smaller rank is better, so going from 12 to 5 gives +7 and an up arrow, and from 5
            // to 12 gives -7 and a down arrow.
            const std::int64_t delta = from - to;
            if (std::llabs(delta) < shiftThreshold)
                continue;
            // Tested after the threshold, so a small move does not use up the day. The first large
            // move of a day is kept and later ones are dropped, even if larger.
            if (!daysWithEvent.insert(localDay(current.capturedAt)).second)
                continue;
            const std::string arrow = delta > 0 ? "\u2191" : "\u2193";
            events.push_back(event(current.capturedAt, Kind::keywordShift,
                                   "'" + keyword.term + "' " + arrow + " " +
                                       std::to_string(std::llabs(delta)) + dot + "#" + std::to_string(from) +
                                       " \u2192 #" + std::to_string(to),
                                   shiftSummary(keyword.term, from, to)));
        }
    }
    return events;
}

std::vector<RevenueEvent> RevenueEvent::versionLiveEvents(const std::vector<PushHistoryEntry>& pushes,
                                                          const Window& window) {
    std::vector<std::pair<TimePoint, std::string>> pairs;
    for (const auto& entry : pushes)
        if (isSuccessfulPush(entry, window) && entry.versionString && !entry.versionString->empty())
            pairs.emplace_back(entry.timestamp, *entry.versionString);
    // Both the baseline and each version's first date depend on time order, so the pairs are
    // sorted before duplicates are removed.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::set<std::string> seen;
    std::vector<RevenueEvent> events;
    for (const auto& [time, version] : pairs) {
        // Pushes for 1.0, 1.1, 1.0, 1.2 in that order give marks for 1.1 and 1.2: the first 1.0 is
        // the baseline and the second is already in the set.
        if (!seen.insert(version).second)
            continue;
        // The window's earliest version is the baseline, not news.
        if (seen.size() == 1)
            continue;
        events.push_back(
            event(time, Kind::versionLive, "First push for v" + version,
                  "Activity recorded against v" + version + " for the first time in this window."));
    }
    return events;
}

std::string RevenueEvent::pushTitle(std::size_t localeCount, std::size_t fieldCount) {
    const std::string fields = fieldCount == 1 ? "1 field" : std::to_string(fieldCount) + " fields";
    const std::string locales = localeCount == 1 ? "1 locale" : std::to_string(localeCount) + " locales";
    return "Pushed " + fields + dot + locales;
}

// An absent or empty version just drops the prefix. With one, the text reads "v2.1 · Locales: de,
// fr · Fields: title".
std::string RevenueEvent::pushSummary(const std::optional<std::string>& version,
                                      const std::set<std::string>& locales,
                                      const std::set<std::string>& fields) {
    std::string text;
    if (version && !version->empty())
        text = "v" + *version + dot;
    return text + "Locales: " + listed(locales) + dot + "Fields: " + listed(fields);
}

// Expects two different ranks, which the threshold in keywordShiftEvents ensures; the distance is
// printed without a sign because the verb carries the direction.
std::string RevenueEvent::shiftSummary(const std::string& term, std::int64_t from, std::int64_t to) {
    const bool improved = to < from;
    return "'" + term + "' " + (improved ? "improved " : "dropped ") +
           std::to_string(improved ? from - to : to - from) + " positions \u2014 from #" +
           std::to_string(from) + " to #" + std::to_string(to) + ".";
}

}  // namespace vantrel::app
