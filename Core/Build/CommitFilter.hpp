// Core/Build/CommitFilter.hpp
//
// Sorts commits into kinds by their subject alone (merge prefixes, conventional-commit prefixes, then
// keywords), marks the kinds users care about as included, and orders a list for display: features,
// UX, performance, fixes, then the rest, newer first within a kind, stable otherwise.
//
// Thread-safety: pure functions.
#pragma once

#include <vector>

#include "Core/Build/ClassifiedCommit.hpp"

namespace vantrel {

struct CommitFilter {
    static CommitKind classify(const GitCommit& commit);
    static std::vector<ClassifiedCommit> process(const std::vector<GitCommit>& commits);
    static std::vector<ClassifiedCommit> sortForDisplay(std::vector<ClassifiedCommit> commits);
};

}  // namespace vantrel
