/*
 * Turns a generic series-and-points request into an SVG chart and returns it as raw SVG, as a data
 * URI and as a markdown image. chartSpec() checks the request and builds a ChartSpec,
 * SVGChartRenderer draws it, and run() encodes the drawing and gathers the answer. The renderer
 * therefore gets at least one series, each with a non-empty name and at least one point. Numeric x
 * values become text labels, while y stays a double.
 */
#include "Server/Tools/RenderChartTool.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Text.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// A whole number written as a decimal integer (3 and 3.0 give 3), anything else in shortest form.
std::string pointLabel(const JSON& x) {
    if (x.is_number_integer())
        return std::to_string(x.get<std::int64_t>());
    const double value = x.get<double>();
    if (std::isfinite(value) && std::trunc(value) == value) {
        // The largest finite double has 309 digits before the point, so with a sign and no
        // decimals each value fits. 1e21 is written out as 1 and 21 zeros, without an exponent.
        char buffer[512];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
        return std::string(buffer, result.ptr);
    }
    return shortestDecimal(value);
}

// Gives the fallback for a missing or non-numeric size. No bounds are applied here; the size
// really drawn is the renderer's to decide.
std::int64_t dimension(const ToolArguments& arguments, const char* key, std::int64_t fallback) {
    const JSON* member = arguments.member(key);
    if (member == nullptr || !member->is_number())
        return fallback;
    if (auto whole = truncatedInteger(*member))
        return *whole;
    // A number that does not convert to a whole one is pinned to the end of the range on its side:
    // 1e300 becomes the largest int64, -1e300 the smallest.
    return member->get<double>() < 0 ? std::numeric_limits<std::int64_t>::min()
                                     : std::numeric_limits<std::int64_t>::max();
}

// Counted before anything is built from the points.
void requireDrawablePointCount(const JSON& series) {
    // Adds up over all series, so three series of 2000 points make 6000 and are refused although
    // each alone would pass.
    std::size_t count = 0;
    for (const auto& entry : series) {
        // Malformed entries are skipped, since chartSpec() refuses them with its own message. The
        // default iterator belongs to no object, so is_object() has to be tested before it is
        // compared.
        const auto points = entry.is_object() ? entry.find("points") : JSON::const_iterator();
        if (entry.is_object() && points != entry.end() && points->is_array())
            count += points->size();
    }
    if (count > RenderChartTool::kMaxPoints) {
        throw ToolError::badArgument("the series hold " + std::to_string(count) +
                                     " points; a chart takes at most " +
                                     std::to_string(RenderChartTool::kMaxPoints) +
                                     " in all. Thin them or add them up (days instead of hours) first.");
    }
}

// The lists nest from the inside out: a point is declared first, then the series that holds
// points, then the request that holds series. The limit of 5000 is written into the text and must
// follow kMaxPoints.
const ArgumentList& renderChartArguments() {
    static const ArgumentList point{
        ToolArgument::any("x", "Category label or numeric value.").required(),
        ToolArgument::number("y", "Numeric value.").required(),
    };
    static const ArgumentList series{
        ToolArgument::string("name", "Series name (shown in legend).").required(),
        ToolArgument::objects(
            "points", point,
            "Array of {x, y} points. `x` may be string (category label) or number; `y` must be numeric.")
            .required(),
    };
    static const ArgumentList list{
        ToolArgument::oneOf("type", {"line", "bar"}, "Chart type. Default 'line'."),
        ToolArgument::string("title", "Chart title, shown at top."),
        ToolArgument::string("x_label", "X-axis label."),
        ToolArgument::string("y_label", "Y-axis label."),
        ToolArgument::integer("width", "SVG width in pixels. Default 800."),
        ToolArgument::integer("height", "SVG height in pixels. Default 420."),
        ToolArgument::objects("series", series,
                              "One or more data series, at most 5000 points in all. Multi-series gets a "
                              "legend automatically.")
            .required(),
    };
    return list;
}

}  // namespace

ToolDescriptor RenderChartTool::descriptor() {
    return ToolDescriptor{"vantrel_render_chart",
                          "Render a line or bar chart from a generic data\n"
                          "spec and return both raw SVG and a markdown-\n"
                          "image-with-data-URI string. Composes nicely\n"
                          "with other tools: call\n"
                          "`list_tracked_keywords(include_history: true)`\n"
                          "or `get_sales_report(include_rows: true)`,\n"
                          "shape the result into `series[].points[]`, then\n"
                          "render. Multi-series charts get colour-coded\n"
                          "legend automatically.\n"
                          "\n"
                          "For clients that render markdown images\n"
                          "(Claude Desktop, web) embed the\n"
                          "`markdownImage` field directly in a reply. For\n"
                          "terminal clients, save `svg` to a .svg file\n"
                          "and `open` it.",
                          JSONValue(renderChartArguments().schema())};
}

