// Core/Build/CommitKind.hpp
//
// The nine kinds a commit is sorted into, with their label, symbol and whether users care about them.
//
// Thread-safety: constants.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vantrel {

enum class CommitKind { feature, fix, performance, ux, docs, refactor, chore, merge, other };

inline constexpr std::array<CommitKind, 9> kAllCommitKinds{
    CommitKind::feature,  CommitKind::fix,   CommitKind::performance, CommitKind::ux,   CommitKind::docs,
    CommitKind::refactor, CommitKind::chore, CommitKind::merge,       CommitKind::other};

std::string_view rawValue(CommitKind kind);
std::optional<CommitKind> commitKindFromRaw(std::string_view raw);
std::string_view humanLabel(CommitKind kind);
std::string_view emoji(CommitKind kind);
bool isUserRelevant(CommitKind kind);

}  // namespace vantrel
