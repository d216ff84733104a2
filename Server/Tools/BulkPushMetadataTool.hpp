// Server/Tools/BulkPushMetadataTool.hpp
//
// "vantrel_bulk_push_metadata": writes the same field values of one locale to several apps, one after
// another. Only argument problems fail the call; every app's success or failure is an entry of the
// result, so the caller can retry just the failures.
#pragma once

#include "Core/Client/ASCClientProtocol.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

class BulkPushMetadataTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

}  // namespace vantrel::mcp
