/*
 * Compares the complete CSV text from ASOExporter, character for character, with literals built on
 * kHeader. The tests fill a temporary store and a parallel keyword list through track and measure,
 * then hand both to the exporter together with a fresh scoring engine. Plain tests cover row
 * order, rounding, blank cells and the file on disk, while the parameterised ones cover cells that
 * a spreadsheet would take for a formula. Because the score columns are part of the compared text,
 * a changed weight in the scoring engine breaks these expectations as well.
 */
#include "Core/ASO/ASOExporter.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"
#include "tests/Tracking/TrackingTestSupport.hpp"

namespace vantrel {
namespace {

using testing::at;

// Thirteen columns, so an expected row needs twelve commas outside quoted cells, even for a
// keyword without a snapshot.
const std::string kHeader =
    "term,country,captured_at,popularity_rank,popularity_total,popularity_prefix,our_rank,total_search_"
    "results,"
    "top10_authority_mean,top10_app_ids,difficulty_score,opportunity_score,notes\n";

class ExporterTest : public ::testing::Test {
protected:
    testing::TrackingStore world;
    std::vector<TrackedKeyword> keywords;

    // The returned reference points into the keywords vector. A further track call may reallocate
    // it, so fixture finishes measuring one keyword before it adds the next.
    TrackedKeyword& track(const std::string& term, const std::string& country, const std::string& notes) {
        TrackedKeyword keyword(crypto::uuidV4(), term, country, notes, at(0), at(0), testing::kAppID);
        TrackedKeyword::insert(world.store, keyword);
        return keywords.emplace_back(keyword);
    }
    // Takes the snapshot by value, because the id and the keyword link are overwritten here;
    // whatever a caller put in those two fields is lost.
    void measure(const TrackedKeyword& keyword, KeywordSnapshot snapshot) {
        snapshot.id = crypto::uuidV4();
        snapshot.keyword = keyword.id;
        KeywordSnapshot::insert(world.store, snapshot);
    }

