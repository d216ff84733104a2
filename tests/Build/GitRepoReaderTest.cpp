/*
 * Exercises the git reader against real repositories, and against a fake process runner where a
 * particular exit status, signal or output is needed. Lookups, tag lists and logs are checked for
 * both their results and the kind and text of the error they raise. Two further groups need no
 * repository: one feeds raw log text to the parser, the other reads version triples out of tag
 * names, the same sort of names the prior-tag lookup compares.
 */
#include "Core/Build/GitRepoReader.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "Core/Build/GitRepoError.hpp"
#include "Core/Build/SemverNormaliser.hpp"
#include "tests/support/FakeProcessRunner.hpp"
#include "tests/support/GitFixture.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInXcrun.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using Strings = std::vector<std::string>;
constexpr std::int64_t kDay = 86400;
// Seconds since the Unix epoch; tests add offsets to it so that commits and tags have distinct,
// known dates.
constexpr std::int64_t kStart = 1700000000;

// Runs the step and hands back the GitRepoError it throws. If nothing is thrown, the failure is
// recorded and a placeholder error is returned so the caller's remaining checks can still run.
// Exceptions of other types pass through and fail the test.
template <class F>
GitRepoError errorOf(F&& step) {
    try {
        step();
    } catch (const GitRepoError& error) {
        return error;
    }
    ADD_FAILURE() << "no GitRepoError";
    return GitRepoError::gitNotFound();
}

class GitRepoReaderTest : public ::testing::Test {
protected:
    // Symbolic links are resolved before comparing, since the temporary folder may be reached
    // through one. canonical() throws if the folder does not exist.
    std::filesystem::path root() const { return std::filesystem::canonical(repo_.folder()); }

    testing::TemporaryFolder folder_;
    testing::GitFixture repo_{folder_.path() / "repo"};
    GitRepoReader reader_;
};

TEST_F(GitRepoReaderTest, FindsTheTopFolderFromAFileOrAFolderInside) {
    repo_.commit("first", kStart);
    repo_.import();
    const auto project = repo_.folder() / "App" / "App.xcodeproj";
    std::filesystem::create_directories(project);
    std::ofstream(project / "project.pbxproj") << "{}";
    EXPECT_EQ(reader_.findRepoRoot(project), root());
    EXPECT_EQ(reader_.findRepoRoot(project / "project.pbxproj"), root());

    const auto outside = folder_.path() / "outside";
    std::filesystem::create_directories(outside);
    // The App.xcodeproj path is never created here, and the message names its parent, so the
    // folder reported is the one the search starts from and not the path passed in.
    const auto error = errorOf([&] { reader_.findRepoRoot(outside / "App.xcodeproj"); });
    EXPECT_EQ(error.kind(), GitRepoError::Kind::notARepository);
    EXPECT_EQ(error.errorDescription(), "No git repository found at or above " + outside.string() +
                                            ". Run `git init` to enable auto-notes.");

    // Exit status 0 with a blank line is still no repository: success alone does not make the
    // output a usable path.
    testing::FakeProcessRunner fake;
    fake.answer(0, "\n");
    EXPECT_EQ(errorOf([&] { GitRepoReader(fake).findRepoRoot(outside); }).kind(),
              GitRepoError::Kind::notARepository);
}

TEST_F(GitRepoReaderTest, ListsTagsNewestFirstAndFindsThePriorVersion) {
    const int a = repo_.commit("a", kStart);
    const int b = repo_.commit("b", kStart + kDay);
    repo_.import();
    EXPECT_TRUE(reader_.listTags(repo_.folder()).empty());
    EXPECT_EQ(reader_.priorTagBefore("2.0", repo_.folder()), std::nullopt);

    repo_.tag("v1.2.0", a, kStart + 1 * kDay);
    // "release-2" is listed like any other tag but is no version, so priorTagBefore() passes over
    // it although it is newer than v1.2.0.
    repo_.tag("release-2", b, kStart + 2 * kDay);
    repo_.tag("1.3", b, kStart + 3 * kDay);
    repo_.import();
    EXPECT_EQ(reader_.listTags(repo_.folder()), (Strings{"1.3", "release-2", "v1.2.0"}));
    EXPECT_EQ(reader_.priorTagBefore("1.3.0", repo_.folder()), "v1.2.0");  // equal versions are not before
    // Text that is no version has no prior tag, even though tags exist; falling back to the newest
    // tag is left to the range resolver.
    EXPECT_EQ(reader_.priorTagBefore("next", repo_.folder()), std::nullopt);

    // v1.2.0, 1.2.0 and v1.2 now all mean 1.2.0, created on days 1, 4 and 5, so the tag date
    // decides between them.
    repo_.tag("1.2.0", a, kStart + 4 * kDay);
    repo_.tag("v1.2", a, kStart + 5 * kDay);
    repo_.import();
    EXPECT_EQ(reader_.priorTagBefore("1.3", repo_.folder()), "v1.2");  // the newest of equal versions
    // Version order comes before date: 1.3 from day 3 wins over v1.2 from day 5.
    EXPECT_EQ(reader_.priorTagBefore("v2", repo_.folder()), "1.3");
}

