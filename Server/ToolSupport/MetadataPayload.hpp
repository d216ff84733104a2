// Server/ToolSupport/MetadataPayload.hpp
//
// One app's live metadata on one App Store version as a JSON document: the app, the version and one
// entry per locale with the version-localization and app-info-localization texts. The pull tool adds
// the localization ids and its own version choice; the snapshot and diff tools store and compare the
// payload. Nothing is written anywhere.
//
// Errors: ToolError::noEditableVersion when the app has no usable version; client errors pass on.
//
// Thread-safety: free functions without state.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Metadata/LocalizationWriter.hpp"  // findLocalization

namespace vantrel::mcp {

struct LocaleTexts {
    std::vector<ASCResource<AppStoreVersionLocalizationAttributes>> versionLocalizations;
    std::vector<ASCResource<AppInfoLocalizationAttributes>> appInfoLocalizations;
};

// The version localizations, then the editable app info's localizations (none without an app info).
LocaleTexts fetchLocaleTexts(const ASCClientProtocol& client, const std::string& appId,
                             const std::string& versionId);

// The "locales" object: version fields first, then name and subtitle; a later localization of one
// locale replaces an earlier one. `filter` admits only its codes; `withIds` adds the record ids.
JSON localesObject(const LocaleTexts& texts, const std::optional<std::set<std::string>>& filter,
                   bool withIds);

JSON appObject(const ASCResource<ASCAppAttributes>& app);
// The app as the write and snapshot tools name it in their results: "name" and "bundleId".
JSON appNameObject(const ASCResource<ASCAppAttributes>& app);
JSON versionObject(const ASCResource<AppStoreVersionAttributes>& version);

// The payload on iOS's editable version, else on the newest version of any platform.
JSON fetchMetadataPayload(const ASCClientProtocol& client, const ASCResource<ASCAppAttributes>& app);

}  // namespace vantrel::mcp
