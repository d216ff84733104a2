/*
 * Walks the six store texts in a fixed order and throws at the first one that breaks a rule. Each
 * text goes through the public-text check before its length is measured, so a text failing both is
 * reported for its characters. The refusal says nothing was sent, which holds only if callers
 * finish this check before their first write.
 */
#include "Server/ToolSupport/FieldLimits.hpp"

#include <utility>

#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/FieldType.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/PublicText.hpp"

namespace vantrel::mcp {

namespace {

// A field as the tools' arguments name it: the release notes are "whatsNew".
std::string argumentName(FieldType field) {
    return field == FieldType::releaseNotes ? "whatsNew" : std::string(rawValue(field));
}

void requireWithinLimit(const std::string& locale, FieldType field, const std::optional<std::string>& text) {
    if (!text)
        return;
    requirePublicText(argumentName(field) + " for " + locale, *text);
    if (!isOverLimit(field, *text))
        return;
    // A name before :: is looked up among namespaces and types only, so text:: is the namespace
    // here and not the parameter.
    const std::size_t length = text::graphemeCount(*text);
    const std::size_t limit = maxLength(field);
    throw ToolError::badArgument(argumentName(field) + " for " + locale + " is " + std::to_string(length) +
                                 " characters, over its App Store limit of " + std::to_string(limit) +
                                 ". Nothing was sent.");
}

}  // namespace

void requireWithinLimits(const std::string& locale, const AppInfoLocalizationPatchAttributes& appInfo,
                         const VersionLocalizationPatchAttributes& version) {
    // Pointers avoid copying the optionals; the order of the entries decides which failure is
    // reported.
    const std::pair<FieldType, const std::optional<std::string>*> texts[] = {
        {FieldType::name, &appInfo.name},
        {FieldType::subtitle, &appInfo.subtitle},
        {FieldType::description, &version.description},
        {FieldType::keywords, &version.keywords},
        {FieldType::promotionalText, &version.promotionalText},
        {FieldType::releaseNotes, &version.whatsNew}};
    for (const auto& [field, text] : texts)
        requireWithinLimit(locale, field, *text);
}

}  // namespace vantrel::mcp
