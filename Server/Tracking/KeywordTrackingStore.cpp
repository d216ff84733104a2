/*
 * Keeps tracked keywords in one JSON file by loading it, changing the blob in memory and writing
 * the whole of it back. A plain read goes from loadAll through readFile to decode. A change takes
 * WriteLock first, then loadForWrite, and ends in saveAll, which encodes the blob and replaces the
 * file. The lock has to come before the load, or a change saved by another process in between
 * would be overwritten. Identity is tested in two ways that must agree: pairwise through
 * sameIdentity, and through canonicalKey where a hash map needs one exact spelling.
 */
#include "Server/Tracking/KeywordTrackingStore.hpp"

#include <algorithm>
#include <system_error>
#include <unordered_map>

#include "Core/Foundation/FileLock.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Paths.hpp"
#include "Core/Foundation/Text.hpp"
#include "Server/Tracking/KeywordTrackingReader.hpp"

namespace vantrel::mcp {

namespace {

// The entry key in canonical composition: equal exactly when two keys are canonically equivalent.
std::string canonicalKey(const std::string& bundleId, const std::string& keyword,
                         const std::string& country) {
    // Normalizing makes equivalent spellings the same bytes, which a hash map needs: "é" as one
    // code point and as "e" plus a combining accent give one key.
    return text::nfc(KeywordTrackingStore::entryKey(bundleId, keyword, country));
}

// `key` must come from entryKey, since just the entry's side is lower-cased here. Building the
// entry's key afresh lets an entry whose file spelling has capitals still match.
bool sameIdentity(const TrackedKeywordEntry& entry, const std::string& key) {
    return text::canonicallyEqual(
        KeywordTrackingStore::entryKey(entry.bundleId, entry.keyword, entry.country), key);
}

// One member of an object in the pretty layout, on its own line after its comma unless first; the
// keys written here need no escape.
void writeMember(std::string& out, std::size_t indent, bool first, std::string_view key,
                 std::string_view value) {
    // The comma goes before a member rather than after it, so the last one needs no special case;
    // exactly one member of an object may pass `first`.
    out += first ? "\n" : ",\n";
    out.append(indent, ' ');
    out.push_back('"');
    out += key;
    out += "\" : ";
    out += value;
}

// The indents are fixed for the one place this array appears: entry members sit at 6 spaces, so
// snapshot braces sit at 8, their members at 10, and the closing bracket returns to 6.
void writeSnapshots(std::string& out, const std::vector<KeywordSnapshot>& snapshots) {
    out.push_back('[');
    for (std::size_t index = 0; index < snapshots.size(); ++index) {
        const auto& snapshot = snapshots[index];
        out += index == 0 ? "\n        {" : ",\n        {";
        if (snapshot.rank)
            writeMember(out, 10, true, "rank", std::to_string(*snapshot.rank));
        // "ts" becomes the first member when there is no rank, and then must not start with a
        // comma.
        writeMember(out, 10, !snapshot.rank, "ts", jsonString(iso8601(snapshot.ts)));
        out += "\n        }";
    }
    out += snapshots.empty() ? "]" : "\n      ]";
}

// Returns the error instead of throwing it, so that the reading and the writing side throw the
// same message. The cap is shown in MiB: 268435456 bytes become 256.
KeywordTrackingStoreError tooLarge(const std::filesystem::path& file) {
    return KeywordTrackingStoreError("The keyword tracking file " + file.string() + " holds more than " +
                                     std::to_string(KeywordTrackingStore::maxFileBytes / (1024 * 1024)) +
                                     " MiB of history and is left as it is; move it aside to track keywords "
                                     "again.");
}

}  // namespace

std::filesystem::path KeywordTrackingStore::defaultDirectory() {
    return paths::sharedSupportFolder();
}

KeywordTrackingStore::KeywordTrackingStore(std::filesystem::path directory,
                                           std::shared_ptr<const Clock> clock)
    : directory_(std::move(directory)), clock_(std::move(clock)) {}

// For example "com.Acme.App", "Photo Editor" and "US" give "com.acme.app|photo editor|us".
// Canonical equivalence is not settled here; callers compare keys with sameIdentity or normalize
// them with canonicalKey.
std::string KeywordTrackingStore::entryKey(const std::string& bundleId, const std::string& keyword,
                                           const std::string& country) {
    return text::lowercased(bundleId) + "|" + text::lowercased(keyword) + "|" + text::lowercased(country);
}

// Written out directly, not through a JSON tree: the layout of prettyJSON, keys in byte order.
std::string KeywordTrackingStore::encode(const KeywordTrackingBlob& blob) {
    std::string out = "{\n  \"entries\" : [";
    for (std::size_t index = 0; index < blob.entries.size(); ++index) {
        const auto& entry = blob.entries[index];
        out += index == 0 ? "\n    {" : ",\n    {";
        writeMember(out, 6, true, "addedAt", jsonString(iso8601(entry.addedAt)));
        writeMember(out, 6, false, "bundleId", jsonString(entry.bundleId));
        writeMember(out, 6, false, "country", jsonString(entry.country));
        writeMember(out, 6, false, "keyword", jsonString(entry.keyword));
        // The empty value leaves the line ending in "\"snapshots\" : ", and writeSnapshots puts
        // its bracket right after it. Nothing may be written between the two calls.
        writeMember(out, 6, false, "snapshots", "");
        writeSnapshots(out, entry.snapshots);
        out += "\n    }";
    }
    out += blob.entries.empty() ? "]" : "\n  ]";
    out += ",\n  \"version\" : " + std::to_string(blob.version) + "\n}";
    return out;
}

std::optional<KeywordTrackingBlob> KeywordTrackingStore::decode(const std::string& bytes) {
    return readKeywordTracking(bytes);
}

std::optional<KeywordTrackingBlob> KeywordTrackingStore::readFile() const {
    std::error_code error;
    const auto status = std::filesystem::status(fileURL(), error);
    // This check stands outside the try block because the catch below would turn the throw into an
    // absent result, and loadForWrite would then move an oversized file aside. file_size returns
    // the largest uintmax_t on failure, which also exceeds the cap, so the final test of `error`
    // keeps a failed size query from being reported as too large.
    if (!error && std::filesystem::is_regular_file(status) &&
        std::filesystem::file_size(fileURL(), error) > maxFileBytes && !error) {
        throw tooLarge(fileURL());
    }
    try {
        if (const auto bytes = files::readSmallFileIfExists(fileURL(), maxFileBytes))
            return decode(*bytes);
    } catch (const std::exception&) {
        // Unreadable: the caller decides.
    }
    return std::nullopt;
}

KeywordTrackingBlob KeywordTrackingStore::loadAll() const {
    // Unreadable reads as empty; loadForWrite moves it aside before anything replaces it.
    return readFile().value_or(KeywordTrackingBlob{});
}

KeywordTrackingBlob KeywordTrackingStore::loadForWrite() const {
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone counts as present
    // and is moved aside like an unreadable file, where following it would report no file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(fileURL(), error)))
        return {};
    if (auto blob = readFile())
        return std::move(*blob);
    const auto aside = directory_ / (std::string(fileName) + ".corrupt-" + iso8601(clock_->now()));
    // The new name is in the same folder, so this is a plain rename with no copying. If it fails,
    // the throw stops the caller before saveAll can replace the unreadable file.
    std::filesystem::rename(fileURL(), aside, error);
    if (error) {
        throw KeywordTrackingStoreError("The keyword tracking file " + fileURL().string() +
                                        " cannot be read and could not be moved aside (" + error.message() +
                                        "); fix or remove it before tracking keywords.");
    }
    return {};
}

void KeywordTrackingStore::saveAll(const KeywordTrackingBlob& blob) const {
    // Encoding and the size test come before any disk work, so a blob that is too large leaves the
    // folder and the present file untouched. Exactly maxFileBytes is still accepted, matching the
    // limit in readFile.
    const std::string bytes = encode(blob);
    if (bytes.size() > maxFileBytes)
        throw tooLarge(fileURL());
    try {
        files::createFolders(directory_, 0700);
        files::writeFileAtomically(fileURL(), bytes, 0600);
    } catch (const std::exception& failure) {
        throw KeywordTrackingStoreError(std::string("Could not save the keyword tracking file: ") +
                                        failure.what());
    }
}

namespace {

// Holds the store's lock for one read-modify-write; the folder is made first so the lock can be.
class WriteLock {
public:
    // Building the lock through makeLock lets a failure to create the folder or the lock surface
    // as the store's own error type. The lock lives as long as this object, so a local in the
    // calling method covers everything up to its return.
    explicit WriteLock(const std::filesystem::path& folder) : lock_(makeLock(folder)) {}

private:
    static files::FileLock makeLock(const std::filesystem::path& folder) {
        try {
            files::createFolders(folder, 0700);
            return files::FileLock(folder / (std::string(KeywordTrackingStore::fileName) + ".lock"));
        } catch (const std::exception& failure) {
            throw KeywordTrackingStoreError(std::string("Could not lock the keyword tracking file: ") +
                                            failure.what());
        }
    }
    files::FileLock lock_;
};

}  // namespace

bool KeywordTrackingStore::upsert(const std::string& bundleId, const std::string& keyword,
                                  const std::string& country,
                                  const std::optional<KeywordSnapshot>& snapshot) const {
    WriteLock lock(directory_);
    KeywordTrackingBlob blob = loadForWrite();
    const std::string key = entryKey(bundleId, keyword, country);
    // The first match takes the snapshot and ends the search. The entry keeps its addedAt and its
    // original spelling, and the file is rewritten even when no snapshot was given.
    for (auto& entry : blob.entries) {
        if (!sameIdentity(entry, key))
            continue;
        if (snapshot)
            entry.snapshots.push_back(*snapshot);
        saveAll(blob);
        return false;
    }
    // Only the country is stored lower-cased; bundle id and keyword keep the caller's spelling, as
    // entryKey folds case at each comparison.
    TrackedKeywordEntry entry{bundleId, keyword, text::lowercased(country), clock_->now(), {}};
    if (snapshot)
        entry.snapshots.push_back(*snapshot);
    blob.entries.push_back(std::move(entry));
    saveAll(blob);
    return true;
}

bool KeywordTrackingStore::remove(const std::string& bundleId, const std::string& keyword,
                                  const std::string& country) const {
    const std::string wanted = entryKey(bundleId, keyword, country);
    // This first look is made without the lock, so its answer can be out of date by the time the
    // lock is held. An undecodable file reads as empty here, so the method returns false and
    // leaves that file in place.
    const auto current = loadAll().entries;
    // Nothing to remove makes nothing: no folder, no lock file.
    if (std::none_of(current.begin(), current.end(),
                     [&](const TrackedKeywordEntry& entry) { return sameIdentity(entry, wanted); }))
        return false;
    WriteLock lock(directory_);
    KeywordTrackingBlob blob = loadForWrite();
    const std::string key = entryKey(bundleId, keyword, country);
    const auto before = blob.entries.size();
    // Removes duplicates of the identity too, not just the first match.
    std::erase_if(blob.entries, [&](const TrackedKeywordEntry& entry) { return sameIdentity(entry, key); });
    // Another process may have removed the entry between the first look and the lock; then there
    // is nothing to save.
    if (blob.entries.size() == before)
        return false;
    saveAll(blob);
    return true;
}

std::size_t KeywordTrackingStore::appendSnapshots(const std::vector<SnapshotForEntry>& snapshots) const {
    WriteLock lock(directory_);
    KeywordTrackingBlob blob = loadForWrite();
    // Each identity keyed once, to the first entry that has it: one pass, however many entries.
    std::unordered_map<std::string, std::size_t> positions;
    for (std::size_t position = 0; position < blob.entries.size(); ++position) {
        const auto& entry = blob.entries[position];
        // emplace leaves an existing key alone, so with duplicates at positions 2 and 5 the map
        // holds 2, the same entry upsert would pick.
        positions.emplace(canonicalKey(entry.bundleId, entry.keyword, entry.country), position);
    }
    std::size_t appended = 0;
    for (const auto& item : snapshots) {
        const auto found = positions.find(canonicalKey(item.bundleId, item.keyword, item.country));
        if (found == positions.end())
            continue;
        // The stored positions stay valid because the loop adds and removes no entries. Several
        // snapshots for one identity are appended in the order given.
        blob.entries[found->second].snapshots.push_back(item.snapshot);
        ++appended;
    }
    if (appended > 0)
        saveAll(blob);
    return appended;
}

std::vector<TrackedKeywordEntry> KeywordTrackingStore::filter(
    const std::optional<std::string>& bundleId) const {
    // Reads without the lock: as writes replace the file atomically, this sees either the old list
    // or the new one, not a mixture.
    auto entries = loadAll().entries;
    if (!bundleId)
        return entries;
    const std::string wanted = text::lowercased(*bundleId);
    std::erase_if(entries, [&](const TrackedKeywordEntry& entry) {
        return !text::canonicallyEqual(text::lowercased(entry.bundleId), wanted);
    });
    return entries;
}

}  // namespace vantrel::mcp
