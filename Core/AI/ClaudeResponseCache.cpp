/*
 * Keeps AI replies as one JSON file per key and answers them again until they outlive the ttl. put
 * stamps an entry with the clock's current time, and get compares that stamp with a new reading,
 * so an entry expires when it is looked up and not before. Both check the key before they take the
 * lock, which clearAll shares.
 */
#include "Core/AI/ClaudeResponseCache.hpp"

#include <chrono>
#include <system_error>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/ReferenceDate.hpp"

namespace vantrel {

// A null clock falls back to the system clock, so get and put can use clock_ without a check.
ClaudeResponseCache::ClaudeResponseCache(std::filesystem::path directory, double ttl,
                                         std::shared_ptr<const Clock> clock)
    : directory_(std::move(directory)),
      ttl_(ttl),
      clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()) {
    files::createFolders(directory_);
}

bool ClaudeResponseCache::isValidKey(std::string_view key) {
    if (key.size() != 64)
        return false;
    for (char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::optional<ClaudeResponse> ClaudeResponseCache::get(std::string_view key) const {
    if (!isValidKey(key))
        return std::nullopt;
    std::lock_guard guard(lock_);
    const auto file = directory_ / (std::string(key) + ".json");
    std::optional<std::string> bytes;
    try {
        bytes = files::readFileIfExists(file);
    } catch (const files::FileError&) {
        // A failed read says nothing about the content, so the file stays, unlike the undecodable
        // and expired entries below.
        return std::nullopt;
    }
    if (!bytes)
        return std::nullopt;

    std::error_code ignored;
    double storedAt = 0;
    ClaudeResponse response;
    try {
        const JSON json = parseJSON(*bytes);
        const JSONReader reader(json);
        storedAt = reader.get<double>("storedAt");
        response = reader.get<ClaudeResponse>("response");
    } catch (const JSONDecodeError&) {
        std::filesystem::remove(file, ignored);
        return std::nullopt;
    }
    // With a ttl of 3600, an entry stored at 1000 still hits at 4600 and is removed at 4601.
    const double age = secondsSinceReferenceDate(clock_->now()) - storedAt;
    if (age > ttl_) {
        std::filesystem::remove(file, ignored);
        return std::nullopt;
    }
    return response;
}

void ClaudeResponseCache::put(std::string_view key, const ClaudeResponse& response) const {
    if (!isValidKey(key))
        return;
    std::lock_guard guard(lock_);
    try {
        const JSON entry = {{"storedAt", secondsSinceReferenceDate(clock_->now())},
                            {"response", toJSON(response)}};
        files::writeFileAtomically(directory_ / (std::string(key) + ".json"), compactJSON(entry));
    } catch (const std::exception&) {
        // An entry that cannot be written is simply not stored.
    }
}

void ClaudeResponseCache::clearAll() const {
    std::lock_guard guard(lock_);
    std::error_code error;
    // The error_code form keeps a missing folder from throwing; there is nothing to remove then.
    std::filesystem::directory_iterator it(directory_, error);
    if (error)
        return;
    for (const auto& item : it) {
        std::error_code ignored;
        // The result is dropped so that one item that cannot be removed does not stop the rest.
        std::filesystem::remove_all(item.path(), ignored);
    }
}

}  // namespace vantrel
