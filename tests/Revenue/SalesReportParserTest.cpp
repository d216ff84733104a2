/*
 * Checks the reading of tab-separated sales reports, from a gzip body to totals per currency.
 * parse unpacks the body and parseTSV turns text into rows keyed by column name; the accessors of
 * a row then pick a column and read its cell, and aggregate adds the rows up. Tests enter this
 * path where it suits them: with a packed body, with plain text, or with rows built directly from
 * cells. An unreadable figure counts as zero in its row, while a body that can't be unpacked or a
 * unit total out of range throws ReportParserError.
 */
#include "Core/Revenue/SalesReportParser.hpp"

#include <string>

#include <gtest/gtest.h>

#include "Core/Foundation/Gzip.hpp"
#include "Core/Foundation/Numbers.hpp"

namespace vantrel {
namespace {

const std::string header = "Provider\tSKU\tUnits\tDeveloper Proceeds\tCurrency of Proceeds\tCountry Code\n";

TEST(SalesReportParserTest, RowsKeepEveryCellByColumnInFileOrder) {
    // The second row ends in a tab, which gives it a sixth, empty cell; without that tab it would
    // be one cell short and dropped.
    const auto rows = SalesReportParser::parseTSV(header + "APPLE\tsku.a\t2\t0.70\tUSD\tUS\n" +
                                                  "APPLE\tsku.b\t1\t 3\tEUR\t\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].sku(), "sku.a");
    EXPECT_EQ(rows[0].units(), 2);
    EXPECT_DOUBLE_EQ(rows[0].rowProceeds(), 1.4);
    EXPECT_EQ(rows[1].raw().at("Developer Proceeds"), " 3");  // cells are never trimmed
    // The leading space makes the number unreadable, so it counts as 0.
    EXPECT_EQ(rows[1].perUnitProceeds(), 0);
    EXPECT_EQ(rows[1].country(), "");
}

struct ShapeCase {
    const char* name;
    std::string text;
    std::size_t rows;
};

class SalesReportShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(SalesReportShapeTest, CountsTheRowsOfTheReport) {
    EXPECT_EQ(SalesReportParser::parseTSV(GetParam().text).size(), GetParam().rows) << GetParam().name;
}

// The total line has six cells like the header, so its length alone would not keep it out. A line
// holding one tab is two empty cells, which fits a header of two columns and counts as a row. In
// the case of one cell more or fewer, the lines have three, one and two cells, and only the last
// fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SalesReportShapeTest,
    ::testing::Values(ShapeCase{"empty body", "", 0}, ShapeCase{"header only", header, 0},
                      ShapeCase{"total line is not a row",
                                header + "A\ts\t1\t1\tUSD\tUS\nTotal_Rows\t1\t\t\t\t\n", 1},
                      // Lines ending in CR LF read as lines, not as one header without rows.
                      ShapeCase{"CR LF line ends", "SKU\tUnits\r\na\t1\r\nb\t2\r\n", 2},
                      ShapeCase{"blank lines anywhere", "\nSKU\tUnits\n\n\na\t1\n\n", 1},
                      ShapeCase{"a line of tabs only", "SKU\tUnits\n\t\n", 1},
                      ShapeCase{"one cell more or fewer is dropped", "SKU\tUnits\na\t1\t9\nb\nc\t3\n", 1},
                      ShapeCase{"not UTF-8", "SKU\tUnits\n\xff\t1\n", 1}));

// One Latin-1 byte in a title once emptied the whole day, which still counted as pulled.
TEST(SalesReportParserTest, ABadByteIsReadAsAReplacementAndTheFiguresStay) {
    const std::string title = "Title\tSKU\tUnits\tDeveloper Proceeds\tCurrency of Proceeds\n";
    const auto rows = SalesReportParser::parse(
        gzipCompress(title + "Caf\xe9 Notes\tsku.a\t2\t14.35\tUSD\n" + "Other\tsku.b\t1\t0.99\tUSD\n"));
    ASSERT_EQ(rows.size(), 2u);
    // Only the bad byte is replaced; the space and the text after it survive, and the tabs still
    // split the line as before.
    EXPECT_EQ(rows[0].title(), "Caf\uFFFD Notes");
    EXPECT_DOUBLE_EQ(rows[0].rowProceeds(), 28.70);
    // 2 x 14.35 is 2870 cents and 0.99 is 99, together 2969.
    EXPECT_EQ(SalesReportParser::aggregate(rows).proceedsByCurrency.at("USD"), (CurrencyAmount{2969, 2}));
}

TEST(SalesReportParserTest, RepeatedColumnNamesKeepTheLaterCell) {
    const auto rows = SalesReportParser::parseTSV("Units\tUnits\n1\t7\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].units(), 7);
}

struct AccessorCase {
    const char* name;
    SalesReportRow::Cells cells;
    std::int64_t units;
    double perUnit;
    std::optional<std::string> currency;
};

class SalesRowAccessorTest : public ::testing::TestWithParam<AccessorCase> {};

// A column that is present decides even when its cell is unusable: Units x gives 0 and Quantity 5
// is not tried, and an empty Currency of Proceeds gives no currency although Proceeds Currency
// says USD.
TEST_P(SalesRowAccessorTest, TheFirstPresentColumnDecides) {
    const SalesReportRow row(GetParam().cells);
    EXPECT_EQ(row.units(), GetParam().units) << GetParam().name;
    EXPECT_EQ(row.perUnitProceeds(), GetParam().perUnit) << GetParam().name;
    EXPECT_EQ(row.proceedsCurrency(), GetParam().currency) << GetParam().name;
}

// Units must be written as whole numbers, so 1.0 reads as 0, whereas proceeds may use an exponent:
// 1e3 is 1000. A decimal comma makes the whole cell unreadable; 12,34 is not cut off at 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, SalesRowAccessorTest,
    ::testing::Values(
        AccessorCase{"signed units", {{"Units", "+3"}, {"Developer Proceeds", "1e3"}}, 3, 1000, std::nullopt},
        AccessorCase{"negative units", {{"Units", "-2"}, {"Partner Share", "0.5"}}, -2, 0.5, std::nullopt},
        AccessorCase{"unreadable first column", {{"Units", "x"}, {"Quantity", "5"}}, 0, 0, std::nullopt},
        AccessorCase{"quantity and partner share",
                     {{"Quantity", "4"}, {"Partner Share", "2.5"}},
                     4,
                     2.5,
                     std::nullopt},
        AccessorCase{"decimal units", {{"Units", "1.0"}}, 0, 0, std::nullopt},
        AccessorCase{"comma decimal", {{"Units", "1"}, {"Developer Proceeds", "12,34"}}, 1, 0, std::nullopt},
        // "nan" would turn every total it joins into NaN.
        AccessorCase{"nan proceeds", {{"Units", "1"}, {"Developer Proceeds", "nan"}}, 1, 0, std::nullopt},
        AccessorCase{"inf proceeds", {{"Units", "1"}, {"Developer Proceeds", "inf"}}, 1, 0, std::nullopt},
        AccessorCase{"empty first currency",
                     {{"Currency of Proceeds", ""}, {"Proceeds Currency", "USD"}},
                     0,
                     0,
                     std::nullopt},
        AccessorCase{"later currency column", {{"Partner Share Currency", "JPY"}}, 0, 0, "JPY"}));

TEST(SalesReportParserTest, OptionalAccessorsTellEmptyFromMissing) {
    const SalesReportRow row({{"Country Code", ""},
                              {"Country", "US"},
                              {"Parent Identifier", ""},
                              {"Customer Price", "abc"},
                              {"Title", ""}});
    // An empty cell is an answer for country and title, so Country is not asked, but for the
    // parent identifier it means there is none. A price that can't be read is nullopt, not 0.
    EXPECT_EQ(row.country(), "");
    EXPECT_EQ(row.parentIdentifier(), std::nullopt);
    EXPECT_EQ(row.customerPrice(), std::nullopt);
    EXPECT_EQ(row.title(), "");
    EXPECT_EQ(row.sku(), std::nullopt);
    EXPECT_EQ(SalesReportRow(SalesReportRow::Cells{{"Country", "DE"}}).country(), "DE");
}

TEST(SalesReportParserTest, DownloadCodesIgnoreCaseAndHorizontalSpace) {
    // Blanks are removed at the ends only, so 1 F does not match. The last case starts with the
    // UTF-8 bytes of a no-break space, which counts as a blank too. Its literal and the one before
    // are split because a hex escape would otherwise take in the 1 that follows it.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"1", true},
        {"1f", true},
        {" f1\t", true},
        {"1eu", true},
        {"1-b", true},
        {"f1-B", true},
        {"IA1", false},
        {"1 F", false},
        {"", false},
        {"1G", false},
        {"\xC3\xAF"
         "1",
         false},
        {"\xC2\xA0"
         "1f",
         true},
    };
    for (const auto& [code, download] : cases)
        EXPECT_EQ(SalesReportRow({{"Product Type Identifier", code}}).isFirstTimeDownload(), download)
            << code;
    EXPECT_FALSE(SalesReportRow(SalesReportRow::Cells{{"Units", "1"}}).isFirstTimeDownload());
}

TEST(SalesReportParserTest, AggregateCountsEveryUnitButOnlyNonZeroProceeds) {
    // Units: 2 + 1 + 3 - 1 is 5. USD: 140 - 70 cents is 70, or 0.70. The EUR row is worth 0 and
    // the third row names no currency, so neither adds an entry.
    const std::vector<SalesReportRow> rows = {
        SalesReportRow({{"Units", "2"}, {"Developer Proceeds", "0.7"}, {"Currency of Proceeds", "USD"}}),
        SalesReportRow({{"Units", "1"}, {"Developer Proceeds", "0"}, {"Currency of Proceeds", "EUR"}}),
        SalesReportRow({{"Units", "3"}, {"Developer Proceeds", "2"}}),
        SalesReportRow({{"Units", "-1"}, {"Developer Proceeds", "0.7"}, {"Currency of Proceeds", "USD"}}),
    };
    const auto totals = SalesReportParser::aggregate(rows);
    EXPECT_EQ(totals.units, 5);
    ASSERT_EQ(totals.proceedsByCurrency.size(), 1u);
    EXPECT_EQ(totals.proceedsByCurrency.at("USD").value(), 0.7);
}

TEST(SalesReportParserTest, ParsesGzipBodiesOfSeveralMembers) {
    // Two gzip members in a row unpack to one text, so the header in the first serves the row in
    // the second.
    const std::string body = gzipCompress(header) + gzipCompress("A\ts\t1\t1\tUSD\tUS\n");
    EXPECT_EQ(SalesReportParser::parse(body).size(), 1u);
}

TEST(SalesReportParserTest, CorruptBodiesFailWithTheDecompressorsStatusAndMessage) {
    try {
        SalesReportParser::parse("<html>not a report</html>");
        FAIL() << "parsed";
    } catch (const ReportParserError& error) {
        EXPECT_EQ(error.status(), 1);
        EXPECT_EQ(error.description(), "gunzip failed (status 1): incorrect header check");
        EXPECT_STREQ(error.what(), "gunzip failed (status 1): incorrect header check");
    }
    EXPECT_EQ(ReportParserError(2, "").description(), "gunzip failed (status 2)");
}

TEST(SalesReportParserTest, ProceedsThatOverflowCountZeroAndAreNamed) {
    // The largest sum of minor units is 2^63 - 1: 92,233,720,368,547,758.07 in a currency of 2 digits.
    const auto rows = SalesReportParser::parseTSV(
        header + "APPLE\ta\t10\t1e308\tUSD\tUS\n" +  // product overflows
        "APPLE\tb\t1\t2.5\tEUR\tDE\n" + "APPLE\tc\t1\t50000000000000000\tGBP\tGB\n" +
        "APPLE\td\t1\t50000000000000000\tGBP\tGB\n");  // the sum overflows
    EXPECT_EQ(rows[0].rowProceeds(), 0);
    EXPECT_EQ(rows[0].proceedsInMinorUnits(2), std::nullopt);
    // Row c brings GBP to 5 x 10^18 minor units; d would make it 10^19, past the limit of about
    // 9.2 x 10^18, so the sum stays at c and d is left out. Rows 0 and 3, counted from zero, are
    // reported, yet their units still count: 10 + 1 + 1 + 1 is 13.
    const auto totals = SalesReportParser::aggregate(rows);
    EXPECT_EQ(totals.units, 13);
    EXPECT_EQ(totals.proceedsByCurrency, (std::map<std::string, CurrencyAmount>{
                                             {"EUR", {250, 2}}, {"GBP", {5'000'000'000'000'000'000, 2}}}));
    EXPECT_EQ(totals.unreadableRows, (std::vector<std::size_t>{0, 3}));
}

struct TotalCase {
    const char* name;
    std::string rows;  // lines of SKU, units, proceeds and currency
    std::map<std::string, double> expected;
};

class SalesTotalsTest : public ::testing::TestWithParam<TotalCase> {};

// Doubles once gave 4.199999999999999 for three units at 1.40 and 0.30000000000000004 for 0.10 + 0.20.
TEST_P(SalesTotalsTest, ProceedsAreSummedInMinorUnitsAndReadAsTheCurrencyWritesThem) {
    const auto totals = SalesReportParser::aggregate(SalesReportParser::parseTSV(
        "SKU\tUnits\tDeveloper Proceeds\tCurrency of Proceeds\n" + GetParam().rows));
    std::map<std::string, double> read;
    for (const auto& [code, amount] : totals.proceedsByCurrency)
        read[code] = amount.value();
    // Compared exactly, since the amounts stay whole minor units until value reads them out.
    EXPECT_EQ(read, GetParam().expected) << GetParam().name;
    for (const auto& [code, amount] : read)
        EXPECT_EQ(numbers::formatShortest(amount), numbers::formatShortest(GetParam().expected.at(code)));
}

// 60,000 equal lines: at 0.70 each that is 4,200,000 cents or exactly 42000, where adding 0.70 as
// a double could drift.
std::string yearOfRows(const std::string& line) {
    std::string rows;
    for (int day = 0; day < 60'000; ++day)
        rows += line;
    return rows;
}

// Amounts finer than the currency are rounded, so 0.4 yen and 0.0004 dinars each add 0. A refund
// of the same size leaves EUR in the result with 0, unlike a row priced 0, which adds no entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, SalesTotalsTest,
    ::testing::Values(
        TotalCase{"three units at 1.40", "a\t3\t1.40\tUSD\n", {{"USD", 4.2}}},
        TotalCase{"0.10 and 0.20", "a\t1\t0.10\tUSD\nb\t1\t0.20\tUSD\n", {{"USD", 0.3}}},
        TotalCase{"a year of 0.70 rows", yearOfRows("a\t1\t0.70\tUSD\n"), {{"USD", 42000}}},
        TotalCase{"a refund nets to nothing", "a\t2\t0.70\tEUR\nb\t-2\t0.70\tEUR\n", {{"EUR", 0}}},
        TotalCase{"yen have no minor digits", "a\t3\t140\tJPY\nb\t1\t0.4\tJPY\n", {{"JPY", 420}}},
        TotalCase{"dinars have three", "a\t3\t0.115\tKWD\nb\t1\t0.0004\tKWD\n", {{"KWD", 0.345}}},
        TotalCase{"each currency apart",
                  "a\t1\t0.99\tUSD\nb\t2\t0.85\tEUR\nc\t1\t120\tJPY\n",
                  {{"EUR", 1.7}, {"JPY", 120}, {"USD", 0.99}}}));

TEST(SalesReportParserTest, AUnitTotalLeavingTheRangeFails) {
    // INT64_MAX units plus one. Unlike proceeds that overflow, which are left out and listed, an
    // overflowing unit count stops the whole aggregate; the price of 0 keeps proceeds out of the
    // case.
    const auto rows = SalesReportParser::parseTSV(header + "APPLE\ta\t9223372036854775807\t0\tUSD\tUS\n" +
                                                  "APPLE\tb\t1\t0\tUSD\tUS\n");
    try {
        SalesReportParser::aggregate(rows);
        FAIL() << "totalled";
    } catch (const ReportParserError& error) {
        EXPECT_EQ(error.kind(), ReportParserError::Kind::sumOutOfRange);
    }
}

TEST(SalesReportParserTest, ABodyUnpackingPastTheLimitIsTooLarge) {
    // 20 MiB of zeros from a few kilobytes: past the floor and a hundred times the body.
    const std::string bomb = gzipCompress(std::string(20u * 1024 * 1024, '\0'));
    try {
        SalesReportParser::parse(bomb);
        FAIL() << "parsed";
    } catch (const ReportParserError& error) {
        EXPECT_EQ(error.kind(), ReportParserError::Kind::tooLarge);
        EXPECT_EQ(error.description(),
                  "report too large: it unpacks to more than 16 MiB and 100 times its compressed size");
    }
}

}  // namespace
}  // namespace vantrel
