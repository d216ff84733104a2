/*
 * Renders charts to SVG text and checks the result, partly against stored documents and partly by
 * picking elements and attributes out with regular expressions. The helpers build a series and a
 * spec, then return texts or attribute values in document order, which many cases rely on to tell
 * ticks, labels, bars and legend apart. At the default size of 600 by 300 the plot runs from 64 to
 * 576 across and from 56 to 236 down, and most expected coordinates follow from that.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "Server/Chart/SVGChartRenderer.hpp"

namespace vantrel::mcp {
namespace {

ChartSeries series(std::string name, std::vector<std::pair<std::string, double>> points) {
    ChartSeries out{std::move(name), {}};
    for (auto& [x, y] : points)
        out.points.push_back({x, y});
    return out;
}

ChartSpec spec(ChartType type, std::vector<ChartSeries> all, std::int64_t width = 600,
               std::int64_t height = 300) {
    ChartSpec out;
    out.type = type;
    out.series = std::move(all);
    out.width = width;
    out.height = height;
    return out;
}

// The contents of every <text> element whose attributes contain `marker`, in document order.
std::vector<std::string> texts(const std::string& svg, const std::string& marker) {
    std::vector<std::string> out;
    // Takes elements with plain text content only. Escaped text has no raw "<", so it matches
    // whole, and it is returned still escaped.
    std::regex element("<text([^>]*)>([^<]*)</text>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator();
         ++it) {
        if ((*it)[1].str().find(marker) != std::string::npos)
            out.push_back((*it)[2].str());
    }
    return out;
}

std::vector<std::string> attributeValues(const std::string& svg, const std::string& elementName,
                                         const std::string& attribute) {
    std::vector<std::string> out;
    // The word boundary keeps "x" from matching the end of "cx". An element without the attribute
    // adds nothing, so lists for two attributes of one element can be shifted against each other.
    std::regex element("<" + elementName + " [^>]*?\\b" + attribute + "=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator();
         ++it) {
        out.push_back((*it)[1].str());
    }
    return out;
}

// Tick labels are the texts anchored at their end; they come from the highest value down to the
// lowest.
std::vector<std::string> tickLabels(const std::string& svg) {
    return texts(svg, "text-anchor=\"end\"");
}

std::size_t count(const std::string& svg, const std::string& needle) {
    std::size_t n = 0;
    for (auto at = svg.find(needle); at != std::string::npos; at = svg.find(needle, at + 1))
        ++n;
    return n;
}

std::string golden(const std::string& name) {
    std::ifstream in(std::string(VANTREL_SERVER_TEST_DATA) + "/" + name);
    // An expectation and not an assertion, since ASSERT_TRUE cannot be used in a function that
    // returns a value. A file that cannot be opened gives an empty string, and the comparison then
    // fails too.
    EXPECT_TRUE(in) << name;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Compared character by character, so a change in spacing or number format shows up here as well.
TEST(SVGChartRendererTest, MatchesTheGoldenDocuments) {
    ChartSpec empty;
    empty.title = "Empty";
    EXPECT_EQ(SVGChartRenderer::render(empty), golden("chart-empty.svg"));

    // The second series has a point on Tuesday alone, and the title holds characters that need
    // escaping.
    ChartSpec lines = spec(ChartType::line, {series("Units", {{"Mon", 3}, {"Tue", 5}, {"Wed", 4}}),
                                             series("Refunds", {{"Tue", 1}})});
    lines.title = "Week & <more>";
    lines.xLabel = "Day";
    lines.yLabel = "Count";
    EXPECT_EQ(SVGChartRenderer::render(lines), golden("chart-lines.svg"));

    ChartSpec bars = spec(ChartType::bar, {series("Net", {{"Q1", -3}, {"Q2", 4}})}, 400, 200);
    EXPECT_EQ(SVGChartRenderer::render(bars), golden("chart-bars.svg"));
}

TEST(SVGChartRendererTest, AnEmptyChartIsStillComplete) {
    const auto svg = SVGChartRenderer::render(spec(ChartType::line, {}, 100, 100));
    // The requested 100 by 100 is raised to the smallest size, 200 by 160.
    EXPECT_TRUE(svg.starts_with(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 160" )"));
    EXPECT_TRUE(svg.ends_with("</svg>"));
    // Without data the range is 0 to 1, widened by 5 percent at both ends; six ticks then lie 0.22
    // apart.
    EXPECT_EQ(tickLabels(svg), (std::vector<std::string>{"1.05", "0.83", "0.61", "0.39", "0.17", "-0.05"}));
    EXPECT_EQ(count(svg, "<line "), 8u);
    EXPECT_EQ(count(svg, "<circle"), 0u);
    EXPECT_EQ(count(svg, "<rect"), 1u);
    EXPECT_EQ(attributeValues(svg, "line", "y1").front(), "56.0");
}

TEST(SVGChartRendererTest, RangesAndTickLabels) {
    // Equal values have no span to pad, so the range becomes 1 below to 1 above: 4 to 6 in steps
    // of 0.4. A line chart does not reach down to 0 for this.
    EXPECT_EQ(
        tickLabels(SVGChartRenderer::render(spec(ChartType::line, {series("a", {{"x", 5}, {"y", 5}})}))),
        (std::vector<std::string>{"6", "5.60", "5.20", "4.80", "4.40", "4"}));
    // The span of 7 is padded by 0.35 at each end, which gives 7.7 in five steps of 1.54.
    EXPECT_EQ(
        tickLabels(SVGChartRenderer::render(spec(ChartType::bar, {series("a", {{"x", -3}, {"y", 4}})}))),
        (std::vector<std::string>{"4.35", "2.81", "1.27", "-0.27", "-1.81", "-3.35"}));
    // Data that is all positive starts at 0: the bars stand on the x axis, no negative tick below.
    const auto fives = SVGChartRenderer::render(spec(ChartType::bar, {series("a", {{"x", 5}})}));
    EXPECT_EQ(tickLabels(fives), (std::vector<std::string>{"5.25", "4.20", "3.15", "2.10", "1.05", "0"}));
    // The range is 0 to 5.25, so the value 5 takes 180 * 5 / 5.25 = 171.4 of the height and starts
    // at 236 - 171.4 = 64.6.
    EXPECT_EQ(attributeValues(fives, "rect", "y").back(), "64.6");
    EXPECT_EQ(attributeValues(fives, "rect", "height").back(), "171.4");  // down to the x axis at 236
    const auto zeros = SVGChartRenderer::render(spec(ChartType::bar, {series("a", {{"x", 0}, {"y", 0}})}));
    EXPECT_EQ(tickLabels(zeros).front(), "1");
    EXPECT_EQ(tickLabels(zeros).back(), "0");
    // The 300 is the background. Bars of value 0 are drawn with no height, and the range of 0 to 1
    // avoids a division by zero.
    EXPECT_EQ(attributeValues(zeros, "rect", "height"), (std::vector<std::string>{"300", "0.0", "0.0"}));
    // The 5 percent of padding is added at the top, while the lower end stays at 0 instead of
    // going to -0.5.
    const auto rising =
        SVGChartRenderer::render(spec(ChartType::line, {series("a", {{"x", 0}, {"y", 2}, {"z", 10}})}));
    EXPECT_EQ(tickLabels(rising).back(), "0");
    EXPECT_EQ(tickLabels(rising).front(), "10.5");
    // The mirror case: bars take in 0 although no value reaches it. The span is then 4, so the
    // lower end is padded by 0.2 and the upper end stays at 0.
    const auto falling =
        SVGChartRenderer::render(spec(ChartType::bar, {series("a", {{"x", -4}, {"y", -1}})}));
    EXPECT_EQ(tickLabels(falling).front(), "0");
    EXPECT_EQ(tickLabels(falling).back(), "-4.20");
}

// Values whose span is wider than the largest double must still give numbers, never nan or inf.
TEST(SVGChartRendererTest, AnOverflowingSpanStaysFinite) {
    for (const auto type : {ChartType::line, ChartType::bar}) {
        // The span would be 3.4e308, while a double ends near 1.8e308; a plain subtraction would
        // give infinity and spoil each position worked out from it.
        const auto svg =
            SVGChartRenderer::render(spec(type, {series("a", {{"x", -1.7e308}, {"y", 1.7e308}, {"z", 0}})}));
        EXPECT_EQ(svg.find("nan"), std::string::npos) << svg;
        EXPECT_EQ(svg.find("inf"), std::string::npos) << svg;
        const auto ticks = tickLabels(svg);
        ASSERT_EQ(ticks.size(), 6u);
        // Just the signs are checked, as the digits of such labels are of no interest.
        EXPECT_EQ(ticks.back().front(), '-');
        EXPECT_NE(ticks.front().front(), '-');
        for (const auto& y : attributeValues(svg, type == ChartType::bar ? "rect" : "circle",
                                             type == ChartType::bar ? "y" : "cy")) {
            const double value = std::stod(y);
            // The upper and lower edge of the plot at this height.
            EXPECT_GE(value, 56.0) << y;
            EXPECT_LE(value, 236.0) << y;
        }
    }
}

TEST(SVGChartRendererTest, PlacesLabelsAndThinsThemOut) {
    std::vector<std::pair<std::string, double>> seven;
    for (int i = 0; i < 7; ++i)
        seven.emplace_back("d" + std::to_string(i), i);
    // The first six values are the tick labels, 8 left of the plot. The seven points then spread
    // over the full 512 in steps of 512 / 6, with the first and last on the edges.
    EXPECT_EQ(
        attributeValues(SVGChartRenderer::render(spec(ChartType::line, {series("a", seven)})), "text", "x"),
        (std::vector<std::string>{"56", "56", "56", "56", "56", "56", "64.0", "149.33333333333331",
                                  "234.66666666666666", "320.0", "405.3333333333333", "490.66666666666663",
                                  "576.0"}));
    // Gives the labels actually written for n points. There is no title, which would also be
    // anchored in the middle and join the list.
    const auto written = [](int n) {
        std::vector<std::pair<std::string, double>> points;
        for (int i = 0; i < n; ++i)
            points.emplace_back("L" + std::to_string(i), 1);
        return texts(SVGChartRenderer::render(spec(ChartType::line, {series("a", points)})),
                     "text-anchor=\"middle\"");
    };
    const auto list = [](std::initializer_list<int> indexes) {
        std::vector<std::string> out;
        for (int i : indexes)
            out.push_back("L" + std::to_string(i));
        return out;
    };
    // With 25 and 23 points every second label is written, and the last one falls on that step by
    // itself.
    EXPECT_EQ(written(25), list({0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24}));
    EXPECT_EQ(written(23), list({0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}));
    // Every third label ends at 30; the last point is labelled in addition, right beside it.
    EXPECT_EQ(written(32), list({0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 31}));
}

// A single point has no distance to spread over, so it goes to 64 + 512 / 2 = 320.
TEST(SVGChartRendererTest, OnePointDrawsACircleAtTheMiddleAndNoPath) {
    const auto svg = SVGChartRenderer::render(spec(ChartType::line, {series("a", {{"only", 2}})}));
    EXPECT_EQ(count(svg, "<path"), 0u);
    EXPECT_EQ(attributeValues(svg, "circle", "cx"), (std::vector<std::string>{"320.0"}));
}

TEST(SVGChartRendererTest, BarsOfTwoSeriesSitBesideTheMiddleOfTheirBand) {
    const auto svg =
        SVGChartRenderer::render(spec(ChartType::bar, {series("a", {{"x", 1}, {"y", 2}, {"z", 3}}),
                                                       series("b", {{"x", 1}, {"y", 2}, {"z", 3}})}));
    const auto xs = attributeValues(svg, "rect", "x");
    const auto widths = attributeValues(svg, "rect", "width");
    // Six bars and two legend swatches (the background has no x). The plot is 512 wide from 64, so
    // the three bands of 170.7 have their middles at 149.3, 320 and 490.7, where the labels stand.
    ASSERT_EQ(xs.size(), 8u);
    // All bars of the first series come before those of the second. With a width of 40, the first
    // ends at the middle of its band (149.3 - 40 = 109.3) and the second begins there.
    EXPECT_EQ(std::vector<std::string>(xs.begin(), xs.begin() + 6),
              (std::vector<std::string>{"109.3", "280.0", "450.7", "149.3", "320.0", "490.7"}));
    // Index 0 is the background, which has a width but no x.
    EXPECT_EQ(widths[1], "40.0");
}

// The first bar must not cover the y-axis labels and the last must stay on the canvas, however many.
TEST(SVGChartRendererTest, BarsStayInsideThePlotArea) {
    for (int n : {1, 2, 3, 7, 40}) {
        std::vector<std::pair<std::string, double>> points;
        for (int i = 0; i < n; ++i)
            points.emplace_back("p" + std::to_string(i), i + 1);
        // At 800 wide the plot ends at 776, so 40 labels with two series must fit 80 bars into
        // 712.
        ChartSpec chart = spec(ChartType::bar, {series("a", points), series("b", points)}, 800, 420);
        const auto svg = SVGChartRenderer::render(chart);
        const auto xs = attributeValues(svg, "rect", "x");
        const auto widths = attributeValues(svg, "rect", "width");
        // Widths are one ahead of the x values because of the background. The bound of 2n stops
        // before the legend swatches, which follow the bars.
        for (std::size_t i = 1; i <= static_cast<std::size_t>(2 * n); ++i) {  // after the background
            const double left = std::stod(xs[i - 1]);
            const double right = left + std::stod(widths[i]);
            EXPECT_GE(left, 64.0) << n << " bars, bar " << i;
            EXPECT_LE(right, 776.0) << n << " bars, bar " << i;
        }
    }
}

TEST(SVGChartRendererTest, EscapesTextsAndAdvancesTheLegendByCharacters) {
    ChartSpec chart = spec(ChartType::line, {series("a&b", {{"<x>", 1}}), series("\"é\"", {{"'y'", 2}}),
                                             series("c", {{"e\u0301", 3}, {"\u00e9", 4}})});
    chart.title = "T&C";
    const auto svg = SVGChartRenderer::render(chart);
    // The markup characters are replaced by entities in titles, labels and legend alike, while the
    // é stays as it is.
    EXPECT_NE(svg.find(">T&amp;C</text>"), std::string::npos);
    EXPECT_NE(svg.find(">&lt;x&gt;</text>"), std::string::npos);
    EXPECT_NE(svg.find(">&apos;y&apos;</text>"), std::string::npos);
    EXPECT_NE(svg.find(">&quot;é&quot;</text>"), std::string::npos);
    // "a&b" is 3 characters: the next entry starts at 64 + 7*3 + 30; "\"é\"" is 3 as well.
    EXPECT_EQ(attributeValues(svg, "rect", "x"), (std::vector<std::string>{"64", "115", "166"}));
    // The decomposed and composed e-acute are one label: three labels in all.
    EXPECT_EQ(texts(svg, "text-anchor=\"middle\"").size(), 4u);  // three labels and the title
}

TEST(SVGChartRendererTest, FormatsTickNumbers) {
    // Near-whole values lose their decimals; others keep two below 10, one below 100 and none from
    // there on. The size is judged before rounding, so 99.96 still gets one decimal and becomes
    // "100.0". Anything that rounds to zero drops its minus sign. The value 1e20 is beyond a
    // 64-bit integer and must still be written out in full.
    const std::vector<std::pair<double, std::string>> cases = {
        {1234.0, "1234"},  {12.34, "12.3"},
        {123.4, "123"},    {1.5, "1.50"},
        {-0.5, "-0.50"},   {2.0000001, "2"},
        {99.96, "100.0"},  {-0.0, "0"},
        {-0.0000001, "0"}, {1e20, "100000000000000000000"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(SVGChartRenderer::formatNumber(value), text) << value;
}

}  // namespace
}  // namespace vantrel::mcp
