// Server/Tracking/KeywordTrackingStore.hpp
//
// The server's own list of tracked keywords, one entry per app, keyword and storefront, each with its
// rank history, in "keyword-tracking.json" of one folder (by default the shared support folder). The
// store keeps nothing in memory: every operation reads the whole file, every write replaces it
// atomically (0600, folders 0700). The file is pretty-printed with sorted keys, "/" written "\/",
// times as whole-second UTC "2025-03-01T09:30:00Z"; an absent rank is left out, never null.
//
// An entry's identity is its lower-cased bundle id, keyword and country joined by "|", compared up to
// canonical equivalence. Every read-modify-write (upsert, remove, appendSnapshots) holds flock on
// "keyword-tracking.json.lock" in the folder, so two processes never lose each other's changes.
//
// A file that exists but cannot be read or decoded reads as an empty list (version 1); the next write
// first renames it "keyword-tracking.json.corrupt-<UTC time>" so nothing is silently overwritten. A
// file over maxFileBytes is neither: every operation fails naming it, and it stays where it is; a
// write that would pass the cap fails the same way, so the store never writes what it cannot read. A
// remove that finds nothing to remove creates nothing, neither the folder nor the lock file.
//
// Errors: KeywordTrackingStoreError. loadAll and filter fail only for a file over the cap; the writes
// also when the folder, the lock, the rename aside or the file cannot be made.
//
// Thread-safety: any number of stores on one folder, in any threads or processes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/Foundation/Time.hpp"

namespace vantrel::mcp {

struct KeywordSnapshot {
    TimePoint ts;
    std::optional<std::int64_t> rank;  // absent: not among the first 200 results
    friend bool operator==(const KeywordSnapshot&, const KeywordSnapshot&) = default;
};

struct TrackedKeywordEntry {
    std::string bundleId;
    std::string keyword;
    std::string country;  // lower case
    TimePoint addedAt;
    std::vector<KeywordSnapshot> snapshots;  // oldest first, never trimmed
    friend bool operator==(const TrackedKeywordEntry&, const TrackedKeywordEntry&) = default;
};

struct KeywordTrackingBlob {
    std::int64_t version = 1;
    std::vector<TrackedKeywordEntry> entries;  // in the order first tracked
    friend bool operator==(const KeywordTrackingBlob&, const KeywordTrackingBlob&) = default;
};

// A snapshot to append to the entry of one identity, whatever that entry holds by then.
struct SnapshotForEntry {
    std::string bundleId;
    std::string keyword;
    std::string country;
    KeywordSnapshot snapshot;
};

class KeywordTrackingStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class KeywordTrackingStore {
public:
    static constexpr const char* fileName = "keyword-tracking.json";
    // The largest file read or written: four times a year of hourly snapshots of 100 keywords.
    static constexpr std::uintmax_t maxFileBytes = 256ull * 1024 * 1024;

    static std::filesystem::path defaultDirectory();

    explicit KeywordTrackingStore(std::filesystem::path directory = defaultDirectory(),
                                  std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    std::filesystem::path fileURL() const { return directory_ / fileName; }

    KeywordTrackingBlob loadAll() const;
    // Replaces the file with `blob`, without the lock: for callers that hold it or own the folder.
    void saveAll(const KeywordTrackingBlob& blob) const;

    // True when a new entry was made; an existing entry gets `snapshot` appended (if any).
    bool upsert(const std::string& bundleId, const std::string& keyword, const std::string& country,
                const std::optional<KeywordSnapshot>& snapshot) const;
    // True when at least one entry of that identity was removed; writes nothing otherwise.
    bool remove(const std::string& bundleId, const std::string& keyword, const std::string& country) const;
    // Re-reads under the lock and appends each snapshot to the entry of its identity as the file holds
    // it now; a snapshot whose entry was removed meanwhile is dropped. Returns how many were appended.
    std::size_t appendSnapshots(const std::vector<SnapshotForEntry>& snapshots) const;

    // The entries whose bundle id equals `bundleId` without regard to case (all when absent), in file order.
    std::vector<TrackedKeywordEntry> filter(const std::optional<std::string>& bundleId) const;

    // The identity key of an entry: "bundle|keyword|country", lower-cased.
    static std::string entryKey(const std::string& bundleId, const std::string& keyword,
                                const std::string& country);

    // The blob as the file holds it, and back; decode is absent for anything not of the file's form.
    static std::string encode(const KeywordTrackingBlob& blob);
    static std::optional<KeywordTrackingBlob> decode(const std::string& bytes);

private:
    // The decoded file; absent when missing, unreadable or undecodable. Throws over the cap.
    std::optional<KeywordTrackingBlob> readFile() const;
    // The file's blob for a write, with a file that cannot be read or decoded moved aside first.
    KeywordTrackingBlob loadForWrite() const;

    std::filesystem::path directory_;
    std::shared_ptr<const Clock> clock_;
};

}  // namespace vantrel::mcp
