// Server/ToolSupport/AppResolution.hpp
//
// Finds the App Store Connect app a tool's "app" argument names (a numeric id, a bundle identifier or
// a name) and the app's editable App Store version. Apps are matched over the whole listing, every
// page, and nothing is kept between calls.
//
// Matching (matchApp): the query is trimmed; names and bundle ids compare case-folded in NFC, so
// "Café" is found by "Cafe\u0301" and by "CAFÉ". The first rule that finds an app decides:
//   1. an app whose id is the query (digits only);
//   2. an app whose bundle id is the query as written;
//   3. an app whose name is the query;
//   4. an app whose bundle id is the query in any case;
//   5. for a read, of the apps whose names begin with the query the shortest name (the earlier on a
//      tie), else the first app whose name contains the query;
//   6. for a write, the one app whose name contains the query (a prefix is contained too).
// A write acts only on one candidate: when an exact rule finds several apps, or several names hold
// the query, it is refused with the candidates named, and nothing is sent. An exact match anywhere in
// the listing beats every prefix or substring match.
//
// Errors: ToolError::appNotFound (the query quoted as given), ToolError::badArgument (a write whose
// query names more than one app) or ToolError::noEditableVersion; App Store Connect errors pass through.
//
// Thread-safety: stateless; the client decides.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Records/ASCPlatform.hpp"
#include "Server/ToolSupport/ArgumentList.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

// What the caller does with the app it asks for: a write never acts on a guess.
enum class AppUse { read, write };

using AppListing = std::vector<ASCResource<ASCAppAttributes>>;

// The app `query` names among `apps` (a whole listing), by the rules above.
const ASCResource<ASCAppAttributes>& matchApp(const AppListing& apps, const std::string& query, AppUse use);

// A query holding a full stop is first looked up by its bundle id (one request); otherwise, or when
// that finds nothing, the app is matched over every page of the listing.
ASCResource<ASCAppAttributes> resolveApp(const ASCClientProtocol& client, const std::string& query,
                                         AppUse use);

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
