/*
 * Checks how RequestLineScanner gets a request's id, and a count of its values, out of a line that
 * need not be well-formed JSON. A test makes a fresh scanner, feeds it bytes in one or more pieces
 * and then asks id() or values(). The id cases run twice, whole and byte by byte, so the answer
 * may not depend on where a line is split.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Server/Protocol/RequestLineScanner.hpp"

namespace vantrel::mcp {
namespace {

// Balanced arrays, one inside the next: nested(2) is [[]]. At 600 levels the text is 1200 bytes
// long.
std::string nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

struct ScanCase {
    std::string name;
    std::string line;
    std::optional<std::string> id;  // the id's compact text, absent when none can be read
};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.line.substr(0, 200);
}

// Fed whole, and one byte at a time as a line may arrive.
class RequestLineIDTest : public ::testing::TestWithParam<std::tuple<ScanCase, bool>> {};

TEST_P(RequestLineIDTest, ReadsTheTopLevelIdWhateverElseTheLineHolds) {
    const auto& [c, byteByByte] = GetParam();
    RequestLineScanner scanner;
    if (byteByByte) {
        // The view points at a loop variable that is gone after this pass, so the scanner has to
        // take in what it needs before feed returns.
        for (const char byte : c.line)
            scanner.feed(std::string_view(&byte, 1));
    } else {
        scanner.feed(c.line);
    }
    const auto id = scanner.id();
    // Comparing compact text keeps the id's type apart: the number 7 gives 7, while the string k
    // gives "k" with its quotes.
    EXPECT_EQ(id ? std::optional(id->compactText()) : std::nullopt, c.id);
}

const std::string kSDKTail = R"(,"jsonrpc":"2.0","id":7})";

// The id must be a direct member of the outermost object, so InnerIdPassedOver skips the 1 that
// sits two containers further in. In QuotesAndBracketsInStrings the escaped backslash before the
// closing quote must not escape that quote, or the string would seem to run on. CutInDeepPart
// keeps 600 opening and 100 closing brackets, which leaves 500 open. A number cut short counts as
// read, a string cut short does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestLineIDTest,
    ::testing::Combine(
        ::testing::Values(
            ScanCase{"IdFirst", R"({"jsonrpc":"2.0","id":7,"method":"ping"})", "7"},
            // The official clients write the id last, after whatever the params hold.
            ScanCase{"LoneSurrogateBefore", R"({"method":"m","params":{"t":"\ud83d"})" + kSDKTail, "7"},
            ScanCase{"InvalidUTF8Before", "{\"method\":\"m\",\"params\":{\"t\":\"\xff\xfe\"}" + kSDKTail,
                     "7"},
            ScanCase{"OverflowBefore", R"({"method":"m","params":{"limit":1e309})" + kSDKTail, "7"},
            ScanCase{"DeepBefore", R"({"params":)" + nested(600) + kSDKTail, "7"},
            ScanCase{"QuotesAndBracketsInStrings", R"({"params":{"t":"\"}],{\\","id":1})" + kSDKTail, "7"},
            ScanCase{"InnerIdPassedOver", R"({"params":[{"id":1},)" + nested(600) + R"(],"id":"k"})",
                     R"("k")"},
            ScanCase{"EscapedStringId", R"({"id":"a\"b\u00e9","method":"ping"})", R"("a\"bé")"},
            ScanCase{"SpacedId", "{ \"id\" :\t 42 , \"method\":\"ping\"}", "42"},
            ScanCase{"HugeUnsignedId", R"({"id":18446744073709551615,"p":)" + nested(600) + "}",
                     "18446744073709551615"},
            ScanCase{"IntegralExponentId", R"({"id":1e3})", "1000"},
            ScanCase{"LastIdWins", R"({"id":1,"id":"two"})", R"("two")"},
            // A line cut short still names the id it gave.
            ScanCase{"CutAfterId", R"({"id":7,)", "7"},
            ScanCase{"CutInDeepPart", R"({"id":7,"p":)" + nested(600).substr(0, 700), "7"},
            ScanCase{"CutInsideNumberId", R"({"method":"ping","id":12)", "12"},
            ScanCase{"CutInsideStringId", R"({"method":"ping","id":"ab)", std::nullopt},
            ScanCase{"ObjectId", R"({"id":{"a":1},"p":)" + nested(600) + "}", std::nullopt},
            ScanCase{"ArrayId", R"({"id":[7]})", std::nullopt},
            ScanCase{"BoolId", R"({"id":true})", std::nullopt},
            ScanCase{"FractionId", R"({"id":7.5})", std::nullopt},
            ScanCase{"OverflowId", R"({"id":1e309})", std::nullopt},
            ScanCase{"LoneSurrogateId", R"({"id":"\ud83d"})", std::nullopt},
            ScanCase{"IdTooLong", R"({"id":")" + std::string(2000, 'x') + R"("})", std::nullopt},
            ScanCase{"NoId", R"({"p":)" + nested(600) + "}", std::nullopt},
            ScanCase{"LongerName", R"({"idx":1,"xid":2})", std::nullopt},
            ScanCase{"Batch", "[" + nested(600) + R"(,{"id":1}])", std::nullopt},
            ScanCase{"BareString", R"("{\"id\":1}")", std::nullopt},
            ScanCase{"AfterTheObject", R"({"method":"ping"} {"id":1})", std::nullopt}),
        ::testing::Bool()),
    [](const auto& info) {
        // Both runs of a case share its name, so the suffix keeps the test names unique.
        return std::get<0>(info.param).name + (std::get<1>(info.param) ? "ByteByByte" : "Whole");
    });

struct ValuesCase {
    std::string line;
    std::size_t values;
};

class RequestLineValuesTest : public ::testing::TestWithParam<ValuesCase> {};

TEST_P(RequestLineValuesTest, CountsContainersAndSeparatorsOutsideStrings) {
    RequestLineScanner scanner;
    scanner.feed(GetParam().line);
    EXPECT_EQ(scanner.values(), GetParam().values) << GetParam().line;
}

// The first case has one object and two commas, so 3; the second has an array, three objects and
// two commas, so 6.
INSTANTIATE_TEST_SUITE_P(Cases, RequestLineValuesTest,
                         ::testing::Values(ValuesCase{R"({"jsonrpc":"2.0","id":1,"method":"ping"})", 3},
                                           ValuesCase{"[{},{},{}]", 6}, ValuesCase{R"({"t":"{[,{[,"})", 1},
                                           ValuesCase{R"({"t":"\"{"})", 1}, ValuesCase{nested(600), 600}));

TEST(RequestLineScannerTest, StopsCountingAfterTheObject) {
    RequestLineScanner scanner;
    // The object closes in the first feed, so the 1000 brackets of the second add nothing: the
    // scanner has to remember across calls that it is done.
    scanner.feed("{} ");
    scanner.feed(std::string(1000, '['));
    EXPECT_EQ(scanner.values(), 1u);
}

}  // namespace
}  // namespace vantrel::mcp
