// Server/Tools/ListingTools.hpp
//
// Three read-only listings of the configured key's App Store Connect records:
// "vantrel_list_apps" (every app, every page of the listing), "vantrel_list_iaps" (one app's in-app
// purchases, limit 1 to 200, default 50) and "vantrel_list_in_app_events" (one app's in-app events,
// limit 1 to 50, default 50). The last two make one list request after resolving the app; none keeps
// anything.
//
// Errors: the "app" argument's and the resolution's ToolError; App Store Connect errors pass through.
#pragma once

#include "Core/Client/ASCClientProtocol.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

class ListAppsTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

class ListIAPsTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

class ListAppEventsTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

}  // namespace vantrel::mcp
