/*
 * Pins how a downloaded segment turns into rows, from the bottom up. Single lines are split into
 * trimmed fields, whole texts become rows that point at one shared header, and cells are read back
 * as integers or optional text. The last test runs the full path from gzip bytes to rows and fixes
 * the wording of the decompression error. The tests share no state, and rows are built either by
 * the parser or straight from cells.
 */
#include "Core/Revenue/AnalyticsReportParser.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/Foundation/Gzip.hpp"

namespace vantrel {
namespace {

struct SplitCase {
    std::string line;
    std::vector<std::string> fields;
};

class CSVSplitTest : public ::testing::TestWithParam<SplitCase> {};

// A quote only switches quoted mode on or off and is dropped from the field, so the comma in
// "1,234" stays inside one field. An unclosed quote runs to the end of the line, and an empty line
// still gives one empty field.
TEST_P(CSVSplitTest, QuotesToggleAndFieldsAreTrimmed) {
    EXPECT_EQ(AnalyticsReportParser::splitCSVLine(GetParam().line), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(Cases, CSVSplitTest,
                         ::testing::Values(SplitCase{"a, \"b\" ,c", {"a", "b", "c"}},
                                           SplitCase{"\"1,234\",x", {"1,234", "x"}},
                                           SplitCase{"\"a\"\"b\"", {"ab"}},  // a doubled quote adds nothing
                                           SplitCase{"\" a \"", {"a"}}, SplitCase{"x,", {"x", ""}},
                                           SplitCase{"", {""}}, SplitCase{"\"open,ended", {"open,ended"}},
                                           SplitCase{"\ta\u00A0,b", {"a", "b"}}));

TEST(AnalyticsReportParserTest, OnlyLinesWithTheHeadersFieldCountBecomeRows) {
    // The header has two fields. The blank line splits into one and the last line into three, so
    // only the first data line is kept.
    const auto rows = AnalyticsReportParser::parseCSV("Date,Impressions\n2024-03-01,5\n\n2024-03-02,1,9\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].dateString(), "2024-03-01");
    EXPECT_EQ(rows[0].impressions(), 5);
    EXPECT_TRUE(AnalyticsReportParser::parseCSV("Date,Impressions\n").empty());
    // CR LF line ends read like LF ones.
    EXPECT_EQ(AnalyticsReportParser::parseCSV("Date,Impressions\r\na,1\r\nb,2\r\n").size(), 2u);
}

// A byte that is not UTF-8 once emptied the whole segment.
TEST(AnalyticsReportParserTest, ABadByteIsReadAsAReplacementAndTheFiguresStay) {
    const auto rows =
        AnalyticsReportParser::parseCSV("Date,Source Type,Impressions\n2024-03-01,Caf\xe9 Referrer,150\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].sourceType(), "Caf\uFFFD Referrer");
    EXPECT_EQ(rows[0].impressions(), 150);
}

TEST(AnalyticsReportParserTest, TheRowsOfASegmentShareItsHeader) {
    const auto rows = AnalyticsReportParser::parseCSV("Date,Impressions,Date\na,1,b\nc,2,d\n");
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_NE(rows[0].columns(), nullptr);
    // Compares the pointers, not the contents: equal columns in two separate copies would fail
    // here.
    EXPECT_EQ(rows[0].columns(), rows[1].columns());
    EXPECT_EQ(rows[0].columns()->size(), 2u);
    // A name given twice reads its later column.
    EXPECT_EQ(rows[1].dateString(), "d");
    EXPECT_EQ(rows[1].raw(), (AnalyticsReportRow::Cells{{"Date", "d"}, {"Impressions", "2"}}));
}

// A cell that is not wholly an optional sign and digits reads as 0, not as its leading digits:
// "7.0" is not 7 and "1,234" is not 1.
TEST(AnalyticsReportParserTest, IntegerColumnsReadSignedDigitsOnly) {
    const AnalyticsReportRow row({{"A", "+7"},
                                  {"B", "-3"},
                                  {"C", "7.0"},
                                  {"D", "1e3"},
                                  {"E", ""},
                                  {"Impressions", "1,234"},
                                  {"Redownloads", "4"}});
    EXPECT_EQ(row.intColumn("A"), 7);
    EXPECT_EQ(row.intColumn("B"), -3);
    EXPECT_EQ(row.intColumn("C"), 0);
    EXPECT_EQ(row.intColumn("D"), 0);
    EXPECT_EQ(row.intColumn("E"), 0);
    EXPECT_EQ(row.intColumn("a"), 0);  // names match exactly
    EXPECT_EQ(row.impressions(), 0);
    EXPECT_EQ(row.redownloads(), 4);
}

// The two accessors differ on purpose here: an empty date comes back as an empty string, while an
// empty source type counts as missing.
TEST(AnalyticsReportParserTest, TextAccessorsTellEmptyFromMissing) {
    const AnalyticsReportRow row({{"Date", ""}, {"Source Type", ""}});
    EXPECT_EQ(row.dateString(), "");
    EXPECT_EQ(row.sourceType(), std::nullopt);
    EXPECT_EQ(AnalyticsReportRow(AnalyticsReportRow::Cells{{"Source Type", "App Store Search"}}).sourceType(),
              "App Store Search");
    EXPECT_EQ(AnalyticsReportRow().dateString(), std::nullopt);
}

TEST(AnalyticsReportParserTest, SegmentsAreGunzippedInMemory) {
    const auto rows =
        AnalyticsReportParser::parse(gzipCompress("Date,Redownloads\n") + gzipCompress("2024-01-01,2\n"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].redownloads(), 2);
    try {
        AnalyticsReportParser::parse("nope");
        FAIL() << "parsed";
    } catch (const ReportParserError& error) {
        EXPECT_EQ(error.description(), "gunzip failed (status 1): incorrect header check");
    }
    // The detail text is passed through unchanged, its line break included.
    EXPECT_EQ(ReportParserError(2, "bad\n").description(), "gunzip failed (status 2): bad\n");
}

}  // namespace
}  // namespace vantrel