// Checks and converts in one pass and throws at the first problem, so a caller gets either a
// complete spec or an error. Series and points keep the order of the request.
ChartSpec RenderChartTool::chartSpec(const JSONValue& given) {
    const ToolArguments arguments(renderChartArguments(), given);
    if (!given.isObject())
        throw ToolError::badArgument("missing arguments object");
    ChartSpec spec;
    // Lowercased before parsing, so "BAR" is accepted as "bar"; without a type the chart is a line
    // chart.
    const std::string type = text::lowercased(optionalString(arguments, "type").value_or("line"));
    const auto parsed = chartTypeFromRaw(type);
    if (!parsed)
        throw ToolError::badArgument("type must be 'line' or 'bar' (got '" + argumentExcerpt(type) + "')");
    spec.type = *parsed;
    spec.title = optionalString(arguments, "title").value_or("");
    spec.xLabel = optionalString(arguments, "x_label").value_or("");
    spec.yLabel = optionalString(arguments, "y_label").value_or("");
    spec.width = dimension(arguments, "width", 800);
    spec.height = dimension(arguments, "height", 420);

    const JSON* series = arguments.member("series");
    if (series == nullptr || !series->is_array() || series->empty()) {
        throw ToolError::badArgument("`series` is required and must be a non-empty array.");
    }
    // Has to come after the array check and before the loop, so an oversized request is refused
    // before any label is copied.
    requireDrawablePointCount(*series);
    for (const auto& entry : *series) {
        const auto name = entry.is_object() ? entry.find("name") : JSON::const_iterator();
        const auto points = entry.is_object() ? entry.find("points") : JSON::const_iterator();
        // The order of the tests matters: the iterators may be compared only for an object, and
        // read only once they are known not to be end().
        if (!entry.is_object() || name == entry.end() || !name->is_string() ||
            name->get_ref<const std::string&>().empty() || points == entry.end() || !points->is_array() ||
            points->empty()) {
            throw ToolError::badArgument("Each series entry needs non-empty `name` and `points` (array).");
        }
        ChartSeries out{name->get<std::string>(), {}};
        for (const auto& point : *points) {
            // operator[] on a const JSON object requires the key to exist, so contains() has to
            // come first.
            if (!point.is_object() || !point.contains("x") || !point.contains("y") ||
                !point["y"].is_number()) {
                throw ToolError::badArgument("Each point needs `x` (string or number) and numeric `y`.");
            }
            const JSON& x = point["x"];
            std::string label;
            if (x.is_string()) {
                label = x.get<std::string>();
            } else if (x.is_number()) {
                // The number 3, the number 3.0 and the string "3" all end up as the label "3".
                label = pointLabel(x);
            } else {
                // Reached for null, booleans, arrays and objects.
                throw ToolError::badArgument("Point `x` must be a string or number.");
            }
            out.points.push_back({std::move(label), point["y"].get<double>()});
        }
        spec.series.push_back(std::move(out));
    }
    return spec;
}

// Makes a title fit between the brackets of a markdown image. The title "a]", a CR LF and then "b"
// comes out as "a\] b"; an empty title gives "chart".
std::string RenderChartTool::markdownAltText(std::string_view title) {
    if (title.empty())
        return "chart";
    std::string alt;
    alt.reserve(title.size());
    while (!title.empty()) {
        // A CR LF is one line break, so it leaves one space.
        if (title.starts_with("\r\n"))
            title.remove_prefix(1);
        const auto leading = text::leadingCodePoint(title);
        // An invalid sequence takes the value U+FFFD, which matches neither test below, and so
        // reaches the last branch, where the replacement character is written.
        const char32_t c = leading.value.value_or(0xFFFD);
        // An unescaped "]" could end the alt text early, and "<" could open inline HTML; the
        // backslash keeps them literal.
        if (c == '[' || c == ']' || c == '\\' || c == '<' || c == '>') {
            alt += '\\';
            alt += static_cast<char>(c);
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
            // Control characters and the Unicode line and paragraph separators become spaces,
            // which keeps the alt text on one line.
            alt += ' ';
        } else if (leading.value) {
            alt.append(title.substr(0, leading.length));
        } else {
            text::appendUTF8(alt, 0xFFFD);
        }
        // Moves on by the bytes just read. The loop ends only because that length is at least one
        // for non-empty text.
        title.remove_prefix(leading.length);
    }
    return alt;
}

// Argument errors leave chartSpec() as exceptions before anything is drawn.
ToolOutcome RenderChartTool::run(const ToolCall& call) {
    const ChartSpec spec = chartSpec(call.arguments);
    const std::string svg = SVGChartRenderer::render(spec);
    // Base64 writes 4 characters for 3 bytes, and the answer carries the URI twice besides the
    // SVG: a 30 kB drawing makes about 30 + 40 + 40 = 110 kB.
    const std::string dataURI = "data:image/svg+xml;base64," + crypto::base64(svg);
    std::size_t pointCount = 0;
    for (const auto& series : spec.series)
        pointCount += series.points.size();
    const std::string typeWord(rawValue(spec.type));
    JSON result = JSON::object();
    result["type"] = typeWord;
    result["title"] = spec.title;
    // The size actually drawn, also when the request asked for less than the renderer allows.
    result["width"] = SVGChartRenderer::renderedWidth(spec);
    result["height"] = SVGChartRenderer::renderedHeight(spec);
    result["seriesCount"] = spec.series.size();
    result["pointCount"] = pointCount;
    result["svg"] = svg;
    result["dataURI"] = dataURI;
    // Only the alt text is escaped; the `title` field keeps the title as given. The URI needs no
    // escaping, as the Base64 alphabet has no parentheses or spaces that could end the link.
    result["markdownImage"] = "![" + markdownAltText(spec.title) + "](" + dataURI + ")";
    result["summary"] =
        "Rendered " + typeWord + " chart with " + std::to_string(spec.series.size()) + " series and " +
        std::to_string(pointCount) +
        " point(s). Embed via the `markdownImage` field in clients that render markdown images "
        "(Claude Desktop, web), or save `svg` to a .svg file for terminal clients.";
    return ToolOutcome::success(prettyJSON(JSONValue(result)));
}

}  // namespace vantrel::mcp
