// Server/Tools/RenderChartTool.hpp
//
// "vantrel_render_chart": turns the assistant's chart description into SVG, a base64 data URI and a
// markdown image. Reads nothing from App Store Connect and writes no file. Bad chart descriptions throw
// ToolError::badArgument with the message of the first failing check. Texts from the description go
// into the SVG escaped for XML and into the markdown image escaped for markdown. The answer carries the chart
// three times, so a chart takes at most kMaxPoints points in all: more could not reach the client in
// one reply, and would not show on a chart's width anyway.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Server/Chart/SVGChartRenderer.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

class RenderChartTool {
public:
    static constexpr std::size_t kMaxPoints = 5000;

    static ToolDescriptor descriptor();
    static ChartSpec chartSpec(const JSONValue& arguments);  // throws ToolError
    // The title as the markdown image's alt text ("chart" when empty): a backslash before [, ], \, < and
    // >, and a space for each line break or other control character, so no title can close the alt
    // text early, open a link or an image of its own, or end the paragraph the image stands in.
    static std::string markdownAltText(std::string_view title);
    static ToolOutcome run(const ToolCall& call);
};

}  // namespace vantrel::mcp
