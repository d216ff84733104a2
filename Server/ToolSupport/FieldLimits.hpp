// Server/ToolSupport/FieldLimits.hpp
//
// The check every tool that writes store texts makes before it sends any: each given text against
// its field's App Store limit (maxLength), counted in grapheme clusters as the desktop's push review
// counts them. Absent texts are not checked; URLs have no limit here.
//
// Errors: throws ToolError::badArgument for the first text over its limit, in the order name,
// subtitle, description, keywords, promotionalText, whatsNew, naming the field, the locale, the
// length and the limit.
//
// Thread-safety: a pure function.
#pragma once

#include <string>

#include "Core/Records/PatchBodies.hpp"

namespace vantrel::mcp {

void requireWithinLimits(const std::string& locale, const AppInfoLocalizationPatchAttributes& appInfo,
                         const VersionLocalizationPatchAttributes& version);

}  // namespace vantrel::mcp