TEST_F(GitRepoReaderTest, ReadsEveryCommitOfALongLogWithItsBody) {
    // 300 commits with 200-byte bodies: far more than a 32000-byte tail would hold.
    for (int k = 0; k < 300; ++k)
        repo_.commit(
            "Subject " + std::to_string(k) + "\n\n" + std::string(200, 'a' + k % 26) + "\nsecond line",
            kStart + k * 60);
    repo_.import();
    const auto commits = reader_.log(repo_.folder(), "HEAD", 1000);
    ASSERT_EQ(commits.size(), 300u);
    EXPECT_EQ(commits.front().subject, "Subject 299");
    EXPECT_EQ(commits.back().subject, "Subject 0");
    // The blank line that separates subject from body is dropped, and so is any line break after
    // the last line, while the break inside the body is kept. Commit 0 is filled with 'a' because
    // 0 % 26 is 0.
    EXPECT_EQ(commits.back().body, std::string(200, 'a') + "\nsecond line");
    EXPECT_EQ(commits.front().authorDate, std::chrono::system_clock::from_time_t(kStart + 299 * 60));
    EXPECT_EQ(commits.front().sha.size(), 40u);
    EXPECT_TRUE(commits.front().sha.starts_with(commits.front().shortSha));

    // The range holds 10 commits and the limit cuts it to 5; a limit of 0 yields an empty list and
    // not an unlimited one.
    EXPECT_EQ(reader_.log(repo_.folder(), "HEAD~10..HEAD", 5).size(), 5u);
    EXPECT_TRUE(reader_.log(repo_.folder(), "HEAD", 0).empty());
}

TEST_F(GitRepoReaderTest, RefusesRangesGitCannotResolveOrThatLookLikeOptions) {
    repo_.commit("only", kStart);
    repo_.import();
    const auto error = errorOf([&] { reader_.log(repo_.folder(), "v9.9..HEAD", 10); });
    EXPECT_EQ(error.kind(), GitRepoError::Kind::invalidRange);
    EXPECT_EQ(error.errorDescription(),
              "git can't resolve the range 'v9.9..HEAD' \u2014 the tag or commit may not exist.");

    // The fake has no answer prepared, and the empty invocation list shows that a range starting
    // with a dash is refused before a process is started. Passed on, git could read it as an
    // option.
    testing::FakeProcessRunner fake;
    EXPECT_EQ(errorOf([&] { GitRepoReader(fake).log(repo_.folder(), "--output=/tmp/x", 10); }).kind(),
              GitRepoError::Kind::invalidRange);
    EXPECT_TRUE(fake.invocations().empty());

    // Long error output keeps its last 500 characters, where the cause usually stands: 600 + 17
    // characters come in, and 483 of the filler plus the 17 of "fatal: bad object" remain.
    fake.answer(128, "", std::string(600, 'x') + "fatal: bad object");
    EXPECT_EQ(errorOf([&] { GitRepoReader(fake).listTags(repo_.folder()); }).errorDescription(),
              "git command failed: " + std::string(483, 'x') + "fatal: bad object");
}

// A git that was killed has not answered the question, so findRepoRoot() must report a failed
// command and not an absent repository. Any error output comes before the signal line, and its
// trailing line break is not doubled.
TEST_F(GitRepoReaderTest, AGitASignalEndedSaysSoAndIsNoMissingRepository) {
    testing::FakeProcessRunner fake;
    fake.endBySignal(9);
    auto error = errorOf([&] { GitRepoReader(fake).findRepoRoot(repo_.folder()); });
    EXPECT_EQ(error.kind(), GitRepoError::Kind::commandFailed);
    EXPECT_EQ(error.errorDescription(), "git command failed: ended by signal 9 (SIGKILL)");

    fake.endBySignal(15, "", "warning: partial\n");
    EXPECT_EQ(errorOf([&] { GitRepoReader(fake).log(repo_.folder(), "HEAD", 10); }).errorDescription(),
              "git command failed: warning: partial\nended by signal 15 (SIGTERM)");
}

