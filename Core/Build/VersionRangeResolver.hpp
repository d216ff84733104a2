// Core/Build/VersionRangeResolver.hpp
//
// Chooses the commits a release covers: from the tag of the highest version below the one being
// released, else from the newest tag, else the last 50 commits (the whole history when there are no
// more than 50), always up to HEAD. Never fails: git errors fall through to the last choice.
//
// Thread-safety: holds only its reader; calls run one git after another.
#pragma once

#include <filesystem>
#include <stop_token>
#include <string>

#include "Core/Build/GitRepoReader.hpp"
#include "Core/Build/VersionRange.hpp"

namespace vantrel {

class VersionRangeResolver {
public:
    explicit VersionRangeResolver(GitRepoReader reader) : reader_(std::move(reader)) {}

    VersionRange resolve(const std::filesystem::path& repoRoot, const std::string& currentVersion,
                         std::stop_token stop = {}) const;

private:
    GitRepoReader reader_;
};

}  // namespace vantrel
