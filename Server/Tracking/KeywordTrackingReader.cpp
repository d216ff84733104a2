/*
 * Parses the keyword tracking document from JSON events, without building a JSON tree first. A
 * place marks which object or array is open and the last key names the member, so each event knows
 * where its value belongs. Entries and snapshots are collected in pending objects and checked when
 * they close. A handler returning false ends the parse, so one unusable entry or snapshot rejects
 * the whole document instead of being left out. Unknown members are ignored along with everything
 * inside them.
 */
#include "Server/Tracking/KeywordTrackingReader.hpp"

#include <utility>

#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/JSONSkimmer.hpp"

namespace vantrel::mcp {

namespace {

// A member value kept until its object closes, so that the last of two same-named members counts.
struct PendingEntry {
    std::optional<std::string> bundleId, keyword, country, addedAt;
    bool hasSnapshots = false;
    std::vector<KeywordSnapshot> snapshots;
};

struct PendingSnapshot {
    std::optional<std::string> ts;
    // Starts true so that a snapshot without a "rank" member is accepted as having no rank.
    bool rankReadable = true;
    std::optional<std::int64_t> rank;
};

// place_ moves inward from document to entries, entry, snapshots and snapshot, and back out the
// same way. The start and end handlers must stay in step, as the value handlers trust place_ and
// member_.
class BlobReader final : public nlohmann::json_sax<JSON> {
public:
    KeywordTrackingBlob blob;

    // Checked after parsing, because a well-formed document may still lack "version" or "entries".
    // Any integer is accepted as the version; its value is not compared with anything here.
    bool complete() const { return place_ == Place::done && hasVersion_ && hasEntries_; }