TEST_F(GitRepoReaderTest, GitIsFoundThroughTheSettingsOrReportedMissing) {
    repo_.commit("only", kStart);
    repo_.tag("v1", 1, kStart);
    repo_.import();
    {
        testing::StandInXcrun xcrun;  // an executable launcher: git goes through it
        EXPECT_EQ(reader_.listTags(repo_.folder()), Strings{"v1"});
        ASSERT_EQ(xcrun.calls().size(), 1u);
        EXPECT_EQ(xcrun.calls()[0].arguments, (Strings{"git", "tag", "--list", "--sort=-creatordate"}));
    }
    testing::ScopedEnvironment missing("VANTREL_GIT", "/nonexistent/git");
    const auto error = errorOf([&] { reader_.listTags(repo_.folder()); });
    EXPECT_EQ(error.errorDescription(),
              "git is not installed (or `xcrun git` failed). Install Xcode command-line tools.");
}

TEST(GitLogParseTest, SplitsRecordsAndFields) {
    // Records end in \x1e and fields in \x1f. The literals are split after each escape on purpose:
    // a hex escape takes every hex digit that follows, so "\x1fa" in one literal would be read as
    // a single, different escape.
    const auto commits = GitRepoReader::parseLog(
        "\n\x1e"  // an empty record is skipped
        "aaa\x1f"
        "a\x1f"
        "2025-03-14T09:26:53+01:00\x1f"
        "Empty body\x1f\x1e\n"
        "bbb\x1f"
        "b\x1f"
        "2025-03-14T09:26:53Z\x1f"
        "Four fields\x1e\n"
        "ccc\x1f"
        "c\x1f"
        "not a date\x1f"
        "Split body\x1f"
        "before\x1f"
        "after\x1e\n"
        "ddd\x1f"
        "d\x1f"
        "too few\x1e");
    // Of the five records, the empty one and "ddd" are dropped. "ddd" has three fields, and at
    // least four are needed, up to the subject; the body may be absent.
    ASSERT_EQ(commits.size(), 3u);
    EXPECT_EQ(commits[0].sha, "aaa");
    EXPECT_EQ(commits[0].body, "");
    // The offset is applied: 09:26:53 at +01:00 is 08:26:53 UTC.
    EXPECT_EQ(commits[0].authorDate, *parseISO8601("2025-03-14T08:26:53Z"));
    EXPECT_EQ(commits[1].subject, "Four fields");
    EXPECT_EQ(commits[1].body, "");
    // A field separator inside the body cuts it there, so "after" is lost while the record itself
    // survives.
    EXPECT_EQ(commits[2].body, "before");
    // An unreadable date does not discard the commit; the current time takes its place, and the
    // minute allows for a slow run.
    EXPECT_LE(std::chrono::system_clock::now() - commits[2].authorDate, std::chrono::minutes(1));
}

struct SemverCase {
    std::string text;
    std::optional<SemverTriple> expected;
    // Lets GoogleTest name a failing case by its tag text.
    friend void PrintTo(const SemverCase& c, std::ostream* out) { *out << c.text; }
};

class SemverTest : public ::testing::TestWithParam<SemverCase> {};

TEST_P(SemverTest, ReadsAVersionOutOfATag) {
    EXPECT_EQ(SemverNormaliser::parse(GetParam().text), GetParam().expected);
}

// Pieces that give no number are skipped, not read as zero, so later ones move up: "1..4" becomes
// 1.4.0 and "1.x.3" becomes 1.3.0. The same holds for a piece too large to store, which leaves
// 1.0.0 in the last case. Missing places are filled with zeros, a suffix after "-" is cut off, and
// four numbers are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, SemverTest,
    ::testing::Values(SemverCase{"V2", SemverTriple{2, 0, 0}},
                      SemverCase{"  v1.2.3-beta.4 \n", SemverTriple{1, 2, 3}},
                      SemverCase{"1..4", SemverTriple{1, 4, 0}}, SemverCase{"1.x.3", SemverTriple{1, 3, 0}},
                      SemverCase{"+1.5", SemverTriple{1, 5, 0}}, SemverCase{"1.2.3.4", std::nullopt},
                      SemverCase{"release-1.2", std::nullopt}, SemverCase{"v", std::nullopt},
                      SemverCase{"99999999999999999999.1", SemverTriple{1, 0, 0}}));

}  // namespace
}  // namespace vantrel
