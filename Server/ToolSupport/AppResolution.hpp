// Server/ToolSupport/AppResolution.hpp
//
// Finds the App Store Connect app a tool's "app" argument names (a numeric id, a bundle identifier or
// a name) and the app's editable App Store version. Both list the first page only and keep nothing.
//
// Errors: ToolError::appNotFound (the query quoted as given), ToolError::badArgument or
// ToolError::noEditableVersion; App Store Connect errors pass through unchanged.
//
// Thread-safety: stateless; the client decides.
#pragma once

#include <optional>
#include <string>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Records/ASCPlatform.hpp"
#include "Server/ToolSupport/ArgumentList.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

ASCResource<ASCAppAttributes> resolveApp(const ASCClientProtocol& client, const std::string& query);

// The required "app" argument, as most tools describe it unless given another description.
ToolArgument appArgument(std::string description = "App name, bundle id, or numeric ASC app id. Required.");

// The "app" argument: a string that is not blank after trimming, else "missing required string 'app'".
// A blank query would otherwise match an arbitrary app, and the write tools would write to it.
std::string requireAppQuery(const ToolArguments& arguments);

// The editable version on the platform, else the newest recent version whose platform is this one (a
// read-only one, such as the version on sale); absent when there is neither.
struct ReadableVersion {
    ASCResource<AppStoreVersionAttributes> version;
    bool editable = false;
};
std::optional<ReadableVersion> editableOrRecentVersion(const ASCClientProtocol& client,
                                                       const std::string& appId, ASCPlatform platform);

ASCResource<AppStoreVersionAttributes> requireEditableVersion(const ASCClientProtocol& client,
                                                              const std::string& appId, ASCPlatform platform);

}  // namespace vantrel::mcp
