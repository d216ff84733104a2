// Server/Tools/MetadataReadTools.hpp
//
// "vantrel_pull_metadata" returns an app's live metadata on one platform; "vantrel_validate_metadata"
// checks the editable version's texts against the per-field limits and required fields. Both only
// read. Findings of the validation are a success outcome; failures to read are thrown (ToolError or
// the client's error).
#pragma once

#include "Core/Client/ASCClientProtocol.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

class PullMetadataTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

class ValidateMetadataTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

}  // namespace vantrel::mcp
