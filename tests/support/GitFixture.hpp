// tests/support/GitFixture.hpp
//
// Builds git repositories for tests in one fast-import run: commits on "main" (HEAD) with given
// messages and author times, and annotated tags with their own creation times. Uses the real git.
//
// Thread-safety: one repository per object.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::testing {

class GitFixture {
public:
    // Creates an empty repository at `folder` (made if missing).
    explicit GitFixture(std::filesystem::path folder);

    // Queues a commit; returns its mark for tags. `time` is seconds since 1970, UTC.
    int commit(const std::string& message, std::int64_t time);
    void tag(const std::string& name, int mark, std::int64_t time);
    // Writes everything queued into the repository.
    void import();

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::string stream_;
    int marks_ = 0;
    int lastCommit_ = 0;
};

}  // namespace vantrel::testing
