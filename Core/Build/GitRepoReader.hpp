// Core/Build/GitRepoReader.hpp
//
// Reads what release notes need from the git repository holding a project: its top folder, its tags
// (newest creation first), the commits of a range (newest first) and the tag of the version released
// before a given one. git runs as tools::gitInvocation() says; the whole of its standard output is
// parsed, so no commit of a range is cut. Never writes to the repository.
//
// Errors: GitRepoError (gitNotFound when git cannot be started, notARepository, invalidRange for a
// range git cannot resolve or one beginning with "-", commandFailed with git's error output and, for
// a git a signal ended, the signal).
//
// Thread-safety: no state; separate calls may run at once, each with its own git.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Build/GitCommit.hpp"
#include "Core/Foundation/ProcessRunner.hpp"

namespace vantrel {

class GitRepoReader {
public:
    explicit GitRepoReader(const ProcessRunner& runner = defaultProcessRunner()) : runner_(&runner) {}

    // Searches from the location itself when it is a folder, else from the folder holding it.
    std::filesystem::path findRepoRoot(const std::filesystem::path& projectPath,
                                       std::stop_token stop = {}) const;
    std::vector<std::string> listTags(const std::filesystem::path& repoRoot, std::stop_token stop = {}) const;
    std::vector<GitCommit> log(const std::filesystem::path& repoRoot, const std::string& range,
                               std::int64_t limit, std::stop_token stop = {}) const;
    // The tag of the highest version below `versionString`; among equal versions the newest tag.
    std::optional<std::string> priorTagBefore(const std::string& versionString,
                                              const std::filesystem::path& repoRoot,
                                              std::stop_token stop = {}) const;
    // The number of commits reachable from `revision`; absent when git cannot count them.
    std::optional<std::int64_t> commitCount(const std::filesystem::path& repoRoot,
                                            const std::string& revision, std::stop_token stop = {}) const;

    // git's log in the reader's format, newest first as written.
    static std::vector<GitCommit> parseLog(std::string_view output);

private:
    ProcessRunner::Result runGit(const std::vector<std::string>& arguments,
                                 const std::filesystem::path& folder, std::stop_token stop) const;

    const ProcessRunner* runner_;
};

}  // namespace vantrel
