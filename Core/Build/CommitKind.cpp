/*
 * Keeps what is known about each commit kind in one table, from which the accessors read a column
 * and the reverse lookup finds a kind by its raw name.
 */
#include "Core/Build/CommitKind.hpp"

namespace vantrel {
namespace {

struct KindInfo {
    std::string_view raw;
    std::string_view label;
    std::string_view symbol;
    bool userRelevant;
};

// Rows must stand in the order of the enumeration, since its value is the index: ux is 3 and reads
// the fourth row. The index is not checked.
constexpr std::array<KindInfo, 9> kInfo{{
    {"feature", "Feature", "\u2B50", true},
    {"fix", "Fix", "\U0001F41B", true},
    {"performance", "Performance", "\u26A1", true},
    {"ux", "UX", "\u2728", true},
    {"docs", "Docs", "\U0001F4DD", false},
    {"refactor", "Refactor", "\U0001F9F9", false},
    {"chore", "Chore", "\U0001F6E0", false},
    {"merge", "Merge", "\U0001F500", false},
    {"other", "Other", "\u00B7", false},
}};

const KindInfo& info(CommitKind kind) {
    return kInfo[static_cast<std::size_t>(kind)];
}

}  // namespace

std::string_view rawValue(CommitKind kind) {
    return info(kind).raw;
}

// The match is exact and case-sensitive: "fix" is found, "Fix" is not.
std::optional<CommitKind> commitKindFromRaw(std::string_view raw) {
    for (const auto kind : kAllCommitKinds)
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

std::string_view humanLabel(CommitKind kind) {
    return info(kind).label;
}

std::string_view emoji(CommitKind kind) {
    return info(kind).symbol;
}

bool isUserRelevant(CommitKind kind) {
    return info(kind).userRelevant;
}

}  // namespace vantrel
