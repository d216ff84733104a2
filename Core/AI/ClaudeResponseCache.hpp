// Core/AI/ClaudeResponseCache.hpp
//
// AI replies on disk, one compact JSON file "<key>.json" per request key holding {"storedAt": seconds
// since 2001-01-01 UTC, "response": reply}. A lookup answers an entry at most `ttl` seconds old (an
// entry dated in the future included); an older or undecodable entry file is removed and misses.
// Only a key of 64 lower-case hex digits (the form request keys have) names a file; any other key
// misses and is never stored, so no key can reach outside the folder.
//
// Errors: the constructor throws files::FileError when the folder cannot be created. After that
// nothing reports an error: an unreadable entry is a miss, an entry that cannot be written is not stored.
//
// Thread-safety: the operations of one instance run one at a time. Several instances may share a
// folder; entry files are replaced atomically.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Core/AI/ClaudeModels.hpp"
#include "Core/Foundation/Time.hpp"

namespace vantrel {

class ClaudeResponseCache {
public:
    ClaudeResponseCache(std::filesystem::path directory, double ttl,
                        std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    const std::filesystem::path& directoryURL() const noexcept { return directory_; }
    double ttl() const noexcept { return ttl_; }

    std::optional<ClaudeResponse> get(std::string_view key) const;
    void put(std::string_view key, const ClaudeResponse& response) const;
    // Removes everything in the folder, hidden items and sub-folders included; the folder stays.
    void clearAll() const;

    // True for 64 lower-case hexadecimal digits.
    static bool isValidKey(std::string_view key);

private:
    std::filesystem::path directory_;
    double ttl_;
    std::shared_ptr<const Clock> clock_;
    mutable std::mutex lock_;
};

}  // namespace vantrel
