/*
 * Sorts commits into kinds by trying rules on the subject from the most to the least explicit, the
 * first match winning. process() applies classify() to a list and presets the include flag from
 * the kind, keeping the input order. sortForDisplay() is a separate step with its own ranking,
 * which callers apply when they want the display order.
 */
#include "Core/Build/CommitFilter.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Core/Foundation/Text.hpp"

namespace vantrel {
namespace {

// Names are compared whole and in lower case, so a new entry must be lower case. Several names may
// share a kind.
constexpr std::pair<std::string_view, CommitKind> kPrefixes[] = {
    {"feat", CommitKind::feature},
    {"feature", CommitKind::feature},
    {"fix", CommitKind::fix},
    {"bugfix", CommitKind::fix},
    {"perf", CommitKind::performance},
    {"performance", CommitKind::performance},
    {"ux", CommitKind::ux},
    {"ui", CommitKind::ux},
    {"style", CommitKind::ux},
    {"design", CommitKind::ux},
    {"docs", CommitKind::docs},
    {"doc", CommitKind::docs},
    {"refactor", CommitKind::refactor},
    {"chore", CommitKind::chore},
    {"build", CommitKind::chore},
    {"ci", CommitKind::chore},
    {"deps", CommitKind::chore},
    {"test", CommitKind::chore},
    {"tests", CommitKind::chore},
    {"revert", CommitKind::chore},
};

// Searched for anywhere in the subject. The trailing spaces and colons are part of the match:
// "release " does not match "released".
constexpr std::string_view kChoreWords[] = {"bump version", "version bump", "release ", "tag ",
                                            "ci:",          "build:",       "deps:",    "deps ",
                                            "dependency ",  "dependencies", "style:",   "lint:",
                                            "format:",      "formatting",   "wip",      "tmp",
                                            "stuff",        "fixes "};

bool containsAny(const std::string& text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](auto word) { return text.find(word) != std::string::npos; });
}

// Takes the text before the first colon and strips scope and breaking mark: "feat(ui)!: add x" is
// cut at "(" to "feat", and "feat!: x" loses its "!". An unknown prefix such as "update" gives no
// kind, so the keyword rules decide.
std::optional<CommitKind> matchConventionalPrefix(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    std::string prefix = text.substr(0, colon);
    prefix = prefix.substr(0, prefix.find('('));
    if (!prefix.empty() && prefix.back() == '!')
        prefix.pop_back();
    prefix = text::trimmedHorizontal(prefix);
    for (const auto& [name, kind] : kPrefixes)
        if (name == prefix)
            return kind;
    return std::nullopt;
}

// The display order differs from the enumeration's order: fix is second there but ranks fourth
// here.
int displayRank(CommitKind kind) {
    switch (kind) {
        case CommitKind::feature:
            return 0;
        case CommitKind::ux:
            return 1;
        case CommitKind::performance:
            return 2;
        case CommitKind::fix:
            return 3;
        case CommitKind::docs:
            return 4;
        case CommitKind::refactor:
            return 5;
        case CommitKind::chore:
            return 6;
        case CommitKind::merge:
            return 7;
        case CommitKind::other:
            return 8;
    }
    return 99;
}

}  // namespace

CommitKind CommitFilter::classify(const GitCommit& commit) {
    // Lower-casing once lets all the rules below compare with lower-case words.
    const auto text = text::lowercased(text::trimmedWhiteSpace(commit.subject));
    // Must come first: "Merge branch 'bugfix/x'" would otherwise count as a fix by its "fix".
    if (text.starts_with("merge ") || text.starts_with("merge pull request") ||
        text.starts_with("merge branch"))
        return CommitKind::merge;
    if (const auto kind = matchConventionalPrefix(text))
        return *kind;
    // Tried before the fix words, so "fix formatting" is a chore although it contains "fix".
    for (const auto word : kChoreWords)
        if (text.find(word) != std::string::npos)
            return CommitKind::chore;
    // Fix words go before feature words: "fixed crash in new editor" is a fix despite its "new ".
    if (containsAny(text, {"fix", "bug"}))
        return CommitKind::fix;
    if (containsAny(text, {"performance", "speed", "faster"}))
        return CommitKind::performance;
    if (containsAny(text, {"add ", "new ", "introduce"}))
        return CommitKind::feature;
    return CommitKind::other;
}

std::vector<ClassifiedCommit> CommitFilter::process(const std::vector<GitCommit>& commits) {
    std::vector<ClassifiedCommit> out;
    out.reserve(commits.size());
    for (const auto& commit : commits) {
        const auto kind = classify(commit);
        out.push_back(ClassifiedCommit{commit, kind, isUserRelevant(kind)});
    }
    return out;
}

std::vector<ClassifiedCommit> CommitFilter::sortForDisplay(std::vector<ClassifiedCommit> commits) {
    // The comparison is false both ways for equal rank and date, so the stable sort keeps such
    // commits in input order. The list is taken by value, leaving the caller's own list as it was.
    std::stable_sort(commits.begin(), commits.end(),
                     [](const ClassifiedCommit& a, const ClassifiedCommit& b) {
                         const auto rankA = displayRank(a.kind), rankB = displayRank(b.kind);
                         if (rankA != rankB)
                             return rankA < rankB;
                         return a.commit.authorDate > b.commit.authorDate;
                     });
    return commits;
}

}  // namespace vantrel
