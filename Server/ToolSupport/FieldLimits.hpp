// Server/ToolSupport/FieldLimits.hpp
//
// The check every tool that writes store texts makes before it sends any: each given text against
// the public-text rule (no control character but tab and line breaks, PublicText.hpp) and against its
// field's App Store limit (maxLength), counted in grapheme clusters as the desktop's push review
// counts them. Absent texts are not checked; URLs have no limit here.
//
// Errors: throws ToolError::badArgument for the first text that breaks either, in the order name,
// subtitle, description, keywords, promotionalText, whatsNew, naming the field and the locale, and
// the character, or the length and the limit.
//
// Thread-safety: a pure function.
#pragma once

#include <string>

#include "Core/Records/PatchBodies.hpp"

namespace vantrel::mcp {

void requireWithinLimits(const std::string& locale, const AppInfoLocalizationPatchAttributes& appInfo,
                         const VersionLocalizationPatchAttributes& version);

}  // namespace vantrel::mcp
