// Server/ToolSupport/LocaleArgument.hpp
//
// The locale a write tool writes to: one of App Store Connect's codes, the list the desktop's Add
// locale offers (AppleLocales::all). A text that differs from a code only in letter case or separator
// ("en-us", "pt_BR") is read as that code; any other is refused, naming the nearest codes, before
// anything is sent: App Store Connect would otherwise keep a localization of a code no one uses, or a
// second one of a code spelled otherwise.
//
// Errors: ToolError::badArgument "locale 'xx-YY' is not an App Store Connect locale; nearest: …".
//
// Thread-safety: free functions without state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

// The code `given` spells; `name` names the argument in the refusal ("locale", "uploads[0].locale").
std::string requireLocaleCode(std::string_view given, const std::string& name);

// requireString, then requireLocaleCode.
std::string requireLocaleArg(const ToolArguments& arguments, std::string_view key);
// optionalString, then requireLocaleCode when present.
std::optional<std::string> optionalLocaleArg(const ToolArguments& arguments, std::string_view key);

}  // namespace vantrel::mcp
