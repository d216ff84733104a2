// Server/ToolSupport/FieldPush.hpp
//
// Writes up to six metadata texts of one locale of one resolved app: the four version-level texts go to
// the localization of the app's editable version on a platform, name and subtitle to the localization
// of its editable app info, through the localization writer. A missing localization is created with the
// URLs App Store Connect requires borrowed from the app's other localizations (en-US's first). Values are
// sent unchanged; App Store Connect's limits apply on its side.
//
// Errors: the first error met ends the push (ToolError from the editable-version lookup, the client's
// error otherwise); writes made before it stay. A missing editable app info is no error.
//
// Thread-safety: stateless; the client decides.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Records/ASCPlatform.hpp"
#include "Core/Records/PatchBodies.hpp"
#include "Server/ToolSupport/ArgumentList.hpp"
#include "Server/ToolSupport/MetadataPayload.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

// Absent: leave the field untouched; present (the empty text included): write it.
struct FieldTexts {
    OptionalText name;
    OptionalText subtitle;
    OptionalText description;
    OptionalText keywords;
    OptionalText promotionalText;
    OptionalText whatsNew;

    bool hasAppInfoTexts() const { return name || subtitle; }
    bool hasVersionTexts() const { return description || keywords || promotionalText || whatsNew; }
    // The texts as the localization writes take them.
    VersionLocalizationPatchAttributes versionTexts() const;
    AppInfoLocalizationPatchAttributes appInfoTexts() const;

    // The arguments "name", "subtitle", "description", "keywords", "promotionalText" and "whatsNew".
    static FieldTexts fromArguments(const ToolArguments& arguments);
    // Their declarations, as both push tools describe them.
    static ArgumentList arguments();
};

// One action text per record touched: at most one for the version localization, then at most one for
// the app-info localization. The editable-version lookup runs even when only app-info texts are given.
std::vector<std::string> pushFieldsForOneApp(const ASCClientProtocol& client,
                                             const ASCResource<ASCAppAttributes>& app,
                                             const std::string& locale, const FieldTexts& texts,
                                             ASCPlatform platform);

// A borrowed or given URL counts as usable only when present and non-empty.
inline bool isUsableURL(const OptionalText& url) {
    return url && !url->empty();
}

}  // namespace vantrel::mcp
