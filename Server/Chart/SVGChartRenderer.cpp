/*
 * Draws a ChartSpec by appending SVG elements to one string. render first fixes the size and the
 * plot area, then finds the value range and gives each distinct x label an index. From these it
 * builds two mappings, yOf for values and xPos for label indexes, which place the marks. SVG
 * paints in document order, so background, grid and axes come before the bars or lines, and the
 * legend last. Spec texts are written through closeText, which escapes them.
 */
#include "Server/Chart/SVGChartRenderer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "Core/Foundation/Text.hpp"

namespace vantrel::mcp {

namespace {

// Series k takes colour k % 6, so a seventh series repeats the first. Marks and legend use the
// same index and therefore agree.
constexpr std::array<const char*, 6> kColours = {"#6366f1", "#10b981", "#f59e0b",
                                                 "#f43f5e", "#0ea5e9", "#8b5cf6"};

std::string integer(std::int64_t value) {
    return std::to_string(value);
}

// Shortest round-trip text in plain decimal, always with a fractional digit: 64.0, 149.33333333333331.
std::string shortest(double value) {
    // The longest plain-decimal form of a finite double is well under 512 characters, so the
    // conversion does not run out of room.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string out(buffer, result.ptr);
    // Whole numbers come out of to_chars without a point: 64 becomes "64" and then "64.0".
    if (out.find('.') == std::string::npos)
        out += ".0";
    return out;
}

// printf's "%.<digits>f" without the process locale.
std::string fixed(double value, int digits) {
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    return std::string(buffer, result.ptr);
}

std::string oneDecimal(double value) {
    return fixed(value, 1);
}

// Holds a start tag that is still open. Attributes are appended until closeEmpty or closeText
// finishes it.
struct Element {
    std::string text;
    explicit Element(std::string_view name) : text("<") { text += name; }
    // The value is written as is, without escaping. Callers here pass only literals and formatted
    // numbers; text from the spec belongs in closeText.
    Element& attribute(std::string_view name, std::string_view value) {
        text.append(" ").append(name).append("=\"").append(value).append("\"");
        return *this;
    }
};

void closeEmpty(std::string& out, Element& element) {
    out += element.text;
    out += "/>\n";
}

void closeText(std::string& out, Element& element, std::string_view content) {
    out += element.text;
    out += ">";
    out += text::xmlEscaped(content);
    out += "</text>\n";
}

}  // namespace

std::string_view rawValue(ChartType type) {
    return type == ChartType::bar ? "bar" : "line";
}

// Matches exactly, case included: "Bar" gives nullopt.
std::optional<ChartType> chartTypeFromRaw(std::string_view raw) {
    if (raw == "line")
        return ChartType::line;
    if (raw == "bar")
        return ChartType::bar;
    return std::nullopt;
}

std::string SVGChartRenderer::formatNumber(double value) {
    const double rounded = std::round(value);
    // Values a hair off a whole number print as that number: 2.9999999 gives "3". Going through an
    // integer also turns -0.0 into "0" rather than "-0".
    if (std::fabs(rounded - value) < 1e-6) {
        // Casting a double outside the int64 range is undefined, so larger whole values such as
        // 1e20 are printed from the double instead.
        if (rounded > -9223372036854775808.0 && rounded < 9223372036854775808.0) {
            return integer(static_cast<std::int64_t>(rounded));
        }
        return fixed(value, 0);
    }
    // Fewer decimals as the size grows, whatever the sign: 123.456 gives "123", 12.34 gives "12.3"
    // and 1.234 gives "1.23".
    const double magnitude = std::fabs(value);
    if (magnitude >= 100)
        return fixed(value, 0);
    if (magnitude >= 10)
        return fixed(value, 1);
    return fixed(value, 2);
}

std::int64_t SVGChartRenderer::renderedWidth(const ChartSpec& spec) {
    return std::max<std::int64_t>(spec.width, 200);
}

std::int64_t SVGChartRenderer::renderedHeight(const ChartSpec& spec) {
    return std::max<std::int64_t>(spec.height, 160);
}

std::string SVGChartRenderer::render(const ChartSpec& spec) {
    const std::int64_t W = renderedWidth(spec);
    const std::int64_t H = renderedHeight(spec);
    // The margins are 64 left, 24 right, 56 top and 64 bottom. The default 800 by 420 leaves a
    // plot of 712 by 300, and the smallest size still leaves 112 by 40, so neither side reaches
    // zero.
    const std::int64_t PW = W - 88;
    const std::int64_t PH = H - 120;
    const bool isBar = spec.type == ChartType::bar;

    // The first point replaces both bounds, so the defaults 0 and 1 count only when there are no
    // points.
    bool anyValue = false;
    double minimum = 0;
    double maximum = 1;
    for (const auto& series : spec.series) {
        for (const auto& point : series.points) {
            if (!anyValue) {
                minimum = maximum = point.yValue;
                anyValue = true;
            } else {
                minimum = std::min(minimum, point.yValue);
                maximum = std::max(maximum, point.yValue);
            }
        }
    }
    // Bars grow from zero, so their range must contain it; lines use the data's own range.
    const double lo = isBar ? std::min(minimum, 0.0) : minimum;
    const double hi = isBar ? std::max(maximum, 0.0) : maximum;
    constexpr double kLargest = std::numeric_limits<double>::max();
    // Halved first, so that a range wider than the largest double (-1.7e308 to 1.7e308) stays finite.
    const double range = hi - lo;
    // Adds 5% of the range at each end: a line from 10 to 30 gets an axis from 9 to 31. Equal
    // values have no range and get 1 each way, so a lone 5 gets 4 to 6.
    const double headroom =
        range > 0 ? (std::isfinite(range) ? range * 0.05 : (hi * 0.5 - lo * 0.5) * 0.1) : 1.0;
    double yMin = std::max(lo - headroom, -kLargest);
    double yMax = std::min(hi + headroom, kLargest);
    // Headroom never takes the axis across zero: data that is all positive starts at 0, all negative
    // ends at 0.
    if (anyValue && minimum >= 0 && yMin < 0)
        yMin = 0;
    // Bars from -10 to -2 have hi 0 and headroom 0.5, which would end the axis at 0.5; this brings
    // it back to 0.
    if (anyValue && maximum < 0 && yMax > 0)
        yMax = 0;
    // Set when the axis length itself overflows. yOf and tickValue then switch to forms that never
    // compute yMax - yMin.
    const bool wide = !std::isfinite(yMax - yMin);
    const double halfSpan = yMax == yMin ? 0.5 : yMax * 0.5 - yMin * 0.5;
    // At 1e300 a headroom of 1 is lost to rounding and both ends are equal. A span of 1 avoids
    // dividing by zero.
    const double span = wide ? kLargest : (yMax == yMin ? 1.0 : yMax - yMin);
    // SVG's y grows downwards, so yMin lands on the bottom edge H - 64 and yMax on the top edge
    // 56. At height 420, a share of 0.5 gives 356 - 150 = 206.
    const auto yOf = [&](double v) {
        const double share = wide ? (v * 0.5 - yMin * 0.5) / halfSpan : (v - yMin) / span;
        return static_cast<double>(H - 64) - share * static_cast<double>(PH);
    };
    const auto tickValue = [&](double fraction) {
        return wide ? yMin * (1.0 - fraction) + yMax * fraction : yMin + span * fraction;
    };

    // Distinct x labels in order of first appearance; canonically equivalent texts are one label. Each
    // point's label index is found once, through a hash map, so the cost grows with the point count.
    std::vector<std::string> labels;
    std::unordered_map<std::string, std::size_t> labelIndex;
    // Parallel to spec.series and its points: entry [k][p] is the label index of point p in series
    // k.
    std::vector<std::vector<std::size_t>> pointLabels(spec.series.size());
    for (std::size_t k = 0; k < spec.series.size(); ++k) {
        pointLabels[k].reserve(spec.series[k].points.size());
        for (const auto& point : spec.series[k].points) {
            // labels.size() is the index the label will get if it is new, so it is taken before
            // the push_back. Labels A, B, A give 0, 1, 0. The map is keyed by the normalised text,
            // while labels keeps the first spelling for display.
            const auto [found, added] = labelIndex.try_emplace(text::nfc(point.xLabel), labels.size());
            if (added)
                labels.push_back(point.xLabel);
            pointLabels[k].push_back(found->second);
        }
    }
    const std::size_t n = labels.size();
    // A line point sits on its label; a bar group sits in the middle of its label's band, so that the
    // first and last groups stay inside the plot area.
    const auto xPos = [&](std::size_t j) {
        // With one label the line formula would divide by n - 1 = 0, so that label goes to the
        // middle of the plot. At width 800 with four labels, lines run from 64 to 776, while the
        // first bar group is centred at 178 * 0.5 + 64 = 153.
        if (n < 2)
            return static_cast<double>(64 + PW / 2);
        if (isBar)
            return static_cast<double>(PW) / static_cast<double>(n) * (static_cast<double>(j) + 0.5) + 64.0;
        return static_cast<double>(PW) / static_cast<double>(n - 1) * static_cast<double>(j) + 64.0;
    };

    std::string out;
    out.reserve(4096);
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + integer(W) + " " + integer(H) +
           "\" font-family=\"-apple-system, BlinkMacSystemFont, 'Segoe UI', Helvetica, sans-serif\">\n";
    {
        Element e("rect");
        e.attribute("width", integer(W)).attribute("height", integer(H)).attribute("fill", "#ffffff");
        closeEmpty(out, e);
    }
    if (!spec.title.empty()) {
        Element e("text");
        e.attribute("x", integer(W / 2))
            .attribute("y", "28")
            .attribute("text-anchor", "middle")
            .attribute("font-size", "16")
            .attribute("font-weight", "600")
            .attribute("fill", "#0f172a");
        closeText(out, e, spec.title);
    }
    // Six grid lines from top to bottom, at 56, 116 and so on to 356 for the default height.
    for (int i = 0; i <= 5; ++i) {
        const double gy = (static_cast<double>(i) / 5.0) * static_cast<double>(PH) + 56.0;
        Element line("line");
        line.attribute("x1", "64")
            .attribute("y1", shortest(gy))
            .attribute("x2", integer(W - 24))
            .attribute("y2", shortest(gy))
            .attribute("stroke", "#e2e8f0")
            .attribute("stroke-width", "1");
        closeEmpty(out, line);
        Element label("text");
        label.attribute("x", "56")
            .attribute("y", shortest(gy + 4))
            .attribute("text-anchor", "end")
            .attribute("font-size", "11")
            .attribute("fill", "#64748b");
        // i counts down from the top while tickValue counts up from yMin, hence the 1 - i / 5: the
        // top line shows yMax.
        closeText(out, label, formatNumber(tickValue(1.0 - static_cast<double>(i) / 5.0)));
    }
    // Thins out crowded labels: 25 labels give step 2. Below 10 the step is 1, as n / 10 would be
    // 0 and break the modulo. The last label is drawn even when it is off the step.
    const std::size_t step = n < 10 ? 1 : n / 10;
    for (std::size_t j = 0; j < n; ++j) {
        if (j % step != 0 && j != n - 1)
            continue;
        Element e("text");
        e.attribute("x", shortest(xPos(j)))
            .attribute("y", integer(H - 46))
            .attribute("text-anchor", "middle")
            .attribute("font-size", "11")
            .attribute("fill", "#64748b");
        closeText(out, e, labels[j]);
    }
    if (!spec.xLabel.empty()) {
        Element e("text");
        e.attribute("x", integer(PW / 2 + 64))
            .attribute("y", integer(H - 12))
            .attribute("text-anchor", "middle")
            .attribute("font-size", "12")
            .attribute("font-weight", "500")
            .attribute("fill", "#475569");
        closeText(out, e, spec.xLabel);
    }
    if (!spec.yLabel.empty()) {
        // The text is rotated around its own anchor point, so it stays centred on the plot's
        // height while reading upwards.
        const std::int64_t cy = PH / 2 + 56;
        Element e("text");
        e.attribute("x", "16")
            .attribute("y", integer(cy))
            .attribute("text-anchor", "middle")
            .attribute("font-size", "12")
            .attribute("font-weight", "500")
            .attribute("fill", "#475569")
            .attribute("transform", "rotate(-90 16 " + integer(cy) + ")");
        closeText(out, e, spec.yLabel);
    }
    {
        Element e("line");
        e.attribute("x1", "64")
            .attribute("y1", "56")
            .attribute("x2", "64")
            .attribute("y2", integer(H - 64))
            .attribute("stroke", "#cbd5e1")
            .attribute("stroke-width", "1");
        closeEmpty(out, e);
    }
    {
        Element e("line");
        e.attribute("x1", "64")
            .attribute("y1", integer(H - 64))
            .attribute("x2", integer(W - 24))
            .attribute("y2", integer(H - 64))
            .attribute("stroke", "#cbd5e1")
            .attribute("stroke-width", "1");
        closeEmpty(out, e);
    }

    if (isBar) {
        if (!spec.series.empty()) {
            // A group takes 70% of its label's band, at most 80 wide, shared equally by the
            // series. With four labels at width 800, 178 * 0.7 = 124.6 is cut to 80, so two series
            // get bars of 40.
            const double group =
                n == 0 ? 0.0 : std::min(static_cast<double>(PW) / static_cast<double>(n) * 0.7, 80.0);
            const double barWidth = group / static_cast<double>(spec.series.size());
            const double half = group * 0.5;
            // The bar range includes 0, so this baseline lies within the plot.
            const double zero = yOf(0);
            for (std::size_t k = 0; k < spec.series.size(); ++k) {
                const auto& points = spec.series[k].points;
                for (std::size_t p = 0; p < points.size(); ++p) {
                    const double cx = xPos(pointLabels[k][p]);
                    const double vy = yOf(points[p].yValue);
                    Element e("rect");
                    // Series sit side by side from the group's left edge: around a centre of 153,
                    // two 40-wide bars start at 113 and 153. Points of one series that share a
                    // label share this x, and the later is painted over the earlier.
                    e.attribute("x", oneDecimal(static_cast<double>(k) * barWidth + (cx - half)))
                        .attribute("y", oneDecimal(std::min(zero, vy)))
                        .attribute("width", oneDecimal(barWidth))
                        .attribute("height", oneDecimal(std::fabs(zero - vy)))
                        .attribute("fill", kColours[k % kColours.size()])
                        .attribute("rx", "2");
                    closeEmpty(out, e);
                }
            }
        }
    } else {
        for (std::size_t k = 0; k < spec.series.size(); ++k) {
            const char* colour = kColours[k % kColours.size()];
            std::vector<std::pair<double, double>> coordinates;
            const auto& points = spec.series[k].points;
            // Points are joined in the order given, not sorted by label, so a repeated label can
            // lead the line back to the left.
            for (std::size_t p = 0; p < points.size(); ++p)
                coordinates.emplace_back(xPos(pointLabels[k][p]), yOf(points[p].yValue));
            // A single point has no line to draw and shows only as its circle below.
            if (coordinates.size() >= 2) {
                std::string d;
                for (std::size_t c = 0; c < coordinates.size(); ++c) {
                    d += c == 0 ? "M" : " L";
                    d += oneDecimal(coordinates[c].first) + "," + oneDecimal(coordinates[c].second);
                }
                Element e("path");
                e.attribute("d", d)
                    .attribute("fill", "none")
                    .attribute("stroke", colour)
                    .attribute("stroke-width", "2.5")
                    .attribute("stroke-linecap", "round")
                    .attribute("stroke-linejoin", "round");
                closeEmpty(out, e);
            }
            for (const auto& [x, y] : coordinates) {
                Element e("circle");
                e.attribute("cx", oneDecimal(x))
                    .attribute("cy", oneDecimal(y))
                    .attribute("r", "3.5")
                    .attribute("fill", colour);
                closeEmpty(out, e);
            }
        }
    }

    // A single series gets no legend.
    if (spec.series.size() >= 2) {
        std::int64_t lx = 64;
        for (std::size_t k = 0; k < spec.series.size(); ++k) {
            const auto& series = spec.series[k];
            Element swatch("rect");
            swatch.attribute("x", integer(lx))
                .attribute("y", "30")
                .attribute("width", "10")
                .attribute("height", "10")
                .attribute("rx", "2")
                .attribute("fill", kColours[k % kColours.size()]);
            closeEmpty(out, swatch);
            Element name("text");
            name.attribute("x", integer(lx + 16))
                .attribute("y", "39")
                .attribute("font-size", "11")
                .attribute("fill", "#334155");
            closeText(out, name, series.name);
            // Estimates the entry's width at 7 per visible character, counting graphemes so that
            // multi-byte letters do not widen it. The 30 covers the 16 before the name and a gap
            // of 14. A six-letter name moves the next entry 72 along, from 64 to 136.
            lx += 7 * static_cast<std::int64_t>(text::graphemeCount(series.name)) + 30;
        }
    }
    out += "</svg>";
    return out;
}

}  // namespace vantrel::mcp
