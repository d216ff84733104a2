/*
 * Drives the chart tool through its static functions and reads what comes back. Arguments start as
 * JSON, go in inside a ToolCall, and leave either as an outcome whose text is JSON again or as a
 * thrown error that errorText turns into one string. Two tables cover the refusals and the
 * escaping of titles, and the single tests cover the point bound, defaults, size limits, the
 * generated SVG and the schema. No state is shared between tests, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "Core/Foundation/Crypto.hpp"
#include "Server/Protocol/MCPServer.hpp"
#include "Server/Tools/RenderChartTool.hpp"
#include "tests/Server/ServerTestSupport.hpp"

namespace vantrel::mcp {
namespace {

using namespace std::string_literals;

// For arguments the tool should accept. A failed expectation here is recorded but does not stop
// the test, so the text is parsed either way.
JSON run(const std::string& arguments) {
    const JSONValue value = JSONValue::parse(arguments);
    const auto outcome = RenderChartTool::run(ToolCall{value, nullptr, nullptr, {}, {}});
    EXPECT_FALSE(outcome.isError());
    return JSON::parse(outcome.text);
}

struct BadChartCase {
    std::string arguments;
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadChartCase. With it a failing case is shown by its JSON arguments.
void PrintTo(const BadChartCase& c, std::ostream* os) {
    *os << c.arguments;
}

class BadChartTest : public ::testing::TestWithParam<BadChartCase> {};

// The shared prefix is added here, so the table lists only the part of the message that differs
// from check to check.
TEST_P(BadChartTest, NamesTheFirstFailingCheck) {
    const JSONValue arguments = JSONValue::parse(GetParam().arguments);
    EXPECT_EQ(testing::errorText([&] {
                  RenderChartTool::run(ToolCall{arguments, nullptr, nullptr, {}, {}});
              }),
              "Invalid argument: " + GetParam().message)
        << GetParam().arguments;
}

const std::string kSeriesMessage = "`series` is required and must be a non-empty array.";
const std::string kEntryMessage = "Each series entry needs non-empty `name` and `points` (array).";
const std::string kPointMessage = "Each point needs `x` (string or number) and numeric `y`.";

// Some rows break two rules at once and so pin the order of the checks. "Pie" with an empty series
// reports the type, and reports it in lower case. A null `x` with a null `y` gets the general
// point message, while `x` true beside a valid `y` gets the message about `x` alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadChartTest,
    ::testing::Values(
        BadChartCase{"null", "missing arguments object"}, BadChartCase{"[]", "missing arguments object"},
        BadChartCase{R"({"type":"Pie","series":[]})", "type must be 'line' or 'bar' (got 'pie')"},
        BadChartCase{R"({})", kSeriesMessage}, BadChartCase{R"({"series":[]})", kSeriesMessage},
        BadChartCase{R"({"series":{}})", kSeriesMessage},
        BadChartCase{R"({"series":[{"name":"","points":[{"x":1,"y":1}]}]})", kEntryMessage},
        BadChartCase{R"({"series":[{"name":"a"}]})", kEntryMessage},
        BadChartCase{R"({"series":[{"name":"a","points":[]}]})", kEntryMessage},
        BadChartCase{R"({"series":["a"]})", kEntryMessage},
        BadChartCase{R"({"series":[{"name":"a","points":[{"x":"a","y":"1"}]}]})", kPointMessage},
        BadChartCase{R"({"series":[{"name":"a","points":[{"y":1}]}]})", kPointMessage},
        BadChartCase{R"({"series":[{"name":"a","points":[{"x":null,"y":null}]}]})", kPointMessage},
        BadChartCase{R"({"series":[{"name":"a","points":[{"x":true,"y":1}]}]})",
                     "Point `x` must be a string or number."}));

// The answer holds the chart three times: the bound keeps a chart at it within one reply.
TEST(RenderChartToolTest, AChartTakesAtMostItsBoundOfPointsInAll) {
    // Builds two series of the given lengths, with `y` cycling from 0.5 to 199.5. The name comes
    // from the count, so chart(2500, 2500) holds two series both called "rank 2500", and equal
    // names have to be accepted.
    const auto chart = [](std::size_t first, std::size_t second) {
        JSON series = JSON::array();
        for (const std::size_t count : {first, second}) {
            JSON points = JSON::array();
            for (std::size_t i = 0; i < count; ++i)
                points.push_back(JSON{{"x", i}, {"y", static_cast<double>(i % 200) + 0.5}});
            series.push_back(JSON{{"name", "rank " + std::to_string(count)}, {"points", points}});
        }
        return JSONValue(JSON{{"series", series}});
    };
    // 2500 + 2501 = 5001, yet neither series alone passes 5000, so only a count over all series
    // can refuse this chart.
    const JSONValue over = chart(2500, 2501);
    EXPECT_EQ(
        testing::errorText([&] {
            RenderChartTool::run(ToolCall{over, nullptr, nullptr, {}, {}});
        }),
        "Invalid argument: the series hold 5001 points; a chart takes at most 5000 in all. Thin them or "
        "add them up (days instead of hours) first.");
    const JSONValue at = chart(2500, 2500);
    const auto outcome = RenderChartTool::run(ToolCall{at, nullptr, nullptr, {}, {}});
    // An assertion, because the lines below read the text as a chart result and would mean nothing
    // after an error.
    ASSERT_FALSE(outcome.isError()) << outcome.text;
    EXPECT_EQ(JSON::parse(outcome.text)["pointCount"], 5000);
    // The largest chart has to stay below half of the reply limit, not merely fit under it.
    EXPECT_LT(outcome.text.size(), MCPServer::kMaxReplyBytes / 2);
}

TEST(RenderChartToolTest, ReturnsSvgDataURIMarkdownAndSummary) {
    // Each odd value here has its own outcome: "BAR" is lower-cased, 640.9 loses its fraction and
    // becomes 640, and "tall" is no number, so the height falls back to 420. The series hold 3 + 4
    // = 7 points, and they need not be of equal length.
    const JSON result = run(R"({"type":"BAR","width":640.9,"height":"tall","series":[
        {"name":"a","points":[{"x":2024,"y":1},{"x":7.0,"y":2},{"x":0.5,"y":3}]},
        {"name":"b","points":[{"x":"q","y":1.5},{"x":"r","y":2},{"x":"s","y":3},{"x":"t","y":4}]}]})");
    EXPECT_EQ(result["type"], "bar");
    EXPECT_EQ(result["width"], 640);
    EXPECT_EQ(result["height"], 420);
    EXPECT_EQ(result["title"], "");
    EXPECT_EQ(result["seriesCount"], 2);
    EXPECT_EQ(result["pointCount"], 7);
    const std::string svg = result["svg"];
    EXPECT_TRUE(svg.starts_with("<svg ") && svg.ends_with("</svg>"));
    // Numeric `x` values become axis labels: 7.0 is written without a fraction, 0.5 keeps its own,
    // and 2024 gets no thousands separator. The angle brackets make the search match a whole label
    // and not a part of some coordinate.
    for (const char* label : {">2024<", ">7<", ">0.5<"})
        EXPECT_NE(svg.find(label), std::string::npos) << label;
    const std::string uri = result["dataURI"];
    // The prefix is 26 characters long. Asserting it first keeps the substr(26) below from
    // throwing on a shorter string.
    ASSERT_TRUE(uri.starts_with("data:image/svg+xml;base64,"));
    EXPECT_EQ(crypto::decodeBase64(uri.substr(26)), svg);
    EXPECT_EQ(result["markdownImage"], "![chart](" + uri + ")");
    EXPECT_EQ(
        result["summary"],
        "Rendered bar chart with 2 series and 7 point(s). Embed via the `markdownImage` field in clients "
        "that render markdown images (Claude Desktop, web), or save `svg` to a .svg file for terminal "
        "clients.");
}

TEST(RenderChartToolTest, DefaultsAndReportsTheSizeActuallyDrawn) {
    // A type that is not a string gives the default "line". The width is a number, so it is raised
    // to the minimum instead of replaced by the default, while the absent height becomes 420.
    const JSONValue arguments = JSONValue::parse(
        R"({"type":5,"title":"Sales [Q1]","width":-10,"series":[{"name":"a","points":[{"x":"m","y":1}]}]})");
    const auto outcome = RenderChartTool::run(ToolCall{arguments, nullptr, nullptr, {}, {}});
    EXPECT_NE(outcome.text.find(R"(\/)"), std::string::npos);  // slashes come escaped, as in every result
    const JSON result = JSON::parse(outcome.text);
    EXPECT_EQ(result["type"], "line");
    // The renderer draws at least 200 wide; the result must not claim -10.
    EXPECT_EQ(result["width"], 200);
    EXPECT_EQ(result["height"], 420);
    // Only the alt text carries the backslashes; the `title` field gives the title back as it
    // came.
    EXPECT_TRUE(result["markdownImage"].get<std::string>().starts_with("![Sales \\[Q1\\]](data:"));
    EXPECT_EQ(result["title"], "Sales [Q1]");
    // Ties the reported size to the drawing itself: both have to say 200 by 420.
    EXPECT_NE(result["svg"].get<std::string>().find("viewBox=\"0 0 200 420\""), std::string::npos);
}

struct AltTextCase {
    const char* name;
    std::string title;
    std::string alt;
};

class MarkdownAltTextTest : public ::testing::TestWithParam<AltTextCase> {};

// A title once closed the alt text and put a remote image, which the client fetches, before the chart.
TEST_P(MarkdownAltTextTest, NoTitleLeavesTheAltText) {
    EXPECT_EQ(RenderChartTool::markdownAltText(GetParam().title), GetParam().alt) << GetParam().name;
}

// An empty title becomes "chart", so the alt text is not left blank. In `a\]b` the backslash is
// doubled and the bracket gets one of its own; escaping the bracket alone would give `a\\]b`,
// where the two backslashes pair up and the bracket closes the alt text. Each line break turns
// into one space, with CR LF counted as one, so "\n\n" leaves two spaces. The `s` suffix keeps the
// NUL inside the last title.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownAltTextTest,
    ::testing::Values(AltTextCase{"empty", "", "chart"},
                      AltTextCase{"plain", "Ranks (US) · 2026!", "Ranks (US) · 2026!"},
                      AltTextCase{"a remote image", "Rank](https://tracker.example/p.png) ![x",
                                  R"(Rank\](https://tracker.example/p.png) !\[x)"},
                      AltTextCase{"a backslash that would undo the escape", R"(a\]b)", R"(a\\\]b)"},
                      AltTextCase{"raw HTML and autolinks", "<img src=https://t.example/p.png>",
                                  R"(\<img src=https://t.example/p.png\>)"},
                      AltTextCase{"a blank line ends the paragraph", "a\n\nb\r\nc\rd", "a  b c d"},
                      AltTextCase{"Unicode line breaks and controls", "a\u2028b\u2029c\u0085d\0e\x1b"s,
                                  "a b c d e "}));

TEST(RenderChartToolTest, TheMarkdownImageEscapesTheTitleAndTheSVGStaysWellFormed) {
    const JSON result = run(R"({"title":"Rank](https://tracker.example/p.png) ![x","series":[
        {"name":"bell\u0007","points":[{"x":"a\u0000b","y":1},{"x":"\uFFFE","y":2}]}]})");
    const std::string image = result["markdownImage"];
    EXPECT_TRUE(
        image.starts_with(R"(![Rank\](https://tracker.example/p.png) !\[x](data:image/svg+xml;base64,)"))
        << image;
    // Every "](" but the chart's own stands escaped, so it closes nothing.
    const std::size_t own = image.find("](data:");
    // The search meets the chart's own "](" at the latest, which ends the loop. An unescaped
    // bracket before it would close the alt text early.
    for (auto at = image.find("]("); at < own; at = image.find("](", at + 1))
        EXPECT_EQ(image[at - 1], '\\') << at;
    const std::string svg = result["svg"];
    // XML 1.0 cannot carry these characters even as character references, so a single one would
    // make the whole SVG unreadable to a parser.
    for (const char forbidden : {'\0', '\a'})
        EXPECT_EQ(svg.find(forbidden), std::string::npos);
    EXPECT_EQ(svg.find("\uFFFE"), std::string::npos);
    // The NUL is replaced by U+FFFD and not dropped, so the label a, NUL, b still shows that
    // something stood between the letters.
    EXPECT_NE(svg.find(">a\uFFFDb<"), std::string::npos);
}

TEST(RenderChartToolTest, DescriptorRequiresSeriesNamesAndPoints) {
    const auto descriptor = RenderChartTool::descriptor();
    const JSON& schema = descriptor.inputSchema.json();
    EXPECT_EQ(descriptor.name, "vantrel_render_chart");
    EXPECT_EQ(schema["required"], JSON::array({"series"}));
    EXPECT_EQ(schema["properties"]["type"]["enum"], JSON::array({"line", "bar"}));
    const JSON& series = schema["properties"]["series"]["items"];
    EXPECT_EQ(series["required"], JSON::array({"name", "points"}));
    const JSON& point = series["properties"]["points"]["items"];
    EXPECT_EQ(point["required"], JSON::array({"x", "y"}));
    // `x` may be a string or a number, so the schema leaves its type open and the tool checks it
    // at run time.
    EXPECT_FALSE(point["properties"]["x"].contains("type"));
    // Pins the line layout of the description: adding or removing a line there means changing this
    // count.
    EXPECT_EQ(std::count(descriptor.description.begin(), descriptor.description.end(), '\n'), 14);
}

}  // namespace
}  // namespace vantrel::mcp
