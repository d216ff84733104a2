// Core/Build/KeyStaging.hpp
//
// Puts the App Store Connect private key where the upload tool looks for it: a new owner-only folder
// "<prefix><UUID>" in the per-user runtime folder ($XDG_RUNTIME_DIR, else $TMPDIR, else the system's
// temporary folder) holding "AuthKey_<key id>.p8" (0600). The folder is created exclusively (never an
// existing one, never through a link) and the key file with O_EXCL|O_NOFOLLOW, so nobody else can
// have a hand in either. The returned value removes the folder and the key when it goes away, on
// every path out of its caller (success, failure, stop); a staging that fails half-way removes what it
// made before it throws. While it lives it holds an exclusive lock on its folder, so a folder nobody
// holds is known to be left over by a process that ended without removing it. The folder is made and
// locked under a hidden name (a dot before the prefix) and only then renamed, so no sweep ever finds a
// folder being staged without its lock.
//
// removeStaleStagedKeys removes such left-over folders of one prefix: this user's folders of that
// prefix under keyStagingBase() that no live process holds. Links and other users' folders are left
// alone, and nothing fails: a folder that cannot be removed stays.
//
// Errors: std::invalid_argument for a key id that is not ASCII letters and digits (it becomes part of
// a file name); files::FileError with the path and the system's reason. The key text is never logged
// nor part of an error.
//
// Thread-safety: each staging has its own folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "Core/Foundation/Descriptor.hpp"

namespace vantrel {

class StagedKey {
public:
    // `lock`: an open descriptor of the folder holding its lock, closed with the value.
    StagedKey(std::filesystem::path folder, Descriptor lock)
        : folder_(std::move(folder)), lock_(std::move(lock)) {}
    StagedKey(StagedKey&& other) noexcept
        : folder_(std::exchange(other.folder_, {})), lock_(std::move(other.lock_)) {}
    StagedKey& operator=(StagedKey&&) = delete;
    StagedKey(const StagedKey&) = delete;
    ~StagedKey();

    const std::filesystem::path& folder() const noexcept { return folder_; }

private:
    std::filesystem::path folder_;
    Descriptor lock_;
};

inline constexpr const char* kInvalidKeyIdMessage =
    "The App Store Connect key id must be ASCII letters and digits.";

// The folder the staged keys go under, read from the environment on each call.
std::filesystem::path keyStagingBase();

StagedKey stageP8(const std::string& keyID, std::string_view privateKeyPEM, const std::string& folderPrefix);

void removeStaleStagedKeys(const std::string& folderPrefix);

}  // namespace vantrel