    bool null() override {
        return scalar([&] {
            // Null is a real value for a rank and means none. For every other known member it
            // counts as unusable.
            if (place_ == Place::snapshot && member_ == "rank") {
                snapshot_.rankReadable = true;
                snapshot_.rank.reset();
            } else {
                unreadable();
            }
        });
    }
    bool boolean(bool) override {
        return scalar([&] { unreadable(); });
    }
    bool number_integer(number_integer_t value) override { return integer(value); }
    bool number_unsigned(number_unsigned_t value) override {
        return integer(static_cast<std::int64_t>(value));
    }
    // Numbers with a fraction or exponent are not converted, so a rank of 3.0 makes its snapshot
    // unusable while 3 is fine.
    bool number_float(number_float_t, const string_t&) override {
        return scalar([&] { unreadable(); });
    }
    bool string(string_t& value) override {
        return scalar([&] {
            if (auto* slot = stringSlot())
                *slot = std::move(value);
            else
                unreadable();
        });
    }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override {
        // Reached inside a skipped container too, where each nested object must raise the depth so
        // that its end is matched.
        if (skipDepth_ > 0 || inObject())
            return passOver();  // no member of the form holds an object
        switch (place_) {
            case Place::start:
                place_ = Place::document;
                return true;
            case Place::entries:
                // Starts from a fresh object so that no member of the previous entry carries over
                // into one that lacks it.
                entry_ = PendingEntry{};
                place_ = Place::entry;
                return true;
            case Place::snapshots:
                snapshot_ = PendingSnapshot{};
                place_ = Place::snapshot;
                return true;
            default:
                return false;
        }
    }
    bool start_array(std::size_t) override {
        if (skipDepth_ > 0)
            return passOver();
        if (place_ == Place::document && member_ == "entries") {
            hasEntries_ = true;
            // A repeated "entries" member replaces the earlier array instead of adding to it.
            blob.entries.clear();
            place_ = Place::entries;
            return true;
        }
        if (place_ == Place::entry && member_ == "snapshots") {
            entry_.hasSnapshots = true;
            entry_.snapshots.clear();
            place_ = Place::snapshots;
            return true;
        }
        // As a member's value the array is skipped; at the top level or directly inside one of the
        // two arrays it ends the parse.
        return inObject() && passOver();
    }
    bool key(string_t& name) override {
        // Keys inside a skipped container are ignored, so member_ still names the member that
        // holds it.
        if (skipDepth_ == 0)
            member_ = std::move(name);
        return true;
    }
    bool end_object() override {
        if (skipDepth_ > 0)
            return closePassedOver();
        switch (place_) {
            case Place::document:
                place_ = Place::done;
                return true;
            case Place::entry:
                // The place is restored first, then the entry is checked; a false result ends the
                // parse.
                place_ = Place::entries;
                return finishEntry();
            case Place::snapshot:
                place_ = Place::snapshots;
                return finishSnapshot();
            default:
                return false;
        }
    }
    bool end_array() override {
        if (skipDepth_ > 0)
            return closePassedOver();
        if (place_ == Place::entries)
            place_ = Place::document;
        else if (place_ == Place::snapshots)
            place_ = Place::entry;
        else
            return false;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    enum class Place { start, document, entries, entry, snapshots, snapshot, done };

    bool inObject() const {
        return place_ == Place::document || place_ == Place::entry || place_ == Place::snapshot;
    }

    // A value in an object is taken by its member; the elements of the two arrays must be objects.
    template <class Take>
    bool scalar(Take take) {
        if (skipDepth_ > 0)
            return true;
        if (!inObject())
            return false;
        take();
        return true;
    }

    // Everything inside a container that is a member's value but not one of the form's arrays.
    bool passOver() {
        // Only the outermost container marks the member. With "note": {"rank": "x"} in a snapshot,
        // "note" is unknown and changes nothing, the depth becomes 1, the inner "rank" is ignored,
        // and the closing brace brings the depth back to 0.
        if (skipDepth_ == 0)
            unreadable();
        ++skipDepth_;
        return true;
    }
    bool closePassedOver() {
        --skipDepth_;
        return true;
    }

    bool integer(std::int64_t value) {
        return scalar([&] {
            if (place_ == Place::document && member_ == "version") {
                blob.version = value;
                hasVersion_ = true;
            } else if (place_ == Place::snapshot && member_ == "rank") {
                snapshot_.rankReadable = true;
                snapshot_.rank = value;
            } else {
                unreadable();
            }
        });
    }

    // Gives the pending field for the current member, or null if that member does not take a
    // string. Storing and clearing both use it, so the two cannot disagree about which members are
    // text.
    std::optional<std::string>* stringSlot() {
        if (place_ == Place::entry) {
            if (member_ == "bundleId")
                return &entry_.bundleId;
            if (member_ == "keyword")
                return &entry_.keyword;
            if (member_ == "country")
                return &entry_.country;
            if (member_ == "addedAt")
                return &entry_.addedAt;
        }
        if (place_ == Place::snapshot && member_ == "ts")
            return &snapshot_.ts;
        return nullptr;
    }

    // The current member holds a value its object cannot use; unknown members are passed over.
    void unreadable() {
        // Clearing also discards an earlier good value: "keyword": "a" followed by "keyword": 5
        // leaves no keyword, and the entry is refused at its end.
        if (auto* slot = stringSlot())
            slot->reset();
        else if (place_ == Place::document && member_ == "version")
            hasVersion_ = false;
        else if (place_ == Place::document && member_ == "entries")
            hasEntries_ = false;
        else if (place_ == Place::entry && member_ == "snapshots")
            entry_.hasSnapshots = false;
        else if (place_ == Place::snapshot && member_ == "rank")
            snapshot_.rankReadable = false;
    }

    // All five members are required, and "addedAt" must parse as an ISO 8601 time. An empty
    // snapshots array is enough, since only its presence is checked.
    bool finishEntry() {
        const auto addedAt = entry_.addedAt ? parseISO8601(*entry_.addedAt) : std::nullopt;
        if (!entry_.bundleId || !entry_.keyword || !entry_.country || !addedAt || !entry_.hasSnapshots)
            return false;
        blob.entries.push_back(TrackedKeywordEntry{std::move(*entry_.bundleId), std::move(*entry_.keyword),
                                                   std::move(*entry_.country), *addedAt,
                                                   std::move(entry_.snapshots)});
        return true;
    }

    // Adds to the entry still being collected, so snapshots keep the order of the document. An
    // empty rank is stored as it is.
    bool finishSnapshot() {
        const auto ts = snapshot_.ts ? parseISO8601(*snapshot_.ts) : std::nullopt;
        if (!ts || !snapshot_.rankReadable)
            return false;
        entry_.snapshots.push_back(KeywordSnapshot{*ts, snapshot_.rank});
        return true;
    }

    Place place_ = Place::start;
    std::string member_;
    std::size_t skipDepth_ = 0;  // > 0 inside a container passed over
    bool hasVersion_ = false;
    bool hasEntries_ = false;
    PendingEntry entry_;
    PendingSnapshot snapshot_;
};

}  // namespace

// Returns nothing if the parse stopped or a required top-level member was missing or unusable; a
// partly filled blob is never handed out.
std::optional<KeywordTrackingBlob> readKeywordTracking(std::string_view bytes) {
    auto reader = readJSONEvents<BlobReader>(bytes, JSONSkimStrings::kept);
    if (!reader || !reader->complete())
        return std::nullopt;
    return std::move(reader->blob);
}

}  // namespace vantrel::mcp
