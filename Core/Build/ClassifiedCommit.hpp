// Core/Build/ClassifiedCommit.hpp
//
// A commit with its kind and whether it goes into the release notes (a user may switch that).
//
// Thread-safety: plain value.
#pragma once

#include <string>

#include "Core/Build/CommitKind.hpp"
#include "Core/Build/GitCommit.hpp"

namespace vantrel {

struct ClassifiedCommit {
    GitCommit commit;
    CommitKind kind = CommitKind::other;
    bool include = false;

    const std::string& id() const { return commit.sha; }
    friend bool operator==(const ClassifiedCommit&, const ClassifiedCommit&) = default;
};

}  // namespace vantrel
