// Server/Tools/DiffMetadataTool.hpp
//
// "vantrel_diff_metadata": compares a saved snapshot with the live metadata, or with a second
// snapshot: every differing field of the locales on both sides, and the locales on one side only.
// Writes nothing.
#pragma once

#include "Core/Client/ASCClientProtocol.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

class DiffMetadataTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

}  // namespace vantrel::mcp
