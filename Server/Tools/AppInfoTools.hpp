// Server/Tools/AppInfoTools.hpp
//
// Two tools that write settings of an app's app info rather than of a version:
// "vantrel_update_app_categories" sets the primary and/or secondary category, and
// "vantrel_update_app_privacy" sets the privacy texts of one existing app-info localization. Each
// checks its arguments before any request and makes exactly one write.
#pragma once

#include "Core/Client/ASCClientProtocol.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

class UpdateAppCategoriesTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

class UpdateAppPrivacyTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

}  // namespace vantrel::mcp
