/*
 * Keeps a map from review id to the last known reply in the settings, as one JSON value. Each
 * change loads the whole map, edits the copy and saves it whole. A send enters through record with
 * a pending state; a pull enters through reconcile, which weighs the returned responses against
 * the logged entries by their times. Those times therefore decide which reply survives.
 */
#include "Vantrel/Reviews/ReviewReplyLog.hpp"

#include <QByteArray>

#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/ReferenceDate.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"

namespace vantrel::app {

namespace {

// Text and time are required, the state is not. A failed read throws to decode, which then gives
// up the whole log.
ReviewReplyLog::Entry readEntry(const JSONReader& reader) {
    ReviewReplyLog::Entry entry;
    entry.text = reader.get<std::string>("text");
    entry.sentAt = dateFromReferenceSeconds(reader.get<double>("sentAt"));
    entry.state = reader.getOptional<std::string>("state");
    return entry;
}

// The entry's time from App Store Connect's date, else the one already logged, else now.
TimePoint responseTime(const CustomerReviewResponseAttributes& response,
                       const std::optional<ReviewReplyLog::Entry>& logged, TimePoint now) {
    // A date that does not parse is treated like a missing one and falls through to the logged
    // time.
    if (response.lastModifiedDate) {
        if (const auto parsed = parseISO8601Lenient(*response.lastModifiedDate))
            return *parsed;
    }
    return logged ? logged->sentAt : now;
}

// A reply sent from here after App Store Connect last changed the response it returned: the pull
// read the response from before the send, and the sent reply must survive until Apple shows it.
bool sentAfter(const std::optional<ReviewReplyLog::Entry>& logged,
               const CustomerReviewResponseAttributes& response) {
    // Only a pending entry with a different text can win. If the texts match, the response is
    // taken, which brings in its own state and date. A reply sent at 12:05 outlasts a response
    // modified at 12:00, but not one modified at 12:06.
    if (!logged || logged->state != ReviewReplyLog::pendingState || !response.lastModifiedDate ||
        logged->text == response.responseBody)
        return false;
    const auto modified = parseISO8601Lenient(*response.lastModifiedDate);
    return modified && logged->sentAt > *modified;
}

}  // namespace

ReviewReplyLog::ReviewReplyLog(AppSettings& settings, std::shared_ptr<const Clock> clock)
    : settings_(settings), clock_(std::move(clock)) {}

std::string ReviewReplyLog::encode(const Entries& entries) {
    JSON object = JSON::object();
    for (const auto& [id, entry] : entries) {
        JSON member = {{"text", entry.text}, {"sentAt", secondsSinceReferenceDate(entry.sentAt)}};
        putIfPresent(member, "state", entry.state);
        object[id] = std::move(member);
    }
    return compactJSON(object);
}

ReviewReplyLog::Entries ReviewReplyLog::decode(const std::string& bytes) {
    try {
        const JSON value = parseJSON(bytes);
        if (!value.is_object())
            return {};
        // Filled locally, so entries read before a bad one are dropped with it.
        Entries entries;
        for (const auto& [id, member] : value.items())
            entries[id] = readEntry(JSONReader(member, id));
        return entries;
    } catch (const std::exception&) {
        return {};
    }
}

ReviewReplyLog::Entries ReviewReplyLog::load() const {
    const QVariant stored = settings_.value(QString::fromUtf8(settingsKey));
    // save writes a byte array; a value of another type, or none, reads as an empty log.
    if (stored.typeId() != QMetaType::QByteArray)
        return {};
    return decode(stored.toByteArray().toStdString());
}

std::optional<ReviewReplyLog::Entry> ReviewReplyLog::entry(const std::string& reviewID) const {
    const auto entries = load();
    const auto found = entries.find(reviewID);
    if (found == entries.end())
        return std::nullopt;
    return found->second;
}

// Replaces the whole stored map, so callers pass everything they loaded and not just the changed
// entry.
void ReviewReplyLog::save(const Entries& entries) const {
    std::string bytes;
    try {
        bytes = encode(entries);
    } catch (const std::exception&) {
        return;  // a text that is not UTF-8 cannot be encoded; the stored log stays
    }
    settings_.setValue(QString::fromUtf8(settingsKey), QByteArray::fromStdString(bytes));
}

void ReviewReplyLog::record(const std::string& reviewID, const std::string& text) const {
    auto entries = load();
    // Overwrites an earlier reply to the same review. The clock's time is what later pulls compare
    // with the response's date and measure the grace period from.
    entries[reviewID] = Entry{text, clock_->now(), std::string(pendingState)};
    save(entries);
}

void ReviewReplyLog::reconcile(const std::map<std::string, CustomerReviewResponseAttributes>& responses,
                               const std::set<std::string>& fetchedReviewIDs, TimePoint now) const {
    const auto loaded = load();
    auto updated = loaded;
    for (const auto& [id, response] : responses) {
        // A response without a body leaves the logged entry alone, and the second loop skips it
        // too because its id is among the responses.
        if (!response.responseBody || response.responseBody->empty())
            continue;
        const auto found = updated.find(id);
        const auto logged = found == updated.end() ? std::nullopt : std::optional(found->second);
        if (sentAfter(logged, response))
            continue;
        updated[id] = Entry{*response.responseBody, responseTime(response, logged, now), response.state};
    }
    // Handles reviews that came back without a response. Logged reviews that were not fetched are
    // left untouched, since the pull says nothing about them.
    for (const auto& id : fetchedReviewIDs) {
        if (responses.contains(id))
            continue;
        const auto found = updated.find(id);
        if (found == updated.end())
            continue;
        // An entry exactly 3600 seconds old stays; at 3601 it is removed. This holds for any
        // state, not just a pending one.
        if (Seconds(now - found->second.sentAt).count() > pendingGraceSeconds)
            updated.erase(found);
    }
    if (updated != loaded)
        save(updated);
}

}  // namespace vantrel::app
