#include "Core/Tracking/AutocompleteSweep.hpp"

#include <gtest/gtest.h>

#include <tuple>

#include "Core/Foundation/Cancellation.hpp"
#include "tests/PublicStore/PublicStoreTesting.hpp"
#include "tests/support/RecordingSleeper.hpp"

namespace vantrel {
namespace {

using testing::hintsFrom;
using testing::hintTerms;
using testing::kHintsPath;
using Term = AutocompleteSweep::DiscoveredTerm;
using Call = std::tuple<std::int64_t, std::int64_t, std::string>;

class AutocompleteSweepTest : public ::testing::Test {
protected:
    // Must stay above the sweep, whose client is built from it: members are initialised in the
    // order of declaration.
    testing::PublicStoreStandIn standIn;
    std::shared_ptr<testing::RecordingSleeper> sleeper = std::make_shared<testing::RecordingSleeper>();
    AutocompleteSweep sweep{AppleSearchHintsClient(standIn.http, "UA", standIn.base()), 1.5, sleeper};
    std::vector<Call> calls;
    AutocompleteSweep::Progress progress = [this](std::int64_t done, std::int64_t total,
                                                  const std::string& prefix) {
        calls.emplace_back(done, total, prefix);
    };

    // A prefix missing from the table fails with status 500, while one with an empty list succeeds
    // without terms. A second call replaces the table.
    void hints(std::map<std::string, std::vector<std::string>> table) {
        standIn.server.on("GET", kHintsPath, hintsFrom(std::move(table)));
    }
};

struct NormalizeCase {
    std::vector<std::string> input;
    std::vector<std::string> expected;
};

class NormalizedPrefixes : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizedPrefixes, TrimLowerCaseDropShortAndRepeated) {
    EXPECT_EQ(AutocompleteSweep::normalizedPrefixes(GetParam().input), GetParam().expected);
}

// Length counts visible characters: "e" with a combining accent is one and is dropped, and with a
// "t" after it is two and stays. "Ph", "ph" and " PH\n" fold into one entry at the place of the
// first.
INSTANTIATE_TEST_SUITE_P(Cases, NormalizedPrefixes,
                         ::testing::Values(NormalizeCase{{}, {}}, NormalizeCase{{"a", "   ", ""}, {}},
                                           NormalizeCase{{"Ph", "zz", "ph", " PH\n"}, {"ph", "zz"}},
                                           NormalizeCase{{"e\u0301", "e\u0301t"}, {"e\u0301t"}},
                                           NormalizeCase{{"ÉT"}, {"ét"}}));

TEST_F(AutocompleteSweepTest, NoUsablePrefixSendsNothing) {
    const auto error = testing::errorOf<AutocompleteSweep::SweepError>([&] {
        sweep.sweep({"a", " "}, "us", progress);
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(), "Enter at least one prefix to sweep.");
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(standIn.server.requests().empty());
}

// Ranks count from zero. "photo editor" is at 3 under "ph" and at 1 under "ed", so its best is 1;
// the repeat in capitals adds no further probe. Two prefixes put it ahead of "edit" and "photo",
// which have rank 0 but one prefix each.
TEST_F(AutocompleteSweepTest, MergesTermsAcrossPrefixesAndRanksThem) {
    hints({{"ph", {"photo", "phone", "pharmacy", "Photo Editor"}},
           {"ed", {"edit", "photo editor", "editor", "PHOTO EDITOR"}}});
    const auto terms = sweep.sweep({"PH", "ed"}, "us", progress);
    ASSERT_GE(terms.size(), 1u);
    EXPECT_EQ(terms[0], (Term{"photo editor", {"ph", "ed"}, 1}));
    EXPECT_EQ(terms[0].probeCount(), 2);
    std::vector<std::string> rest;
    for (std::size_t i = 1; i < terms.size(); ++i)
        rest.push_back(terms[i].term);
    // One prefix each: by best rank, then by term.
    EXPECT_EQ(rest, (std::vector<std::string>{"edit", "photo", "phone", "editor", "pharmacy"}));
    // Progress is reported before each prefix with the number already done, then once more at the
    // end with an empty prefix.
    EXPECT_EQ(calls, (std::vector<Call>{{0, 2, "ph"}, {1, 2, "ed"}, {2, 2, ""}}));
    EXPECT_EQ(sleeper->delays(), std::vector<double>{1.5});
}

// The failed "bb" still counts as done in the progress.
TEST_F(AutocompleteSweepTest, AFailedProbeIsSkippedWithoutAPause) {
    hints({{"aa", {"aardvark"}}, {"cc", {"cctv"}}});
    const auto terms = sweep.sweep({"aa", "bb", "cc"}, "us", progress);
    EXPECT_EQ(terms.size(), 2u);
    EXPECT_EQ(calls, (std::vector<Call>{{0, 3, "aa"}, {1, 3, "bb"}, {2, 3, "cc"}, {3, 3, ""}}));
    EXPECT_EQ(sleeper->delays(), std::vector<double>{1.5});  // after "aa" only
    EXPECT_EQ(hintTerms(standIn.server), (std::vector<std::string>{"aa", "bb", "cc"}));
}

TEST_F(AutocompleteSweepTest, OnePrefixNeverPausesAndAllFailingThrowsTheLastError) {
    hints({{"aa", {}}});
    EXPECT_TRUE(sweep.sweep({"aa"}, "us").empty());
    EXPECT_TRUE(sleeper->delays().empty());

    hints({});
    EXPECT_EQ(testing::errorOf<ASOError>([&] {
                  sweep.sweep({"aa", "bb"}, "us", progress);
              }),
              ASOError::httpError(500));
    // The closing progress call comes even when the sweep then throws. The first sweep above
    // passed no callback.
    EXPECT_EQ(calls.back(), (Call{2, 2, ""}));
}

TEST_F(AutocompleteSweepTest, AStopInAPauseCancelsTheSweep) {
    hints({{"aa", {"aardvark"}}, {"bb", {"bbq"}}, {"cc", {"cctv"}}});
    // Pauses are counted from zero here: the one after "aa" runs and the one after "bb" is
    // stopped, so "cc" is never asked and no closing progress call follows.
    sleeper->stopAtCall(1);
    EXPECT_THROW(sweep.sweep({"aa", "bb", "cc"}, "us", progress), OperationCancelled);
    EXPECT_EQ(hintTerms(standIn.server), (std::vector<std::string>{"aa", "bb"}));
    EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace vantrel