    // banana (no snapshots), Apple (two, the newer stored first), apple (a difficulty of exactly 42.5).
    void fixture() {
        track("banana", "us", "");
        const auto& upper = track("Apple", "gb", "say \"hi\"");
        KeywordSnapshot newer;
        newer.capturedAt = at(2);
        measure(upper, newer);
        KeywordSnapshot older;
        older.capturedAt = at(1);
        // Hint ranks are stored from zero and written from one, so this 0 appears as 1 in the
        // popularity_rank column.
        older.autocompleteRank = 0;
        older.autocompleteTotal = 5;
        older.prefixUsed = "ap";
        older.ourRank = 3;
        older.totalSearchResults = 200;
        older.top10AuthorityMean = 12.5;
        older.top10AppIds = "1,2";
        measure(upper, older);
        const auto& lower = track("apple", "us", "line1\nline2");
        KeywordSnapshot half;
        half.capturedAt = at(3);
        half.top10AuthorityMean = 17.5;  // 0.55 × 50 + 0.15 × 100 = 42.5
        measure(lower, half);
    }
};

// For the older Apple row, difficulty is 0.55 × 12.5/35 × 100 + 0.30 × 100 + 0.15 × 100 = 64.64,
// written 65, and opportunity is 0.6 × 100 + 0.4 × 35.36 = 74.14, written 74. The exact 42.5 of
// "apple" is written 42, so the half does not go up.
TEST_F(ExporterTest, AllSnapshotsOldestFirstUnderTheSortedKeywords) {
    fixture();
    EXPECT_EQ(ASOExporter().csv(keywords, world.store, true, ASOScoringEngine()),
              kHeader +
                  "Apple,gb,2026-05-28T21:26:40Z,1,5,ap,3,200,12.50,\"1,2\",65,74,\"say \"\"hi\"\"\"\n"
                  "Apple,gb,2026-05-28T22:26:40Z,,,,,0,,,15,46,\"say \"\"hi\"\"\"\n"
                  "apple,us,2026-05-28T23:26:40Z,,,,,0,17.50,,42,35,\"line1\nline2\"\n"
                  "banana,us,,,,,,,,,,,\n");
}

TEST_F(ExporterTest, LatestSnapshotOnlyAndTheEmptyList) {
    EXPECT_EQ(ASOExporter().csv(keywords, world.store, false, ASOScoringEngine()), kHeader);
    fixture();
    EXPECT_EQ(ASOExporter().csv(keywords, world.store, false, ASOScoringEngine()),
              kHeader +
                  "Apple,gb,2026-05-28T22:26:40Z,,,,,0,,,15,46,\"say \"\"hi\"\"\"\n"
                  "apple,us,2026-05-28T23:26:40Z,,,,,0,17.50,,42,35,\"line1\nline2\"\n"
                  "banana,us,,,,,,,,,,,\n");
}

TEST_F(ExporterTest, WriteReplacesTheFileAndRefusesAMissingFolder) {
    fixture();
    const auto target = world.temp.path() / "keywords.csv";
    // The temporary stream closes at the end of the statement, so the old text is on disk before
    // the exporter replaces it.
    std::ofstream(target) << "old";
    EXPECT_EQ(ASOExporter().write(keywords, world.store, target, true, ASOScoringEngine()), target);
    EXPECT_EQ(files::readFileIfExists(target),
              ASOExporter().csv(keywords, world.store, true, ASOScoringEngine()));

    EXPECT_THROW(ASOExporter().write(keywords, world.store, world.temp.path() / "missing" / "k.csv", true,
                                     ASOScoringEngine()),
                 files::FileError);
    // The failed write must not create the folder on its way to the error.
    EXPECT_FALSE(std::filesystem::exists(world.temp.path() / "missing"));
}

struct CellCase {
    std::string cell;      // as stored, in the term and the notes
    std::string expected;  // as written
};

// WithParamInterface is added to the existing fixture because TestWithParam would bring in a
// second ::testing::Test base.
class ExporterCell : public ExporterTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(ExporterCell, ACellThatWouldRunAsAFormulaShowsAsText) {
    track(GetParam().cell, "us", GetParam().cell);
    const std::string& cell = GetParam().expected;
    EXPECT_EQ(ASOExporter().csv(keywords, world.store, false, ASOScoringEngine()),
              kHeader + cell + ",us,,,,,,,,,,," + cell + "\n");
}

// The term is fixed here: it moves the scores.
TEST_P(ExporterCell, TheSnapshotsOutsideTextShowsAFormulaAsText) {
    // One word gives difficulty 0.15 × 100 = 15, and no hint gives opportunity 0.6 × 20 + 0.4 × 85
    // = 46. A two-word term such as "+1 journal" would give 10.5 instead.
    const auto& keyword = track("journal", "us", GetParam().cell);
    KeywordSnapshot snapshot;
    snapshot.capturedAt = at(1);
    snapshot.prefixUsed = GetParam().cell;
    snapshot.top10AppIds = GetParam().cell;
    measure(keyword, snapshot);
    const std::string& cell = GetParam().expected;
    EXPECT_EQ(
        ASOExporter().csv(keywords, world.store, false, ASOScoringEngine()),
        kHeader + "journal,us,2026-05-28T21:26:40Z,,," + cell + ",,0,," + cell + ",15,46," + cell + "\n");
}

// The apostrophe goes in first and CSV quoting follows, so "=a,b" becomes '=a,b and is then
// wrapped in quotes for its comma. A leading tab gets the apostrophe but needs no quotes.
INSTANTIATE_TEST_SUITE_P(Cases, ExporterCell,
                         ::testing::Values(CellCase{"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
                                           CellCase{"+1 journal", "'+1 journal"}, CellCase{"-rf", "'-rf"},
                                           CellCase{"@SUM(A1)", "'@SUM(A1)"},
                                           CellCase{"\tindented", "'\tindented"},
                                           CellCase{"=a,b", "\"'=a,b\""},
                                           // Only the first character counts; everything else stays verbatim.
                                           CellCase{"a=b", "a=b"}, CellCase{" =x", " =x"},
                                           CellCase{"'kept", "'kept"}, CellCase{"journal", "journal"},
                                           CellCase{"", ""}));

TEST_F(ExporterTest, AFormulaInTheHintPrefixShowsAsText) {
    const auto& keyword = track("journal", "us", "");
    KeywordSnapshot snapshot;
    snapshot.capturedAt = at(1);
    snapshot.prefixUsed = "=1+1";
    measure(keyword, snapshot);
    EXPECT_EQ(ASOExporter().csv(keywords, world.store, false, ASOScoringEngine()),
              kHeader + "journal,us,2026-05-28T21:26:40Z,,,'=1+1,,0,,,15,46,\n");
}

TEST_F(ExporterTest, ANegativeNumberTheExporterWritesStaysANumber) {
    const auto& keyword = track("journal", "us", "");
    KeywordSnapshot snapshot;
    snapshot.capturedAt = at(1);
    // Written as -2, one more than stored, and without an apostrophe: the guard is for text cells,
    // not for numbers. In the scores a negative rank counts as the first hint, hence 0.6 × 100 +
    // 0.4 × 85 = 94.
    snapshot.autocompleteRank = -3;
    snapshot.autocompleteTotal = -1;
    snapshot.ourRank = -4;
    snapshot.totalSearchResults = -7;
    snapshot.top10AuthorityMean = -1.25;
    measure(keyword, snapshot);
    EXPECT_EQ(ASOExporter().csv(keywords, world.store, false, ASOScoringEngine()),
              kHeader + "journal,us,2026-05-28T21:26:40Z,-2,-1,,-4,-7,-1.25,,15,94,\n");
}

}  // namespace
}  // namespace vantrel
