// Server/Tools/PushMetadataTool.hpp
//
// "vantrel_push_metadata": writes any subset of one locale's texts and URLs of one app, creating the
// localizations that are missing. Before it would create an app-info localization without a privacy
// policy address the user chose, it writes nothing and answers "needs_privacy_policy" with the
// choices. Argument problems are ToolError; App Store Connect errors pass through, and writes made
// before one stay.
#pragma once

#include "Core/Client/ASCClientProtocol.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

class PushMetadataTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

}  // namespace vantrel::mcp
