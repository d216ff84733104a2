/*
 * Checks how commit subjects are turned into a kind, which kinds are kept for notes, and how they
 * are ordered for display, then how a git range is chosen for a version. The filter tests work on
 * commits built in memory. The range tests build a real repository first: commits and tags are
 * added, import() is called, and then the resolver reads the result. The same repository can grow
 * and be imported again within one test.
 */
#include "Core/Build/CommitFilter.hpp"

#include <gtest/gtest.h>

#include "Core/Build/VersionRangeResolver.hpp"
#include "tests/support/GitFixture.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

// Only the first field varies with the sha argument; the second is "s" for every commit. The sort
// test can therefore tell commits apart by the sha it passes in.
GitCommit commit(std::string subject, std::int64_t time = 0, std::string sha = "s") {
    return GitCommit{std::move(sha), "s", std::chrono::system_clock::from_time_t(time), std::move(subject),
                     ""};
}

struct ClassifyCase {
    std::string subject;
    CommitKind kind;
    friend void PrintTo(const ClassifyCase& c, std::ostream* out) { *out << c.subject; }
};

class ClassifyTest : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyTest, SortsBySubjectAlone) {
    EXPECT_EQ(CommitFilter::classify(commit(GetParam().subject)), GetParam().kind);
}

// The rows pin matching order as well as results. A scope, a "!" or a space before the scope does
// not hide a known prefix, while an unknown prefix such as "release:" gives other. Small
// differences in wording matter: "Fixes" and "Fixed" land in different kinds, and "Merged" is not
// a merge.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyTest,
    ::testing::Values(ClassifyCase{"Merge pull request #12 from x/y", CommitKind::merge},
                      ClassifyCase{"Merge branch 'main'", CommitKind::merge},
                      ClassifyCase{"Merged the two menus", CommitKind::other},
                      ClassifyCase{"feat(editor)!: new export sheet", CommitKind::feature},
                      ClassifyCase{"Fix (parser): crash", CommitKind::fix},
                      ClassifyCase{"release: 2.0", CommitKind::other},
                      ClassifyCase{"Add swipe gesture", CommitKind::chore},  // "wip" inside
                      ClassifyCase{"Fixes crash on launch", CommitKind::chore},
                      ClassifyCase{"Fixed crash on launch", CommitKind::fix},
                      ClassifyCase{"Improve scrolling speed", CommitKind::performance},
                      ClassifyCase{"Update README", CommitKind::other},
                      ClassifyCase{"docs: update README", CommitKind::docs},
                      ClassifyCase{"UI: Darker sidebar", CommitKind::ux},
                      ClassifyCase{"refactor: split store", CommitKind::refactor},
                      ClassifyCase{"Introduce the ÉDITEUR view", CommitKind::feature},
                      ClassifyCase{"   ", CommitKind::other}));

// process() returns every commit in input order and only marks whether it is included, so the
// chore stays in the list with include false.
TEST(CommitFilterTest, IncludesUserRelevantKindsAndSortsForDisplay) {
    const auto processed = CommitFilter::process({commit("chore: bump", 5, "1"), commit("feat: a", 1, "2")});
    ASSERT_EQ(processed.size(), 2u);
    EXPECT_EQ(processed[0].kind, CommitKind::chore);
    EXPECT_FALSE(processed[0].include);
    EXPECT_TRUE(processed[1].include);

    // Kind outranks time: "fix" has the latest time, 1000, yet comes last. Within features the
    // newest comes first, so 20 precedes 10, and the two commits at time 10 keep their input
    // order, which requires a stable sort.
    const auto sorted = CommitFilter::sortForDisplay(CommitFilter::process({
        commit("fix: today", 1000, "fix"),
        commit("feat: old", 10, "old"),
        commit("ui: tweak", 5, "ux"),
        commit("feat: new", 20, "new"),
        commit("feat: same time, first", 10, "first"),
    }));
    std::vector<std::string> order;
    for (const auto& c : sorted)
        order.push_back(c.id());
    EXPECT_EQ(order, (std::vector<std::string>{"new", "old", "first", "ux", "fix"}));
}

class VersionRangeResolverTest : public ::testing::Test {
protected:
    VersionRange resolve(const std::string& version) const {
        return VersionRangeResolver(GitRepoReader{}).resolve(repo_.folder(), version);
    }

    // folder_ must stay declared before repo_, because repo_ is built from its path and members
    // are constructed in declaration order.
    testing::TemporaryFolder folder_;
    testing::GitFixture repo_{folder_.path()};
};

TEST_F(VersionRangeResolverTest, StartsAtThePriorTagTheNewestTagOrTheRecentHistory) {
    const int first = repo_.commit("one", 1700000000);
    const int second = repo_.commit("two", 1700001000);
    repo_.commit("three", 1700002000);
    repo_.tag("v1.0.0", first, 1700000500);
    repo_.tag("v1.1.0", second, 1700001500);
    repo_.import();
    // 1.2 lies above both tags, so the higher one is its start. 1.1.0 equals a tag, which does not
    // count as prior, so the range starts at v1.0.0. "next" is no version and falls back to the
    // newest tag, which only the source field tells apart from the first case.
    EXPECT_EQ(resolve("1.2"), (VersionRange{"v1.1.0", "HEAD", VersionRange::Source::priorVersionTag}));
    EXPECT_EQ(resolve("1.1.0"), (VersionRange{"v1.0.0", "HEAD", VersionRange::Source::priorVersionTag}));
    EXPECT_EQ(resolve("next"), (VersionRange{"v1.1.0", "HEAD", VersionRange::Source::mostRecentTag}));
    EXPECT_EQ(resolve("1.2").rangeArgument(), "v1.1.0..HEAD");
}

// With 10 commits HEAD~50 would not resolve, so the range is plain HEAD. With 60 commits it
// becomes HEAD~50..HEAD, which holds exactly 50. The log limit of 100 is above both totals, so the
// counts come from the range and not from the limit.
TEST_F(VersionRangeResolverTest, WithoutTagsAShortHistoryIsReadWhole) {
    for (int k = 0; k < 10; ++k)
        repo_.commit("commit " + std::to_string(k), 1700000000 + k);
    repo_.import();
    const auto range = resolve("1.0");
    EXPECT_EQ(range.source, VersionRange::Source::headOnly);
    EXPECT_EQ(range.rangeArgument(), "HEAD");
    EXPECT_EQ(GitRepoReader{}.log(repo_.folder(), range.rangeArgument(), 100).size(), 10u);

    for (int k = 10; k < 60; ++k)
        repo_.commit("commit " + std::to_string(k), 1700000000 + k);
    repo_.import();
    EXPECT_EQ(resolve("1.0"), (VersionRange{"HEAD~50", "HEAD", VersionRange::Source::headOnly}));
    EXPECT_EQ(GitRepoReader{}.log(repo_.folder(), resolve("1.0").rangeArgument(), 100).size(), 50u);
}

// The fallback is the fixed 50-commit range, not plain HEAD, even though no history exists here. A
// caller learns of the absent repository only when it uses the range.
TEST(VersionRangeResolverOutsideTest, OutsideARepositoryFallsBackWithoutFailing) {
    testing::TemporaryFolder empty;
    EXPECT_EQ(VersionRangeResolver(GitRepoReader{}).resolve(empty.path(), "1.0"),
              (VersionRange{"HEAD~50", "HEAD", VersionRange::Source::headOnly}));
}

}  // namespace
}  // namespace vantrel
