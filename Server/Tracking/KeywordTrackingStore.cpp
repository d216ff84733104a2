#include "Server/Tracking/KeywordTrackingStore.hpp"

#include <algorithm>
#include <system_error>
#include <unordered_map>

#include "Core/Foundation/FileLock.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Paths.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel::mcp {

namespace {

// The entry key in canonical composition: equal exactly when two keys are canonically equivalent.
std::string canonicalKey(const std::string& bundleId, const std::string& keyword,
                         const std::string& country) {
    return text::nfc(KeywordTrackingStore::entryKey(bundleId, keyword, country));
}

bool sameIdentity(const TrackedKeywordEntry& entry, const std::string& key) {
    return text::canonicallyEqual(
        KeywordTrackingStore::entryKey(entry.bundleId, entry.keyword, entry.country), key);
}

const JSON* member(const JSON& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> stringMember(const JSON& object, const char* key) {
    const JSON* value = member(object, key);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<TimePoint> timeMember(const JSON& object, const char* key) {
    const auto text = stringMember(object, key);
    return text ? parseISO8601(*text) : std::nullopt;
}

std::optional<TrackedKeywordEntry> decodeEntry(const JSON& object) {
    if (!object.is_object())
        return std::nullopt;
    TrackedKeywordEntry entry;
    auto bundleId = stringMember(object, "bundleId");
    auto keyword = stringMember(object, "keyword");
    auto country = stringMember(object, "country");
    const auto addedAt = timeMember(object, "addedAt");
    const JSON* snapshots = member(object, "snapshots");
    if (!bundleId || !keyword || !country || !addedAt || snapshots == nullptr || !snapshots->is_array())
        return std::nullopt;
    entry.bundleId = std::move(*bundleId);
    entry.keyword = std::move(*keyword);
    entry.country = std::move(*country);
    entry.addedAt = *addedAt;
    for (const JSON& item : *snapshots) {
        if (!item.is_object())
            return std::nullopt;
        const auto ts = timeMember(item, "ts");
        if (!ts)
            return std::nullopt;
        KeywordSnapshot snapshot{*ts, std::nullopt};
        if (const JSON* rank = member(item, "rank"); rank != nullptr && !rank->is_null()) {
            if (!rank->is_number_integer())
                return std::nullopt;
            snapshot.rank = rank->get<std::int64_t>();
        }
        entry.snapshots.push_back(snapshot);
    }
    return entry;
}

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

std::string KeywordTrackingStore::entryKey(const std::string& bundleId, const std::string& keyword,
                                           const std::string& country) {
    return text::lowercased(bundleId) + "|" + text::lowercased(keyword) + "|" + text::lowercased(country);
}

std::string KeywordTrackingStore::encode(const KeywordTrackingBlob& blob) {
    JSON entries = JSON::array();
    for (const auto& entry : blob.entries) {
        JSON snapshots = JSON::array();
        for (const auto& snapshot : entry.snapshots) {
            JSON item{{"ts", iso8601(snapshot.ts)}};
            if (snapshot.rank)
                item["rank"] = *snapshot.rank;
            snapshots.push_back(std::move(item));
        }
        entries.push_back(JSON{{"bundleId", entry.bundleId},
                               {"keyword", entry.keyword},
                               {"country", entry.country},
                               {"addedAt", iso8601(entry.addedAt)},
                               {"snapshots", std::move(snapshots)}});
    }
    return prettyJSON(JSON{{"version", blob.version}, {"entries", std::move(entries)}});
}

std::optional<KeywordTrackingBlob> KeywordTrackingStore::decode(const std::string& bytes) {
    JSON document;
    try {
        document = JSON::parse(bytes);
    } catch (const JSON::exception&) {
        return std::nullopt;
    }
    if (!document.is_object())
        return std::nullopt;
    const JSON* version = member(document, "version");
    const JSON* entries = member(document, "entries");
    if (version == nullptr || !version->is_number_integer() || entries == nullptr || !entries->is_array())
        return std::nullopt;
    KeywordTrackingBlob blob;
    blob.version = version->get<std::int64_t>();
    for (const JSON& item : *entries) {
        auto entry = decodeEntry(item);
        if (!entry)
            return std::nullopt;
        blob.entries.push_back(std::move(*entry));
    }
    return blob;
}

std::optional<KeywordTrackingBlob> KeywordTrackingStore::readFile() const {
    std::error_code error;
    const auto status = std::filesystem::status(fileURL(), error);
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
    if (!std::filesystem::exists(std::filesystem::symlink_status(fileURL(), error)))
        return {};
    if (auto blob = readFile())
        return std::move(*blob);
    const auto aside = directory_ / (std::string(fileName) + ".corrupt-" + iso8601(clock_->now()));
    std::filesystem::rename(fileURL(), aside, error);
    if (error) {
        throw KeywordTrackingStoreError("The keyword tracking file " + fileURL().string() +
                                        " cannot be read and could not be moved aside (" + error.message() +
                                        "); fix or remove it before tracking keywords.");
    }
    return {};
}

void KeywordTrackingStore::saveAll(const KeywordTrackingBlob& blob) const {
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
    for (auto& entry : blob.entries) {
        if (!sameIdentity(entry, key))
            continue;
        if (snapshot)
            entry.snapshots.push_back(*snapshot);
        saveAll(blob);
        return false;
    }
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
    const auto current = loadAll().entries;
    // Nothing to remove makes nothing: no folder, no lock file.
    if (std::none_of(current.begin(), current.end(),
                     [&](const TrackedKeywordEntry& entry) { return sameIdentity(entry, wanted); }))
        return false;
    WriteLock lock(directory_);
    KeywordTrackingBlob blob = loadForWrite();
    const std::string key = entryKey(bundleId, keyword, country);
    const auto before = blob.entries.size();
    std::erase_if(blob.entries, [&](const TrackedKeywordEntry& entry) { return sameIdentity(entry, key); });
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
        positions.emplace(canonicalKey(entry.bundleId, entry.keyword, entry.country), position);
    }
    std::size_t appended = 0;
    for (const auto& item : snapshots) {
        const auto found = positions.find(canonicalKey(item.bundleId, item.keyword, item.country));
        if (found == positions.end())
            continue;
        blob.entries[found->second].snapshots.push_back(item.snapshot);
        ++appended;
    }
    if (appended > 0)
        saveAll(blob);
    return appended;
}

std::vector<TrackedKeywordEntry> KeywordTrackingStore::filter(
    const std::optional<std::string>& bundleId) const {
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
