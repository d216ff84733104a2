// Server/Chart/SVGChartRenderer.hpp
//
// Renders a line or bar chart as one self-contained SVG document. Pure: no input or output, no state,
// no failure; any ChartSpec is accepted, one without series included. Bars stand in the middle of
// their label's band inside the plot area; the value axis starts at 0 for data that is all positive
// (ends at 0 for data all negative), and stays finite even when the values span more than the largest
// double. The cost grows linearly with the number of points. Every text of the spec is
// escaped for XML. Numbers are written independently of the process locale.
//
// Thread-safety: free of state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::mcp {

enum class ChartType { line, bar };

std::string_view rawValue(ChartType type);
std::optional<ChartType> chartTypeFromRaw(std::string_view raw);

struct ChartPoint {
    std::string xLabel;
    double yValue = 0;
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

struct ChartSeries {
    std::string name;
    std::vector<ChartPoint> points;
    friend bool operator==(const ChartSeries&, const ChartSeries&) = default;
};

struct ChartSpec {
    ChartType type = ChartType::line;
    std::string title;
    std::string xLabel;
    std::string yLabel;
    std::vector<ChartSeries> series;
    std::int64_t width = 800;
    std::int64_t height = 420;
    friend bool operator==(const ChartSpec&, const ChartSpec&) = default;
};

class SVGChartRenderer {
public:
    static std::string render(const ChartSpec& spec);
    // The size the document is drawn at: the spec's, but at least 200 by 160.
    static std::int64_t renderedWidth(const ChartSpec& spec);
    static std::int64_t renderedHeight(const ChartSpec& spec);

    // The y-axis tick label: an integer when the value is one within 1e-6, else 0 to 2 decimals.
    static std::string formatNumber(double value);
};

}  // namespace vantrel::mcp
