/*
 * Turns a given locale into its canonical App Store Connect code or refuses it; the two argument
 * readers fetch the text and leave the decision to requireLocaleCode, so callers get the canonical
 * spelling, not the text given.
 */
#include "Server/ToolSupport/LocaleArgument.hpp"

#include "Core/Metadata/AppleLocales.hpp"

namespace vantrel::mcp {

std::string requireLocaleCode(std::string_view given, const std::string& name) {
    if (const auto code = AppleLocales::canonical(given))
        return std::string(*code);
    std::string nearest;
    // The separator is chosen before each append, so the first code has none, as in "pt-BR,
    // pt-PT".
    for (const auto code : AppleLocales::nearest(given, 4))
        nearest += (nearest.empty() ? "" : ", ") + std::string(code);
    throw ToolError::badArgument(name + " '" + argumentExcerpt(given) +
                                 "' is not an App Store Connect locale; nearest: " + nearest);
}

std::string requireLocaleArg(const ToolArguments& arguments, std::string_view key) {
    return requireLocaleCode(requireString(arguments, key), std::string(key));
}

std::optional<std::string> optionalLocaleArg(const ToolArguments& arguments, std::string_view key) {
    const auto given = optionalString(arguments, key);
    if (!given)
        return std::nullopt;
    return requireLocaleCode(*given, std::string(key));
}

}  // namespace vantrel::mcp
