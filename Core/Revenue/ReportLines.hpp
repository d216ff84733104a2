// Core/Revenue/ReportLines.hpp
//
// The lines of a report text, as both report parsers read them: split at each line feed, one carriage
// return before it dropped (so CR LF files read like LF files rather than as one long header), empty
// lines left out. The views point into `text`.
//
// Thread-safety: free function without shared state.
#pragma once

#include <string_view>
#include <vector>

namespace vantrel {

std::vector<std::string_view> reportLines(std::string_view text);

}  // namespace vantrel
